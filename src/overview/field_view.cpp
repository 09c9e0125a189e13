/*
 * Keeps the shared view state and announces its changes. Most setters compare, store and then call
 * Say, which emits one Changed signal, so setting a value already held is silent and views may
 * answer each other without going round in circles. ShowWholeRun and Reset emit without comparing.
 */
#include "field_view.h"

#include <algorithm>

namespace smartcar {

FieldView::FieldView(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("FieldView"));
}

// Call it after the new value is stored: directly connected slots read this object during the
// emit. For a playhead that did not move, pass its present place.
void FieldView::Say(unsigned parts, std::int32_t dataBefore, std::int32_t pictureBefore) {
    emit Changed(Change{parts, dataBefore, pictureBefore});
}

// Two chosen views with equal spans and equal run ends count as the same; if either is the whole
// run, the change is announced even when the numbers agree.
void FieldView::SetSpan(const FieldAxis& clamped) {
    const bool same = !axis_.ShowsWholeRun() && !clamped.ShowsWholeRun() &&
                      axis_.View() == clamped.View() && axis_.Run() == clamped.Run();
    axis_ = clamped;
    if (!same)
        Say(SpanPart, dataHead_, pictureHead_);
}

void FieldView::ShowWholeRun() {
    axis_.ShowWholeRun();
    Say(SpanPart, dataHead_, pictureHead_);
}

void FieldView::SetDataHead(std::int32_t field) {
    if (field == dataHead_)
        return;
    const std::int32_t before = dataHead_;
    dataHead_ = field;
    Say(DataHeadPart, before, pictureHead_);
}

void FieldView::SetPictureHead(std::int32_t field) {
    if (field == pictureHead_)
        return;
    const std::int32_t before = pictureHead_;
    pictureHead_ = field;
    Say(PictureHeadPart, dataHead_, before);
}

// A drag to the left gives its ends reversed: 20 then 12 is stored as 12 to 20.
void FieldView::SetSelection(std::int32_t first, std::int32_t last) {
    const auto selection = std::pair(std::min(first, last), std::max(first, last));
    if (selection_ == selection)
        return;
    selection_ = selection;
    Say(SelectionPart, dataHead_, pictureHead_);
}

void FieldView::ClearSelection() {
    if (!selection_)
        return;
    selection_.reset();
    Say(SelectionPart, dataHead_, pictureHead_);
}

void FieldView::SetCursorA(std::optional<std::int32_t> field) {
    if (field == cursorA_)
        return;
    cursorA_ = field;
    Say(CursorsPart, dataHead_, pictureHead_);
}

void FieldView::SetCursorB(std::optional<std::int32_t> field) {
    if (field == cursorB_)
        return;
    cursorB_ = field;
    Say(CursorsPart, dataHead_, pictureHead_);
}

void FieldView::SetComparisonOffset(std::int64_t offset) {
    if (offset == offset_)
        return;
    offset_ = offset;
    Say(OffsetPart, dataHead_, pictureHead_);
}

// The parts are gathered before the resets, which would erase what the tests look at.
void FieldView::Reset() {
    unsigned parts = SpanPart;
    axis_ = FieldAxis();
    if (selection_)
        parts |= SelectionPart;
    if (cursorA_ || cursorB_)
        parts |= CursorsPart;
    selection_.reset();
    cursorA_.reset();
    cursorB_.reset();
    Say(parts, dataHead_, pictureHead_);
}

}  // namespace smartcar
