/*
 * Takes the place of the dispatch's current observer on construction and puts the earlier one back
 * on destruction, so nested recorders must end in reverse order of creation.
 */
#pragma once

#include <string>
#include <vector>

#include "controls/handler_dispatch.h"

namespace smartcar::test {

// Writes down what the handler dispatch reports, in order, while it is installed.
class RecordingObserver : public HandlerObserver {
  public:
    RecordingObserver() : before_(CurrentHandlerObserver()) { SetHandlerObserver(this); }
    ~RecordingObserver() override { SetHandlerObserver(before_); }
    RecordingObserver(const RecordingObserver&) = delete;
    RecordingObserver& operator=(const RecordingObserver&) = delete;

    void HandlerFailed(const std::string& source, HandlerKind, const std::string& message,
                       const std::string&) override {
        said.push_back(source + " failed: " + message);
    }
    // Successes leave no entry, so an empty list means that neither a failure nor a timer stop was
    // reported.
    void HandlerSucceeded(const std::string&, HandlerKind) override {}
    void TimerStopped(const std::string& source) override { said.push_back(source + " stopped"); }

    std::vector<std::string> said;

  private:
    HandlerObserver* before_;
};

}  // namespace smartcar::test
