// The picture path on fuzzed bytes: the load ShowFieldImage does, then a stretched draw
// as Image1 paints it. "Cannot open", "Stream read error" and "not valid" are expected.
#include <unistd.h>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "images/picture_file.h"
#include "records/error.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = WriteScratchFile(".bmp", data, size);
    try {
        const QImage picture = smartcar::LoadPicturePath(path);
        if (!picture.isNull()) {
            QImage target(297, 201, QImage::Format_RGB32);
            QPainter painter(&target);
            painter.drawImage(target.rect(), picture);
        }
    } catch (const smartcar::Error&) {
    }
    return 0;
}
