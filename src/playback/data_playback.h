#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <optional>

#include "controls/angular_gauge.h"
#include "controls/button.h"
#include "controls/control_writes.h"
#include "controls/editing.h"
#include "controls/memo.h"
#include "controls/timer.h"
#include "playback/playback_charts.h"
#include "records/field_record.h"

namespace smartcar {

// The controls of the main window that the data playback reads and writes, under their
// design names. The window fills it; tests build the controls alone.
struct PlaybackControls {
    Timer* Maintimer = nullptr;
    QLineEdit* Edit1 = nullptr;  // record file name
    QLineEdit* Edit2 = nullptr;  // number of fields to play
    QLineEdit* Edit3 = nullptr;  // current field number
    QLineEdit* Edit4 = nullptr;  // start field
    QLineEdit* Edit5 = nullptr;  // speed setpoint
    QLineEdit* Edit9 = nullptr;  // p + b + k
    Memo* Memo1 = nullptr;
    Memo* Memo2 = nullptr;
    Memo* Memo3 = nullptr;
    Memo* Memo4 = nullptr;
    Memo* Memo5 = nullptr;
    Memo* Memo6 = nullptr;
    AngularGauge* iAngularGauge1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* ComboBox1 = nullptr;  // playback interval
    QComboBox* ComboBox2 = nullptr;  // step size
    Button* Button2 = nullptr;       // start
    Button* Button3 = nullptr;       // step on
    Button* Button4 = nullptr;       // continue
    Button* Button5 = nullptr;       // pause
    Button* Button6 = nullptr;       // step back
    Button* Button10 = nullptr;      // play pictures, run by the link
    std::function<void()> CloseWindow;
    // True while the pictures follow the data (each step shows its own field's picture):
    // the link box then does not start the picture player's own timer.
    std::function<bool()> PicturesFollowData;
};

// The data playback: Start, the timed step, the transport controls and the setting polls.
// Its state is FieldNumber, SpeedSetpoint and the one decoded record, plus the enabled
// flags of the timer and buttons, which are the transport states.
class DataPlayback {
  public:
    DataPlayback(const PlaybackControls& controls, PlaybackCharts* charts);

    void Button2Click();    // start
    void MaintimerTimer();  // one playback step
    void Button1Click();    // end
    void Button5Click();    // pause
    void Button4Click();    // continue
    void Button6Click();    // step K fields back
    void Button3Click();    // step K fields on
    void Button9Click();    // restart
    void Timer1Timer();     // count guard
    void Timer2Timer();     // interval poll
    void Timer4Timer();     // setpoint poll

    // The field number a step leaves before `field`: the step adds one before it reads, in
    // 32 bits as it counts (before -2147483648 comes 2147483647).
    static std::int32_t NumberBefore(std::int32_t field) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(field) - 1u);
    }
    // The next step shows `field` (a range played from there, a loop going round).
    void GoOnFrom(std::int32_t field) { FieldNumber = NumberBefore(field); }
    // Shows `field` as a step onto it shows it: the step, through its timer's dispatch, run
    // once from the number before it. A playing run goes on from there, a paused one stays
    // paused. True when the step ran to its end.
    bool ShowField(std::int32_t field);

    std::int32_t FieldNumber = 0;
    std::int32_t SpeedSetpoint = 0;
    FieldDecoder Decoder;
    // The fields whose values the sum's views (Edit9, the gauge) and the track picture show:
    // a step that fails before them leaves them on an earlier field. Empty until shown.
    std::optional<std::int32_t> SumShownFor;
    std::optional<std::int32_t> TrackShownFor;

  private:
    void ShowNextField();  // steps 1 to 18: the field itself
    void EndStep();        // the stop test, the field number, a pending single step

    const PlaybackControls c_;
    PlaybackCharts* charts_;
};

}  // namespace smartcar
