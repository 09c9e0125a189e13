#pragma once

#include <string>

#include "field_record.h"

namespace smartcar {

// The texts the readouts show for a decoded record; shared by the window and the
// command-line companion so both show exactly the same thing.
constexpr const char* kLineEnd = "\r\n";

// Row centres 0 .. N in decimal, each followed by one blank, on one line.
std::string CentresReadout(const FieldRecord& record);

// "p=" PText CRLF "b=" BText CRLF "k=" KText.
std::string PbkReadout(const FieldRecord& record);

// The position the widths begin at, then a line end.
std::string WidthsReadoutHead();

// "(" i ")" width "  " for each row, on one line.
std::string WidthsReadoutRows(const FieldRecord& record);

}  // namespace smartcar
