/*
 * Keeps the open run's bookmarks in memory, sorted by field, and writes the whole list out as JSON
 * after a change. Open has the side file pass its bytes to Parse, and takes over the list only if
 * Parse reports no problem. Add and Remove change the list and then call Save, whose failure comes
 * back to the caller as an exception. Add puts the list back as it was before passing that on.
 */
#include "bookmarks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "controls/utf8.h"
#include "records/error.h"
#include "records/text_escapes.h"

namespace smartcar {

namespace {

const QString kFormat = QStringLiteral("smartcar-replay bookmarks");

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
    // A missing or non-numeric version reads as 0 and is refused below as invalid.
    const int version = root.value(QStringLiteral("version")).toInt(0);
    if (version > BookmarkStore::kVersion)
        return {{}, Utf8("来自较新的版本（%1）").arg(version)};
    if (version < 1)
        return {{}, Utf8("版本号无效")};
    Parsed parsed;
    // One bad entry refuses the whole file, while a missing list reads as no bookmarks.
    for (const QJsonValue& value : root.value(QStringLiteral("bookmarks")).toArray()) {
        const QJsonObject b = value.toObject();
        // The default of 0.5 stands for a missing or non-numeric field: it is not whole, so the
        // test below refuses it.
        const double field = b.value(QStringLiteral("field")).toDouble(0.5);
        if (field != static_cast<double>(static_cast<std::int32_t>(field)))
            return {{}, Utf8("含有无效的场号")};
        parsed.bookmarks.push_back(
            {static_cast<std::int32_t>(field), b.value(QStringLiteral("note")).toString()});
    }
    // Add searches by halves and relies on this order, which a file edited by hand need not have.
    std::sort(parsed.bookmarks.begin(), parsed.bookmarks.end(),
              [](const Bookmark& a, const Bookmark& b) { return a.field < b.field; });
    return parsed;
}

}  // namespace

BookmarkStore::BookmarkStore()
    : file_(FileName(), QStringLiteral("bookmarks"), QStringLiteral("书签")) {}

QString BookmarkStore::FallbackPath(const QString& runFolder) {
    // The file's names are set in the constructor, so a passing store that opens nothing is enough
    // to work out the path.
    return BookmarkStore().file_.FallbackPath(runFolder);
}

QString BookmarkStore::Open(const QString& runFolder) {
    // Emptied first, so a run whose file is refused does not show the bookmarks of the run before
    // it.
    bookmarks_.clear();
    return file_.Open(runFolder, [this](const QByteArray& bytes) {
        Parsed parsed = Parse(bytes);
        if (parsed.problem.isEmpty())
            bookmarks_ = std::move(parsed.bookmarks);
        return parsed.problem;
    });
}

void BookmarkStore::Close() {
    file_.Close();
    bookmarks_.clear();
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
    // Checked before the list is touched, so there is nothing to undo here.
    if (file_.Where().isEmpty())
        throw Error("没有打开的运行，书签无处保存");
    // Finds the field's bookmark or the place where a new one keeps the order: with fields 3 and
    // 9, adding 5 lands before 9.
    auto at = std::lower_bound(bookmarks_.begin(), bookmarks_.end(), field,
                               [](const Bookmark& b, std::int32_t f) { return b.field < f; });
    // Kept only once saved: a bookmark the file cannot take is not shown as kept.
    if (at != bookmarks_.end() && at->field == field) {
        const QString before = std::exchange(at->note, note);
        try {
            Save();
        } catch (...) {
            at->note = before;
            throw;
        }
        return;
    }
    // insert may move the vector's storage, so at is taken anew; Save leaves the list alone, and
    // the iterator still holds for the erase.
    at = bookmarks_.insert(at, {field, note});
    try {
        Save();
    } catch (...) {
        bookmarks_.erase(at);
        throw;
    }
}

void BookmarkStore::Remove(std::int32_t field) {
    std::erase_if(bookmarks_, [field](const Bookmark& b) { return b.field == field; });
    Save();
}

void BookmarkStore::Save() {
    // Written out by hand: a hundred thousand bookmarks take a few milliseconds, not the
    // seconds a document of objects takes to build.
    QByteArray bytes;
    // Room for the head and about 40 bytes a bookmark, to spare regrowing; longer notes still fit,
    // as the array grows.
    bytes.reserve(static_cast<qsizetype>(64 + bookmarks_.size() * 40));
    bytes += "{\n    \"format\": \"" + kFormat.toUtf8() +
             "\",\n    \"version\": " + QByteArray::number(kVersion) + ",\n    \"bookmarks\": [";
    for (std::size_t i = 0; i < bookmarks_.size(); ++i) {
        const Bookmark& b = bookmarks_[i];
        // The comma goes before an entry, not after it, because JSON allows none after the last.
        bytes += i == 0 ? "\n        {\"field\": " : ",\n        {\"field\": ";
        bytes += QByteArray::number(b.field);
        bytes += ", \"note\": ";
        // No quotes are added around the note here: JsonString has to supply them along with the
        // escapes.
        bytes += QByteArray::fromStdString(JsonString(b.note.toStdString()));
        bytes += '}';
    }
    bytes += bookmarks_.empty() ? "]\n}\n" : "\n    ]\n}\n";
    file_.Save(bytes);
}

}  // namespace smartcar
