#include "value_plot.h"

#include "controls/picture_menu.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace smartcar {

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

constexpr int kLeft = 58;
constexpr int kLegend = 34;  // two lines: the values, then the cursors

std::int32_t ClampField(double f) {
    return static_cast<std::int32_t>(std::clamp(f, -2147483648.0, 2147483647.0));
}

}  // namespace

ValuePlot::ValuePlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ValuePlot"));
    setAccessibleName(Utf8("曲线"));
    setMouseTracking(true);
    SetValues({{RunValue::Kind::Speed}});
}

std::vector<RunValue> ValuePlot::Offered() {
    using K = RunValue::Kind;
    return {{K::Speed}, {K::P},        {K::B},         {K::K},
            {K::Sum},   {K::RowCount}, {K::Centre, 0}, {K::Width, 0}};
}

std::vector<RunValue> ValuePlot::Derived() {
    using K = RunValue::Kind;
    const RunValue speed{K::Speed}, sum{K::Sum};
    return {{K::MeanCentre},
            {K::FarthestCentre},
            RunValue::Of(K::Difference, speed),
            RunValue::Of(K::Difference, sum),
            RunValue::Of(K::MovingAverage, speed, 10),
            RunValue::Of(K::MovingAverage, sum, 10),
            RunValue::Of(K::Minus, sum, RunValue{K::P})};
}

std::optional<RunValue> ValuePlot::ByName(const std::string& name) {
    for (const auto& list : {Offered(), Derived()}) {
        for (const RunValue& v : list) {
            if (v.Name() == name)
                return v;
        }
    }
    return std::nullopt;
}

QColor ValuePlot::ColourOf(std::size_t index) {
    static const QColor colours[] = {{220, 0, 0},   {0, 110, 200}, {0, 140, 60},
                                     {200, 120, 0}, {130, 0, 170}, {0, 150, 150}};
    return colours[index % std::size(colours)];
}

void ValuePlot::SetModel(std::shared_ptr<const RunModel> model) {
    model_ = std::move(model);
    ranges_.assign(values_.size(), {});
    update();
}

void ValuePlot::SetValues(std::vector<RunValue> values) {
    values_ = std::move(values);
    ranges_.assign(values_.size(), {});
    update();
}

void ValuePlot::SetView(double from, double to) {
    if (from == from_ && to == to_)
        return;
    from_ = from;
    to_ = std::max(to, from + 1e-9);
    update();
}

void ValuePlot::SetPlayhead(std::int32_t field) {
    if (field != playhead_) {
        playhead_ = field;
        update();
    }
}

QRect ValuePlot::PlotRect() const {
    return QRect(kLeft, kLegend + 2, std::max(1, width() - kLeft - 4),
                 std::max(1, height() - kLegend - 6));
}

std::int32_t ValuePlot::FieldAtX(int x) const {
    const QRect plot = PlotRect();
    return ClampField(std::floor(from_ + (x - plot.left() + 0.5) * (to_ - from_) / plot.width()));
}

int ValuePlot::XOfField(double field) const {
    const QRect plot = PlotRect();
    return static_cast<int>(std::floor(
        std::clamp(plot.left() + (field - from_) * plot.width() / (to_ - from_), -1e6, 1e6)));
}

QString ValuePlot::LegendText() const {
    const std::int32_t at = hovered_.value_or(playhead_);
    QStringList parts{Utf8("第 %1 场").arg(at)};
    const auto i = model_ != nullptr ? model_->IndexOf(at) : std::nullopt;
    for (const RunValue& v : values_) {
        const auto value = i ? v.Of(*model_, *i) : std::nullopt;
        parts << QStringLiteral("%1 %2").arg(QString::fromStdString(v.Name()),
                                             value ? QString::number(*value) : QStringLiteral("–"));
    }
    return parts.join(QStringLiteral(" · "));
}

void ValuePlot::SetCursorA(std::optional<std::int32_t> field) {
    cursorA_ = field;
    update();
}

void ValuePlot::SetCursorB(std::optional<std::int32_t> field) {
    cursorB_ = field;
    update();
}

