#pragma once

#include <QImage>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runs/run_differences.h"
#include "runs/run_model.h"
#include "runs/run_stats.h"
#include "runs/run_survey.h"
#include "runs/run_value.h"

namespace smartcar {

// What a report is asked for: the run (a folder holding a run), the fields (none: the
// records' first and last), the values (none: the standard ones) and a second run to
// compare it with (a replay's output, say), its field g beside the run's g + offset (none:
// lined up as a comparison opened in the window is).
struct ReportRequest {
    std::string run;
    std::optional<std::int32_t> from, to;
    std::vector<RunValue> values;
    std::string compare;
    std::optional<std::int64_t> offset;
};

// A problem field's picture as the report shows it: drawn with its rows, or why not.
struct ReportPicture {
    std::int32_t field = 0;
    std::string problem;  // what is wrong with the field
    QImage drawn;         // none when it could not be loaded
    std::string unloaded;
    std::string rowsProblem;  // why its rows are not drawn over it
};

// Everything a report holds but its plots, gathered without a window (off its thread):
// the same survey, statistics and differences the command line and 统计 make.
struct ReportData {
    ReportRequest request;
    std::string runName;
    RunSurvey survey;
    std::shared_ptr<RunModel> model;
    std::optional<NumberRange> range;  // none: the run has no record to take a range from
    std::vector<ValueStats> stats;
    std::string compareName;
    std::shared_ptr<RunModel> comparison;
    std::int64_t offset = 0;
    std::vector<ValueStats> theirs;
    std::vector<FieldDifference> differences;
    std::vector<ReportPicture> pictures;
};

// How many problems the table lists and how many problem fields' pictures are shown.
constexpr std::size_t kReportProblems = 1000;
constexpr std::size_t kReportPictures = 12;

// Throws Error when `output` would write over a file of the run or of the comparison
// (in their data/ or image/).
void CheckReportOutput(const ReportRequest& request, const std::string& output);

// Surveys the run (and the comparison), takes the statistics and draws the problem fields'
// pictures. Throws Error with the reason when a run cannot be read or the range holds none
// of it; the control's cancel, set from another thread, ends it early with an Error.
ReportData GatherReport(const ReportRequest& request, SurveyControl* control = nullptr);

// The report as one HTML file that needs nothing else (no script, no font, no file beside
// it): the plots are drawn here as figures, so on the window's thread.
std::string ReportHtml(const ReportData& data);

}  // namespace smartcar
