#pragma once

#include <QAction>
#include <QDockWidget>
#include <QObject>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "overview/run_strip.h"
#include "overview/stats_panel.h"

namespace smartcar {

// A range of fields chosen by typing it (选择范围…) or from the strip's range menu: selected
// on the strip, zoomed to (which every plot follows), and on asking, 统计 switched to the
// selection and shown.
class RangeChoice : public QObject {
    Q_OBJECT
  public:
    using RunEnds = std::function<std::optional<std::pair<std::int32_t, std::int32_t>>()>;
    RangeChoice(QWidget* window, RunStrip* strip, StatsPanel* stats, QDockWidget* statsDock,
                RunEnds ends);

    // The dialog; the status line says why when no run is open.
    void Ask();
    void ZoomTo(std::int32_t first, std::int32_t last);
    void ShowStatistics(std::int32_t first, std::int32_t last);

    QAction* SelectAction;  // 选择范围…

  signals:
    void Said(const QString& message);

  private:
    QWidget* window_;
    RunStrip* strip_;
    StatsPanel* stats_;
    QDockWidget* statsDock_;
    RunEnds ends_;
};

}  // namespace smartcar
