#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "run_side_file.h"
#include "runs/run_export.h"

namespace smartcar {

struct Bookmark {
    std::int32_t field;
    QString note;
    bool operator==(const Bookmark&) const = default;
};

// Text a user wrote, set inside a line of the program's own: isolated in its direction
// (U+2068 … U+2069), so a right-to-left mark or override in it turns only itself around.
inline QString IsolatedText(const QString& text) {
    return QChar(0x2068) + text + QChar(0x2069);
}

// A run's bookmarks, kept beside the run so they travel with its folder: a small JSON file
// in the run folder, replaced whole on every change (never half written). Where the folder
// cannot be written they are kept in the user's data folder under the run's path, and
// Where() says so. A file that cannot be read as bookmarks (damaged, or from a newer
// version) is set aside under another name, never overwritten, and Open says what
// happened.
class BookmarkStore {
  public:
    BookmarkStore();
    static constexpr int kVersion = 1;
    static QString FileName() { return QStringLiteral("smartcar-bookmarks.json"); }

    // Loads the bookmarks of a run folder; returns what the user should be told, if
    // anything (a file set aside).
    QString Open(const QString& runFolder);
    void Close();

    const std::vector<Bookmark>& Bookmarks() const { return bookmarks_; }
    // Field and note, as an export writes them.
    BookmarkNotes Notes() const;
    std::optional<Bookmark> At(std::int32_t field) const;
    // A bookmark at a field that has one replaces it. Both throw Error when the bookmarks
    // can be written nowhere.
    void Add(std::int32_t field, const QString& note);
    void Remove(std::int32_t field);
    // The file they are kept in; empty while no run is open.
    QString Where() const { return file_.Where(); }
    bool Beside() const { return file_.Beside(); }     // in the run folder itself
    QString Folder() const { return file_.Folder(); }  // the run folder open; empty when none

    // The user's own copy for a run folder that cannot be written.
    static QString FallbackPath(const QString& runFolder);

  private:
    void Save();

    RunSideFile file_;
    std::vector<Bookmark> bookmarks_;
};

}  // namespace smartcar
