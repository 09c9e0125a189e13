#pragma once

#include <string>

namespace smartcar {

// Inside a catch (...): what the exception being handled says, for the user. Out of
// memory and exceptions that carry no text are said in words of their own.
std::string CurrentFailure();

}  // namespace smartcar
