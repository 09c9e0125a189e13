/*
 * Shows one picture in a widget, with painting, hit-testing, zooming and dragging all going
 * through the transform that ToDevice builds from the widget's size, zoom_ and centre_. A zoom_ of
 * 0 means fitted, and centre_ counts only otherwise. The mouse and wheel handlers change this
 * state or the marked rectangle and ask for a repaint. Draw then layers picture, grid, rows and
 * mark, for the screen and for Grab alike. PointerMoved and MarkedChanged carry the results out in
 * picture pixels.
 */
#include "picture_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace smartcar {

namespace {

constexpr double kLargestZoom = 64;
constexpr double kGridFrom = 4;
const QColor kBackground(48, 48, 48);

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events come only while a button is held, and PointerMoved would not
    // follow a hovering pointer.
    setMouseTracking(true);
    setMinimumSize(160, 120);
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("图像"));
}

void PictureView::SetPicture(const QImage& shown, const QImage& original) {
    // The mark is in picture pixels, so it stays meaningful for another picture of the same size.
    // No MarkedChanged is sent from here; a caller that depends on the mark reads Marked() again.
    if (original.size() != original_.size())
        marked_.reset();
    // Scaled from 32-bit pixels, Qt's fast path: any other form is converted at every paint;
    // but a huge picture stays as it is (its copy would be gigabytes).
    constexpr qint64 kLargestConverted = 4096 * 4096;
    // The limit is 16,777,216 pixels, 64 MiB at four bytes each. The product is taken in 64 bits
    // because two large sides could overflow an int.
    shown_ = shown.format() == QImage::Format_RGB32 ||
                     qint64{shown.width()} * shown.height() > kLargestConverted
                 ? shown
                 : shown.convertToFormat(QImage::Format_RGB32);
    original_ = original;
    message_.clear();
    update();
}

void PictureView::SetMessage(const QString& message) {
    // With both pictures null, PixelAt finds nothing and the wheel and button presses are ignored.
    // The zoom and centre are kept, so the next picture appears at the same place.
    shown_ = original_ = QImage();
    message_ = message;
    marked_.reset();
    update();
}

void PictureView::SetRows(std::vector<PictureRow> rows, std::vector<PictureRow> compared) {
    rows_ = std::move(rows);
    compared_ = std::move(compared);
    if (rowsShown_)
        update();
}

void PictureView::SetCalibration(const PictureCalibration& calibration) {
    calibration_ = calibration;
    if (rowsShown_)
        update();
}

void PictureView::SetRowsShown(bool shown) {
    rowsShown_ = shown;
    update();
}

double PictureView::Scale() const {
    if (shown_.isNull())
        return 1;
    if (zoom_ > 0)
        return zoom_;
    // The tighter side decides: a 200 x 100 picture in an 800 x 600 view gets min(4, 6) = 4.
    return std::min(static_cast<double>(width()) / shown_.width(),
                    static_cast<double>(height()) / shown_.height());
}

QTransform PictureView::ToDevice() const {
    const double s = Scale();
    QPointF offset;
    if (zoom_ > 0) {
        // Puts centre_ in the middle of the view. At zoom 8 in an 800 x 600 view, centre (100, 50)
        // gives the offset (-400, -100), which maps that point to (400, 300).
        offset = QPointF(width() / 2.0, height() / 2.0) - centre_ * s;
    } else {
        offset = QPointF((width() - shown_.width() * s) / 2, (height() - shown_.height() * s) / 2);
    }
    // Whole device pixels, so that picture pixels fall on the same columns at every pan.
    return QTransform(s, 0, 0, s, std::round(offset.x()), std::round(offset.y()));
}

void PictureView::SetZoom(double zoom, std::optional<QPointF> about) {
    if (shown_.isNull() || zoom <= 0) {
        zoom_ = 0;
        update();
        return;
    }
    const double fit = std::min(static_cast<double>(width()) / shown_.width(),
                                static_cast<double>(height()) / shown_.height());
    // The lower limit is a quarter of the fitted scale or of life size, whichever is less: 0.25
    // for a fit of 4, 0.125 for a fit of 0.5.
    zoom = std::clamp(zoom, std::min(fit, 1.0) / 4, kLargestZoom);
    const QPointF at = about.value_or(QPointF(width() / 2.0, height() / 2.0));
    // The picture point under `at` stays under it.
    const QPointF fixed = ToDevice().inverted().map(at);
    // Changed only after `fixed` is worked out, since ToDevice reads the old zoom and centre. With
    // `at` 100 pixels right of the middle over picture column 60, zoom 8 puts the centre at 60 -
    // 100 / 8 = 47.5.
    zoom_ = zoom;
    centre_ = fixed - (at - QPointF(width() / 2.0, height() / 2.0)) / zoom;
    update();
}

