/*
 * Puts a DataPlayback on real Qt controls and a chart recorder, so a test can drive it and read
 * back the results. The constructor fills controls_ first, then builds Playback from it and
 * Charts, and last routes Button2 and Maintimer into Playback. Tests put record files below a
 * temporary directory with WriteRecord, then read the outcome from the memos, the edits,
 * Charts.calls and the two counters.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/angular_gauge.h"
#include "controls/button.h"
#include "controls/control_writes.h"
#include "controls/editing.h"
#include "controls/memo.h"
#include "controls/timer.h"
#include "playback/data_playback.h"
#include "playback/playback_charts.h"
#include "records/error.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"

namespace smartcar::test {

// Stands in for the charts and writes down what the step asked of them, in order.
class RecordingCharts : public PlaybackCharts {
  public:
    void AddCentreReference() override { calls.push_back("AddCentreReference"); }
    void AddSetpointEnds(std::int32_t s) override {
        calls.push_back("AddSetpointEnds " + std::to_string(s));
    }
    // A refusal throws before anything is written down, so a refused point leaves no entry in
    // calls. It repeats on each call until refusePlotWith is emptied. An accepted point of field 3
    // at speed 46 with s 50 reads "PlotSpeedPoint 3 46 50".
    void PlotSpeedPoint(std::int32_t f, std::int32_t speed, std::int32_t s) override {
        if (!refusePlotWith.empty())
            throw Error(refusePlotWith);
        calls.push_back("PlotSpeedPoint " + std::to_string(f) + " " + std::to_string(speed) + " " +
                        std::to_string(s));
    }
    // Keeps only LastRowIndex of the record, enough to tell which record was drawn when tests give
    // them different row counts.
    void RedrawTrackPicture(const FieldRecord& r) override {
        calls.push_back("RedrawTrackPicture " + std::to_string(r.LastRowIndex));
    }
    void SwitchSpeedAxisToAutomatic() override { calls.push_back("SwitchSpeedAxisToAutomatic"); }

    std::vector<std::string> calls;
    std::string refusePlotWith;
};

// The data playback's controls with their design values, alone, over a drive root of its
// own in which tests write record files.
class PlaybackRig {
  public:
    // The widgets made here are children of window_, which deletes them, so controls_ holds plain
    // pointers that own nothing.
    PlaybackRig() : root_(dir_.Path()) {
        auto edit = [this](const char* text) {
            return new QLineEdit(QString::fromUtf8(text), &window_);
        };
        controls_.Maintimer = &Maintimer;
        controls_.Edit1 = edit("");
        controls_.Edit2 = edit("");
        controls_.Edit3 = edit("");
        controls_.Edit4 = edit("0000");
        controls_.Edit5 = edit("50");
        controls_.Edit9 = edit("Edit9");
        // Goes over the addresses of the pointers, so that each new Memo lands in controls_ itself
        // and not in a copy.
        for (Memo** memo : {&controls_.Memo1, &controls_.Memo2, &controls_.Memo3, &controls_.Memo4,
                            &controls_.Memo5, &controls_.Memo6}) {
            *memo = new Memo(&window_);
        }
        controls_.iAngularGauge1 = new AngularGauge(&window_);
        controls_.CheckBox1 = new QCheckBox(&window_);
        controls_.ComboBox1 = new QComboBox(&window_);
        for (const char* i : {"25", "50", "75", "100", "150", "200", "250", "300"}) {
            controls_.ComboBox1->addItem(i);
        }
        // The items must be in the list first: on a box that is not editable, setCurrentText
        // selects a matching item and does nothing without one.
        controls_.ComboBox1->setCurrentText("150");
        controls_.ComboBox2 = new QComboBox(&window_);
        for (const char* i : {"1", "2", "5", "10"})
            controls_.ComboBox2->addItem(i);
        controls_.ComboBox2->setCurrentText("5");
        auto button = [this](const char* name, bool enabled) {
            auto* b = new Button(QString::fromLatin1(name), &window_);
            b->setObjectName(QString::fromLatin1(name));
            b->setEnabled(enabled);
            return b;
        };
        controls_.Button2 = button("Button2", true);
        controls_.Button3 = button("Button3", true);
        controls_.Button4 = button("Button4", false);
        controls_.Button5 = button("Button5", false);
        controls_.Button6 = button("Button6", true);
        controls_.Button10 = button("Button10", true);
        // Clicks are only counted, as are calls of CloseWindow below; window_ stays as it is.
        controls_.Button10->SetClickHandler([this] { ++pictureStarts; });
        controls_.CloseWindow = [this] { ++closes; };
        Playback = std::make_unique<DataPlayback>(controls_, &Charts);
        controls_.Button2->SetClickHandler([this] { Playback->Button2Click(); });
        Maintimer.SetHandler([this] { Playback->MaintimerTimer(); });
    }

    // Takes the line without its ending and adds CR LF. The number is padded to four digits: field
    // 7 becomes d/data/0007.txt.
    void WriteRecord(int field, const std::string& line) {
        char name[32];
        std::snprintf(name, sizeof name, "d/data/%.4d.txt", field);
        dir_.Write(name, line + "\r\n");
    }

    static std::string FailureOf(const std::function<void()>& handler) {
        // The qualifier is needed: a bare FailureOf would find this member and call itself without
        // end.
        return test::FailureOf(handler);
    }

    const PlaybackControls& C() const { return controls_; }
    std::string MemoOf(int n) const {
        const smartcar::Memo* memos[] = {controls_.Memo1, controls_.Memo2, controls_.Memo3,
                                         controls_.Memo4, controls_.Memo5, controls_.Memo6};
        // n counts from 1 to 6 as the memos' names do; it is not checked.
        return MemoText(memos[n - 1]);
    }
    std::string Text(const QLineEdit* edit) const { return ReadText(edit); }

    Timer Maintimer{QStringLiteral("Maintimer"), 150, false};
    RecordingCharts Charts;
    std::unique_ptr<DataPlayback> Playback;
    int pictureStarts = 0;
    int closes = 0;

  private:
    // Declared before root_, which is initialised from its path and is destroyed before it.
    TempDir dir_;
    DriveRootOverride root_;
    QWidget window_;
    PlaybackControls controls_;
};

}  // namespace smartcar::test
