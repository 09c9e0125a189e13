#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "field_axis.h"
#include "field_click.h"
#include "field_view.h"
#include "runs/run_model.h"
#include "runs/run_value.h"
#include "runs/value_ranges.h"
#include "view_drag.h"

namespace smartcar {

// 曲线: chosen values of every field over the span the strip shows, one line each, with the
// data playhead. A field without the value (no record, or a decoding that did not reach
// it) is a gap in its line, never a zero. The legend gives each value at the playhead
// while the view holds it, or at the pointer while it is over the plot. Wheel and drags change
// the span of the field view it shares with the strip, which then shows it there too; a
// click asks for a field. The right button's menu chooses the values and places the cursors.
class ValuePlot : public QWidget {
    Q_OBJECT
  public:
    explicit ValuePlot(QWidget* parent = nullptr);

    // The view it shows and changes, shared with the window's other views; until one is
    // given, a view of its own.
    void SetFieldView(FieldView* view);
    FieldView* Field() const { return view_; }

    void SetModel(std::shared_ptr<const RunModel> model);
    void SetValues(std::vector<RunValue> values);
    const std::vector<RunValue>& Values() const { return values_; }
    // The span shown, kept within the run's ends as the strip keeps it.
    void SetView(double from, double to);
    std::pair<double, double> View() const { return Axis().View(); }
    // A playhead's move repaints only its old and new place and the legend.
    void SetPlayhead(std::int32_t field) { view_->SetDataHead(field); }
    std::int32_t Playhead() const { return view_->DataHead(); }
    // The model got more fields (a survey going on): drawn again from it.
    void ModelGrew();

    // The legend's text: each value at the field the legend is about.
    QString LegendText() const;
    // The same in parts: the field (empty before any is shown), then each value's name and
    // value, in the order of the values (each drawn after its colour's key).
    std::pair<QString, QStringList> LegendParts() const;
    // A second run to compare: its values drawn over the plot's, lighter and dashed, its
    // field g at g + the view's offset. Alt+drag moves it field by field.
    // `name`: what the legend calls it (its folder's name).
    void SetComparison(std::shared_ptr<const RunModel> model, QString name = {});
    void SetComparisonOffset(std::int64_t offset) { view_->SetComparisonOffset(offset); }
    std::int64_t ComparisonOffset() const { return view_->ComparisonOffset(); }
    bool HasComparison() const { return comparison_ != nullptr; }

    // Two cursors, A and B (Ctrl+click and Shift+click, or from the playhead in the menu),
    // the view's: the values at both and B - A, in the fields and in each value.
    void SetCursorA(std::optional<std::int32_t> field) { view_->SetCursorA(field); }
    void SetCursorB(std::optional<std::int32_t> field) { view_->SetCursorB(field); }
    QString CursorText() const;
    std::int32_t FieldAtX(int x) const;
    int XOfField(double field) const;
    QRect PlotRect() const;

    // Lanes (分轴): each value in a band of its own, one above the other, with its own value
    // axis; or all on one axis (同轴). Each lane's axis fits the values in view until a
    // Ctrl+wheel zooms it; a double click (or 适应) fits them all again.
    void SetLanes(bool lanes);
    bool Lanes() const { return lanes_; }
    std::size_t LaneCount() const { return lanes_ ? std::max<std::size_t>(values_.size(), 1) : 1; }
    std::size_t LaneOf(std::size_t value) const { return lanes_ ? value : 0; }
    std::vector<QRect> LaneRects() const;
    // The lane at a point of the plot; none between lanes and outside.
    std::optional<std::size_t> LaneAt(QPoint at) const;
    // The value range a lane shows; none without data in view.
    std::optional<std::pair<double, double>> LaneRange(std::size_t lane) const;
    bool Fitted(std::size_t lane) const { return lane >= fixed_.size() || !fixed_[lane]; }
    void FitValues();
    // The lane's value axis zoomed by 0.8^steps about `value` (which stays where it is).
    void ZoomValues(std::size_t lane, double value, double steps);
    // The row of a value in a lane, as its line is drawn, and the value at a row.
    static int RowIn(const QRect& lane, double low, double high, double value);

    // The plot drawn for a write-up: the run and the range named above, the legend naming
    // the values (their figures at the playhead only when asked: 含播放头数值), each
    // lane's name in a band of its own over it and beside its axis, the field axis named.
    struct FigureStyle {
        QString title;
        bool playheadFigures = false;
    };
    // What the title says unless told otherwise: the run's folder and the fields shown.
    QString FigureTitle() const;
    // The run's folder name, for the title; its figures' playhead figures, by 含播放头数值.
    void SetRunName(QString name) { runName_ = std::move(name); }
    void SetPlayheadInFigures(bool keep) { playheadInFigures_ = keep; }
    bool PlayheadInFigures() const { return playheadInFigures_; }
    // A copy of this plot `size` across drawn as a figure: the same run, values, lanes,
    // span, cursors and comparison, its title `style`'s (FigureTitle() when empty).
    std::unique_ptr<ValuePlot> Figure(QSize size, FigureStyle style) const;
    // A figure's size: each lane room for its axis. Pixels are as wide as the plot (or
    // `width`); a vector file is laid out kVectorWidth across, so that its text reads at
    // the size of a page's when it is set 160 mm wide.
    static constexpr int kVectorWidth = 640;
    QSize FigureSize(std::optional<int> width = std::nullopt) const;
    // Laid out and drawn as a figure from now on; none: as on the screen.
    void SetFigureStyle(std::optional<FigureStyle> style);

