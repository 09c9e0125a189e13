// The files a team shares beside a run or between machines, on fuzzed bytes: a layout,
// the picture calibration (smartcar-view.json) and the bookmarks. Each is read or refused
// with the reason, never a crash or a runaway; what is read is written back and reads
// again as the same. The first byte chooses the file.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/window/layout_file.h"
#include "fuzz_checks.h"
#include "scratch_file.h"
#include "session/bookmarks.h"
#include "session/picture_calibration.h"

namespace {

void Layout(const QByteArray& bytes) {
    const smartcar::LayoutReading read = smartcar::ReadLayoutJson(bytes);
    if (!read.layout)
        return;
    FUZZ_CHECK(read.layout->plots.size() <= smartcar::kMostPlots);
    for (const auto& plot : read.layout->plots)
        FUZZ_CHECK(plot.size() <= smartcar::kMostValuesAPlot);
    const smartcar::LayoutReading again =
        smartcar::ReadLayoutJson(smartcar::LayoutJson(*read.layout));
    FUZZ_CHECK(again.layout.has_value());
    FUZZ_CHECK(again.layout->plots == read.layout->plots);
    FUZZ_CHECK(again.layout->docks == read.layout->docks);
}

void Calibration(const QByteArray& bytes) {
    smartcar::PictureCalibration calibration;
    if (!smartcar::ParseCalibrationFile(bytes, calibration).isEmpty())
        return;
    smartcar::PictureCalibration again;
    FUZZ_CHECK(smartcar::ParseCalibrationFile(smartcar::CalibrationFileBytes(calibration), again)
                   .isEmpty());
    FUZZ_CHECK(again == calibration);
}

void Bookmarks(const QByteArray& bytes) {
    static const ScratchPath run("side-file-run");
    static const bool made = [] {
        QDir().mkpath(QString::fromStdString(run.Path().string()));
        // The user's own copies, where a folder cannot be written, stay in the scratch too.
        ::setenv("XDG_DATA_HOME", (run.Path() / "user").c_str(), 1);
        return true;
    }();
    (void)made;
    const QString folder = QString::fromStdString(run.Path().string());
    const QString path = folder + QLatin1Char('/') + smartcar::BookmarkStore::FileName();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(bytes);
    }
    smartcar::BookmarkStore store;
    store.Open(folder);
    const std::vector<smartcar::Bookmark> read = store.Bookmarks();
    if (read.empty())
        return;
    // Written again by a change that changes nothing, and read back the same.
    store.Add(read.front().field, read.front().note);
    smartcar::BookmarkStore again;
    again.Open(folder);
    FUZZ_CHECK(again.Bookmarks() == read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<int>(size - 1));
    switch (data[0] % 3) {
        case 0:
            Layout(bytes);
            break;
        case 1:
            Calibration(bytes);
            break;
        default:
            Bookmarks(bytes);
            break;
    }
    return 0;
}
