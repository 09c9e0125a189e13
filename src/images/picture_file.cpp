#include "picture_file.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdlib>
#include <limits>

#include "records/drive_path.h"
#include "records/error.h"
#include "records/picture_header.h"
#include "records/record_file.h"

namespace smartcar {

std::string BuildPictureFileName(std::int32_t imageNumber) {
    return "d:\\image\\" + FormatFieldNumber(imageNumber) + ".bmp";
}

FieldPicture LoadPictureFile(const std::string& windowsName) {
    return LoadFieldPicture(ResolveDrivePath(windowsName));
}

QImage BlankCanvasFor(QImageReader& reader) {
    // The reader gives a picture stored top-down its header's negative height.
    const QSize claimed = reader.size();
    const QSize size(claimed.width(), claimed.height() == std::numeric_limits<int>::min()
                                          ? 0
                                          : std::abs(claimed.height()));
    const QImage::Format format = reader.imageFormat();
    if (!size.isValid() || size.isEmpty() || format == QImage::Format_Invalid)
        return {};
    // Only what the reader itself would allocate; it refuses larger pictures anyway.
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bits = qint64{size.width()} * size.height() * depth;
    const int limitMiB = QImageReader::allocationLimit();
    if (limitMiB > 0 && bits / 8 > qint64{limitMiB} * 1024 * 1024)
        return {};
    // Memory the system gives zeroed, so that a large picture of a small file costs no more
    // than the rows the reader writes.
    const qsizetype rowBytes = (qsizetype{size.width()} * depth + 31) / 32 * 4;
    void* pixels = std::calloc(
        static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(size.height()), 1);
    if (pixels == nullptr)
        return {};
    return QImage(
        static_cast<uchar*>(pixels), size.width(), size.height(), rowBytes, format,
        [](void* memory) { std::free(memory); }, pixels);
}

namespace {

// The common uncompressed 24- and 32-bit pictures need no decoding: an image over the
// file's own bytes, which it keeps.
FieldPicture ImageOverRows(PictureBytes&& bytes, const BitmapRows& rows) {
    auto* held = new PictureBytes(std::move(bytes));
    QImage image(
        reinterpret_cast<const uchar*>(held->data() + rows.pixelsAt), rows.width, rows.height,
        static_cast<qsizetype>(rows.rowBytes),
        rows.bitsPerPixel == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32,
        [](void* bytes) { delete static_cast<PictureBytes*>(bytes); }, held);
    return {std::move(image), rows.bottomUp};
}

}  // namespace

QImage LoadPicturePath(const std::string& path) {
    return LoadFieldPicture(path).Upright();
}

FieldPicture LoadFieldPicture(const std::string& path) {
    PictureBytes bytes = ReadPictureBytes(path);
    if (bytes.empty())
        return {};
    if (const char* fault = PictureHeaderFault(bytes.view(), bytes.size()))
        throw Error(fault);
    if (const auto rows = UncompressedRows(bytes.view()))
        return ImageOverRows(std::move(bytes), *rows);
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image = BlankCanvasFor(reader);
    if (!reader.read(&image) || image.isNull())
        throw Error("Bitmap image is not valid");
    return {std::move(image), false};
}

}  // namespace smartcar
