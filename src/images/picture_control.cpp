#include "picture_control.h"

#include <QContextMenuEvent>
#include <QPainter>

#include <vector>
#include "controls/picture_menu.h"

namespace smartcar {

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {}

namespace {

// Nearest-pixel stretch of the rows of an uncompressed picture, read as they lie in its
// file (blue, green, red, and for 32 bits an unused byte), flipped when stored bottom-up.
// Qt's own scaled drawing fetches these formats pixel by pixel through a generic path that
// costs several times as much as reading the file.
QImage StretchRows(const FieldPicture& picture, QSize size) {
    const QImage& rows = picture.rows;
    const int bytesPerPixel = rows.format() == QImage::Format_BGR888 ? 3 : 4;
    QImage out(size, QImage::Format_RGB32);
    std::vector<int> columns(static_cast<std::size_t>(size.width()));
    for (int x = 0; x < size.width(); ++x)
        columns[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<qint64>(x) * rows.width() / size.width()) * bytesPerPixel;
    for (int y = 0; y < size.height(); ++y) {
        int from = static_cast<int>(static_cast<qint64>(y) * rows.height() / size.height());
        if (picture.bottomUp)
            from = rows.height() - 1 - from;
        const uchar* source = rows.constScanLine(from);
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const uchar* p = source + columns[static_cast<std::size_t>(x)];
            target[x] = qRgb(p[2], p[1], p[0]);
        }
    }
    return out;
}

}  // namespace

void PictureControl::SetPicture(FieldPicture picture) {
    picture_ = std::move(picture);
    stretched_ = QImage();
    // A picture covers the whole control: what lies beneath (the panel's caption, its
    // frame) need not be painted again for each picture of a show.
    setAttribute(Qt::WA_OpaquePaintEvent, !picture_.rows.isNull());
    update();
}

void PictureControl::contextMenuEvent(QContextMenuEvent* event) {
    if (picture_.rows.isNull())
        return;
    // The picture file's own pixels, whatever the control's size.
    MakePictureMenu(
        this, [this](qreal) { return Picture(); }, false)
        ->popup(event->globalPos());
}

void PictureControl::paintEvent(QPaintEvent*) {
    if (picture_.rows.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    const QImage::Format format = picture_.rows.format();
    if (format != QImage::Format_BGR888 && format != QImage::Format_RGB32) {
        painter.drawImage(rect(), picture_.Upright());
        return;
    }
    if (stretched_.size() != size())
        stretched_ = StretchRows(picture_, size());
    painter.drawImage(0, 0, stretched_);
}

}  // namespace smartcar
