#pragma once

#include <stdexcept>
#include <string>

namespace smartcar {

// Every failure the user may see travels as this exception; its what() is the text the
// error report shows, so it must already be the system's own wording.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace smartcar