QString ValuePlot::CursorText() const {
    if (!cursorA_ && !cursorB_)
        return Utf8("Ctrl+单击放光标 A，Shift+单击放光标 B");
    const auto valueAt = [this](const RunValue& v, std::optional<std::int32_t> field) {
        const auto i = model_ != nullptr && field ? model_->IndexOf(*field) : std::nullopt;
        return i ? v.Of(*model_, *i) : std::nullopt;
    };
    const auto shown = [](std::optional<double> v) {
        return v ? QString::number(*v, 'g', 6) : QStringLiteral("–");
    };
    QStringList parts;
    parts << (cursorA_ ? Utf8("A 第 %1 场").arg(*cursorA_) : Utf8("A –"))
          << (cursorB_ ? Utf8("B 第 %1 场").arg(*cursorB_) : Utf8("B –"));
    if (cursorA_ && cursorB_)
        parts << Utf8("B−A %1 场").arg(std::int64_t{*cursorB_} - *cursorA_);
    for (const RunValue& v : values_) {
        const auto a = valueAt(v, cursorA_);
        const auto b = valueAt(v, cursorB_);
        QString text =
            QStringLiteral("%1 %2 / %3").arg(QString::fromStdString(v.Name()), shown(a), shown(b));
        if (a && b)
            text += Utf8("，差 %1").arg(*b - *a, 0, 'g', 6);
        parts << text;
    }
    return parts.join(QStringLiteral(" · "));
}

void ValuePlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect plot = PlotRect();
    p.fillRect(plot, Qt::white);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    if (model_ == nullptr || model_->Size() == 0 || values_.empty())
        return;
    const RunModel& m = *model_;
    const int columns = plot.width();
    const double per = (to_ - from_) / columns;
    // Each column's fields by index, as the strip takes them: those whose span meets it.
    std::vector<std::pair<std::size_t, std::size_t>> spans(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const double lo = std::floor(from_ + c * per);
        const double hi = from_ + (c + 1) * per;
        spans[static_cast<std::size_t>(c)] = {m.LowerBound(ClampField(lo)),
                                              m.LowerBound(ClampField(std::ceil(hi)))};
    }
    // One scale for all values: what the view shows of them.
    std::vector<std::vector<ValueRanges::Extent>> extents(values_.size());
    ValueRanges::Extent all;
    for (std::size_t v = 0; v < values_.size(); ++v) {
        ranges_[v].Refresh(m, values_[v]);
        extents[v].reserve(spans.size());
        for (const auto& [first, end] : spans) {
            extents[v].push_back(ranges_[v].Range(m, first, end));
            const auto& e = extents[v].back();
            if (e) {
                all = all ? std::pair(std::min(all->first, e->first),
                                      std::max(all->second, e->second))
                          : e;
            }
        }
    }
    if (all) {
        double low = all->first, high = all->second;
        if (low == high) {
            low -= 1;
            high += 1;
        }
        const auto row = [&](double value) {
            return plot.bottom() - 1 -
                   static_cast<int>(
                       std::lround((value - low) / (high - low) * (plot.height() - 3)));
        };
        p.setPen(palette().windowText().color());
        p.drawText(QRect(0, plot.top(), kLeft - 4, 16), Qt::AlignRight | Qt::AlignTop,
                   QString::number(all->second));
        p.drawText(QRect(0, plot.bottom() - 16, kLeft - 4, 16), Qt::AlignRight | Qt::AlignBottom,
                   QString::number(all->first));
        for (std::size_t v = 0; v < values_.size(); ++v) {
            std::vector<QLine> lines;
            std::optional<std::pair<int, double>> last;  // the column and value ending
            for (int c = 0; c < columns; ++c) {
                const auto& e = extents[v][static_cast<std::size_t>(c)];
                const auto [first, end] = spans[static_cast<std::size_t>(c)];
                if (!e || first == end) {
                    last.reset();
                    continue;
                }
                const int x = plot.left() + c;
                lines.emplace_back(x, row(e->second), x, row(e->first));
                // The line goes on from the column before only where the fields meet with
                // the value on both sides: a gap breaks it.
                const auto firstValue = values_[v].Of(m, first);
                if (last && firstValue && first > 0 &&
                    std::int64_t{m.FieldAt(first)} - m.FieldAt(first - 1) == 1 &&
                    values_[v].Of(m, first - 1) && last->first == c - 1) {
                    lines.emplace_back(x - 1, row(last->second), x, row(*firstValue));
                }
                const auto lastValue = values_[v].Of(m, end - 1);
                if (lastValue) {
                    last = std::pair(c, *lastValue);
                } else {
                    last.reset();
                }
            }
            p.setPen(ColourOf(v));
            p.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
    }
    for (const auto& [cursor, name] : {std::pair{cursorA_, 'A'}, std::pair{cursorB_, 'B'}}) {
        if (!cursor)
            continue;
        const int cx = XOfField(*cursor + 0.5);
        if (cx < plot.left() || cx > plot.right())
            continue;
        p.setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
        p.drawLine(cx, plot.top(), cx, plot.bottom());
        p.drawText(QPoint(cx + 3, plot.top() + 12), QString(QLatin1Char(name)));
    }
    const int x = XOfField(playhead_);
    if (x >= plot.left() && x <= plot.right()) {
        p.setPen(QPen(QColor(220, 0, 0), 2));
        p.drawLine(x, plot.top(), x, plot.bottom());
    }
    p.setPen(palette().windowText().color());
    p.drawText(QRect(kLeft, 0, width() - kLeft, kLegend / 2), Qt::AlignLeft | Qt::AlignVCenter,
               LegendText());
    p.drawText(QRect(kLeft, kLegend / 2, width() - kLeft, kLegend / 2),
               Qt::AlignLeft | Qt::AlignVCenter, CursorText());
}

