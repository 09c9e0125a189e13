// The program's picture loading against Qt's own reader on the same fuzzed bytes: the fast
// path for uncompressed pictures and the partial read of what the header says a picture
// needs must give the same pixels or the same error as the reader given the whole file.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "images/picture_file.h"
#include "records/error.h"
#include "records/picture_header.h"
#include "scratch_file.h"

namespace {

struct Outcome {
    QImage picture;
    std::string error;
};

// The loading every picture went through before the fast path: the header check, then
// Qt's reader.
Outcome ThroughQtsReader(std::string_view bytes) {
    if (bytes.empty())
        return {};
    if (const char* fault = smartcar::PictureHeaderFault(bytes, bytes.size()))
        return {{}, fault};
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image = smartcar::BlankCanvasFor(reader);  // rows it cannot read stay black
    if (!reader.read(&image) || image.isNull())
        return {{}, "Bitmap image is not valid"};
    return {image, {}};
}

Outcome ThroughTheProgram(const std::string& path) {
    try {
        return {smartcar::LoadFieldPicture(path).Upright(), {}};
    } catch (const smartcar::Error& error) {
        return {{}, error.what()};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Outcome program = ThroughTheProgram(WriteScratchFile(".bmp", data, size));
    // A few bytes may claim a picture of a hundred million pixels, which Qt's reader takes
    // up to its allocation limit; loading it twice costs seconds under the sanitizers, so
    // such pictures are loaded by the program only.
    if (qint64{program.picture.width()} * program.picture.height() > (qint64{1} << 24))
        return 0;
    const Outcome qt = ThroughQtsReader(bytes);
    FUZZ_CHECK(program.error == qt.error);
    FUZZ_CHECK(program.picture.size() == qt.picture.size());
    if (program.picture.isNull())
        return 0;
    // Every row of an ordinary picture; of a huge one (a small file may claim millions of
    // pixels) rows spread over it, so that an input costs milliseconds, not seconds.
    const QImage& a = program.picture;
    const QImage& b = qt.picture;
    const qint64 pixels = qint64{a.width()} * a.height();
    const int step = static_cast<int>(std::max<qint64>(1, pixels / (1 << 20)));
    for (int y = 0; y < a.height(); y += step) {
        for (int x = 0; x < a.width(); ++x)
            FUZZ_CHECK((a.pixel(x, y) & 0xffffff) == (b.pixel(x, y) & 0xffffff));
    }
    return 0;
}
