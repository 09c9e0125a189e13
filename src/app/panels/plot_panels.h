#pragma once

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

#include "overview/run_strip.h"
#include "overview/value_plot.h"

namespace smartcar {

// 曲线: the plot panels, docked below the design's content. The first is always there
// (查看 → 曲线 shows it); 查看 → 新建曲线面板 adds more, and closing an added one removes it.
// Every plot shows the strip's field view (its span, playhead, cursors and the comparison's
// offset), so a zoom or pan on one is on all of them. New plots take the run and the second
// run the others have.
class PlotPanels : public QObject {
    Q_OBJECT
  public:
    PlotPanels(QMainWindow* window, RunStrip* strip);

    ValuePlot* Add(std::vector<RunValue> values);
    // As many plots as given (one at the least), each with its values.
    void SetPlots(const std::vector<std::vector<RunValue>>& plots);
    const std::vector<ValuePlot*>& Plots() const { return plots_; }
    const std::vector<QDockWidget*>& Docks() const { return docks_; }
    ValuePlot* First() const { return plots_.front(); }
    QDockWidget* FirstDock() const { return docks_.front(); }
    // Each plot's values, and all of them in one list.
    std::vector<std::vector<RunValue>> ValuesByPlot() const;
    // Each plot on one axis (同轴) or in lanes; a plot beyond the list gets lanes.
    std::vector<bool> OneAxisByPlot() const;
    void SetOneAxis(const std::vector<bool>& oneAxis);
    std::vector<RunValue> AllValues() const;
    bool AnyShown() const;

    // `runName`: what the plots' figures call the run.
    void SetModel(std::shared_ptr<const RunModel> model, const QString& runName = {});
    // The run got more fields: drawn again.
    void ModelGrew();
    void SetComparison(std::shared_ptr<const RunModel> model, const QString& name = {});

    QAction* ShowAction;  // 曲线: the first panel
    QAction* AddAction;   // 新建曲线面板

  signals:
    // Values chosen, a panel shown, hidden, added or removed.
    void Changed();
    void FieldChosen(std::int32_t field);
    void ComparisonCloseRequested();

  private:
    void Remove(std::size_t at);

    QMainWindow* window_;
    RunStrip* strip_;
    std::vector<ValuePlot*> plots_;
    std::vector<QDockWidget*> docks_;
    std::shared_ptr<const RunModel> model_;
    std::shared_ptr<const RunModel> comparison_;
    QString comparisonName_;
    QString runName_;
};

}  // namespace smartcar
