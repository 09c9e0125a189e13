/*
 * Builds each page as a stack of blocks, measured first and drawn afterwards, and scales the stack
 * to the paper. PrintAnalysis chooses the blocks of a page and DrawPage places them. A block's
 * drawing function holds its own copies, or a share in the figure, because it runs after the
 * function that made it has returned.
 */
#include "analysis_print.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "overview/run_strip.h"
#include "overview/svg_file.h"
#include "overview/value_plot.h"

namespace smartcar {

namespace {

// Pages are laid out as a figure is, kVectorWidth across, and scaled to the paper: the
// text reads at a page's size whatever the printer's resolution.
constexpr int kWidth = ValuePlot::kVectorWidth;

// One thing on a page: its height in layout pixels and how it draws at the top left.
struct Block {
    int height = 0;
    // Draws from the origin, kWidth across; DrawPage has already moved and scaled the painter.
    std::function<void(QPainter&)> draw;
};

Block TitleBlock(const QString& title, const QFont& base) {
    QFont bold = FileFace(base);
    bold.setBold(true);
    // Multiplied before it is divided: 13 gives 39 / 2 = 19, while 3 / 2 taken first would leave
    // it at 13.
    bold.setPixelSize(bold.pixelSize() * 3 / 2);
    // The extra 10 pixels make room for the rule: the text area ends 6 above the block's bottom
    // and the line runs 3 above it.
    const int height = QFontMetrics(bold).height() + 10;
    return {height, [title, bold, height](QPainter& p) {
                p.save();
                p.setFont(bold);
                p.setPen(Qt::black);
                p.drawText(QRect(0, 0, kWidth, height - 6), Qt::AlignLeft | Qt::AlignVCenter,
                           title);
                p.setPen(QColor(160, 160, 160));
                p.drawLine(0, height - 3, kWidth, height - 3);
                p.restore();
            }};
}

Block StripBlock(RunStrip* strip) {
    const QImage picture = strip->Picture(2);
    // Keeps the picture's proportions: 2000 by 300 takes 0.15 of kWidth. A null picture gets
    // height 0, which avoids dividing by zero and leaves only the gap of 8.
    const int height =
        picture.isNull() || picture.width() == 0
            ? 0
            : static_cast<int>(static_cast<qint64>(kWidth) * picture.height() / picture.width());
    return {height + 8,
            [picture, height](QPainter& p) { p.drawImage(QRect(0, 0, kWidth, height), picture); }};
}

Block StatsBlock(const QString& text, const QFont& base) {
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Two pixels under the base size but at least 8: 12 gives 10, 9 gives 8.
    mono.setPixelSize(std::max(8, FileFace(base).pixelSize() - 2));
    // Blank lines are dropped here, so the height below counts just the rows that are drawn.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const int line = QFontMetrics(mono).height();
    return {static_cast<int>(lines.size()) * line + 10, [lines, mono, line](QPainter& p) {
                p.save();
                p.setFont(mono);
                p.setPen(Qt::black);
                // Text drawn at a point stands on its baseline, so the ascent is added to put the
                // row's top at k * line.
                for (int k = 0; k < lines.size(); ++k)
                    p.drawText(QPoint(0, k * line + QFontMetrics(mono).ascent()), lines[k]);
                p.restore();
            }};
}

Block PlotBlock(ValuePlot* plot) {
    // Shared, so the figure lives until the block has been drawn.
    std::shared_ptr<ValuePlot> figure = plot->Figure(plot->FigureSize(kWidth), {});
    return {figure->height() + 8, [figure](QPainter& p) { figure->DrawFigure(p); }};
}

// The blocks one under the other from the top of the page, shrunk together where they
// would not fit its height.
void DrawPage(QPainter& p, const QRect& page, const std::vector<Block>& blocks) {
    const double scale = static_cast<double>(page.width()) / kWidth;
    int total = 0;
    for (const Block& b : blocks)
        total += b.height;
    // The page's height in layout pixels. With room for 1600 and blocks of 2000, shrink is 0.8 and
    // the width narrows with it, leaving the right fifth of the page empty. A short stack is not
    // enlarged.
    const double room = page.height() / scale;
    const double shrink = total > room ? room / total : 1.0;
    p.save();
    p.translate(page.topLeft());
    p.scale(scale * shrink, scale * shrink);
    int top = 0;
    for (const Block& b : blocks) {
        // Restored after each block, so top is measured from the page's top and a block's pen or
        // font does not reach the next.
        p.save();
        p.translate(0, top);
        b.draw(p);
        p.restore();
        top += b.height;
    }
    p.restore();
}

}  // namespace

void PrintAnalysis(QPagedPaintDevice& device, const PrintedAnalysis& what, PrintLayout layout) {
    QPainter p(&device);
    const QFont base = what.plots.empty() ? QFont() : what.plots.front()->font();
    const QRect page(0, 0, device.width(), device.height());
    std::vector<Block> first{TitleBlock(what.title, base)};
    if (what.strip != nullptr)
        first.push_back(StripBlock(what.strip));
    if (!what.statsText.isEmpty())
        first.push_back(StatsBlock(what.statsText, base));
    if (layout == PrintLayout::AllOnOne) {
        for (ValuePlot* plot : what.plots)
            first.push_back(PlotBlock(plot));
        DrawPage(p, page, first);
        return;
    }
    DrawPage(p, page, first);
    for (ValuePlot* plot : what.plots) {
        // The painter has already begun the first page, so a new one is asked for only before each
        // plot and no empty page is left at the end.
        device.newPage();
        DrawPage(p, page, {TitleBlock(what.title, base), PlotBlock(plot)});
    }
}

}  // namespace smartcar
