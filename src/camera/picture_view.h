#pragma once

#include <QImage>
#include <QWidget>
#include <optional>
#include <vector>

#include "picture_rows.h"
#include "session/picture_calibration.h"

namespace smartcar {

// A field's picture as large as the view allows, pixels kept sharp, with the record's rows
// (and a comparison run's) drawn over it by the calibration. The wheel zooms about the
// pointer, a drag pans, a Shift+drag marks a rectangle, a double click fits the picture
// again; from 4x a grid shows the pixels. Paints from what it holds: nothing here reads a
// file.
class PictureView : public QWidget {
    Q_OBJECT
  public:
    explicit PictureView(QWidget* parent = nullptr);

    // The picture shown (the binary view's, when on), and the one its pixels are read from.
    void SetPicture(const QImage& shown, const QImage& original);
    // What shows in place of a picture (none loaded, or refused).
    void SetMessage(const QString& message);
    void SetRows(std::vector<PictureRow> rows, std::vector<PictureRow> compared);
    void SetCalibration(const PictureCalibration& calibration);
    void SetRowsShown(bool shown);
    bool RowsShown() const { return rowsShown_; }

    // Zoom: 0 fits the picture to the view; else screen pixels a picture pixel.
    void SetZoom(double zoom, std::optional<QPointF> about = std::nullopt);
    double Zoom() const { return zoom_; }
    double Scale() const;
    QTransform ToDevice() const;
    // The rectangle marked (picture pixels), if any.
    std::optional<QRect> Marked() const { return marked_; }
    void ClearMarked();
    // What the view shows, at its size.
    QImage Grab() const;
    // The picture's pixel under a point of the view, if on the picture.
    std::optional<QPoint> PixelAt(QPointF at) const;

  signals:
    void PointerMoved(std::optional<QPoint> pixel);
    void MarkedChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void Draw(QPainter& painter) const;

    QImage shown_, original_;
    QString message_;
    std::vector<PictureRow> rows_, compared_;
    PictureCalibration calibration_ = DefaultCalibration();
    bool rowsShown_ = true;
    double zoom_ = 0;
    QPointF centre_;  // the picture point at the view's centre, when zoomed
    std::optional<QPoint> dragFrom_;
    QPointF dragCentre_;
    bool marking_ = false;
    QPoint markFrom_;
    std::optional<QRect> marked_;
};

}  // namespace smartcar
