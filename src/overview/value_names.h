#pragma once

#include <QString>
#include <string>

namespace smartcar {

// Why a name the user wrote (a plot's 自定义…, a layout file) is not a value the plots can
// draw, in a sentence for the user; empty when it is one. The name's part that is wrong is
// isolated in the sentence, whatever its direction.
QString WhyNotAValue(const std::string& name);

}  // namespace smartcar
