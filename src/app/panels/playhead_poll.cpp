/*
 * Copies the players' positions and the span Start would play onto the strip. The poll timer calls
 * Put, and it is poked whenever the error report says that another handler has ended. Positions
 * are read afresh through read_ each time, so none are stored here.
 */
#include "playhead_poll.h"

namespace smartcar {

PlayheadPoll::PlayheadPoll(ErrorReport* report, RunStrip* strip,
                           std::function<std::optional<Playheads>()> read, QObject* parent)
    : QObject(parent), strip_(strip), read_(std::move(read)) {
    poll_ = new Timer(handlers::StripPoll, 16, false, this);
    poll_->SetPollMode(true);
    poll_->SetHandler([this] { Put(); });
    report->Describe(handlers::StripPoll);
    connect(report, &ErrorReport::HandlerEnded, poll_, [this](const QString& source) {
        // The poll's own end must not poke it, or each run would cause the next. Timer3 does not
        // wake it either.
        if (source != QLatin1String(handlers::StripPoll.design) &&
            source != QLatin1String(handlers::Timer3.design))
            poll_->Poke();
    });
}

void PlayheadPoll::SetShown(bool shown) {
    poll_->SetEnabled(shown);
    poll_->Poke();
}

void PlayheadPoll::Put() {
    const std::optional<Playheads> heads = read_();
    // Without players the strip keeps what it last showed.
    if (!heads)
        return;
    strip_->Field()->SetDataHead(heads->data);
    strip_->Field()->SetPictureHead(heads->picture);
    strip_->SetSetpoint(heads->setpoint);
    // What Start would play: from the field after the first box, the count in the second;
    // nothing while the boxes do not convert.
    bool firstOk = false;
    bool countOk = false;
    const std::int64_t first = heads->startAfter.trimmed().toLongLong(&firstOk);
    const std::int64_t count = heads->count.trimmed().toLongLong(&countOk);
    // The bound is strict at the top because one is added: "799" and "100" give a span from field
    // 800 with count 100, while INT32_MAX would overflow.
    if (firstOk && countOk && first >= INT32_MIN && first < INT32_MAX) {
        strip_->SetPlaySpan(static_cast<std::int32_t>(first + 1), count);
    } else {
        strip_->SetPlaySpan(0, 0);
    }
}

}  // namespace smartcar
