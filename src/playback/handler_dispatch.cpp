#include "handler_dispatch.h"

#include <exception>
#include <iostream>

namespace smartcar {

namespace {
HandlerObserver* g_observer = nullptr;
}

void SetHandlerObserver(HandlerObserver* observer) {
    g_observer = observer;
}

HandlerObserver* CurrentHandlerObserver() {
    return g_observer;
}

void RunHandler(const std::string& source, HandlerKind kind, const std::function<void()>& handler) {
    if (!handler)
        return;
    try {
        handler();
    } catch (const std::exception& error) {
        if (g_observer == nullptr) {
            std::cerr << source << ": " << error.what() << "\n";
        } else {
            g_observer->HandlerFailed(source, kind, error.what());
        }
        return;
    }
    if (g_observer != nullptr)
        g_observer->HandlerSucceeded(source, kind);
}

}  // namespace smartcar
