#include "bookmarks.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>

#include "controls/utf8.h"
#include "records/error.h"
#include "records/output_file.h"
#include "records/text_escapes.h"

namespace smartcar {

namespace {

const QString kFormat = QStringLiteral("smartcar-replay bookmarks");
constexpr qint64 kLargestFile = 16 * 1024 * 1024;

// The bookmarks a file holds, or why it does not hold any it can be trusted with.
struct Parsed {
    std::vector<Bookmark> bookmarks;
    QString problem;  // empty: read
};

Parsed Parse(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return {{}, Utf8("无法读取（%1）").arg(error.errorString())};
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QStringLiteral("format")).toString() != kFormat)
        return {{}, Utf8("不是书签文件")};
    const int version = root.value(QStringLiteral("version")).toInt(0);
    if (version > BookmarkStore::kVersion)
        return {{}, Utf8("来自较新的版本（%1）").arg(version)};
    if (version < 1)
        return {{}, Utf8("版本号无效")};
    Parsed parsed;
    for (const QJsonValue& value : root.value(QStringLiteral("bookmarks")).toArray()) {
        const QJsonObject b = value.toObject();
        const double field = b.value(QStringLiteral("field")).toDouble(0.5);
        if (field != static_cast<double>(static_cast<std::int32_t>(field)))
            return {{}, Utf8("含有无效的场号")};
        parsed.bookmarks.push_back(
            {static_cast<std::int32_t>(field), b.value(QStringLiteral("note")).toString()});
    }
    std::sort(parsed.bookmarks.begin(), parsed.bookmarks.end(),
              [](const Bookmark& a, const Bookmark& b) { return a.field < b.field; });
    return parsed;
}

}  // namespace

QString BookmarkStore::FallbackPath(const QString& runFolder) {
    const QByteArray key = QCryptographicHash::hash(
        QFileInfo(runFolder).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/bookmarks/") + QString::fromLatin1(key.toHex()) +
           QStringLiteral(".json");
}

QString BookmarkStore::Open(const QString& runFolder) {
    folder_ = runFolder;
    bookmarks_.clear();
    const QString beside = QDir(runFolder).filePath(FileName());
    const QString fallback = FallbackPath(runFolder);
    // Once kept aside, they stay there: that copy is the newer.
    const bool writable = QFileInfo(runFolder).isWritable();
    if (QFileInfo::exists(fallback) || !writable) {
        path_ = fallback;
        beside_ = false;
        if (QFileInfo::exists(fallback))
            return Load(fallback);
        // A folder that cannot be written may still carry bookmarks of its own.
        if (QFileInfo::exists(beside)) {
            QString said = Load(beside);
            return said;
        }
        return {};
    }
    // A link in the run's place could send every save to a file outside the run: never
    // read or written through; the user's own copy is kept instead.
    if (QFileInfo(beside).isSymLink()) {
        path_ = fallback;
        beside_ = false;
        return Utf8("书签文件 %1 是一个符号链接，不会经由它读写；书签保存在 %2")
            .arg(QDir::toNativeSeparators(beside), QDir::toNativeSeparators(fallback));
    }
    path_ = beside;
    beside_ = true;
    return QFileInfo::exists(beside) ? Load(beside) : QString();
}

void BookmarkStore::Close() {
    folder_.clear();
    path_.clear();
    bookmarks_.clear();
}

QString BookmarkStore::Load(const QString& path) {
    QFile file(path);
    Parsed parsed;
    if (!file.open(QIODevice::ReadOnly)) {
        parsed.problem = Utf8("无法打开（%1）").arg(file.errorString());
    } else if (file.size() > kLargestFile) {
        parsed.problem = Utf8("文件过大");
    } else {
        parsed = Parse(file.readAll());
    }
    file.close();
    if (parsed.problem.isEmpty()) {
        bookmarks_ = std::move(parsed.bookmarks);
        return {};
    }
    // Set aside, never overwritten: the next save starts a new file.
    const QString aside = path + QStringLiteral(".") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                          QStringLiteral(".bad");
    if (QFile::rename(path, aside))
        return Utf8("书签文件 %1 %2，已另存为 %3").arg(path, parsed.problem, aside);
    // It cannot be moved either: leave it, and keep new bookmarks aside.
    path_ = FallbackPath(folder_);
    beside_ = false;
    return Utf8("书签文件 %1 %2；新的书签保存在 %3").arg(path, parsed.problem, path_);
}

BookmarkNotes BookmarkStore::Notes() const {
    BookmarkNotes notes;
    for (const Bookmark& b : bookmarks_)
        notes.emplace(b.field, b.note.toStdString());
    return notes;
}

std::optional<Bookmark> BookmarkStore::At(std::int32_t field) const {
    const auto b = std::find_if(bookmarks_.begin(), bookmarks_.end(),
                                [field](const Bookmark& x) { return x.field == field; });
    if (b == bookmarks_.end())
        return std::nullopt;
    return *b;
}

void BookmarkStore::Add(std::int32_t field, const QString& note) {
    if (path_.isEmpty())
        throw Error("没有打开的运行，书签无处保存");
    auto at = std::lower_bound(bookmarks_.begin(), bookmarks_.end(), field,
                               [](const Bookmark& b, std::int32_t f) { return b.field < f; });
    if (at != bookmarks_.end() && at->field == field) {
        at->note = note;
    } else {
        bookmarks_.insert(at, {field, note});
    }
    Save();
}

void BookmarkStore::Remove(std::int32_t field) {
    std::erase_if(bookmarks_, [field](const Bookmark& b) { return b.field == field; });
    Save();
}

void BookmarkStore::Save() {
    // Written out by hand: a hundred thousand bookmarks take a few milliseconds, not the
    // seconds a document of objects takes to build.
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(64 + bookmarks_.size() * 40));
    bytes += "{\n    \"format\": \"" + kFormat.toUtf8() +
             "\",\n    \"version\": " + QByteArray::number(kVersion) + ",\n    \"bookmarks\": [";
    for (std::size_t i = 0; i < bookmarks_.size(); ++i) {
        const Bookmark& b = bookmarks_[i];
        bytes += i == 0 ? "\n        {\"field\": " : ",\n        {\"field\": ";
        bytes += QByteArray::number(b.field);
        bytes += ", \"note\": ";
        bytes += QByteArray::fromStdString(JsonString(b.note.toStdString()));
        bytes += '}';
    }
    bytes += bookmarks_.empty() ? "]\n}\n" : "\n    ]\n}\n";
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
    throw Error(Utf8("书签无法保存到 %1（%2）")
                    .arg(QDir::toNativeSeparators(path_), failure)
                    .toStdString());
}

}  // namespace smartcar