std::optional<QPoint> PictureView::PixelAt(QPointF at) const {
    if (original_.isNull())
        return std::nullopt;
    // The transform goes by shown_ and the bounds by original_, so the two must be the same size
    // for the pixel to be the one under the pointer.
    const QPointF p = ToDevice().inverted().map(at);
    // Rounded down, not cut towards zero: -0.3 must become -1, or a point just outside the left
    // edge would count as column 0.
    const QPoint pixel(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
    if (!original_.rect().contains(pixel))
        return std::nullopt;
    return pixel;
}

void PictureView::ClearMarked() {
    marked_.reset();
    update();
    emit MarkedChanged();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Draw(painter);
}

QImage PictureView::Grab() const {
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    Draw(painter);
    return image;
}

void PictureView::Draw(QPainter& painter) const {
    painter.fillRect(rect(), kBackground);
    if (shown_.isNull()) {
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         message_);
        return;
    }
    const QTransform toDevice = ToDevice();
    const double s = Scale();
    // Only the picture's pixels in view are scaled: a zoomed-in view costs its own size.
    const QRectF inPicture = toDevice.inverted().mapRect(QRectF(rect()));
    // Aligning rounds outwards, and the extra pixel on each side is a margin against gaps at the
    // view's edge. The intersection is empty when the picture has been dragged out of view.
    const QRect source = inPicture.toAlignedRect().adjusted(-1, -1, 1, 1) & shown_.rect();
    if (!source.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(toDevice.mapRect(QRectF(source)), shown_, source);
    }
    if (s >= kGridFrom && !source.isEmpty()) {
        painter.setPen(QPen(QColor(128, 128, 128, 110), 0));
        std::vector<QLineF> grid;
        // right() is the last pixel's own column, so the far edge is one beyond it: 10 columns
        // need 11 lines.
        for (int x = source.left(); x <= source.right() + 1; ++x)
            grid.emplace_back(toDevice.map(QPointF(x, source.top())),
                              toDevice.map(QPointF(x, source.bottom() + 1)));
        for (int y = source.top(); y <= source.bottom() + 1; ++y)
            grid.emplace_back(toDevice.map(QPointF(source.left(), y)),
                              toDevice.map(QPointF(source.right() + 1, y)));
        painter.drawLines(grid.data(), static_cast<int>(grid.size()));
    }
    if (rowsShown_) {
        // Compared rows go first, so where the two runs meet the recorded run's stay on top.
        DrawPictureRows(painter, compared_, calibration_, toDevice, RowLook::Compared);
        DrawPictureRows(painter, rows_, calibration_, toDevice, RowLook::Recorded);
    }
    if (marked_) {
        QPen pen(QColor(0, 255, 255), 1, Qt::DashLine);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(toDevice.mapRect(QRectF(*marked_)));
    }
}

void PictureView::wheelEvent(QWheelEvent* event) {
    if (shown_.isNull())
        return;
    // Qt reports 120 for one notch of an ordinary wheel. Two notches multiply the scale by 1.25
    // squared, 1.5625, and finer devices give fractions.
    const double notches = event->angleDelta().y() / 120.0;
    SetZoom(Scale() * std::pow(1.25, notches), event->position());
    emit PointerMoved(PixelAt(event->position()));
    event->accept();
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || shown_.isNull())
        return;
    // The start may lie outside the picture; the move handler cuts the rectangle to it, so a mark
    // can begin in the margin.
    if (event->modifiers() & Qt::ShiftModifier) {
        const QPointF p = ToDevice().inverted().map(event->position());
        markFrom_ =
            QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
        marking_ = true;
        return;
    }
    // The move handler divides by zoom_, and ToDevice ignores centre_ while it is 0. Taking over
    // the fitted scale and centre keeps the view as it is, but it no longer refits on a resize.
    if (zoom_ == 0) {
        // Panning starts from the picture as fitted.
        zoom_ = Scale();
        centre_ = QPointF(shown_.width() / 2.0, shown_.height() / 2.0);
    }
    dragFrom_ = event->position().toPoint();
    dragCentre_ = centre_;
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    if (marking_) {
        const QPointF p = ToDevice().inverted().map(event->position());
        const QPoint to(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
        const QRect r = QRect(markFrom_, to).normalized() & original_.rect();
        marked_ = r.isEmpty() ? std::nullopt : std::optional(r);
        update();
    } else if (dragFrom_) {
        // Measured from the press, not from the last move, so errors do not add up. A drag of 40
        // pixels to the right at zoom 8 moves the centre 5 picture pixels left.
        centre_ = dragCentre_ - QPointF(event->position() - QPointF(*dragFrom_)) / zoom_;
        update();
    }
    emit PointerMoved(PixelAt(event->position()));
}

void PictureView::mouseReleaseEvent(QMouseEvent*) {
    dragFrom_.reset();
    // Sent once, at the end of the drag, so listeners do no work for each rectangle in between.
    if (marking_) {
        marking_ = false;
        emit MarkedChanged();
    }
}

void PictureView::mouseDoubleClickEvent(QMouseEvent*) {
    // The first click of the pair may have fixed the zoom through mousePressEvent; this undoes it.
    SetZoom(0);
}

void PictureView::leaveEvent(QEvent*) {
    emit PointerMoved(std::nullopt);
}

}  // namespace smartcar