    // The plot as a figure: pixels at a ratio, or a vector SVG or PDF file (its lines a
    // point a field where the fields are fewer than the pixels, else each column's extent;
    // its labels text), written whole or not at all; the reason when it cannot be written,
    // else an empty text.
    QImage Picture(qreal ratio);
    QString SaveSvg(const QString& path);
    QString SavePdf(const QString& path);
    // This plot, as it is laid out, into a file.
    QImage DrawnPicture(qreal ratio);
    QString DrawnSvg(const QString& path);
    QByteArray DrawnSvgBytes();
    QString DrawnPdf(const QString& path);
    // This plot, as it is laid out, onto a painter sized as the plot (a printer's page);
    // DrawFigure sets its text in the faces a file's is.
    void Draw(QPainter& p, bool vector);
    void DrawFigure(QPainter& p);

    // The value axis's ticks for values from low to high over `pixels` rows (the charts'
    // own rule: 1, 2 or 5 times a power of ten, a label's height apart), and the colour of
    // the grid drawn at them behind the lines.
    std::vector<double> ValueTicks(double low, double high, int pixels) const;
    static QColor GridColour() { return QColor(228, 228, 228); }
    // Each lane's value named at its top left, in its colour, when lanes part the values.
    void PaintLaneNames(QPainter& p) const;

    // The colour of the index-th value's line.
    static QColor ColourOf(std::size_t index);

    QSize sizeHint() const override { return {800, 180}; }
    QSize minimumSizeHint() const override { return {200, 100}; }

  signals:
    void ValuesChanged();
    // 关闭对比运行 in the menu: the window takes the second run away from every panel.
    void ComparisonCloseRequested();
    void FieldChosen(std::int32_t field);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Its menu: values to draw, lanes, the picture, cursors and the comparison.
    void ShowMenu(QPoint global);

  private:
    // Everything but the playhead and the legend, drawn into the cache; `pixels`: the image
    // `p` paints on, when one of its pixels is one of the plot's.
    // `vector`: each field a point (for a vector picture) instead of the screen's columns.
    void PaintLines(QPainter& p, QImage* pixels, bool vector);
    void PaintFieldByField(QPainter& p, const RunModel& model, const ValueRanges& ranges,
                           std::size_t first, std::size_t end, double shift, double low,
                           double high, const QRect& lane) const;
    // `forFile`: a picture saved, without the hint of how to place cursors.
    void PaintLegend(QPainter& p, bool forFile) const;
    // A value's line drawn as a vector, each column's extent joined as the screen draws it.
    void PaintColumnExtents(QPainter& p,
                            const std::vector<std::pair<std::size_t, std::size_t>>& spans,
                            const std::vector<ValueRanges::Extent>& extents, const RunModel& model,
                            const ValueRanges& ranges, double low, double high,
                            const QRect& lane) const;
    // The margins around the lanes: above (the legend, and a figure's title), at the left
    // (the value axis, and a figure's axis titles), below (the field ruler, and its title),
    // and a figure's band over each lane that names it.
    int TopHeight() const;
    int LeftWidth() const;
    int BottomHeight() const;
    int LaneBand() const;
    QFont TitleFont() const;
    // A figure's axis titles: each lane's value name at its left, the field axis's below.
    void PaintAxisTitles(QPainter& p) const;
    // What changed needs the lines drawn again.
    void Changed();
    void ViewChangedBy(const FieldView::Change& change);
    // The view's axis within this run's ends as they are now.
    FieldAxis Axis() const;
    QRect LegendRect() const;
    QRect PlayheadRect(std::int32_t field) const;
    // The pointer's line and each value's figure beside it, over the cached lines.
    void PaintPointer(QPainter& p) const;

    // A lane: where, over which values, and whether any value has data in view.
    struct LaneScale {
        QRect rect;
        double low = 0, high = 1;
        bool hasData = false;
    };
    // A run's layer: each column's fields by index (those whose span meets it) and each
    // value's extent there.
    struct Layer {
        const RunModel* model = nullptr;
        const std::vector<ValueRanges>* ranges = nullptr;
        bool compared = false;
        std::int64_t shift = 0;  // its field g is drawn at g + shift
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        std::vector<std::vector<ValueRanges::Extent>> extents;
    };
    // What the plot shows, worked out from the run, the values, the view and the size
    // when one of them changed, never by a paint: paints and gestures (a lane's zoom, the
    // pointer's figures) only read it.
    struct Frame {
        std::pair<double, double> span;
        std::vector<LaneScale> scales;
        std::vector<Layer> layers;  // the comparison first, so that the run's own lie over it
    };
    const Frame& CurrentFrame() const;
    Frame MakeFrame() const;
    // Each value's column brought up to the runs (a survey going on, landed files, other
    // values chosen).
    void RefreshRanges();
    std::optional<FigureStyle> figure_;
    QString runName_;
    bool playheadInFigures_ = false;
    mutable Frame frame_;
    mutable bool frameValid_ = false;
    bool lanes_ = true;
    // Each lane's value range zoomed by hand; none: fitted to the values in view.
    std::vector<std::optional<std::pair<double, double>>> fixed_;

    QImage cache_;
    bool cacheValid_ = false;
    std::shared_ptr<const RunModel> model_;
    std::vector<RunValue> values_;
    std::vector<ValueRanges> ranges_;
    std::shared_ptr<const RunModel> comparison_;
    QString comparisonName_;
    std::vector<ValueRanges> comparisonRanges_;
    std::optional<int> offsetDragFrom_;
    std::int64_t offsetAtDrag_ = 0;
    FieldView* view_ = nullptr;
    QMetaObject::Connection viewChanges_;
    std::optional<std::int32_t> hovered_;
    ViewDrag pan_;
    FieldClick click_;
};

}  // namespace smartcar
