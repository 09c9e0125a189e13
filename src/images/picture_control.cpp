#include "picture_control.h"

#include <QPainter>

namespace smartcar {

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {}

void PictureControl::SetPicture(QImage picture) {
    picture_ = std::move(picture);
    update();
}

void PictureControl::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(rect(), picture_);
}

}  // namespace smartcar
