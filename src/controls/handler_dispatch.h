#pragma once

#include <functional>
#include <string>

#include "handler_names.h"

namespace smartcar {

enum class HandlerKind { Click, Timer };

// Receives the outcome of every handler run through RunHandler. The window's error report
// implements it; tests put their own in its place.
class HandlerObserver {
  public:
    virtual ~HandlerObserver() = default;
    // family: what the failure is, without what it names (the message itself for most).
    virtual void HandlerFailed(const std::string& source, HandlerKind kind,
                               const std::string& message, const std::string& family) = 0;
    virtual void HandlerSucceeded(const std::string& source, HandlerKind kind) = 0;
    // A timer was switched off: whatever was said about its failures is over.
    virtual void TimerStopped(const std::string& /*source*/) {}
};

// The observer that RunHandler reports to; null sends failures to standard error.
void SetHandlerObserver(HandlerObserver* observer);
HandlerObserver* CurrentHandlerObserver();

// The one place where the program catches: every click and timer handler is entered here,
// so an error abandons exactly the handler it arose in and then reaches the error report.
// True when the handler ran to its end.
bool RunHandler(const std::string& source, HandlerKind kind, const std::function<void()>& handler);
inline bool RunHandler(const HandlerName& name, HandlerKind kind,
                       const std::function<void()>& handler) {
    return RunHandler(name.design, kind, handler);
}

// For a handler whose last part must run whether or not the first part failed (a playback
// step stops at its count and completes a pending single step even on a missing record):
// runs body, then ending, then lets body's error go on to the dispatch. When both fail,
// ending's error is reported as a failure of its own of the handler being run.
void RunWithEnding(const std::function<void()>& body, const std::function<void()>& ending);

}  // namespace smartcar
