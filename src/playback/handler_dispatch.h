#pragma once

#include <functional>
#include <string>

namespace smartcar {

enum class HandlerKind { Click, Timer };

// Receives the outcome of every handler run through RunHandler. The window's error report
// implements it; tests put their own in its place.
class HandlerObserver {
  public:
    virtual ~HandlerObserver() = default;
    virtual void HandlerFailed(const std::string& source, HandlerKind kind,
                               const std::string& message) = 0;
    virtual void HandlerSucceeded(const std::string& source, HandlerKind kind) = 0;
};

// The observer that RunHandler reports to; null sends failures to standard error.
void SetHandlerObserver(HandlerObserver* observer);
HandlerObserver* CurrentHandlerObserver();

// The one place where the program catches: every click and timer handler is entered here,
// so an error abandons exactly the handler it arose in and then reaches the error report.
void RunHandler(const std::string& source, HandlerKind kind, const std::function<void()>& handler);

}  // namespace smartcar
