#pragma once

#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace smartcar {

// A step that fails part way leaves some views on an earlier field: after field 800 fails,
// the track picture, the gauge and the sum box may still show field 2000 while the field
// number says 800. Each such view then carries a small caption with its own field
// ("第 2000 场") in its top right corner, until a step shows it anew. The views' own
// drawing is untouched: the caption is a label over them.
class StaleViewCaptions {
  public:
    StaleViewCaptions(QWidget* sumView, QWidget* trackView);

    // After every playback step: the field the step reached and the ones the views show.
    void Update(std::int32_t field, std::optional<std::int32_t> sumShown,
                std::optional<std::int32_t> trackShown);

    QLabel* SumCaption() const { return sum_; }
    QLabel* TrackCaption() const { return track_; }

  private:
    QLabel* sum_;
    QLabel* track_;
};

}  // namespace smartcar
