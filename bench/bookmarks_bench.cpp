// Bookmarks by the hundred thousand on a run of 1,000,000 fields: opening them, one more
// added (M), which writes the whole file again, and the strip's paint with them drawn,
// one flag a pixel column. Goals: the paint as without bookmarks (strip_bench's 4 ms), M
// within a frame or two of the file's own write. The counts stop below the 16 MB a
// bookmarks file may hold: past it M refuses and says so.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "overview/run_strip.h"
#include "qt_bench_main.h"
#include "runs/run_model.h"
#include "session/bookmarks.h"

namespace {

constexpr int kFields = 1000000;

// A run folder holding a bookmarks file of `count` bookmarks with short notes, spread over
// the run, written as the program writes it.
void WriteBookmarks(const QString& folder, int count) {
    QByteArray bytes =
        "{\n    \"format\": \"smartcar-replay bookmarks\",\n    \"version\": 1,\n"
        "    \"bookmarks\": [";
    for (int i = 0; i < count; ++i) {
        bytes += i == 0 ? "\n        {\"field\": " : ",\n        {\"field\": ";
        bytes += QByteArray::number(1 + static_cast<qint64>(i) * (kFields - 1) / count);
        bytes += ", \"note\": \"弯道\"}";
    }
    bytes += "\n    ]\n}\n";
    QFile file(folder + QStringLiteral("/smartcar-bookmarks.json"));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

void BookmarksOpen(benchmark::State& state) {
    QTemporaryDir dir;
    WriteBookmarks(dir.path(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        smartcar::BookmarkStore store;
        const QString said = store.Open(dir.path());
        if (store.Bookmarks().size() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError(("not opened: " + said).toStdString().c_str());
    }
}
BENCHMARK(BookmarksOpen)->Arg(1000)->Arg(300000)->Unit(benchmark::kMillisecond);

// M: one more bookmark, then taken away again, so that every round adds to the same count.
void BookmarkAdded(benchmark::State& state) {
    QTemporaryDir dir;
    WriteBookmarks(dir.path(), static_cast<int>(state.range(0)));
    smartcar::BookmarkStore store;
    store.Open(dir.path());
    if (store.Bookmarks().size() != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("not opened");
    for (auto _ : state) {
        store.Add(kFields, QStringLiteral("终点"));
        state.PauseTiming();
        store.Remove(kFields);
        state.ResumeTiming();
    }
}
BENCHMARK(BookmarkAdded)->Arg(1000)->Arg(300000)->Unit(benchmark::kMillisecond);

void StripPaintWithBookmarks(benchmark::State& state) {
    std::vector<std::int32_t> fields;
    for (int f = 1; f <= kFields; ++f)
        fields.push_back(f);
    auto model = std::make_shared<smartcar::RunModel>();
    model->Begin(fields, fields);
    std::vector<smartcar::Bookmark> bookmarks;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        bookmarks.push_back(
            {static_cast<std::int32_t>(1 + static_cast<qint64>(i) * (kFields - 1) / count),
             QStringLiteral("弯道")});
    smartcar::RunStrip strip;
    strip.resize(1600 + 62, 150);
    strip.SetModel(model);
    strip.SetBookmarks(std::move(bookmarks));
    QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        strip.render(&image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(StripPaintWithBookmarks)->Arg(0)->Arg(900000)->Unit(benchmark::kMillisecond);

}  // namespace

SMARTCAR_QT_BENCHMARK_MAIN();
