/*
 * Draws chosen run values to an image file without a window, in stages that each stop with status
 * 2 and a reason. The output path is checked first, then the run is surveyed into a model, then
 * the requested range is compared with the fields the model really holds. Only after that is a
 * plot set up and its figure handed to the SVG, PDF or PNG writer, so a refused request writes no
 * figure.
 */
#include "plot_file.h"

#include <QFileInfo>
#include <limits>
#include <memory>

#include "controls/picture_menu.h"
#include "overview/value_plot.h"
#include "records/error.h"
#include "records/output_file.h"
#include "runs/run_folder.h"
#include "runs/run_model.h"
#include "runs/run_survey.h"
#include "runs/run_value.h"
#include "session/run_session.h"

namespace smartcar {

namespace {

constexpr int kWidth = 1600;

}  // namespace

int WritePlotFile(const CommandLine& line, QString* error) {
    const std::string folder = line.runFolder.toStdString();
    try {
        // Checked before the survey, so a bad output path is refused without reading the run
        // first.
        CheckExportOutput(LocateRun(folder).path, line.output.toStdString(), true);
    } catch (const Error& e) {
        *error = QString::fromStdString(e.what());
        return 2;
    }
    auto model = std::make_shared<RunModel>();
    std::vector<RunValue> values;
    for (const QString& name : line.plotValues)
        values.push_back(*ParseRunValue(name.toStdString()));
    // A range given is read alone, with what its values reach back to: a hundred fields of
    // a long run cost a hundred fields, not the run.
    std::optional<SurveyPart> part;
    if (line.from || line.to) {
        // The largest reach among the values decides how far before the range the survey must
        // read: reaches of 0, 5 and 20 give 20.
        std::size_t reach = 0;
        for (const RunValue& v : values)
            reach = std::max(reach, v.Reach());
        // A missing end becomes the int32 limit, which leaves that side open; the run's real ends
        // are not known until the survey is done.
        part = SurveyPart{{line.from.value_or(std::numeric_limits<std::int32_t>::min()),
                           line.to.value_or(std::numeric_limits<std::int32_t>::max())},
                          reach};
    }
    try {
        SurveyRun(LocateRun(folder).path, nullptr, model.get(), part);
    } catch (const Error& e) {
        *error = QString::fromStdString(e.what());
        return 2;
    }
    const auto ends = model->Ends();
    if (!ends) {
        *error = QStringLiteral("the run has no fields: ") + line.runFolder;
        return 2;
    }
    const std::int32_t from = line.from.value_or(ends->first);
    const std::int32_t to = line.to.value_or(ends->second);
    // Overlap is enough. For a run of 0 to 500, 450 to 700 passes, while 600 to 700 is refused;
    // 600 with no end is refused too, since the end becomes 500.
    if (from > to || to < ends->first || from > ends->second) {
        *error = QStringLiteral("fields %1 to %2 are outside the run's %3 to %4")
                     .arg(from)
                     .arg(to)
                     .arg(ends->first)
                     .arg(ends->second);
        return 2;
    }
    ValuePlot plot;
    const QString suffix = QFileInfo(line.output).suffix().toLower();
    const bool vector = suffix != QStringLiteral("png");
    const int width = line.plotWidth.value_or(vector ? ValuePlot::kVectorWidth : kWidth);
    plot.resize(width, 300);
    plot.SetModel(model);
    plot.SetValues(values);
    plot.SetLanes(line.lanes);
    // The view's end is one past the last field, so 10 to 19 spans 10 to 20. Converting to double
    // before adding keeps the largest int32 from overflowing.
    plot.SetView(from, static_cast<double>(to) + 1);
    plot.SetRunName(RunName(line.runFolder));
    const QSize size(width, line.plotHeight.value_or(plot.FigureSize(width).height()));
    const auto figure = plot.Figure(size, {line.plotTitle, false});
    *error = suffix == QStringLiteral("svg")   ? figure->DrawnSvg(line.output)
             : suffix == QStringLiteral("pdf") ? figure->DrawnPdf(line.output)
                                               : SavePng(figure->DrawnPicture(1), line.output);
    // The chosen writer's return value has replaced the text in error, so an empty string means
    // success and is also what the caller finds there with status 0.
    if (!error->isEmpty()) {
        *error = QStringLiteral("cannot write %1: %2").arg(line.output, *error);
        return 2;
    }
    return 0;
}

}  // namespace smartcar
