#pragma once

#include <string>
#include <string_view>

namespace smartcar {

// Text as HTML shows it and nothing more: the five characters markup reads escaped, and
// the controls a text file may hold (but the line end and the tab) as U+FFFD.
std::string HtmlText(std::string_view text);

// A name from outside (a folder's, a value's) inside a sentence: escaped and isolated, so
// that a right-to-left mark in it turns nothing around it.
std::string HtmlName(std::string_view name);

}  // namespace smartcar
