// The picture path on fuzzed bytes: the load ShowFieldImage does, then a stretched draw
// as Image1 paints it. "Cannot open", "Stream read error" and "not valid" are expected.
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "images/picture_file.h"
#include "records/error.h"

namespace {
const std::string& ScratchPath() {
    static const std::string path = "/tmp/smartcar-picture-fuzz-" + std::to_string(::getpid()) + ".bmp";
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FILE* file = std::fopen(ScratchPath().c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try {
        const QImage picture = smartcar::LoadPicturePath(ScratchPath());
        if (!picture.isNull()) {
            QImage target(297, 201, QImage::Format_RGB32);
            QPainter painter(&target);
            painter.drawImage(target.rect(), picture);
        }
    } catch (const smartcar::Error&) {
    }
    return 0;
}
