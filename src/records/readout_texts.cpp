/*
 * Turns a decoded record into display strings, keeping no state between calls; the row loops take
 * LastRowIndex as inclusive.
 */
#include "readout_texts.h"

namespace smartcar {

std::string CentresReadout(const FieldRecord& record) {
    std::string text;
    // A LastRowIndex of 2 gives three entries, and a negative one gives an empty text.
    for (std::int32_t i = 0; i <= record.LastRowIndex; ++i) {
        text += std::to_string(record.RowCentres[static_cast<std::size_t>(i)]);
        text += ' ';
    }
    return text;
}

std::string PbkReadout(const FieldRecord& record) {
    return "p=" + record.PText + kLineEnd + "b=" + record.BText + kLineEnd + "k=" + record.KText;
}

std::string WidthsReadoutHead() {
    return std::to_string(kWidthsPosition) + kLineEnd;
}

std::string WidthsReadoutRows(const FieldRecord& record) {
    std::string text;
    for (std::int32_t i = 0; i <= record.LastRowIndex; ++i) {
        // Row 0 comes first as "(0)", and the two blanks follow the last row too.
        text += '(';
        text += std::to_string(i);
        text += ')';
        text += std::to_string(record.RowWidths[static_cast<std::size_t>(i)]);
        text += "  ";
    }
    return text;
}

}  // namespace smartcar
