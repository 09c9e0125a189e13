#pragma once

#include <QImage>
#include <QWidget>

namespace smartcar {

// Image1: draws its picture stretched to the whole control, proportions not kept. With no
// picture, or an empty one, it draws nothing, so the panel's caption beneath shows.
class PictureControl : public QWidget {
    Q_OBJECT
  public:
    explicit PictureControl(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    void SetPicture(QImage picture);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
};

}  // namespace smartcar
