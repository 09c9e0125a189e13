/*
 * Turns a range of fields into a selection and a view on the strip. Ask gets the range from the
 * dialog and hands it to ZoomTo or ShowStatistics; the latter starts with ZoomTo, so both select
 * and zoom alike.
 */
#include "range_choice.h"

#include <algorithm>
#include <cmath>

#include "controls/utf8.h"
#include "range_dialog.h"

namespace smartcar {

RangeChoice::RangeChoice(QWidget* window, RunStrip* strip, StatsPanel* stats,
                         QDockWidget* statsDock, RunEnds ends)
    : QObject(window),
      window_(window),
      strip_(strip),
      stats_(stats),
      statsDock_(statsDock),
      ends_(std::move(ends)) {
    SelectAction = new QAction(Utf8("选择范围(&S)…"), this);
    SelectAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
}

void RangeChoice::Ask() {
    const auto ends = ends_();
    if (!ends) {
        emit Said(Utf8("没有可选择的场：未打开运行"));
        return;
    }
    // From the selection there is, else the fields in view.
    std::pair<std::int32_t, std::int32_t> start = *ends;
    if (const auto selection = strip_->Selection()) {
        start = *selection;
    } else {
        const auto [from, to] = strip_->View();
        const double first = ends->first, last = ends->second;
        // Takes the fields whose left edge is in view, field n filling n to n + 1: a view of 10.3
        // to 20.5 gives 11 to 20. Clamping covers a view that reaches past the run.
        start = {static_cast<std::int32_t>(std::clamp(std::ceil(from), first, last)),
                 static_cast<std::int32_t>(std::clamp(std::ceil(to) - 1, first, last))};
    }
    RangeDialog dialog(*ends, start, window_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto [first, last] = dialog.Range();
    if (dialog.StatisticsAsked()) {
        ShowStatistics(first, last);
    } else {
        ZoomTo(first, last);
    }
}

void RangeChoice::ZoomTo(std::int32_t first, std::int32_t last) {
    strip_->SetSelection(first, last);
    // The view ends where the last field ends: fields 5 to 9 need 5 to 10, or field 9 would be out
    // of view.
    strip_->SetView(first, static_cast<double>(last) + 1);
}

void RangeChoice::ShowStatistics(std::int32_t first, std::int32_t last) {
    ZoomTo(first, last);
    stats_->SetScope(StatsPanel::Scope::Selection);
    statsDock_->show();
    statsDock_->raise();
    stats_->Refresh();
}

}  // namespace smartcar
