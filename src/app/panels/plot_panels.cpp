/*
 * Manages the curve panels, each a dock holding one ValuePlot. plots_ and docks_ are parallel
 * lists: the same index means the same panel, and Add and Remove change both together. The run
 * model, comparison and names are kept here as well as handed to the plots, so a panel added later
 * starts with the current ones. The first panel is only hidden when closed; the others are
 * removed. Changed tells listeners when panels, their values or their visibility change.
 */
#include "plot_panels.h"

#include <QCloseEvent>
#include <algorithm>
#include <functional>

#include "controls/utf8.h"

namespace smartcar {

namespace {

// An added plot's panel: closing it removes the plot.
class ClosingDock : public QDockWidget {
  public:
    ClosingDock(const QString& title, QWidget* parent, std::function<void()> closed)
        : QDockWidget(title, parent), closed_(std::move(closed)) {}

  protected:
    // The callback runs inside this dock's own close event, so it must not delete the dock
    // outright; Remove uses deleteLater for that reason.
    void closeEvent(QCloseEvent* event) override {
        QDockWidget::closeEvent(event);
        if (closed_)
            closed_();
    }

  private:
    std::function<void()> closed_;
};

}  // namespace

PlotPanels::PlotPanels(QMainWindow* window, RunStrip* strip)
    : QObject(window), window_(window), strip_(strip) {
    // The first panel has to exist before its toggle action can be taken. The Changed that Add
    // emits here reaches no one, as nothing can be connected yet.
    Add({RunValue{RunValue::Kind::Speed}});
    ShowAction = FirstDock()->toggleViewAction();
    ShowAction->setText(Utf8("曲线(&C)"));
    AddAction = new QAction(Utf8("新建曲线面板(&N)"), this);
    connect(AddAction, &QAction::triggered, this, [this] {
        Add({RunValue{RunValue::Kind::Speed}});
        // Add appends, so back() is the new panel; raise brings it forward when it shares a tab
        // group.
        docks_.back()->show();
        docks_.back()->raise();
    });
}

ValuePlot* PlotPanels::Add(std::vector<RunValue> values) {
    auto* plot = new ValuePlot;
    const bool first = plots_.empty();
    // Names the window's saved state knows the panels by: the first "PlotDock", then
    // "PlotDock2", "PlotDock3"… the lowest one free.
    QString name = QStringLiteral("PlotDock");
    // With PlotDock, PlotDock2 and PlotDock3 open, closing the second makes the next new panel
    // PlotDock2 again. A removed dock leaves docks_ at once, so its name is free before the dock
    // is deleted.
    for (int n = 2; !first; ++n) {
        name = QStringLiteral("PlotDock%1").arg(n);
        if (std::none_of(docks_.begin(), docks_.end(),
                         [&](QDockWidget* d) { return d->objectName() == name; }))
            break;
    }
    QDockWidget* dock = nullptr;
    if (first) {
        dock = new QDockWidget(Utf8("曲线"), window_);
    } else {
        // mid(8) skips the eight letters of "PlotDock", so "PlotDock3" is titled with 3.
        dock = new ClosingDock(Utf8("曲线 %1").arg(name.mid(8)), window_, [this, plot] {
            // Looked up by pointer at closing time, because removing an earlier panel shifts the
            // positions. A plot no longer listed gives the list's size and is ignored, and index 0
            // is never removed from here.
            const auto at = std::find(plots_.begin(), plots_.end(), plot) - plots_.begin();
            if (at > 0 && at < static_cast<std::ptrdiff_t>(plots_.size())) {
                Remove(static_cast<std::size_t>(at));
                emit Changed();
            }
        });
        dock->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    dock->setObjectName(name);
    dock->setAccessibleName(dock->windowTitle());
    plot->setAccessibleName(dock->windowTitle());
    dock->setWidget(plot);
    window_->addDockWidget(Qt::BottomDockWidgetArea, dock);
    if (first)
        dock->hide();
    plots_.push_back(plot);
    docks_.push_back(dock);
    // Filled before the connections below, so signals from setting the plot up are not passed on
    // as Changed; the emit at the end speaks for the whole addition.
    plot->SetFieldView(strip_->Field());
    plot->SetValues(std::move(values));
    plot->SetModel(model_);
    plot->SetRunName(runName_);
    if (comparison_ != nullptr)
        plot->SetComparison(comparison_, comparisonName_);
    connect(plot, &ValuePlot::FieldChosen, this, &PlotPanels::FieldChosen);
    connect(plot, &ValuePlot::ComparisonCloseRequested, this,
            &PlotPanels::ComparisonCloseRequested);
    connect(plot, &ValuePlot::ValuesChanged, this, &PlotPanels::Changed);
    connect(dock, &QDockWidget::visibilityChanged, this, &PlotPanels::Changed);
    emit Changed();
    return plot;
}

// The lists are cut before removeDockWidget hides the dock, since hiding can emit Changed and
// listeners must then find both lists already without it. The plot is the dock's child and is
// deleted with it.
void PlotPanels::Remove(std::size_t at) {
    QDockWidget* gone = docks_[at];
    plots_.erase(plots_.begin() + static_cast<std::ptrdiff_t>(at));
    docks_.erase(docks_.begin() + static_cast<std::ptrdiff_t>(at));
    window_->removeDockWidget(gone);
    gone->deleteLater();
}

// Panels are dropped from the end, so the first one survives. An empty list leaves one panel with
// the values it had. Each Add emits Changed while later values are still unset; the final emit
// comes when all are in place.
void PlotPanels::SetPlots(const std::vector<std::vector<RunValue>>& plots) {
    const std::size_t wanted = std::max<std::size_t>(1, plots.size());
    while (plots_.size() > wanted)
        Remove(plots_.size() - 1);
    while (plots_.size() < wanted)
        Add({});
    for (std::size_t k = 0; k < plots.size(); ++k)
        plots_[k]->SetValues(plots[k]);
    emit Changed();
}

std::vector<std::vector<RunValue>> PlotPanels::ValuesByPlot() const {
    std::vector<std::vector<RunValue>> out;
    for (const ValuePlot* plot : plots_)
        out.push_back(plot->Values());
    return out;
}

std::vector<bool> PlotPanels::OneAxisByPlot() const {
    std::vector<bool> out;
    for (const ValuePlot* plot : plots_)
        out.push_back(!plot->Lanes());
    return out;
}

void PlotPanels::SetOneAxis(const std::vector<bool>& oneAxis) {
    // Panels beyond the list get lanes: with three plots and a list of one true, the first has one
    // axis and the other two have lanes. Surplus entries are ignored.
    for (std::size_t k = 0; k < plots_.size(); ++k)
        plots_[k]->SetLanes(k >= oneAxis.size() || !oneAxis[k]);
}

std::vector<RunValue> PlotPanels::AllValues() const {
    std::vector<RunValue> values;
    for (const ValuePlot* plot : plots_)
        values.insert(values.end(), plot->Values().begin(), plot->Values().end());
    return values;
}

bool PlotPanels::AnyShown() const {
    return std::any_of(docks_.begin(), docks_.end(), [](QDockWidget* d) { return d->isVisible(); });
}

void PlotPanels::SetModel(std::shared_ptr<const RunModel> model, const QString& runName) {
    model_ = std::move(model);
    runName_ = runName;
    for (ValuePlot* plot : plots_) {
        plot->SetModel(model_);
        plot->SetRunName(runName_);
    }
}

// For a model that grew in place: the plots keep the pointer they hold and are only told to look
// again.
void PlotPanels::ModelGrew() {
    for (ValuePlot* plot : plots_)
        plot->ModelGrew();
}

// A null model is passed on to the plots here, whereas Add skips the call when there is no
// comparison.
void PlotPanels::SetComparison(std::shared_ptr<const RunModel> model, const QString& name) {
    comparison_ = std::move(model);
    comparisonName_ = name;
    for (ValuePlot* plot : plots_)
        plot->SetComparison(comparison_, comparisonName_);
}

}  // namespace smartcar
