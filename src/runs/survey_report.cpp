/*
 * Turns the result of surveying a run into reports: a text of many lines in English or Chinese, a
 * JSON object, and a one-line Chinese summary. SurveyText picks one of two word tables and hands
 * it to the small helpers that write numbers and ranges, so the layout is the same in both
 * languages. SurveyJson has its own helpers and uses no word table. SurveySummary and ModelSummary
 * build the same kind of line, one from a finished survey, the other by counting the states in a
 * model, and their wording and order have to be kept in step by hand.
 */
#include "survey_report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "records/record_file.h"
#include "records/text_escapes.h"

namespace smartcar {

namespace {

// The fixed phrases of the text report, one table per language. Both tables are filled by
// position, so a new member has to be added at the same place in each; as neighbours share a type,
// the compiler does not notice two that are swapped.
struct Words {
    const char* folder;
    const char* noDataFolder;
    const char* noImageFolder;
    const char* records;
    const char* pictures;
    const char* missingRecords;
    const char* missingPictures;
    const char* withoutPicture;
    const char* withoutRecord;
    const char* failedRecords;
    const char* failedPictures;
    const char* rowsOutOfRange;
    // A printf format: each language must keep the conversions %d, %.2f, %d, %zu in this order,
    // since the arguments are passed the same way for both.
    const char* speed;  // min, mean, max, count
    const char* noSpeed;
    const char* stray;
    const char* none;
    const char* whole;
    const char* notWhole;
    const char* cancelled;
    const char* dash;
    // Also a printf format, with one %zu for the count.
    const char* more;  // after the names listed: how many more there are
    bool stageWords;   // the decoding stages in the user's words, else as the tools name them
};

const Words kEnglish{
    "run folder: ",
    "no data folder",
    "no image folder",
    "records: ",
    "pictures: ",
    "missing records: ",
    "missing pictures: ",
    "records without a picture: ",
    "pictures without a record: ",
    "records that fail: ",
    "pictures that fail: ",
    "records with the row count out of range: ",
    "speed: min %d, mean %.2f, max %d (over %zu records)",
    "speed: no record decoded",
    "stray files: ",
    "none",
    "the run is whole and clean",
    "the run is not whole or not clean",
    "the survey was cancelled",
    "-",
    " and %zu more",
    false,
};

const Words kChinese{
    "运行文件夹：",
    "没有 data 文件夹",
    "没有 image 文件夹",
    "记录：",
    "图像：",
    "缺记录：",
    "缺图像：",
    "有记录无图像：",
    "有图像无记录：",
    "解码失败的记录：",
    "图像头有误：",
    "有效行数超出范围的记录：",
    "速度：最小 %d，平均 %.2f，最大 %d（共 %zu 个记录）",
    "速度：没有解码成功的记录",
    "多余的文件：",
    "无",
    "运行完整，没有错误",
    "运行不完整或有错误",
    "概况已取消",
    "–",
    " 等，另有 %zu 个",
    true,
};

// Where a record's decoding stopped, as the readouts the user sees name it.
std::string StageWords(const std::string& stage) {
    static const std::pair<const char*, const char*> kWords[] = {
        {"ReadRecordLine", "读取记录文件"}, {"DecodeRowCount", "有效行数"},
        {"DecodeCentres", "速度与中心线"},  {"SumPbk", "p、b、k"},
        {"DecodeWidths", "赛道宽度"},
    };
    for (const auto& [name, words] : kWords) {
        if (stage == name)
            return words;
    }
    // A stage that is not in the table is shown under its own name, so a new one still appears in
    // the report.
    return stage;
}

// Stray names shown in a text report: a screenful, then how many more (the JSON has all).
constexpr std::size_t kNamesListed = 20;

// The text reports write field numbers through here; the JSON writes them as plain integers
// instead.
std::string Number(std::int32_t n) {
    return FormatFieldNumber(n);
}

// Ranges include both ends. One that starts and ends on the same number is written once: 3 to 3
// and 7 to 9 give a lone 3, a comma, then 7 and 9 joined by the dash.
std::string Ranges(const std::vector<NumberRange>& ranges, const Words& w) {
    if (ranges.empty())
        return w.none;
    std::string text;
    for (const NumberRange& r : ranges) {
        if (!text.empty())
            text += ", ";
        text += Number(r.first);
        if (r.last != r.first)
            text += w.dash + Number(r.last);
    }
    return text;
}

// Gives how many numbers there are, then the first and last of the list, which are the lowest and
// highest only if it is in ascending order. 4, 5 and 9 give a count of 3 with 4 and 9 in the
// brackets; the holes are left to the ranges of missing fields.
std::string Count(const std::vector<std::int32_t>& numbers, const Words& w) {
    if (numbers.empty())
        return "0";
    return std::to_string(numbers.size()) + " (" + Number(numbers.front()) + w.dash +
           Number(numbers.back()) + ")";
}

std::string JsonRanges(const std::vector<NumberRange>& ranges) {
    std::string json = "[";
    for (const NumberRange& r : ranges) {
        // The text starts as the opening bracket alone, so a length over 1 means a pair is already
        // there and a comma is due. Ranges 3 to 3 and 7 to 9 give [[3,3],[7,9]].
        if (json.size() > 1)
            json += ",";
        json += '[';
        json += std::to_string(r.first);
        json += ',';
        json += std::to_string(r.last);
        json += ']';
    }
    return json + "]";
}

std::string JsonNumbers(const std::vector<std::int32_t>& numbers) {
    // An empty list has no front or back to read, so first and last are left out and a reader of
    // the JSON must check the count before using them.
    if (numbers.empty())
        return "{\"count\":0}";
    std::string json = "{\"count\":";
    json += std::to_string(numbers.size());
    json += ",\"first\":";
    json += std::to_string(numbers.front());
    json += ",\"last\":";
    json += std::to_string(numbers.back());
    return json + "}";
}

}  // namespace

std::string SurveyText(const RunSurvey& survey, ReportLanguage language) {
    const Words& w = language == ReportLanguage::English ? kEnglish : kChinese;
    std::string text = w.folder + NameText(survey.folder) + "\n";
    if (!survey.hasData)
        text += std::string(w.noDataFolder) + "\n";
    if (!survey.hasImage)
        text += std::string(w.noImageFolder) + "\n";
    text += w.records + Count(survey.records, w) + "\n";
    text += w.pictures + Count(survey.pictures, w) + "\n";
    text += w.missingRecords + Ranges(survey.recordGaps, w) + "\n";
    text += w.missingPictures + Ranges(survey.pictureGaps, w) + "\n";
    text += w.withoutPicture + Ranges(survey.withoutPicture, w) + "\n";
    text += w.withoutRecord + Ranges(survey.withoutRecord, w) + "\n";
    text += w.failedRecords +
            (survey.failedRecords.empty() ? std::string(w.none)
                                          : std::to_string(survey.failedRecords.size())) +
            "\n";
    // Neighbouring fields that fail alike are one line: a run whose every record fails
    // the same way says so once.
    const auto& failed = survey.failedRecords;
    // i is the start of a group and j ends one past it, so the next group starts at j. Starting j
    // at i + 1 makes each group at least one record long, which is what moves the loop forward.
    for (std::size_t i = 0, j = 0; i < failed.size(); i = j) {
        // The field is compared with the one just before it, the stage and message with the
        // group's first. Fields 5, 6, 7 and 9 failing alike give two lines: 5 to 7 with a count of
        // 3, and 9 alone, as 9 does not follow 7.
        for (j = i + 1;
             j < failed.size() && std::int64_t{failed[j].field} == failed[j - 1].field + 1 &&
             failed[j].stage == failed[i].stage && failed[j].message == failed[i].message;
             ++j) {
        }
        text += "  " + Number(failed[i].field);
        if (j - i > 1)
            text += w.dash + Number(failed[j - 1].field) + " (" + std::to_string(j - i) + ")";
        text += " " + (w.stageWords ? StageWords(failed[i].stage) : failed[i].stage) + ": " +
                failed[i].message + "\n";
    }
    text += w.failedPictures +
            (survey.failedPictures.empty() ? std::string(w.none)
                                           : std::to_string(survey.failedPictures.size())) +
            "\n";
    for (const FailedPicture& f : survey.failedPictures)
        text += "  " + Number(f.field) + ": " + f.message + "\n";
    text += w.rowsOutOfRange + std::to_string(survey.rowsOutOfRange);
    // The total stands on the line even when it is 0; the fields follow in brackets, folded into
    // ranges, only when there are some.
    if (!survey.rowsOutOfRangeFields.empty())
        text += " (" + Ranges(AsRanges(survey.rowsOutOfRangeFields), w) + ")";
    text += "\n";
    // Without a decoded speed there is no minimum, mean or maximum to show, so a phrase takes the
    // place of the numbers.
    if (survey.speeds == 0) {
        text += std::string(w.noSpeed) + "\n";
    } else {
        char line[160];
        std::snprintf(line, sizeof line, w.speed, survey.speedMin, survey.speedMean,
                      survey.speedMax, survey.speeds);
        text += std::string(line) + "\n";
    }
    text += w.stray;
    if (survey.strayFiles.empty())
        text += w.none;
    // With 23 stray files, 20 are named and the phrase after them says 3 more; with 20 or fewer no
    // such phrase follows. With none, the loop does not run and the word for none stands alone.
    const std::size_t listed = std::min(survey.strayFiles.size(), kNamesListed);
    for (std::size_t i = 0; i < listed; ++i) {
        text += i == 0 ? "" : ", ";
        text += NameText(survey.strayFiles[i]);
    }
    if (listed < survey.strayFiles.size()) {
        char more[80];
        std::snprintf(more, sizeof more, w.more, survey.strayFiles.size() - listed);
        text += more;
    }
    text += "\n";
    // A cancelled survey is still reported in full; this line warns that it was stopped, and the
    // verdict follows it either way.
    if (survey.cancelled)
        text += std::string(w.cancelled) + "\n";
    text += std::string(survey.WholeAndClean() ? w.whole : w.notWhole) + "\n";
    return text;
}

std::string SurveyJson(const RunSurvey& survey) {
    std::string json;
    // Appends its parts from left to right. Numbers must go through std::to_string first: a bare
    // integer would be appended as a single character.
    const auto add = [&json](const auto&... parts) { ((json += parts), ...); };
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    add("{\"folder\":", JsonString(survey.folder), ",\"hasData\":", flag(survey.hasData),
        ",\"hasImage\":", flag(survey.hasImage));
    add(",\"records\":", JsonNumbers(survey.records),
        ",\"pictures\":", JsonNumbers(survey.pictures));
    add(",\"recordGaps\":", JsonRanges(survey.recordGaps),
        ",\"pictureGaps\":", JsonRanges(survey.pictureGaps));
    add(",\"withoutPicture\":", JsonRanges(survey.withoutPicture),
        ",\"withoutRecord\":", JsonRanges(survey.withoutRecord));
    add(",\"failedRecords\":[");
    // Unlike the text report, each failing record gets its own object here, with no grouping, and
    // the stage keeps its own name.
    for (std::size_t i = 0; i < survey.failedRecords.size(); ++i) {
        const FailedRecord& f = survey.failedRecords[i];
        add(i == 0 ? "" : ",", "{\"field\":", std::to_string(f.field),
            ",\"stage\":", JsonString(f.stage), ",\"message\":", JsonString(f.message), "}");
    }
    add("],\"failedPictures\":[");
    for (std::size_t i = 0; i < survey.failedPictures.size(); ++i) {
        const FailedPicture& f = survey.failedPictures[i];
        add(i == 0 ? "" : ",", "{\"field\":", std::to_string(f.field),
            ",\"message\":", JsonString(f.message), "}");
    }
    add("],\"strayFiles\":[");
    for (std::size_t i = 0; i < survey.strayFiles.size(); ++i)
        add(i == 0 ? "" : ",", JsonString(survey.strayFiles[i]));
    add("],\"rowsOutOfRange\":", std::to_string(survey.rowsOutOfRange),
        ",\"rowsOutOfRangeFields\":[");
    for (std::size_t i = 0; i < survey.rowsOutOfRangeFields.size(); ++i)
        add(i == 0 ? "" : ",", std::to_string(survey.rowsOutOfRangeFields[i]));
    add("]");
    // The speed key is present in both cases, null when no speed was decoded, so a reader can tell
    // that from a speed of 0.
    if (survey.speeds == 0) {
        add(",\"speed\":null");
    } else {
        char speed[160];
        std::snprintf(speed, sizeof speed,
                      ",\"speed\":{\"records\":%zu,\"min\":%d,\"mean\":%.6g,\"max\":%d}",
                      survey.speeds, survey.speedMin, survey.speedMean, survey.speedMax);
        add(speed);
    }
    add(",\"cancelled\":", flag(survey.cancelled),
        ",\"wholeAndClean\":", flag(survey.WholeAndClean()), "}");
    return json;
}

std::string SurveySummary(const RunSurvey& survey) {
    // With neither folder there is nothing to count, so the summary is this phrase alone. If just
    // one is absent, its files show up as missing in the counts below.
    if (!survey.hasData && !survey.hasImage)
        return "没有 data 和 image 文件夹";
    std::string text = "记录 " + Count(survey.records, kChinese);
    text += " · 图像 " + std::to_string(survey.pictures.size());
    // Missing: the numbers from the first to the last field of either kind that lack one.
    std::int64_t low = INT64_MAX, high = INT64_MIN;
    // Taking front and back as the lowest and highest relies on both lists being in ascending
    // order.
    for (const auto* numbers : {&survey.records, &survey.pictures}) {
        if (!numbers->empty()) {
            low = std::min<std::int64_t>(low, numbers->front());
            high = std::max<std::int64_t>(high, numbers->back());
        }
    }
    // If both lists are empty, low stays above high and the span is 0. Otherwise it counts both
    // ends: records 2, 3, 5 and pictures 1 to 5 span 1 to 5, so 5 fields, 2 records missing (1 and
    // 4) and no pictures. The 64-bit type leaves room for the widest span of 32-bit field numbers.
    const std::int64_t fields = high >= low ? high - low + 1 : 0;
    const std::int64_t missingRecords = fields - static_cast<std::int64_t>(survey.records.size());
    const std::int64_t missingPictures = fields - static_cast<std::int64_t>(survey.pictures.size());
    if (missingRecords != 0)
        text += " · 缺记录 " + std::to_string(missingRecords);
    if (missingPictures != 0)
        text += " · 缺图像 " + std::to_string(missingPictures);
    if (!survey.failedRecords.empty())
        text += " · 解码失败 " + std::to_string(survey.failedRecords.size());
    if (survey.rowsOutOfRange != 0)
        text += " · 行数超出范围 " + std::to_string(survey.rowsOutOfRange);
    if (!survey.failedPictures.empty())
        text += " · 图像有误 " + std::to_string(survey.failedPictures.size());
    if (!survey.strayFiles.empty())
        text += " · 多余文件 " + std::to_string(survey.strayFiles.size());
    return text;
}

// Counts everything in one pass over the model. The number of stray files comes from the caller,
// as it is not read from the model here.
std::string ModelSummary(const RunModel& model, std::size_t strayFiles) {
    std::size_t records = 0, pictures = 0, failing = 0, rowsOut = 0, refused = 0;
    std::optional<std::int32_t> first, last;
    std::int64_t low = INT64_MAX, high = INT64_MIN;
    for (std::size_t i = 0, n = model.Size(); i < n; ++i) {
        const RecordState r = model.Record(i);
        const PictureState p = model.Picture(i);
        const std::int32_t field = model.FieldAt(i);
        if (r != RecordState::Missing) {
            ++records;
            // Keeps the first record's field once set, while last is overwritten each time; the
            // two are the lowest and highest only if the model gives its fields in ascending
            // order. A failing record counts here too, since only Missing means there is none.
            first = first.value_or(field);
            last = field;
        }
        if (p != PictureState::Missing)
            ++pictures;
        // An entry with neither file does not widen the span, so fields at the ends that have lost
        // both files are not counted as missing.
        if (r != RecordState::Missing || p != PictureState::Missing) {
            low = std::min<std::int64_t>(low, field);
            high = std::max<std::int64_t>(high, field);
        }
        // A record has one state, so it adds to failing or to rowsOut but not to both.
        failing += r == RecordState::Failing ? 1 : 0;
        rowsOut += r == RecordState::RowsOutOfRange ? 1 : 0;
        refused += p == PictureState::Refused ? 1 : 0;
    }
    std::string text = "记录 " + std::to_string(records);
    if (first)
        text += " (" + Number(*first) + kChinese.dash + Number(*last) + ")";
    text += " · 图像 " + std::to_string(pictures);
    // The same sum as in SurveySummary: fields 10 to 14 with 4 records give a span of 5 and 1
    // record missing. An empty model gives 0, so no missing part is added.
    const std::int64_t fields = high >= low ? high - low + 1 : 0;
    if (const std::int64_t missing = fields - static_cast<std::int64_t>(records); missing != 0)
        text += " · 缺记录 " + std::to_string(missing);
    if (const std::int64_t missing = fields - static_cast<std::int64_t>(pictures); missing != 0)
        text += " · 缺图像 " + std::to_string(missing);
    if (failing != 0)
        text += " · 解码失败 " + std::to_string(failing);
    if (rowsOut != 0)
        text += " · 行数超出范围 " + std::to_string(rowsOut);
    if (refused != 0)
        text += " · 图像有误 " + std::to_string(refused);
    if (strayFiles != 0)
        text += " · 多余文件 " + std::to_string(strayFiles);
    return text;
}

}  // namespace smartcar
