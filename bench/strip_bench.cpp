// The strip of the run (运行全程): a paint of all its lanes at 1,600 pixels across, for runs
// of 1,000 and 1,000,000 fields (goal 4 ms, about the same for both: the cost follows the
// pixels, not the fields), and the model's memory a field at 100,000 and 1,000,000 fields
// (goal at most 256 bytes), and the statistics of a run.
#include <QImage>
#include <QPainter>
#include <memory>

#include "overview/run_strip.h"
#include "qt_bench_main.h"
#include "runs/record_outcome.h"
#include "runs/run_model.h"
#include "runs/run_stats.h"
#include "runs/value_ranges.h"

namespace {

// A model as the survey leaves it: every record decoded with 30 rows, a failure every 997
// fields, a missing picture every 1,009.
std::shared_ptr<smartcar::RunModel> MakeModel(int fields) {
    std::vector<std::int32_t> records, pictures;
    for (int f = 1; f <= fields; ++f) {
        records.push_back(f);
        if (f % 1009 != 0)
            pictures.push_back(f);
    }
    auto model = std::make_shared<smartcar::RunModel>();
    model->Begin(records, pictures);
    smartcar::FieldRecord record;
    record.LastRowIndex = 29;
    for (int row = 0; row < 30; ++row) {
        record.RowCentres[static_cast<std::size_t>(row)] = row * 3;
        record.RowWidths[static_cast<std::size_t>(row)] = 80 - row;
    }
    record.PText.push_back('1');
    record.BText.push_back('2');
    record.KText.push_back('3');
    for (int f = 1; f <= fields; ++f) {
        smartcar::RecordOutcome outcome;
        outcome.rowsInRange = true;
        outcome.speed = 40 + f % 30;
        outcome.centres.emplace();
        outcome.sum = 6 + f % 100;
        outcome.widths.emplace();
        if (f % 997 == 0) {
            outcome.failedStage = "DecodeWidths";
            outcome.error = "bad";
            outcome.widths.reset();
        }
        model->SetRecord(f, outcome, record);
        if (f % 1009 != 0)
            model->SetPicture(f, false);
    }
    return model;
}

void StripPaint(benchmark::State& state) {
    const auto model = MakeModel(static_cast<int>(state.range(0)));
    smartcar::RunStrip strip;
    strip.resize(1600 + 62, 150);
    strip.SetModel(model);
    strip.SetDataPlayhead(static_cast<std::int32_t>(state.range(0) / 2));
    strip.SetPlaySpan(1, state.range(0) / 3);
    QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        strip.ModelGrew();  // the columns summarised anew every time, as after a zoom
        strip.render(&image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(StripPaint)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One field landing while a run is followed: the model takes it at its end and the strip's
// and a plot's summaries take it in (goal: no dearer at 100,000 fields than at 100).
void OneFieldLanded(benchmark::State& state) {
    const int fields = static_cast<int>(state.range(0));
    std::vector<std::int32_t> records;
    for (int f = 1; f <= fields; ++f)
        records.push_back(f);
    auto model = std::make_shared<smartcar::RunModel>();
    model->Begin(records, {}, 1 << 22);
    smartcar::FieldRecord record;
    record.LastRowIndex = 29;
    smartcar::RecordOutcome outcome;
    outcome.rowsInRange = true;
    outcome.speed = 50;
    outcome.centres.emplace();
    outcome.widths.emplace();
    for (int f = 1; f <= fields; ++f)
        model->SetRecord(f, outcome, record);
    smartcar::SummaryBlocks blocks;
    blocks.Refresh(*model);
    smartcar::ValueRanges speed;
    const smartcar::RunValue value{smartcar::RunValue::Kind::Speed};
    speed.Refresh(*model, value);
    std::int32_t next = fields;
    for (auto _ : state) {
        ++next;
        model->AddFiles(next, true, false);
        outcome.speed = 40 + next % 30;
        model->SetRecord(next, outcome, record);
        blocks.Refresh(*model);
        speed.Refresh(*model, value);
    }
    // What a value shown in a plot keeps a field: its column and its blocks' extremes.
    state.counters["plot value bytes/field"] =
        static_cast<double>(speed.Bytes()) / static_cast<double>(model->Size());
}
BENCHMARK(OneFieldLanded)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Statistics of the six standard values over the whole run (goal: 1,000,000 fields within
// 50 ms).
void Statistics(benchmark::State& state) {
    const auto model = MakeModel(static_cast<int>(state.range(0)));
    const smartcar::NumberRange all{1, static_cast<std::int32_t>(state.range(0))};
    for (auto _ : state)
        benchmark::DoNotOptimize(smartcar::RunStatistics(*model, all, smartcar::StandardValues()));
}
BENCHMARK(Statistics)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void ModelBytes(benchmark::State& state) {
    std::size_t perField = 0;
    for (auto _ : state) {
        const auto model = MakeModel(static_cast<int>(state.range(0)));
        perField = model->Bytes() / model->Size();
    }
    state.counters["bytes_a_field"] = static_cast<double>(perField);
}
BENCHMARK(ModelBytes)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

SMARTCAR_QT_BENCHMARK_MAIN();
