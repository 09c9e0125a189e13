#pragma once

#include <QPainter>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "field_axis.h"
#include "field_click.h"
#include "field_view.h"
#include "runs/run_differences.h"
#include "runs/run_model.h"
#include "runs/run_problems.h"
#include "session/bookmarks.h"
#include "strip_columns.h"
#include "thumbnails.h"
#include "view_drag.h"

namespace smartcar {

// 运行全程: the whole run in one strip, a lane each for the records, the pictures, the
// speed with its setpoint and the sum p + b + k, with the data and picture playheads and the
// span that Start would play, and a lane of picture thumbnails, made off the user-interface
// thread. Shift+drag selects a range. Wheel zooms about the pointer, a middle
// or right drag pans, a double click shows the whole run and leaves the playheads where they
// were. A click asks for a field (FieldChosen, or
// PictureChosen on the picture lane); so do the keys while it has the focus: Left/Right
// one field, with Shift ten, Home/End, F8 / Shift+F8 the next / previous problem.
// Draws from the model as far as it is filled, so it can show a run while it is surveyed.
class RunStrip : public QWidget {
    Q_OBJECT
  public:
    explicit RunStrip(QWidget* parent = nullptr);

    // The view it shows and changes, shared with the window's other views; until one is
    // given, a view of its own.
    void SetFieldView(FieldView* view);
    FieldView* Field() const { return view_; }

    // A model of the same run surveyed again can keep the view where it was.
    void SetModel(std::shared_ptr<const RunModel> model, bool keepView = false);
    // The model was filled further (a survey going on, files that landed): its columns are
    // summarised again at the next paint. Until then a paint (a playhead that moved) draws
    // the columns it summarised last.
    void ModelGrew();
    const RunModel* Model() const { return model_.get(); }
    std::shared_ptr<const RunModel> SharedModel() const { return model_; }
    void SetDataPlayhead(std::int32_t field);
    void SetPicturePlayhead(std::int32_t field);
    // The fields Start would play: first .. first + count - 1; none when count < 1.
    void SetPlaySpan(std::int32_t first, std::int64_t count);
    void SetSetpoint(std::int32_t speed);
    void SetBookmarks(std::vector<Bookmark> bookmarks);
    void ShowWholeRun();
    bool ShowsWholeRun() const { return view_->ShowsWholeRun(); }
    // Keeps a field in view: the span moves right just far enough, at the same zoom; a
    // view of the whole run follows the run's ends anyway.
    void KeepInView(std::int32_t field);
    // Field numbers [from, to) across the strip, as a zoom or a pan leaves it: kept within
    // the run's ends (FieldAxis).
    void SetView(double from, double to);

    std::int32_t DataPlayhead() const { return view_->DataHead(); }
    // The field numbers across the strip: [first, end).
    std::pair<double, double> View() const;
    // The field a point of the widget stands for.
    std::int32_t FieldAtX(int x) const;
    int XOfField(double field) const;

    // The thumbnail lane's places, each with the field whose picture it shows: the field at
    // its middle.
    std::vector<std::pair<QRect, std::int32_t>> ThumbnailSlots() const;

    // What the tooltip says at a point of the strip; empty off the plot.
    QString TooltipAt(QPoint at) const;

    // The lanes, top to bottom, for clicks and tests.
    // Comparison: a second run's records (upper half) and pictures (lower half), lighter,
    // its field g at g + offset; Differences (差异): the fields whose record values differ
    // between the two; empty rectangles while there is no second run.
    enum class Lane { Records, Pictures, Comparison, Differences, Thumbnails, Speed, Sum };
    QRect LaneRect(Lane lane) const;

    // A second run to compare, shown in its own lane, moved by the view's offset; none
    // removes the lane.
    void SetComparison(std::shared_ptr<const RunModel> model);

    // The fields a Shift+drag selected, first <= last; none when nothing is.
    std::optional<std::pair<std::int32_t, std::int32_t>> Selection() const {
        return view_->Selection();
    }
    void SetSelection(std::int32_t first, std::int32_t last);
    void ClearSelection();

    // The fields whose record values differ from the second run's, ascending.
    const std::vector<FieldDifference>& Differences() const { return differences_; }

    // The next (forward) or previous problem field after `from`: a failing, missing or
    // cut-short record, a missing or refused picture, a gap, or a field that differs from
    // the second run's.
    std::optional<std::int32_t> NextProblem(std::int32_t from, bool forward) const;

    QSize sizeHint() const override { return {800, 190}; }
    QSize minimumSizeHint() const override { return {200, 150}; }
    const Thumbnails& Pictures() const { return *thumbnails_; }

    // The strip's menu (a right click without a drag, or the menu key): the actions the
    // window put on the strip (QWidget::addAction), then 图片 (PNG 1x or 2x, SVG, copy).
    void ShowMenu(QPoint global);
    QImage Picture(qreal ratio);
    QString SaveSvg(const QString& path);

  signals:
    void FieldChosen(std::int32_t field);
    void PictureChosen(std::int32_t field);
    // A Shift+drag ended: what to do with the range is asked at `where` (global).
    void RangeChosen(std::int32_t first, std::int32_t last, QPoint where);
    // The span across the strip or the selected range changed.
    void ViewChanged();
    void SelectionChanged();
    // End pressed: the newest field asked for (a run followed as it is written follows on).
    void NewestAsked();
    // Something the user should read in the status bar (F8 past the last problem).
    void Said(const QString& message);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    QRect Plot() const;
    void PaintThumbnails(QPainter& p);
    // Repaints where a playhead moving between these fields was and will be drawn.
    void UpdateHeadMove(std::int32_t from, std::int32_t to);
    void Choose(std::int32_t field, bool picture);
    void UpdateAccessibleValue();
    void FindDifferences();
    void ViewChangedBy(const FieldView::Change& change);

    std::shared_ptr<const RunModel> model_;
    SummaryBlocks blocks_;
    struct ColumnsKey {
        const RunModel* model = nullptr;
        double from = 0, to = 0;
        int width = 0;
        bool operator==(const ColumnsKey&) const = default;
    };
    std::vector<ColumnSummary> columns_;
    ColumnsKey columnsKey_;
    bool columnsValid_ = false;
    // The fields the whole-run view spans: all there are, or, once the model is said to
    // grow (ModelGrew), those it had then, so that a playhead moving between two growths
    // draws from the columns already summarised.
    std::size_t shownSize_ = SIZE_MAX;
    // The first and last of those fields that still have a file, found once a growth: the
    // view is asked for at every field drawn.
    std::optional<std::pair<std::int32_t, std::int32_t>> shownEnds_;
    std::shared_ptr<const RunModel> comparison_;
    SummaryBlocks comparisonBlocks_;
    std::vector<FieldDifference> differences_;
    Thumbnails* thumbnails_;
    // The view: the whole run, following its ends, until zoomed or panned.
    FieldView* view_ = nullptr;
    QMetaObject::Connection viewChanges_;
    FieldAxis Axis() const;  // the view's axis with the run's ends as shown now
    std::int32_t spanFirst_ = 0;
    std::int64_t spanCount_ = 0;
    std::int32_t setpoint_ = 0;
    std::vector<Bookmark> bookmarks_;
    ViewDrag pan_;
    FieldClick click_;
    std::optional<std::int32_t> selectFrom_;
};

}  // namespace smartcar
