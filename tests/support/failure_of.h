#pragma once

#include <functional>
#include <string>

#include "records/error.h"

namespace smartcar::test {

// The message of the error an operation raises, or "(no error)".
inline std::string FailureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace smartcar::test
