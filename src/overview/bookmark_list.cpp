/*
 * Keeps a list view in step with the bookmark store by wrapping a store change in the matching
 * model notification. RowOf searches the store's bookmarks, which must be in ascending field
 * order, and its answer decides whether Add updates a row or inserts one, and whether Remove does
 * anything. Rows are read straight from the store, so a change made past this model needs Reset.
 */
#include "bookmark_list.h"

#include <algorithm>

namespace smartcar {

namespace {

// Ends what was begun however the change in between ends.
template <class End>
struct Ending {
    End end;
    ~Ending() { end(); }
};
template <class End>
Ending(End) -> Ending<End>;

}  // namespace

BookmarkList::BookmarkList(BookmarkStore& store, QObject* parent)
    : QAbstractListModel(parent), store_(store) {}

void BookmarkList::Reset() {
    beginResetModel();
    endResetModel();
}

int BookmarkList::RowOf(std::int32_t field) const {
    const auto& marks = store_.Bookmarks();
    return static_cast<int>(
        std::lower_bound(marks.begin(), marks.end(), field,
                         [](const Bookmark& b, std::int32_t f) { return b.field < f; }) -
        marks.begin());
}

void BookmarkList::Add(std::int32_t field, const QString& note) {
    // With bookmarks at 3, 7 and 12, field 7 gives row 1 and is updated; field 8 gives row 2 and
    // is inserted there.
    const int row = RowOf(field);
    const auto& marks = store_.Bookmarks();
    if (row < static_cast<int>(marks.size()) &&
        marks[static_cast<std::size_t>(row)].field == field) {
        const Ending changed{[this, row] { emit dataChanged(index(row), index(row)); }};
        store_.Add(field, note);
        return;
    }
    beginInsertRows({}, row, row);
    // A save that fails throws after the bookmark has entered the store's list, so the insertion
    // must still be completed.
    const Ending inserted{[this] { endInsertRows(); }};
    store_.Add(field, note);
}

void BookmarkList::Remove(std::int32_t field) {
    const int row = RowOf(field);
    const auto& marks = store_.Bookmarks();
    if (row >= static_cast<int>(marks.size()) ||
        marks[static_cast<std::size_t>(row)].field != field)
        return;
    beginRemoveRows({}, row, row);
    const Ending removed{[this] { endRemoveRows(); }};
    store_.Remove(field);
}

int BookmarkList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(store_.Bookmarks().size());
}

QVariant BookmarkList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Bookmark& b = store_.Bookmarks()[static_cast<std::size_t>(index.row())];
    if (role == Qt::UserRole)
        return b.field;
    if (role != Qt::DisplayRole)
        return {};
    // The note is filled in last, so a "%1" typed in it is not taken for a placeholder.
    return b.note.isEmpty()
               ? QString::fromUtf8("第 %1 场").arg(b.field)
               : QString::fromUtf8("第 %1 场 — %2").arg(b.field).arg(IsolatedText(b.note));
}

}  // namespace smartcar
