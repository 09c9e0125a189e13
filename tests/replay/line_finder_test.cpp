// The example line finder replays smartcar-sample's run: every row it finds agrees with the
// recorded row within the picture's resolution, wherever the recorded band lies whole in
// the picture (a band cut by the picture's edge shows neither its centre nor its width).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "records/field_record.h"
#include "records/record_file.h"
#include "replay/replay_run.h"

namespace smartcar {
namespace {

namespace fs = std::filesystem;

FieldRecord Decoded(const fs::path& file) {
    FieldDecoder decoder;
    decoder.LoadDecodeBuffer(ReadFirstLine(file.string()));
    decoder.DecodeHeader();
    EXPECT_TRUE(decoder.DecodeRowCount());
    decoder.DecodeCentres();
    decoder.DecodeWidths();
    return decoder.Record;
}

// A sample run of `fields` fields under a fresh root of the temporary folder, and the
// options to replay it with the program into root/replayed.
ReplayOptions SampleReplay(const std::string& name, int fields, const char* program,
                           fs::path& root) {
    root = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const std::string sample = std::string(SMARTCAR_SAMPLE_PATH) + " --fields " +
                               std::to_string(fields) + " " + root.string() + " >/dev/null";
    EXPECT_EQ(std::system(sample.c_str()), 0);
    ReplayOptions options;
    options.source = (root / "d").string();
    options.command = {program, {}, 0, {}};
    options.output = (root / "replayed").string();
    return options;
}

TEST(LineFinder, AgreesWithTheSamplesRowsWithinAPixel) {
    fs::path root;
    ReplayOptions options = SampleReplay("smartcar-finder", 300, LINE_FINDER_PATH, root);
    const ReplayResult result = ReplayRun(options);
    EXPECT_EQ(result.fields, 300u);
    EXPECT_EQ(result.answered, 300u);
    for (const ReplayFailure& f : result.failures)
        ADD_FAILURE() << "field " << f.field << ": " << f.reason;

    // The sample's geometry at 320 x 240: a pixel is 1800 / (2.2 x 320) centre units.
    const double unit = 1800.0 / (2.2 * 320);
    int compared = 0;
    for (int n = 1; n <= 300; ++n) {
        const std::string name = FormatFieldNumber(n) + ".txt";
        const FieldRecord recorded = Decoded(root / "d" / "data" / name);
        const FieldRecord found = Decoded(root / "replayed" / "data" / name);
        bool whole = true;
        for (int i = 0; i <= recorded.LastRowIndex; ++i) {
            const auto r = static_cast<std::size_t>(i);
            const double half = recorded.RowWidths[r] + 5;
            if (std::abs(recorded.RowCentres[r]) + half + 3 * unit >= 160 * unit) {
                whole = false;
                break;
            }
            ASSERT_LE(i, found.LastRowIndex) << "field " << n << " row " << i;
            EXPECT_LE(std::abs(found.RowCentres[r] - recorded.RowCentres[r]), unit + 1)
                << "field " << n << " row " << i;
            EXPECT_LE(std::abs(found.RowWidths[r] - recorded.RowWidths[r]), unit + 1)
                << "field " << n << " row " << i;
            ++compared;
        }
        if (whole) {
            EXPECT_EQ(found.LastRowIndex, recorded.LastRowIndex) << "field " << n;
        }
    }
    EXPECT_GT(compared, 300 * 20);
    fs::remove_all(root);
}

}  // namespace
}  // namespace smartcar

namespace smartcar {
namespace {

// A team's code that prints while it works (a printf in smartcar_process) replays the
// sample equal to the recording, what it printed kept with each field.
TEST(AlgorithmLibrary, WhatTheTeamsCodePrintsIsNeverTakenForAnAnswer) {
    fs::path root;
    ReplayOptions options = SampleReplay("smartcar-chatty", 200, CHATTY_ALGORITHM_PATH, root);
    options.jobs = 2;
    const ReplayResult result = ReplayRun(options);
    EXPECT_EQ(result.answered, 200u);
    for (const ReplayFailure& f : result.failures)
        ADD_FAILURE() << "field " << f.field << ": " << f.reason;
    for (int n : {1, 77, 200}) {
        const std::string name = FormatFieldNumber(n) + ".txt";
        EXPECT_EQ(ReadFirstLine((root / "replayed" / "data" / name).string()),
                  ReadFirstLine((root / "d" / "data" / name).string()))
            << n;
        std::ifstream said(root / "replayed" / "stderr" / name);
        std::string line;
        std::getline(said, line);
        EXPECT_EQ(line, "looking at field " + std::to_string(n) + " (320x240)") << n;
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace smartcar
