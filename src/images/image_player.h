#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <cstdint>
#include <optional>

#include "controls/button.h"
#include "controls/control_writes.h"
#include "controls/editing.h"
#include "controls/memo.h"
#include "controls/timer.h"
#include "picture_control.h"

namespace smartcar {

// The controls of the main window that the picture player reads and writes.
struct ImageControls {
    Timer* ImageTimer = nullptr;
    PictureControl* Image1 = nullptr;
    QLineEdit* Edit6 = nullptr;      // stop number
    QLineEdit* Edit7 = nullptr;      // shows ImageNumber
    QLineEdit* Edit8 = nullptr;      // first number
    QComboBox* ComboBox3 = nullptr;  // picture interval
    QComboBox* ComboBox4 = nullptr;  // step size
    Button* Button10 = nullptr;      // play
    Button* Button11 = nullptr;      // pause
    Button* Button12 = nullptr;      // continue
    Button* Button14 = nullptr;      // step back
    Button* Button15 = nullptr;      // step on
};

// The slide show of field pictures, side by side with the data playback on its own timer.
class ImagePlayer {
  public:
    explicit ImagePlayer(const ImageControls& controls);

    void ShowFieldImage();
    void Button10Click();    // play
    void ImageTimerTimer();  // one picture step
    void Button11Click();    // pause pictures
    void Button12Click();    // continue pictures
    void Button13Click();    // replay
    void Button14Click();    // step K pictures back
    void Button15Click();    // step K pictures on
    void Timer6Timer();      // interval poll and number display

    // Shows `field`'s picture as a picture step onto it shows it: the step, through its
    // timer's dispatch, run once from the number before it. True when it ran to its end.
    bool ShowPicture(std::int32_t field);

    std::int32_t ImageNumber = 0;
    // The field whose picture the control shows; none before one has loaded.
    std::optional<std::int32_t> PictureShownFor;

  private:
    void EndStep();  // the stop rule and a pending single step

    const ImageControls c_;
};

}  // namespace smartcar
