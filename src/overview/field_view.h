#pragma once

#include <QObject>
#include <cstdint>
#include <optional>
#include <utility>

#include "field_axis.h"

namespace smartcar {

// What the window's whole-run views look at, held once: the span of fields across them,
// the data and picture playheads, the selected range, cursors A and B, and how far the
// comparison run is moved. The strip, every plot, their rulers and 统计 read this one
// object, so a zoom on a plot, a Shift+drag on the strip or a cursor placed anywhere is
// the same everywhere at once; one notice says what changed.
//
// The span is kept as the views set it; each view clamps it to its run's ends as it draws
// (FieldAxis), since those ends move while a run is surveyed or followed.
class FieldView : public QObject {
    Q_OBJECT
  public:
    enum Part : unsigned {
        SpanPart = 1,
        DataHeadPart = 2,
        PictureHeadPart = 4,
        SelectionPart = 8,
        CursorsPart = 16,
        OffsetPart = 32,
    };
    // A change: the parts that changed, and where the playheads stood before it, so that
    // a view repaints only the columns a playhead left and the ones it reached.
    struct Change {
        unsigned parts = 0;
        std::int32_t dataHeadBefore = 0;
        std::int32_t pictureHeadBefore = 0;
        bool Has(Part part) const { return (parts & part) != 0; }
    };

    explicit FieldView(QObject* parent = nullptr);

    // The span as last set, without the run's ends: a view applies its own (Axis).
    const FieldAxis& Axis() const { return axis_; }
    // A span already clamped by the view that chose it; it leaves the whole-run view.
    void SetSpan(const FieldAxis& clamped);
    void ShowWholeRun();
    bool ShowsWholeRun() const { return axis_.ShowsWholeRun(); }

    std::int32_t DataHead() const { return dataHead_; }
    std::int32_t PictureHead() const { return pictureHead_; }
    void SetDataHead(std::int32_t field);
    void SetPictureHead(std::int32_t field);

    // The fields a Shift+drag or 选择范围… chose, first <= last; none when nothing is.
    std::optional<std::pair<std::int32_t, std::int32_t>> Selection() const { return selection_; }
    void SetSelection(std::int32_t first, std::int32_t last);
    void ClearSelection();

    std::optional<std::int32_t> CursorA() const { return cursorA_; }
    std::optional<std::int32_t> CursorB() const { return cursorB_; }
    void SetCursorA(std::optional<std::int32_t> field);
    void SetCursorB(std::optional<std::int32_t> field);

    // The comparison run's field g stands beside this run's g + offset.
    std::int64_t ComparisonOffset() const { return offset_; }
    void SetComparisonOffset(std::int64_t offset);

    // Back to a view of a run just opened: the whole run, no selection, no cursors. The
    // playheads stay where the players left them, the offset where the comparison put it.
    void Reset();

  signals:
    void Changed(const smartcar::FieldView::Change& change);

  private:
    void Say(unsigned parts, std::int32_t dataBefore, std::int32_t pictureBefore);

    FieldAxis axis_;
    std::int32_t dataHead_ = 0;
    std::int32_t pictureHead_ = 0;
    std::optional<std::pair<std::int32_t, std::int32_t>> selection_;
    std::optional<std::int32_t> cursorA_, cursorB_;
    std::int64_t offset_ = 0;
};

}  // namespace smartcar
