#pragma once

#include <QAbstractListModel>

#include "session/bookmarks.h"

namespace smartcar {

// 书签 as a list view reads it: a model over the store's bookmarks, one row each ("第 12 场 —
// note", the field under Qt::UserRole), told exactly what changed by the changes made
// through it, so a run with a hundred thousand bookmarks opens and takes a new one at once.
class BookmarkList : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit BookmarkList(BookmarkStore& store, QObject* parent = nullptr);

    // The store opened or closed: everything anew.
    void Reset();
    // Through the store; a row inserted, changed or removed. Throw as the store does, the
    // rows as the store holds them either way.
    void Add(std::int32_t field, const QString& note);
    void Remove(std::int32_t field);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    int RowOf(std::int32_t field) const;  // where the field is or would go

    BookmarkStore& store_;
};

}  // namespace smartcar
