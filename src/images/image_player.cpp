#include "image_player.h"

#include "controls/handler_dispatch.h"
#include "picture_file.h"
#include "playback/single_step.h"
#include "records/integer_text.h"
#include "records/wrapping.h"

namespace smartcar {

ImagePlayer::ImagePlayer(const ImageControls& controls) : c_(controls) {
    WatchEditing(c_.Edit6);
}

void ImagePlayer::ShowFieldImage() {
    // A load that fails throws before the control is touched, so it keeps its picture.
    c_.Image1->SetPicture(LoadPictureFile(BuildPictureFileName(ImageNumber)));
    PictureShownFor = ImageNumber;
}

bool ImagePlayer::ShowPicture(std::int32_t field) {
    // The step adds one before it reads, in 32 bits as it counts.
    ImageNumber = static_cast<std::int32_t>(static_cast<std::uint32_t>(field) - 1u);
    return c_.ImageTimer->RunOnce();
}

void ImagePlayer::Button10Click() {
    ImageNumber = 0;
    ImageNumber = ParseIntegerText(ReadText(c_.Edit8));
    c_.ImageTimer->SetEnabled(true);
    SetEnabled(c_.Button10, false);
    SetEnabled(c_.Button11, true);
}

void ImagePlayer::ImageTimerTimer() {
    ImageNumber = Wrapped(std::int64_t{ImageNumber} + 1);
    // The stop rule and a pending step run after a picture that fails to load too, so a
    // show whose last picture is missing stops there, and a step onto a gap pauses again.
    RunWithEnding([this] { ShowFieldImage(); }, [this] { EndStep(); });
}

void ImagePlayer::EndStep() {
    // The stop number is an absolute picture number, not a count from the first one.
    if (ParseIntegerText(PolledText(c_.Edit6)) == ImageNumber)
        c_.ImageTimer->SetEnabled(false);
    CompletePendingStep(c_.Button14, c_.ImageTimer);
    CompletePendingStep(c_.Button15, c_.ImageTimer);
}

void ImagePlayer::Button11Click() {
    c_.ImageTimer->SetEnabled(false);
    SetEnabled(c_.Button12, true);
    SetEnabled(c_.Button11, false);
}

void ImagePlayer::Button12Click() {
    c_.ImageTimer->SetEnabled(true);
    SetEnabled(c_.Button11, true);
    SetEnabled(c_.Button12, false);
}

void ImagePlayer::Button13Click() {
    if (c_.Button10->isEnabled())
        return;
    c_.Button10->Click();
}

void ImagePlayer::Button14Click() {
    BeginSingleStep(c_.Button14, c_.ComboBox4, StepDirection::Earlier, ImageNumber, c_.ImageTimer);
}

void ImagePlayer::Button15Click() {
    BeginSingleStep(c_.Button15, c_.ComboBox4, StepDirection::Later, ImageNumber, c_.ImageTimer);
}

void ImagePlayer::Timer6Timer() {
    c_.ImageTimer->SetInterval(ParseIntegerText(ReadText(c_.ComboBox3)));
    SetText(c_.Edit7, QString::number(ImageNumber));
}

}  // namespace smartcar
