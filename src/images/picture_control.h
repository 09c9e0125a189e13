#pragma once

#include <QImage>
#include <QWidget>

#include "picture_file.h"

namespace smartcar {

// Image1: draws its picture stretched to the whole control, proportions not kept. With no
// picture, or an empty one, it draws nothing, so the panel's caption beneath shows.
// The stretch is made once per picture (and again only if the control's size changes),
// so a repaint costs a copy of the control's pixels.
class PictureControl : public QWidget {
    Q_OBJECT
  public:
    explicit PictureControl(QWidget* parent = nullptr);

    // The picture upright, as the user sees it: a copy when its file stores it bottom-up.
    QImage Picture() const { return picture_.Upright(); }
    // The picture as its file stores it, shared, not copied.
    const FieldPicture& Held() const { return picture_; }
    // Which picture it holds: the same until another is set, though Picture() copies.
    qint64 PictureKey() const { return picture_.rows.cacheKey(); }
    void SetPicture(FieldPicture picture);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    FieldPicture picture_;
    QImage stretched_;  // the picture at the control's size, made once per picture
};

}  // namespace smartcar
