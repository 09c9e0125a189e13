/*
 * Gives the application its fixed name and brings over settings and data files kept under an older
 * title. SetApplicationIdentity has to run before CarryOverOldSettings, because the default
 * QSettings and the AppDataLocation folder both depend on the names it sets. Settings are copied
 * only into an empty store and files only where none exists, so what is already there stays.
 */
#include "application_identity.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace smartcar {

namespace {

const QString kName = QStringLiteral("smartcar-replay");

// The data folder the earlier versions used: the generic data folder and the title.
QString OldDataFolder(const QString& oldTitle) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1Char('/') + oldTitle;
}

// Copies a folder's files that are not there yet, keeping what is; links are left out.
bool CopyMissing(const QString& from, const QString& to) {
    bool copied = false;
    QDirIterator files(from, QDir::Files | QDir::NoSymLinks | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // The copy stands left of the ||: the other way round, the first success would
        // short-circuit every later copy.
        copied = QFile::copy(file, target) || copied;
    }
    return copied;
}

}  // namespace

void SetApplicationIdentity() {
    QCoreApplication::setOrganizationName(kName);
    QCoreApplication::setApplicationName(kName);
}

bool CarryOverOldSettings(const QString& oldTitle) {
    bool carried = false;
    QSettings now;
    // A single key already stored stops the whole copy, so old values never replace newer ones.
    if (now.allKeys().isEmpty()) {
        // The organization given here is the name QSettings falls back to when the application has
        // set none.
        QSettings old(QSettings::NativeFormat, QSettings::UserScope,
                      QStringLiteral("Unknown Organization"), oldTitle);
        for (const QString& key : old.allKeys()) {
            now.setValue(key, old.value(key));
            carried = true;
        }
    }
    const QString oldData = OldDataFolder(oldTitle);
    const QString newData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // With an empty title the old folder would be the whole generic data folder, and every
    // application's files would be copied.
    if (!oldTitle.isEmpty() && QFileInfo(oldData).isDir() && oldData != newData)
        carried = CopyMissing(oldData, newData) || carried;
    return carried;
}

}  // namespace smartcar
