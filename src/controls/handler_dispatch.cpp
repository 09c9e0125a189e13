/*
 * Runs handlers and turns the standard exceptions that leave them into reports, sent to the
 * observer or, with none set, to standard error. RunHandler keeps a record of the current handler
 * on its stack and points g_running at it; RunWithEnding, called somewhere inside that handler,
 * uses the pointer to leave a second failure there. RunHandler reports the handler's own failure
 * first, then those left in the record.
 */
#include "handler_dispatch.h"

#include <exception>
#include <iostream>
#include <new>
#include <vector>

#include "records/error.h"

namespace smartcar {

namespace {

// Not owned: whoever sets it must replace or clear it before destroying the observer.
HandlerObserver* g_observer = nullptr;

struct Failure {
    std::string message;
    std::string family;
};

// The handler RunHandler is running, for a second failure raised inside it.
struct Running {
    std::string source;
    HandlerKind kind = HandlerKind::Click;
    std::vector<Failure> endingFailures;  // reported after the handler's own
};
Running* g_running = nullptr;

Failure FailureOf(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const Error*>(&error))
        return {ours->what(), ours->Family()};
    // The library's own text ("std::bad_alloc") says nothing to a user.
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return {"Out of memory", "Out of memory"};
    return {error.what(), error.what()};
}

void Report(const std::string& source, HandlerKind kind, const Failure& failure) {
    if (g_observer == nullptr) {
        std::cerr << source << ": " << failure.message << "\n";
    } else {
        g_observer->HandlerFailed(source, kind, failure.message, failure.family);
    }
}

}  // namespace

void SetHandlerObserver(HandlerObserver* observer) {
    g_observer = observer;
}

HandlerObserver* CurrentHandlerObserver() {
    return g_observer;
}

bool RunHandler(const std::string& source, HandlerKind kind, const std::function<void()>& handler) {
    if (!handler)
        return true;
    Running running{source, kind, {}};
    Running* const outer = g_running;  // a click run from code nests inside its caller
    g_running = &running;
    try {
        handler();
    } catch (const std::exception& error) {
        // Put back before reporting: an observer that itself calls RunWithEnding would otherwise
        // append to the list walked below.
        g_running = outer;
        Report(source, kind, FailureOf(error));
        for (const Failure& later : running.endingFailures)
            Report(source, kind, later);
        return false;
    }
    g_running = outer;
    if (g_observer != nullptr)
        g_observer->HandlerSucceeded(source, kind);
    return true;
}

void RunWithEnding(const std::function<void()>& body, const std::function<void()>& ending) {
    std::exception_ptr failure;
    try {
        body();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // With no failure in body, an error from ending is the handler's own and goes straight to
    // RunHandler.
    if (!failure) {
        ending();
        return;
    }
    try {
        ending();
    } catch (const std::exception& error) {
        if (g_running != nullptr) {
            g_running->endingFailures.push_back(FailureOf(error));
        } else {
            // Outside a handler no list exists to wait in, so ending's error is reported now,
            // ahead of body's.
            Report("", HandlerKind::Click, FailureOf(error));
        }
    }
    std::rethrow_exception(failure);
}

}  // namespace smartcar
