#include "run_side_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "controls/utf8.h"
#include "records/error.h"
#include "records/output_file.h"
#include "records/shared_file.h"

namespace smartcar {

namespace {

// The file's bytes when it is a regular file and not too large; else why not. Never opened
// through a blocking open nor read past the limit: a FIFO in its place would hold the
// window before it ever appears, a link to a device would be read until memory runs out.
QString ReadSideFile(const QString& path, QByteArray& bytes) {
    std::string read;
    const int error = ReadRegularFile(path.toStdString(), RunSideFile::kLargestFile, read);
    if (error == kNotARegularFile)
        return Utf8("不是普通文件");
    if (error == kTooLarge)
        return Utf8("文件过大");
    if (error != 0)
        return Utf8("无法打开（%1）").arg(qt_error_string(error));
    bytes = QByteArray(read.data(), static_cast<qsizetype>(read.size()));
    return {};
}

}  // namespace

RunSideFile::RunSideFile(QString fileName, QString fallbackFolder, QString noun)
    : fileName_(std::move(fileName)),
      fallbackFolder_(std::move(fallbackFolder)),
      noun_(std::move(noun)) {}

QString RunSideFile::FallbackPath(const QString& runFolder) const {
    const QByteArray key = QCryptographicHash::hash(
        QFileInfo(runFolder).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/") +
           fallbackFolder_ + QStringLiteral("/") + QString::fromLatin1(key.toHex()) +
           QStringLiteral(".json");
}

QString RunSideFile::Open(const QString& runFolder, const Parse& parse) {
    folder_ = runFolder;
    const QString beside = QDir(runFolder).filePath(fileName_);
    const QString fallback = FallbackPath(runFolder);
    // Once kept aside, it stays there: that copy is the newer.
    const bool writable = QFileInfo(runFolder).isWritable();
    if (QFileInfo::exists(fallback) || !writable) {
        path_ = fallback;
        beside_ = false;
        if (QFileInfo::exists(fallback))
            return Load(fallback, parse);
    }
    // A link in the run's place could send every save to a file outside the run, or every
    // read to a device: never read or written through; the user's own copy is kept instead.
    if (QFileInfo(beside).isSymLink()) {
        path_ = fallback;
        beside_ = false;
        return Utf8("%1文件 %2 是一个符号链接，不会经由它读写；%1保存在 %3")
            .arg(noun_, QDir::toNativeSeparators(beside), QDir::toNativeSeparators(fallback));
    }
    if (!writable) {
        // A folder that cannot be written may still carry a file of its own.
        return QFileInfo::exists(beside) ? Load(beside, parse) : QString();
    }
    path_ = beside;
    beside_ = true;
    return QFileInfo::exists(beside) ? Load(beside, parse) : QString();
}

RunSideFile::Peeked RunSideFile::Peek(const QString& runFolder) const {
    Peeked peeked;
    for (const QString& path : {FallbackPath(runFolder), QDir(runFolder).filePath(fileName_)}) {
        // A link is never read through, as Open never reads one.
        const QFileInfo info(path);
        if (!info.exists() || info.isSymLink())
            continue;
        peeked.path = path;
        peeked.problem = ReadSideFile(path, peeked.bytes);
        if (!peeked.problem.isEmpty())
            peeked.bytes.clear();
        return peeked;
    }
    return peeked;
}

void RunSideFile::Close() {
    folder_.clear();
    path_.clear();
}

QString RunSideFile::Load(const QString& path, const Parse& parse) {
    QByteArray bytes;
    QString problem = ReadSideFile(path, bytes);
    // A FIFO, a device or a folder in its place is the user's, not a damaged file of ours:
    // left where it is, as one that cannot be moved.
    const bool special = !problem.isEmpty() && !QFileInfo(path).isFile();
    if (problem.isEmpty())
        problem = parse(bytes);
    if (problem.isEmpty())
        return {};
    // Set aside, never overwritten: the next save starts a new file.
    const QString aside = path + QStringLiteral(".") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                          QStringLiteral(".bad");
    if (!special && QFile::rename(path, aside))
        return Utf8("%1文件 %2 %3，已另存为 %4").arg(noun_, path, problem, aside);
    // It cannot be moved either: leave it, and keep what is new aside.
    path_ = FallbackPath(folder_);
    beside_ = false;
    return Utf8("%1文件 %2 %3；新的%1保存在 %4").arg(noun_, path, problem, path_);
}

void RunSideFile::Save(const QByteArray& bytes) {
    // What the reader would refuse at the next start is never written: the file as it was
    // stays readable, and the change is said to be too much.
    if (static_cast<std::size_t>(bytes.size()) > kLargestFile)
        throw Error(Utf8("%1文件将有 %2 MB，超过能读回的 %3 MB；这次的改动没有保存")
                        .arg(noun_)
                        .arg(static_cast<double>(bytes.size()) / (1024 * 1024), 0, 'f', 1)
                        .arg(kLargestFile / (1024 * 1024))
                        .toStdString());
    QString failure;
    const auto write = [this, &bytes, &failure](const QString& path) {
        // The run folder is never made anew: gone, it is gone.
        if (!beside_)
            QDir().mkpath(QFileInfo(path).absolutePath());
        // Written whole, synced and renamed over the old file: a full disk keeps the old
        // one and says so, and a link put in its place is replaced, not written through.
        try {
            WriteWholeFile(path.toStdString(), std::string_view(bytes.constData(), bytes.size()));
            return true;
        } catch (const Error& e) {
            failure = QString::fromStdString(e.what());
            return false;
        }
    };
    if (write(path_))
        return;
    if (beside_) {
        // The folder stopped taking writes (a card made read-only, a full disk): aside.
        path_ = FallbackPath(folder_);
        beside_ = false;
        if (write(path_))
            return;
    }
    throw Error(Utf8("%1无法保存到 %2（%3）")
                    .arg(noun_, QDir::toNativeSeparators(path_), failure)
                    .toStdString());
}

}  // namespace smartcar
