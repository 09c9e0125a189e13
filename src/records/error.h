#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace smartcar {

// Every failure the user may see travels as this exception; its what() is the text the
// error report shows, so it must already be the system's own wording.
// Failures of one family differ only in what they name (the path of a missing picture,
// say); a report that has told the user about one need not open a box for each.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message) : std::runtime_error(message), family_(message) {}
    Error(const std::string& message, std::string family)
        : std::runtime_error(message), family_(std::move(family)) {}

    const std::string& Family() const { return family_; }

  private:
    std::string family_;
};

}  // namespace smartcar
