/*
 * Plays a run field by field: a step advances FieldNumber, reads and decodes that record into the
 * memos, gauge and charts, then applies the stop rules. The buttons start, pause, resume and
 * single-step by switching Maintimer and one another's enabled state. The smaller timer handlers
 * carry the count, interval and setpoint over from the boxes, leaving a count or setpoint alone
 * while it is being typed.
 */
#include "data_playback.h"

#include "controls/handler_dispatch.h"
#include "records/integer_text.h"
#include "records/readout_texts.h"
#include "records/record_file.h"
#include "records/wrapping.h"
#include "single_step.h"

namespace smartcar {

DataPlayback::DataPlayback(const PlaybackControls& controls, PlaybackCharts* charts)
    : c_(controls), charts_(charts) {
    // IsBeingEdited and PolledText notice typing only in a watched box, so the boxes read through
    // them are registered here.
    for (QLineEdit* polled : {c_.Edit2, c_.Edit4, c_.Edit5})
        WatchEditing(polled);
}

void DataPlayback::Button2Click() {
    SpeedSetpoint = ParseIntegerText(ReadText(c_.Edit5));
    // Start: the boxes are read before the timer is enabled, so the first step already has its
    // setpoint and field.
    FieldNumber = 0;
    // A step adds one before it reads, so 10 here makes 11 the first field shown.
    FieldNumber = ParseIntegerText(ReadText(c_.Edit4));
    c_.Maintimer->SetEnabled(true);
    SetEnabled(c_.Button5, true);
    SetEnabled(c_.Button2, false);
    // An unset PicturesFollowData counts as no, and Button10's handler then runs.
    if (c_.CheckBox1->isChecked() && !(c_.PicturesFollowData && c_.PicturesFollowData()))
        c_.Button10->Click();
}

void DataPlayback::MaintimerTimer() {
    // The stop rules run after a failed field too: a run whose last record is missing still
    // stops at its count, and a single step onto a missing record still pauses again.
    RunWithEnding([this] { ShowNextField(); }, [this] { EndStep(); });
}

void DataPlayback::ShowNextField() {
    // Cleared before the read, so a record that cannot be read leaves empty memos and not the
    // previous field's texts. Memo gathers writes, so clearing and refilling costs one layout.
    for (Memo* memo : {c_.Memo1, c_.Memo2, c_.Memo3, c_.Memo4, c_.Memo5, c_.Memo6}) {
        ClearMemo(memo);
    }
    if (charts_ != nullptr) {
        charts_->AddCentreReference();
        charts_->AddSetpointEnds(SpeedSetpoint);
    }
    // Advanced ahead of the read, so EndStep compares and shows the new number even when the
    // record fails.
    FieldNumber = Wrapped(std::int64_t{FieldNumber} + 1);
    const std::string fileName = BuildRecordFileName(FieldNumber);
    SetText(c_.Edit1, QString::fromStdString(fileName));
    const std::string line = ReadRecordLine(fileName);
    SetMemoText(c_.Memo1, line);

    // A reference and not a copy: the decode calls below fill it in, so each readout has to come
    // after its own decode.
    const FieldRecord& record = Decoder.Record;
    Decoder.LoadDecodeBuffer(line);
    Decoder.DecodeHeader();
    SetMemoText(c_.Memo2, record.SpeedText);
    SetMemoText(c_.Memo3, record.RowCountText);
    // A row count outside 0 .. 49 is no error: the record is shown as far as it goes and
    // the stop rules still run.
    if (Decoder.DecodeRowCount()) {
        Decoder.DecodeCentres();
        SetMemoText(c_.Memo4, CentresReadout(record));
        Decoder.DecodePbkTexts();
        SetMemoText(c_.Memo5, PbkReadout(record));
        const std::string widthsHead = WidthsReadoutHead();
        // The head goes out before the widths are decoded and is written again with the rows, so
        // it stands even if decoding them throws.
        SetMemoText(c_.Memo6, widthsHead);
        const std::int32_t sum = Decoder.SumPbk();
        SetText(c_.Edit9, QString::number(sum));
        c_.iAngularGauge1->SetPosition(sum);
        // A refused row count skips this, so the number keeps naming the field whose sum Edit9 and
        // the gauge still show.
        SumShownFor = FieldNumber;
        Decoder.DecodeWidths();
        SetMemoText(c_.Memo6, widthsHead + WidthsReadoutRows(record));
        if (charts_ != nullptr) {
            charts_->PlotSpeedPoint(FieldNumber, record.Speed, SpeedSetpoint);
            charts_->RedrawTrackPicture(record);
            TrackShownFor = FieldNumber;
        }
    }
}

void DataPlayback::EndStep() {
    // PolledText gives the text from before the typing, so a half-typed count or first field
    // cannot stop the run.
    const std::int32_t count = ParseIntegerText(PolledText(c_.Edit2));
    const std::int32_t first = ParseIntegerText(PolledText(c_.Edit4));
    // With first 10 and count 5, fields 11 to 15 are shown and the timer stops at 15. The sum is
    // wrapped as FieldNumber is, so the two still meet past the integer limit.
    if (Wrapped(std::int64_t{count} + first) == FieldNumber)
        c_.Maintimer->SetEnabled(false);
    SetText(c_.Edit3, QString::number(FieldNumber));
    CompletePendingStep(c_.Button6, c_.Maintimer);
    CompletePendingStep(c_.Button3, c_.Maintimer);
}

void DataPlayback::Button1Click() {
    c_.Maintimer->SetEnabled(false);
    if (c_.CloseWindow)
        c_.CloseWindow();
}

// Pause: FieldNumber is left as it is, so Button4 resumes with the field after the one last shown.
void DataPlayback::Button5Click() {
    c_.Maintimer->SetEnabled(false);
    SetEnabled(c_.Button4, true);
    SetEnabled(c_.Button3, true);
    SetEnabled(c_.Button6, true);
    SetEnabled(c_.Button5, false);
}

void DataPlayback::Button4Click() {
    SetEnabled(c_.Button5, true);
    c_.Maintimer->SetEnabled(true);
    SetEnabled(c_.Button4, false);
}

void DataPlayback::Button6Click() {
    BeginSingleStep(c_.Button6, c_.ComboBox2, StepDirection::Earlier, FieldNumber, c_.Maintimer);
}

void DataPlayback::Button3Click() {
    BeginSingleStep(c_.Button3, c_.ComboBox2, StepDirection::Later, FieldNumber, c_.Maintimer);
}

void DataPlayback::Button9Click() {
    SpeedSetpoint = ParseIntegerText(ReadText(c_.Edit5));
    c_.Button2->Click();
    // Button2's handler does not touch Button4, which after a pause would stay enabled with
    // playback already running.
    SetEnabled(c_.Button4, false);
    if (charts_ != nullptr)
        charts_->SwitchSpeedAxisToAutomatic();
    SetEnabled(c_.Button2, false);
}

void DataPlayback::Timer1Timer() {
    // Clearing the box to type 200 must give 200, not 1 and then 1200.
    if (IsBeingEdited(c_.Edit2))
        return;
    const std::string text = ReadText(c_.Edit2);
    // Tested ahead of the parse, so an empty box is filled in and never parsed. A count of 0 or -3
    // becomes 1 further down.
    if (text.empty()) {
        SetText(c_.Edit2, QStringLiteral("1"));
        return;
    }
    if (ParseIntegerText(text) < 1)
        SetText(c_.Edit2, QStringLiteral("1"));
}

void DataPlayback::Timer2Timer() {
    c_.Maintimer->SetInterval(ParseIntegerText(ReadText(c_.ComboBox1)));
}

bool DataPlayback::ShowField(std::int32_t field) {
    GoOnFrom(field);
    return c_.Maintimer->RunOnce();
}

void DataPlayback::Timer4Timer() {
    // A half-typed setpoint is no error yet; the value in force stays until typing ends.
    if (IsBeingEdited(c_.Edit5))
        return;
    // ShowNextField reads the setpoint afresh for each field, so a change made during a run
    // reaches the charts with the next one.
    SpeedSetpoint = ParseIntegerText(ReadText(c_.Edit5));
}

}  // namespace smartcar
