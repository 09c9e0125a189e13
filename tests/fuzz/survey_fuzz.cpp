// The survey of a run folder built from fuzzed bytes: file names (well formed, almost well
// formed and raw bytes), contents, folders where files belong. The survey must list exactly
// the names the logger writes, account for every number, agree with the picture loader on
// every header it rejects, and give reports whose JSON is valid UTF-8 JSON.
#include <fuzzer/FuzzedDataProvider.h>
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fuzz_checks.h"
#include "images/picture_file.h"
#include "records/error.h"
#include "records/record_file.h"
#include "records/text_escapes.h"
#include "runs/field_names.h"
#include "runs/record_outcome.h"
#include "runs/record_values.h"
#include "runs/run_survey.h"
#include "runs/survey_report.h"
#include "scratch_file.h"

namespace fs = std::filesystem;

namespace {

const fs::path& RunFolder() {
    static const ScratchPath folder("survey");
    return folder.Path();
}

std::string RawName(FuzzedDataProvider& input) {
    std::string name = input.ConsumeRandomLengthString(40);
    for (char& c : name) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    if (name.empty() || name == "." || name == "..")
        name += "_x";
    return name;
}

std::string NameOf(FuzzedDataProvider& input, bool data) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return RawName(input);
        case 1: {  // a name the logger writes, in the folder it belongs to or the other one
            const auto n = input.ConsumeIntegralInRange<std::int32_t>(-20000, 20000);
            const bool own = input.ConsumeBool();
            return smartcar::FormatFieldNumber(n) + ((data == own) ? ".txt" : ".bmp");
        }
        case 2: {  // a small number, so that records and pictures meet
            const auto n = input.ConsumeIntegralInRange<std::int32_t>(-3, 12);
            return smartcar::FormatFieldNumber(n) + (data ? ".txt" : ".bmp");
        }
        default: {  // a well formed name spoiled by one byte
            const auto n = input.ConsumeIntegralInRange<std::int32_t>(-3, 12);
            std::string name = smartcar::FormatFieldNumber(n) + (data ? ".txt" : ".bmp");
            const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, name.size());
            const char c = input.ConsumeIntegral<char>();
            name.insert(at, 1, c == '/' || c == '\0' ? '_' : c);
            return name;
        }
    }
}

std::set<std::int32_t> NumbersIn(const fs::path& folder, const char* extension) {
    std::set<std::int32_t> numbers;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return numbers;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (const auto n = smartcar::FieldNumberOfName(entry.path().filename().string(), extension))
            numbers.insert(*n);
    }
    return numbers;
}

