#pragma once

#include <string>

namespace smartcar {

// A value as the panels write it: whole numbers as they are; others with six significant
// digits, in plain decimals wherever that fits in 10 characters (fewer digits where that
// makes it fit, two at the least), so 0.0000801548 reads "0.00008015", not "8.01548e-05";
// an exponent only for values too small or too large for that.
std::string ValueText(double value);

}  // namespace smartcar
