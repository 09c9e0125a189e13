/*
 * Draws how often each grey level occurs, with dashed lines at Otsu's threshold and at the level
 * in use. The setters store what they are given and ask for a repaint; paintEvent() works
 * everything out again from that, so they can come in either order. Clearing the histogram leaves
 * the level as it was.
 */
#include "grey_histogram_view.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace smartcar {

GreyHistogramView::GreyHistogramView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(160, 70);
    setAccessibleName(QStringLiteral("灰度直方图"));
}

void GreyHistogramView::SetHistogram(const GreyHistogram& histogram, int otsu) {
    histogram_ = histogram;
    // Guards the painting: with all counts zero the largest is 0, and the heights would be divided
    // by it.
    any_ = std::any_of(histogram.begin(), histogram.end(), [](auto n) { return n != 0; });
    otsu_ = otsu;
    setAccessibleDescription(any_ ? QStringLiteral("Otsu 阈值 %1").arg(otsu) : QString());
    update();
}

void GreyHistogramView::SetLevel(int level) {
    level_ = level;
    update();
}

void GreyHistogramView::Clear() {
    SetHistogram({}, 0);
}

void GreyHistogramView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics fm = painter.fontMetrics();
    const QRect plot = rect().adjusted(4, 4, -4, -fm.height() - 4);
    painter.setPen(palette().mid().color());
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    // The level axis: 0, 128 and 255 under the plot.
    painter.setPen(palette().text().color());
    for (int level : {0, 128, 255}) {
        // Level 0 falls on the plot's first pixel and 255 on its last: in a plot 511 wide, 128
        // lies 256 pixels in.
        const int x = plot.left() + level * (plot.width() - 1) / 255;
        const QString text = QString::number(level);
        const int w = fm.horizontalAdvance(text);
        painter.drawText(std::clamp(x - w / 2, rect().left(), rect().right() - w),
                         plot.bottom() + fm.ascent() + 2, text);
    }
    if (!any_)
        return;
    const std::uint64_t most = *std::max_element(histogram_.begin(), histogram_.end());
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().text());
    for (int level = 0; level < 256; ++level) {
        // A level with a hundredth of the largest count gets a tenth of the height.
        const double n = static_cast<double>(histogram_[static_cast<std::size_t>(level)]);
        // By the square root of the count: the track's few pixels stay in sight beside a
        // floor that fills most of the picture.
        const int h = static_cast<int>(
            std::lround(std::sqrt(n / static_cast<double>(most)) * (plot.height() - 2)));
        // Each column ends where the next begins, so rounding leaves no gaps: at width 640, level
        // 0 takes 2 pixels and level 1 takes 3.
        const int x0 = plot.left() + level * plot.width() / 256;
        const int x1 = plot.left() + (level + 1) * plot.width() / 256;
        painter.drawRect(QRect(x0, plot.bottom() - h, std::max(1, x1 - x0), h));
    }
    const auto mark = [&](int level, const QColor& colour, const QString& text, bool below) {
        const int x = plot.left() + level * (plot.width() - 1) / 255;
        painter.setPen(QPen(colour, 1, Qt::DashLine));
        painter.drawLine(x, plot.top(), x, plot.bottom());
        painter.setPen(colour);
        const int w = fm.horizontalAdvance(text);
        // The label goes left of its line where the right side has no room; the second mark's
        // label sits one text line lower, so that two close levels stay readable.
        const int left = x + 3 + w < plot.right() ? x + 3 : x - 3 - w;
        painter.drawText(left, plot.top() + fm.ascent() + (below ? fm.height() : 0), text);
    };
    mark(otsu_, QColor(220, 0, 0), QStringLiteral("Otsu %1").arg(otsu_), false);
    if (level_ != otsu_)
        mark(level_, QColor(0, 90, 220), QStringLiteral("%1").arg(level_), true);
}

}  // namespace smartcar
