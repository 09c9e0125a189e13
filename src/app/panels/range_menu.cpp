/*
 * Builds the menu for a range and returns while it is still open; a choice made later calls one of
 * the caller's functions.
 */
#include "range_menu.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>

#include "controls/utf8.h"

namespace smartcar {

void ShowRangeMenu(QWidget* parent, const QString& runFolder, std::int32_t first, std::int32_t last,
                   QPoint where, RangeUses uses) {
    auto* menu = new QMenu(parent);
    // popup does not wait for a choice, so the menu cannot be deleted at the end of this function
    // and deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("RangeMenu"));
    menu->addSection(Utf8("第 %1 – %2 场").arg(first).arg(last));
    // The entries hold copies of what they use, because this function's arguments are gone by the
    // time one is clicked.
    menu->addAction(Utf8("播放此段(&P)"), parent, [play = uses.play] { play(false); });
    menu->addAction(Utf8("循环播放此段(&L)"), parent, [play = uses.play] { play(true); });
    menu->addAction(Utf8("统计此段(&S)"), parent, uses.statistics);
    menu->addAction(Utf8("缩放到此段(&Z)"), parent, uses.zoom);
    menu->addAction(
        Utf8("导出此段为 CSV(&E)…"), parent,
        [parent, runFolder, first, last, exportCsv = uses.exportCsv] {
            const QString path = QFileDialog::getSaveFileName(
                parent, Utf8("导出此段"),
                QDir(runFolder).filePath(QStringLiteral("run-%1-%2.csv").arg(first).arg(last)),
                Utf8("CSV 文件 (*.csv)"));
            if (!path.isEmpty())
                exportCsv(path);
        });
    menu->popup(where);
}

}  // namespace smartcar
