/*
 * Builds a run's report as one HTML page, in two steps. GatherReport surveys the run, settles the
 * range of fields, takes the statistics, lines up a second run if one is asked for and draws the
 * pictures of problem fields, all into a ReportData. ReportHtml is handed only that data and turns
 * it into markup, drawing the plots as it goes. Both steps take their problems from ProblemRows,
 * so the pictures and the table follow the same order and wording. A cancel noticed while
 * gathering is thrown as an Error, not returned as a half-filled report.
 */
#include "run_report.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <limits>

#include "camera/picture_rows.h"
#include "controls/utf8.h"
#include "html_text.h"
#include "images/picture_file.h"
#include "overview/strip_differences.h"
#include "overview/value_plot.h"
#include "records/error.h"
#include "records/output_file.h"
#include "records/record_file.h"
#include "records/text_escapes.h"
#include "runs/run_alignment.h"
#include "runs/run_folder.h"
#include "runs/stats_text.h"
#include "runs/survey_report.h"
#include "session/run_session.h"
#include "session/view_file.h"

namespace smartcar {

namespace {

// One row of the problems' table: the fields it covers and what is wrong there.
struct ProblemRow {
    // Both ends are included; a problem of a single field has first equal to last.
    NumberRange fields;
    std::string what;
    std::string message;
};

// Flattens the survey's separate lists into one, ordered by first field. A field can appear in
// several rows, one for each thing wrong with it, and the texts in "what" are also compared in
// GatherReport, so a change of wording here has to be made there too.
std::vector<ProblemRow> ProblemRows(const RunSurvey& s) {
    std::vector<ProblemRow> rows;
    for (const FailedRecord& f : s.failedRecords)
        rows.push_back({{f.field, f.field}, "record fails in " + f.stage, f.message});
    for (const FailedPicture& f : s.failedPictures)
        rows.push_back({{f.field, f.field}, "picture refused", f.message});
    for (const std::int32_t f : s.rowsOutOfRangeFields)
        rows.push_back(
            {{f, f}, "row count out of range", "shown by the playback, not decoded further"});
    for (const NumberRange& r : s.recordGaps)
        rows.push_back({r, "no record", {}});
    for (const NumberRange& r : s.withoutPicture)
        rows.push_back({r, "no picture", {}});
    for (const NumberRange& r : s.withoutRecord)
        rows.push_back({r, "picture without a record", {}});
    // The sort is stable so that rows starting at the same field keep the order they were added
    // in: a failed record comes before a refused picture, and single fields before gaps.
    std::stable_sort(rows.begin(), rows.end(), [](const ProblemRow& a, const ProblemRow& b) {
        return a.fields.first < b.fields.first;
    });
    return rows;
}

// "g + 5", "g − 5", "g".
std::string Beside(std::int64_t offset) {
    // The sign is written as a separate character and the number negated, so -5 reads "g − 5" and
    // not "g + -5".
    return offset == 0  ? std::string("g")
           : offset > 0 ? "g + " + std::to_string(offset)
                        : "g − " + std::to_string(-offset);
}

// {17, 17} gives "17" and {3, 9} gives "3 – 9".
std::string FieldsText(NumberRange r) {
    return r.first == r.last ? std::to_string(r.first)
                             : std::to_string(r.first) + " – " + std::to_string(r.last);
}

// A field's picture drawn as --picture draws it, small pictures doubled.
ReportPicture DrawnPicture(const std::string& run, std::int32_t field, std::string problem,
                           const PictureCalibration& calibration, bool recorded) {
    // The last three members start empty and are filled as far as the work gets: an Error on the
    // way leaves "drawn" null and its message in "unloaded", so one bad picture does not end the
    // report. ReportHtml tells the two cases apart by whether "drawn" is null.
    ReportPicture out{field, std::move(problem), {}, {}, {}};
    const std::string name = FormatFieldNumber(field);
    try {
        const QImage picture = LoadPicturePath(run + "/image/" + name + ".bmp");
        if (picture.isNull()) {
            out.unloaded = "the picture is empty";
            return out;
        }
        // A field without a record has no rows to draw, and nothing to say of them.
        const FieldRows rows =
            recorded ? ReadFieldRows(run + "/data/" + name + ".txt") : FieldRows{};
        // A record whose rows cannot be read still gets its picture: the problem is kept for the
        // caption, and a null pointer is passed below in place of the rows.
        out.rowsProblem = rows.problem.toStdString();
        // Doubling and shrinking exclude each other. A 188 by 120 picture gets scale 2; a 320 by
        // 240 one is drawn as it is; a 1280 by 960 one is first shrunk to 640 by 480, keeping its
        // proportions, and gets scale 1.
        const int scale = picture.width() <= 200 && picture.height() <= 200 ? 2 : 1;
        out.drawn =
            PictureWithRows(picture.width() > 640 || picture.height() > 640
                                ? picture.scaled(640, 640, Qt::KeepAspectRatio)
                                : picture,
                            scale, rows.problem.isEmpty() ? &rows.rows : nullptr, calibration);
    } catch (const Error& e) {
        out.unloaded = e.what();
    }
    return out;
}

// Encodes in memory, with no temporary file, because the picture goes into the page itself as a
// data: address, the one image source the page's policy admits.
std::string Base64Png(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64().toStdString();
}

// A table from tab-separated lines, the first its heads.
std::string TableOf(const std::string& tsv, bool numbers) {
    // Walks the text line by line and each line tab by tab. "numbers" only picks the style class
    // that aligns the td cells right; the first cell of each line is a th and stays left.
    std::string html = numbers ? "<table class=\"numbers\">" : "<table>";
    std::size_t at = 0;
    bool head = true;
    while (at < tsv.size()) {
        // find gives npos for a last line without a line end, and min turns that into the text's
        // end, so such a line is still shown. "at" then moves past the end and the loop stops.
        const std::size_t end = std::min(tsv.find('\n', at), tsv.size());
        const std::string line = tsv.substr(at, end - at);
        at = end + 1;
        html += "<tr>";
        std::size_t from = 0;
        for (bool first = true;; first = false) {
            // With no further tab this is npos, and npos - from is still at least as long as what
            // remains, so substr takes the rest of the line. An empty line therefore gives a row
            // with one empty cell.
            const std::size_t tab = line.find('\t', from);
            const std::string cell = line.substr(from, tab - from);
            // The tag may carry an attribute, which a closing tag cannot repeat, so the closing
            // name is chosen separately below; the two choices have to stay in step.
            const char* tag = head ? "th" : first ? "th scope=\"row\"" : "td";
            html += std::string("<") + tag + ">" + HtmlText(cell) + "</" +
                    (head    ? "th"
                     : first ? "th"
                             : "td") +
                    ">";
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        html += "</tr>\n";
        head = false;
    }
    return html + "</table>\n";
}

// Goes into the page's own style element, since the page's policy lets no outside style sheet
// load. The class names here are the ones TableOf and ReportHtml write.
constexpr const char* kStyle = R"(
body{font-family:sans-serif;margin:2em auto;max-width:60em;padding:0 1em;color:#222}
h1{font-size:1.5em;margin-bottom:.2em} h2{font-size:1.2em;margin-top:1.6em;border-bottom:1px solid #ccc}
.meta{color:#555;margin-top:0} pre{background:#f6f6f6;padding:.6em;overflow-x:auto;white-space:pre-wrap}
table{border-collapse:collapse;font-size:.9em} th,td{border:1px solid #ccc;padding:.15em .5em;text-align:left}
table.numbers td{text-align:right;font-variant-numeric:tabular-nums}
svg{max-width:100%;height:auto;display:block;margin:.5em 0}
.pictures{display:flex;flex-wrap:wrap;gap:1em} figure{margin:0;break-inside:avoid}
figcaption{font-size:.85em;max-width:24em} .missing{color:#a00}
@media print{body{margin:0;max-width:none} h2{break-after:avoid} svg,figure,table{break-inside:avoid}}
)";

}  // namespace

// ReportJob calls this before GatherReport, so the output path is checked ahead of the long work.
void CheckReportOutput(const ReportRequest& request, const std::string& output) {
    // Nothing of either run is written over.
    CheckExportOutput(LocateRun(request.run).path, output, true);
    if (!request.compare.empty())
        CheckExportOutput(LocateRun(request.compare).path, output, true);
}

// The order matters: the survey fills the model that the range check, the statistics and the
// alignment read, and the range has to be settled before the other run's statistics and the choice
// of pictures. "control" may be null as far as the picture loop is concerned, which tests it
// before use.
ReportData GatherReport(const ReportRequest& request, SurveyControl* control) {
    ReportData data;
    data.request = request;
    const RunLocation location = LocateRun(request.run);
    const std::string problem = RunLocationProblem(location, request.run);
    if (!problem.empty())
        throw Error(problem);
    const std::string run = location.path;
    data.runName = RunName(QString::fromStdString(run)).toStdString();
    // The defaults are put back into the kept request, so that the statistics, the comparison's
    // statistics and the plots in ReportHtml all use the same values.
    if (data.request.values.empty())
        data.request.values = StandardValues();
    data.model = std::make_shared<RunModel>();
    data.survey = SurveyRun(run, control, data.model.get());
    if (data.survey.cancelled)
        throw Error("the report was cancelled");
    // Without records there are no ends to fall back on, so a range then needs both "from" and
    // "to"; otherwise data.range stays unset and the page has no statistics or plots.
    if (!data.survey.records.empty() || (request.from && request.to)) {
        // An empty placeholder: either the records' ends replace it or, with no records, both
        // given ends do. With records 3 to 90 and only "from" given as 10, the range becomes 10 to
        // 90.
        NumberRange range{0, -1};
        if (!data.survey.records.empty())
            range = {data.survey.records.front(), data.survey.records.back()};
        range.first = request.from.value_or(range.first);
        range.last = request.to.value_or(range.last);
        // One given end can also cause this: "from" 100 on records ending at 90 leaves 100 .. 90.
        if (range.last < range.first)
            throw Error("the range " + std::to_string(range.first) + " .. " +
                        std::to_string(range.last) + " holds no field");
        // Only a range wholly outside the run is refused. On a run from 0 to 90, 80 to 200 passes
        // and is kept as asked, while 91 to 200 throws.
        const auto ends = data.model->Ends();
        if (!ends || range.last < ends->first || range.first > ends->second)
            throw Error(
                "fields " + std::to_string(range.first) + " to " + std::to_string(range.last) +
                " are outside the run" +
                (ends ? "'s " + std::to_string(ends->first) + " to " + std::to_string(ends->second)
                      : std::string()));
        data.range = range;
        data.stats = RunStatistics(*data.model, range, data.request.values);
    }
    if (!request.compare.empty()) {
        const RunLocation other = LocateRun(request.compare);
        const std::string why = RunLocationProblem(other, request.compare);
        if (!why.empty())
            throw Error("--compare: " + why);
        data.compareName = RunName(QString::fromStdString(other.path)).toStdString();
        data.comparison = std::make_shared<RunModel>();
        // The second survey runs under the same control, so one cancel stops whichever of the two
        // is under way.
        if (SurveyRun(other.path, control, data.comparison.get()).cancelled)
            throw Error("the report was cancelled");
        // Lined up as the window lines a comparison up when it opens.
        data.offset = request.offset ? *request.offset
                                     : AlignedOffset(*data.model, *data.comparison).value_or(0);
        data.differences = RunDifferences(*data.model, *data.comparison, data.offset);
        if (data.range) {
            // This run's field f stands beside the other's f - offset: with offset 5, fields 10 to
            // 90 here are compared with 5 to 85 there. The subtraction is done in 64 bits and
            // clamped, as a large offset could carry it past what std::int32_t holds.
            const auto moved = [&data](std::int32_t f) {
                return static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(std::int64_t{f} - data.offset, INT32_MIN, INT32_MAX));
            };
            data.theirs =
                RunStatistics(*data.comparison, {moved(data.range->first), moved(data.range->last)},
                              data.request.values);
        }
    }
    // The first problem fields in the range that have a picture to look at.
    QString unread;
    const PictureCalibration calibration = ViewFile::ReadOnly(QString::fromStdString(run), &unread);
    // Rows come in order of their first field, so the earliest problems get the limited places.
    for (const ProblemRow& row : ProblemRows(data.survey)) {
        if (data.pictures.size() == kReportPictures)
            break;
        // The row's first field in the range; one field's picture once, whatever is wrong.
        if (data.range &&
            (row.fields.last < data.range->first || row.fields.first > data.range->last))
            continue;
        // A row that begins before the range is entered at the range's start: a row of 5 to 20 in
        // a range of 10 to 90 gives field 10. Only this one field is tried; if it has no picture,
        // the row is passed over.
        const std::int32_t f =
            data.range ? std::max(row.fields.first, data.range->first) : row.fields.first;
        const auto shown = [f](const ReportPicture& p) { return p.field == f; };
        // The binary searches need the survey's lists in ascending order. A "no record" row never
        // supplies a picture itself, but a "picture without a record" row for the same field still
        // can.
        if (!std::binary_search(data.survey.pictures.begin(), data.survey.pictures.end(), f) ||
            row.what == "no record" ||
            std::any_of(data.pictures.begin(), data.pictures.end(), shown))
            continue;
        // Looked at before each picture, since loading and drawing them comes after the surveys
        // have made their own last check.
        if (control != nullptr && control->cancel)
            throw Error("the report was cancelled");
        const bool recorded =
            std::binary_search(data.survey.records.begin(), data.survey.records.end(), f);
        data.pictures.push_back(DrawnPicture(run, f, row.what, calibration, recorded));
    }
    return data;
}

// Text from the runs is escaped on its way in: names through HtmlName, messages through
// TerminalSafe and then HtmlText. New text from a run needs the same, as the parts are joined as
// plain strings.
std::string ReportHtml(const ReportData& data) {
    // Already escaped and wrapped in bdi, so it must not be escaped again. The title below uses
    // HtmlText instead, because a title element holds only text and would show the tags.
    const std::string name = HtmlName(data.runName);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        // Nothing outside the file is ever fetched, whatever a name in it holds.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "img-src data:; style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        HtmlText(Utf8("运行报告 · ").toStdString() + data.runName) + "</title>\n<style>" + kStyle +
        "</style>\n</head>\n<body>\n";
    html += "<h1>运行报告 " + name + "</h1>\n<p class=\"meta\">" +
            HtmlName(TerminalSafe(data.survey.folder)) +
            (data.range ? " · 第 " + FieldsText(*data.range) + " 场" : "") +
            " · smartcar-records " SMARTCAR_VERSION "</p>\n";

    html += "<h2 id=\"survey\">概况 Survey</h2>\n<pre>" +
            HtmlText(TerminalSafe(SurveyText(data.survey, ReportLanguage::English))) + "</pre>\n";

    const std::vector<ProblemRow> problems = ProblemRows(data.survey);
    html += "<h2 id=\"problems\">问题 Problems</h2>\n";
    if (problems.empty()) {
        html += "<p>None: every field has its record and picture, and every record decodes.</p>\n";
    } else {
        html += "<table><tr><th>fields</th><th>problem</th><th>message</th></tr>\n";
        for (std::size_t k = 0; k < problems.size() && k < kReportProblems; ++k) {
            const ProblemRow& p = problems[k];
            html += "<tr><td>" + FieldsText(p.fields) + "</td><td>" + HtmlText(p.what) +
                    "</td><td>" + HtmlText(TerminalSafe(p.message)) + "</td></tr>\n";
        }
        html += "</table>\n";
        // Says how many rows were left out, so a cut table is not taken for the whole list;
        // exactly kReportProblems rows give no such note.
        if (problems.size() > kReportProblems)
            html += "<p>The first " + std::to_string(kReportProblems) + " of " +
                    std::to_string(problems.size()) + " problems; " +
                    std::to_string(problems.size() - kReportProblems) +
                    " more are not listed (smartcar-records survey lists them all).</p>\n";
    }

    html += "<h2 id=\"stats\">统计 Statistics</h2>\n";
    if (!data.range) {
        html += "<p>The run holds no record, so it has no range to take statistics of.</p>\n";
    } else {
        html += "<p>fields " + std::to_string(data.range->first) + " .. " +
                std::to_string(data.range->last) +
                (data.comparison ? " · the rows marked （对比） are " + HtmlName(data.compareName) +
                                       "'s, its field g beside this run's " + Beside(data.offset) +
                                       "; 差 = this run − that one"
                                 : std::string()) +
                "</p>\n" + TableOf(StatsText(data.stats, *data.range, true, data.theirs), true);

        html += "<h2 id=\"plots\">曲线 Plots</h2>\n";
        // Each requested value gets a plot of its own, built afresh, with the other run laid into
        // it at the same offset as in the table above.
        for (const RunValue& value : data.request.values) {
            ValuePlot plot;
            plot.resize(ValuePlot::kVectorWidth, 200);
            plot.SetModel(data.model);
            plot.SetValues({value});
            plot.SetRunName(QString::fromStdString(data.runName));
            // The view ends one past the last field, so that field has its full width too: fields
            // 10 to 90 are shown from 10 to 91.
            plot.SetView(data.range->first, static_cast<double>(data.range->last) + 1);
            if (data.comparison != nullptr) {
                plot.SetComparison(data.comparison, QString::fromStdString(data.compareName));
                plot.SetComparisonOffset(data.offset);
            }
            const auto figure = plot.Figure(plot.FigureSize(ValuePlot::kVectorWidth), {});
            QByteArray svg = figure->DrawnSvgBytes();
            // Inline: the document is the file, without its own prolog.
            const qsizetype start = svg.indexOf("<svg");
            // If no svg tag is found, start is -1 and the bytes are taken from the beginning,
            // because mid needs a position that is not negative.
            html += svg.mid(start < 0 ? 0 : start).toStdString() + "\n";
        }
    }

    if (!data.pictures.empty()) {
        html +=
            "<h2 id=\"pictures\">图像 Pictures</h2>\n<p>The first problem fields with a "
            "picture, the record's rows drawn over it.</p>\n<div class=\"pictures\">\n";
        for (const ReportPicture& p : data.pictures) {
            html += "<figure>";
            if (p.drawn.isNull())
                html += "<p class=\"missing\">picture not loaded: " +
                        HtmlText(TerminalSafe(p.unloaded)) + "</p>";
            else
                html += "<img alt=\"field " + std::to_string(p.field) + "\" width=\"" +
                        std::to_string(p.drawn.width()) + "\" height=\"" +
                        std::to_string(p.drawn.height()) + "\" src=\"data:image/png;base64," +
                        Base64Png(p.drawn) + "\">";
            // Trouble with the rows is mentioned only under a picture that was drawn; a missing
            // picture already has its own message above.
            html += "<figcaption>第 " + std::to_string(p.field) + " 场 · " + HtmlText(p.problem) +
                    (p.rowsProblem.empty() || p.drawn.isNull()
                         ? std::string()
                         : "; rows not drawn: " + HtmlText(TerminalSafe(p.rowsProblem))) +
                    "</figcaption></figure>\n";
        }
        html += "</div>\n";
    }

    if (data.comparison != nullptr) {
        html += "<h2 id=\"comparison\">对比 Comparison</h2>\n<p>" + name + " against " +
                HtmlName(data.compareName) + ", its field g beside this run's " +
                Beside(data.offset) + ".</p>\n";
        // The end passed is last + 1, computed in 64 bits because a last field of INT32_MAX would
        // overflow std::int32_t. With no range, all the differences are taken.
        const auto here = data.range ? DifferencesIn(data.differences, data.range->first,
                                                     std::int64_t{data.range->last} + 1)
                                     : std::span<const FieldDifference>(data.differences);
        html += "<p>" + HtmlText(DifferencesSummary(here).toStdString()) + "</p>\n";
        // Runs that do not differ here get the summary sentence alone, without an empty table.
        if (!here.empty()) {
            html += "<table><tr><th>field</th><th>differs in</th></tr>\n";
            for (std::size_t k = 0; k < here.size() && k < kReportProblems; ++k)
                html += "<tr><td>" + std::to_string(here[k].field) + "</td><td>" +
                        HtmlText(DifferenceWords(here[k]).toStdString()) + "</td></tr>\n";
            html += "</table>\n";
            if (here.size() > kReportProblems)
                html += "<p>The first " + std::to_string(kReportProblems) + " of " +
                        std::to_string(here.size()) + " differing fields.</p>\n";
        }
    }
    return html + "</body>\n</html>\n";
}

}  // namespace smartcar
