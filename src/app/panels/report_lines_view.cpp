/*
 * Keeps a text as one list row per line and joins rows back into text for the clipboard. The model
 * is the one store: SetText fills it, and Text and CopySelection read from it.
 */
#include "report_lines_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <algorithm>

namespace smartcar {

ReportLinesView::ReportLinesView(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    setUniformItemSizes(true);  // what keeps a long report from being laid out whole
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* copy = new QAction(this);
    copy->setShortcut(QKeySequence::Copy);
    // Fires only while the list itself has the focus, so Ctrl+C elsewhere in the window keeps its
    // own meaning.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &ReportLinesView::CopySelection);
    addAction(copy);
}

void ReportLinesView::SetText(const QString& text) {
    QStringList lines = text.split(u'\n');
    // "a\nb\n" splits into "a", "b" and "", and the last is no line of the report. Text puts that
    // final line break back.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    model_.setStringList(lines);
}

QString ReportLinesView::Text() const {
    return model_.stringList().join(u'\n') + u'\n';
}

void ReportLinesView::CopySelection() const {
    QModelIndexList chosen = selectionModel()->selectedRows();
    if (chosen.isEmpty()) {
        QApplication::clipboard()->setText(Text());
        return;
    }
    // The selection model gives rows in the order they were chosen, not from top to bottom.
    std::sort(chosen.begin(), chosen.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& index : chosen)
        lines << index.data().toString();
    QApplication::clipboard()->setText(lines.join(u'\n') + u'\n');
}

}  // namespace smartcar
