#pragma once

#include <QLabel>
#include <QListView>
#include <QWidget>
#include <cstdint>

#include "bookmark_list.h"
#include "session/bookmarks.h"

namespace smartcar {

// 书签: the open run's bookmarks (the store the run's session keeps) in a list (a click goes
// to the field, Delete removes one), where they are kept under it, and adding one at a field
// with a note asked for.
class BookmarksPanel : public QWidget {
    Q_OBJECT
  public:
    explicit BookmarksPanel(BookmarkStore& store, QWidget* parent = nullptr);

    // The store was opened on another run, or closed: shown anew.
    void Reload();
    const BookmarkStore& Store() const { return store_; }
    // At a field, replacing one there (throws Error when they can be written nowhere).
    void Add(std::int32_t field, const QString& note);
    // The same with the note asked for first (empty is fine); nothing when cancelled.
    void AskAndAdd(std::int32_t field);

    QListView* List() const { return list_; }
    QLabel* Where() const { return where_; }

  signals:
    void FieldChosen(std::int32_t field);
    // Added, removed, or another run's opened.
    void Changed();
    void Added(std::int32_t field);

  private:
    void ShowWhere();

    BookmarkStore& store_;
    BookmarkList* rows_;
    QListView* list_;
    QLabel* where_;
};

}  // namespace smartcar
