#pragma once

#include <QString>

namespace smartcar {

// The application's title: the program file's name without its folder, cut at its first
// ".", every letter after the first in lower case.
QString ApplicationTitle(const QString& programPath);

// The report's text: the message with a "." added when its last character's code is above
// that of "." (a letter, a digit, a Chinese character, "?" or "]", but not ".", "!", ")",
// a quote or a blank).
QString ReportText(const QString& message);

}  // namespace smartcar
