#pragma once

#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace smartcar {

// A step that fails part way leaves some views on an earlier field: after field 800 fails,
// the track picture, the gauge and the sum box may still show field 2000 while the field
// number says 800; a picture that does not load leaves the one before it. Each such view
// then carries a small caption with its own field ("第 2000 场"), in its top right corner
// (beside the sum box, which is too low to hold one), until a step shows it anew. The
// views' own drawing is untouched: the caption is a label over them.
class StaleViewCaptions {
  public:
    StaleViewCaptions(QWidget* sumView, QWidget* sumBox, QWidget* trackView, QWidget* pictureView);

    // After every playback step: the field the step reached and the ones the views show.
    void Update(std::int32_t field, std::optional<std::int32_t> sumShown,
                std::optional<std::int32_t> trackShown);
    // After every picture step: the picture asked for and the one the panel shows.
    void UpdatePicture(std::int32_t picture, std::optional<std::int32_t> shown);

    QLabel* SumCaption() const { return sum_; }
    QLabel* SumBoxCaption() const { return sumBox_; }
    QLabel* TrackCaption() const { return track_; }
    QLabel* PictureCaption() const { return picture_; }

  private:
    QLabel* sum_;
    QLabel* sumBox_;
    const QWidget* sumBoxView_;
    QLabel* track_;
    QLabel* picture_;
};

}  // namespace smartcar
