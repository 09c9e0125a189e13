/*
 * Shows the store's bookmarks and turns clicks, the Delete key and the note prompt into signals or
 * store changes. Changes go through the list model rather than straight to the store, so that the
 * view hears which row changed. Signals follow a change only once it has succeeded.
 */
#include "bookmarks_panel.h"

#include <QAction>
#include <QDir>
#include <QInputDialog>
#include <QVBoxLayout>

#include "controls/handler_dispatch.h"
#include "controls/utf8.h"

namespace smartcar {

BookmarksPanel::BookmarksPanel(BookmarkStore& store, QWidget* parent)
    : QWidget(parent), store_(store) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    list_ = new QListView(this);
    // The view does not take ownership of its model, so the panel is made its parent.
    rows_ = new BookmarkList(store_, this);
    list_->setModel(rows_);
    list_->setUniformItemSizes(true);  // rows laid out by one, however many there are
    list_->setObjectName(QStringLiteral("MarksList"));
    list_->setAccessibleName(Utf8("书签"));
    where_ = new QLabel(this);
    where_->setObjectName(QStringLiteral("MarksWhere"));
    where_->setWordWrap(true);
    where_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(list_);
    layout->addWidget(where_);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        emit FieldChosen(index.data(Qt::UserRole).toInt());
    });
    auto* remove = new QAction(Utf8("删除书签"), list_);
    remove->setShortcut(QKeySequence::Delete);
    // Delete acts only while the list itself has the focus; the same action also fills the list's
    // context menu.
    remove->setShortcutContext(Qt::WidgetShortcut);
    list_->addAction(remove);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(remove, &QAction::triggered, this, [this] {
        RunHandler("RemoveBookmark", HandlerKind::Click, [this] {
            if (const QModelIndex at = list_->currentIndex(); at.isValid()) {
                rows_->Remove(at.data(Qt::UserRole).toInt());
                emit Changed();
            }
        });
    });
}

void BookmarksPanel::Reload() {
    rows_->Reset();
    ShowWhere();
    emit Changed();
}

void BookmarksPanel::Add(std::int32_t field, const QString& note) {
    rows_->Add(field, note);
    // Read after the change, because a failed write beside the run can move the store to its
    // fallback path. If Add throws, neither the label nor the signals are reached.
    ShowWhere();
    emit Changed();
    emit Added(field);
}

void BookmarksPanel::AskAndAdd(std::int32_t field) {
    // A copy of the bookmark, so the old note offered for editing does not depend on the store
    // while the dialog is open.
    const auto old = store_.At(field);
    bool ok = false;
    const QString note = QInputDialog::getText(window(), Utf8("添加书签"),
                                               Utf8("第 %1 场的备注（可以不填）：").arg(field),
                                               QLineEdit::Normal, old ? old->note : QString(), &ok);
    // A cancelled dialog and an empty note both return an empty string; only the flag tells them
    // apart.
    if (ok)
        Add(field, note);
}

void BookmarksPanel::ShowWhere() {
    where_->setText(store_.Where().isEmpty() ? QString()
                                             : (store_.Beside() ? Utf8("保存在运行文件夹：%1")
                                                                : Utf8("保存在用户数据文件夹：%1"))
                                                   .arg(QDir::toNativeSeparators(store_.Where())));
}

}  // namespace smartcar
