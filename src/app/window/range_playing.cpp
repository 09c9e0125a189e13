#include "range_playing.h"

#include <limits>

#include "controls/handler_dispatch.h"
#include "controls/utf8.h"
#include "records/record_file.h"

namespace smartcar {

void RangePlaying::Play(const RangeTransport& t, std::int32_t firstField, std::int32_t lastField,
                        bool loop) {
    const std::int64_t first = firstField;
    const std::int64_t count = std::int64_t{lastField} - first + 1;
    if (count > std::numeric_limits<std::int32_t>::max()) {
        t.status->showMessage(
            Utf8("这个运行的场数从 %1 到 %2，超过 %3 场，无法一次播放，请分段播放")
                .arg(first)
                .arg(lastField)
                .arg(std::numeric_limits<std::int32_t>::max()),
            10000);
        return;
    }
    // The box holds the field before the first; the step counts on from it in 32 bits, so
    // before -2147483648 it holds 2147483647, and the step goes on to -2147483648.
    const auto before = static_cast<std::int32_t>(static_cast<std::uint32_t>(first) - 1u);
    t.startAfter->setText(QString::fromStdString(FormatFieldNumber(before)));
    t.count->setText(QString::number(count));
    // Start once; after that, as the design has it, Restart starts anew.
    Button* start = t.start->isEnabled() ? t.start : t.restart;
    RunHandler(start->objectName().toStdString(), HandlerKind::Click, [start] { start->Click(); });
    if (loop)
        loop_ = std::pair(firstField, lastField);
}

void RangePlaying::AfterStep(DataPlayback& playback, Timer& step) const {
    if (!loop_ || step.Enabled() || playback.FieldNumber != loop_->second)
        return;
    playback.GoOnFrom(loop_->first);
    step.SetEnabled(true);
}

}  // namespace smartcar
