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

bool Within(const QString& path, const QString& folder) {
    return path.startsWith(folder + QLatin1Char('/'));
}

// Copies a folder's files that are not there yet, keeping what is; links are left out, and
// so is the new folder itself where it lies inside the old one (the old title and the new
// names are the same words): copying it would nest a copy in itself at every start.
bool CopyMissing(const QString& from, const QString& to) {
    bool copied = false;
    QDirIterator files(from, QDir::Files | QDir::NoSymLinks | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (Within(file, to))
            continue;
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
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
    if (now.allKeys().isEmpty()) {
        QSettings old(QSettings::NativeFormat, QSettings::UserScope,
                      QStringLiteral("Unknown Organization"), oldTitle);
        for (const QString& key : old.allKeys()) {
            now.setValue(key, old.value(key));
            carried = true;
        }
    }
    const QString oldData = OldDataFolder(oldTitle);
    const QString newData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (oldTitle.isEmpty() || oldData == newData)
        return carried;
    // Copies an earlier version of this carry-over nested in the new folder, one level a
    // start: the same files again; the new folder's own are kept.
    if (Within(newData, oldData)) {
        const QString nested = newData + QLatin1Char('/') + QDir(oldData).relativeFilePath(newData);
        if (QFileInfo(nested).isDir() && !QFileInfo(nested).isSymLink())
            QDir(nested).removeRecursively();
    }
    // Once: what the old folder holds later is the old version's business.
    const QString done = QStringLiteral("carriedOver/") + oldTitle;
    if (!now.value(done).toBool() && QFileInfo(oldData).isDir()) {
        carried = CopyMissing(oldData, newData) || carried;
        now.setValue(done, true);
    }
    return carried;
}

}  // namespace smartcar