void ValuePlot::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        panFrom_ = at;
        panViewFrom_ = from_;
        return;
    }
    if (event->button() != Qt::LeftButton || !PlotRect().contains(at))
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        SetCursorA(FieldAtX(at.x()));
    } else if (event->modifiers() & Qt::ShiftModifier) {
        SetCursorB(FieldAtX(at.x()));
    } else {
        emit FieldChosen(FieldAtX(at.x()));
    }
}

void ValuePlot::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (panFrom_) {
        const double span = to_ - from_;
        const double from = panViewFrom_ - (at.x() - panFrom_->x()) * span / PlotRect().width();
        emit ViewRequested(from, from + span);
        return;
    }
    hovered_ = PlotRect().contains(at) ? std::optional(FieldAtX(at.x())) : std::nullopt;
    update();
}

void ValuePlot::mouseReleaseEvent(QMouseEvent*) {
    panFrom_.reset();
}

void ValuePlot::leaveEvent(QEvent*) {
    hovered_.reset();
    update();
}

void ValuePlot::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    const QRect plot = PlotRect();
    const double at = from_ + (event->position().x() - plot.left()) * (to_ - from_) / plot.width();
    const double span = std::max(10.0, (to_ - from_) * std::pow(0.8, steps));
    const double from = at - (at - from_) * span / (to_ - from_);
    emit ViewRequested(from, from + span);
    event->accept();
}

void ValuePlot::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const auto offer = [this](QMenu* into, const RunValue& v) {
        QAction* a = into->addAction(QString::fromStdString(v.Name()));
        a->setCheckable(true);
        a->setChecked(std::find(values_.begin(), values_.end(), v) != values_.end());
        connect(a, &QAction::toggled, this, [this, v](bool on) {
            std::vector<RunValue> values = values_;
            std::erase(values, v);
            if (on)
                values.push_back(v);
            SetValues(values);
        });
    };
    for (const RunValue& v : Offered())
        offer(&menu, v);
    QMenu* more = menu.addMenu(Utf8("派生值"));
    for (const RunValue& v : Derived())
        offer(more, v);
    menu.addSeparator();
    // Saved or copied as the charts are.
    QMenu* picture = MakePictureMenu(
        this,
        [this](qreal ratio) {
            QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            render(&image);
            return image;
        },
        true);
    picture->setTitle(Utf8("图片"));
    menu.addMenu(picture);
    menu.addSeparator();
    menu.addAction(Utf8("光标 A 设在播放位置"), this, [this] { SetCursorA(playhead_); });
    menu.addAction(Utf8("光标 B 设在播放位置"), this, [this] { SetCursorB(playhead_); });
    menu.addAction(Utf8("清除光标"), this, [this] {
        SetCursorA(std::nullopt);
        SetCursorB(std::nullopt);
    });
    menu.exec(event->globalPos());
}

}  // namespace smartcar