std::size_t FilesIn(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// Consecutive numbers of an ascending set as ranges.
std::vector<smartcar::NumberRange> RangesOf(const std::set<std::int32_t>& numbers) {
    std::vector<smartcar::NumberRange> ranges;
    for (const std::int32_t n : numbers) {
        if (!ranges.empty() && std::int64_t{ranges.back().last} + 1 == n)
            ranges.back().last = n;
        else
            ranges.push_back({n, n});
    }
    return ranges;
}

// What lies between neighbouring numbers.
std::vector<smartcar::NumberRange> GapsOf(const std::vector<std::int32_t>& ascending) {
    std::vector<smartcar::NumberRange> gaps;
    for (std::size_t i = 1; i < ascending.size(); ++i) {
        if (std::int64_t{ascending[i - 1]} + 1 < ascending[i])
            gaps.push_back({ascending[i - 1] + 1, ascending[i] - 1});
    }
    return gaps;
}

std::set<std::int32_t> Without(const std::vector<std::int32_t>& a,
                               const std::vector<std::int32_t>& b) {
    std::set<std::int32_t> out(a.begin(), a.end());
    for (const std::int32_t n : b)
        out.erase(n);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const fs::path& root = RunFolder();
    fs::remove_all(root);
    fs::create_directories(root);
    // data/ and image/ are folders, files, or missing.
    for (const char* sub : {"data", "image"}) {
        const int kind = input.ConsumeIntegralInRange(0, 7);
        if (kind == 0)
            std::ofstream(root / sub) << "not a folder";
        else if (kind != 1)
            fs::create_directory(root / sub);
    }
    const int entries = input.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < entries && input.remaining_bytes() > 0; ++i) {
        const bool inData = input.ConsumeBool();
        const fs::path folder = root / (inData ? "data" : "image");
        std::error_code error;
        if (!fs::is_directory(folder, error))
            continue;
        const fs::path path = folder / NameOf(input, inData);
        if (input.ConsumeIntegralInRange(0, 15) == 0) {  // a folder under a file's name
            fs::create_directory(path, error);
            continue;
        }
        const std::string content =
            input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 1400));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }

    const smartcar::RunSurvey survey = smartcar::SurveyRun(root.string());

    // Every name the logger writes is listed, nothing else; every file is counted once.
    const std::set<std::int32_t> records = NumbersIn(root / "data", ".txt");
    const std::set<std::int32_t> pictures = NumbersIn(root / "image", ".bmp");
    FUZZ_CHECK(std::set<std::int32_t>(survey.records.begin(), survey.records.end()) == records);
    FUZZ_CHECK(std::set<std::int32_t>(survey.pictures.begin(), survey.pictures.end()) == pictures);
    FUZZ_CHECK(std::is_sorted(survey.records.begin(), survey.records.end()));
    FUZZ_CHECK(std::is_sorted(survey.pictures.begin(), survey.pictures.end()));
    FUZZ_CHECK(survey.records.size() + survey.pictures.size() + survey.strayFiles.size() ==
               FilesIn(root / "data") + FilesIn(root / "image"));

    FUZZ_CHECK(survey.recordGaps == GapsOf(survey.records));
    FUZZ_CHECK(survey.pictureGaps == GapsOf(survey.pictures));
    FUZZ_CHECK(survey.withoutPicture == RangesOf(Without(survey.records, survey.pictures)));
    FUZZ_CHECK(survey.withoutRecord == RangesOf(Without(survey.pictures, survey.records)));

    // A failing record fails alike when the playback reads it; a rejected picture header
    // is rejected alike by the loader.
    std::size_t speeds = 0;
    smartcar::FieldDecoder decoder;
    std::size_t failed = 0;
    for (const std::int32_t n : survey.records) {
        const std::string path =
            (root / "data" / (smartcar::FormatFieldNumber(n) + ".txt")).string();
        const smartcar::RecordOutcome o = smartcar::DecodeRecordFile(decoder, path);
        // A speed counts wherever its text converts, as the export writes it; the
        // decoder's own conversions, taken where every stage went through, are the text's.
        const smartcar::RecordValues values = smartcar::ConvertedValues(o, decoder);
        if (o.line)
            FUZZ_CHECK(values == smartcar::ValuesFromText(decoder));
        speeds += values.speed ? 1 : 0;
        if (o.error.empty())
            continue;
        FUZZ_CHECK(failed < survey.failedRecords.size());
        const smartcar::FailedRecord& f = survey.failedRecords[failed++];
        FUZZ_CHECK(f.field == n && f.stage == o.failedStage && f.message == o.error);
    }
    FUZZ_CHECK(failed == survey.failedRecords.size());
    FUZZ_CHECK(speeds == survey.speeds);
    if (speeds != 0)
        FUZZ_CHECK(survey.speedMin <= survey.speedMean && survey.speedMean <= survey.speedMax);
    for (const smartcar::FailedPicture& f : survey.failedPictures) {
        FUZZ_CHECK(pictures.count(f.field) == 1);
        const std::string path =
            (root / "image" / (smartcar::FormatFieldNumber(f.field) + ".bmp")).string();
        std::string loaded;
        try {
            smartcar::LoadFieldPicture(path);
        } catch (const smartcar::Error& error) {
            loaded = error.what();
        }
        FUZZ_CHECK(loaded == f.message);
    }

    FUZZ_CHECK(survey.WholeAndClean() ==
               (!records.empty() && survey.recordGaps.empty() && survey.pictureGaps.empty() &&
                records == pictures && survey.failedRecords.empty() &&
                survey.failedPictures.empty()));

    const std::string json = smartcar::SurveyJson(survey);
    FUZZ_CHECK(ValidUtf8(json));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError && document.isObject());
    // The command line's report reaches a terminal: UTF-8 without a control character.
    const std::string shown =
        smartcar::TerminalSafe(smartcar::SurveyText(survey, smartcar::ReportLanguage::English));
    FUZZ_CHECK(ValidUtf8(shown));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto c = static_cast<unsigned char>(shown[i]);
        FUZZ_CHECK((c >= 0x20 || c == '\n') && c != 0x7f);
        FUZZ_CHECK(!(c == 0xc2 && i + 1 < shown.size() &&
                     static_cast<unsigned char>(shown[i + 1]) < 0xa0));
    }
    smartcar::SurveyText(survey, smartcar::ReportLanguage::Chinese);
    smartcar::SurveySummary(survey);
    return 0;
}
