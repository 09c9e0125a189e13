#pragma once

#include <QWidget>

#include "grey_levels.h"

namespace smartcar {

// The grey levels of a picture (or of the rectangle marked on it) as 256 columns, heights
// by the square root of the counts, with Otsu's threshold and the binary view's level.
class GreyHistogramView : public QWidget {
    Q_OBJECT
  public:
    explicit GreyHistogramView(QWidget* parent = nullptr);

    void SetHistogram(const GreyHistogram& histogram, int otsu);
    void SetLevel(int level);
    void Clear();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    GreyHistogram histogram_{};
    bool any_ = false;
    int otsu_ = 0;
    int level_ = 0;
};

}  // namespace smartcar
