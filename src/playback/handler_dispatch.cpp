/*
 * Runs click and timer handlers behind a catch for std::exception and hands each outcome to one
 * observer or, without one, prints failures to standard error. RunWithEnding runs an ending after
 * a body even when the body failed, and parks a second failure in the record of the innermost
 * RunHandler, which reports it after the first. Both globals are plain variables without a lock,
 * so calls must come from one thread.
 */
#include "handler_dispatch.h"

#include <exception>
#include <iostream>
#include <vector>

namespace smartcar {

namespace {

HandlerObserver* g_observer = nullptr;

// The handler RunHandler is running, for a second failure raised inside it.
struct Running {
    std::string source;
    HandlerKind kind = HandlerKind::Click;
    std::vector<std::string> endingFailures;  // reported after the handler's own
};
Running* g_running = nullptr;

void Report(const std::string& source, HandlerKind kind, const std::string& message) {
    if (g_observer == nullptr) {
        std::cerr << source << ": " << message << "\n";
    } else {
        g_observer->HandlerFailed(source, kind, message);
    }
}

}  // namespace

void SetHandlerObserver(HandlerObserver* observer) {
    g_observer = observer;
}

HandlerObserver* CurrentHandlerObserver() {
    return g_observer;
}

void RunHandler(const std::string& source, HandlerKind kind, const std::function<void()>& handler) {
    if (!handler)
        return;
    Running running{source, kind, {}};
    Running* const outer = g_running;  // a click run from code nests inside its caller
    g_running = &running;
    try {
        handler();
    } catch (const std::exception& error) {
        // Restored before reporting, so that a handler run by the observer nests under the outer
        // one and not under this finished record.
        g_running = outer;
        Report(source, kind, error.what());
        for (const std::string& message : running.endingFailures)
            Report(source, kind, message);
        return;
    }
    g_running = outer;
    if (g_observer != nullptr)
        g_observer->HandlerSucceeded(source, kind);
}

void RunWithEnding(const std::function<void()>& body, const std::function<void()>& ending) {
    std::exception_ptr failure;
    try {
        body();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!failure) {
        // Called outside the try: after a good body, a failing ending travels on as the main
        // failure.
        ending();
        return;
    }
    try {
        ending();
    } catch (const std::exception& error) {
        if (g_running != nullptr) {
            g_running->endingFailures.emplace_back(error.what());
        } else {
            Report("", HandlerKind::Click, error.what());
        }
    }
    std::rethrow_exception(failure);
}

}  // namespace smartcar
