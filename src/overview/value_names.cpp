/*
 * Turns the parser's refusal of a value's name into a Chinese sentence for the user, or an empty
 * text when the name parses. An unknown name leaves the switch for the last line, which also
 * covers a blank one.
 */
#include "value_names.h"

#include "controls/utf8.h"
#include "runs/run_value.h"

namespace smartcar {

QString WhyNotAValue(const std::string& name) {
    const ValueParse parse = ParseRunValueExplained(name);
    // The user's text kept apart from the sentence, whatever its direction.
    const QString part = QChar(0x2068) + QString::fromStdString(parse.part) + QChar(0x2069);
    switch (parse.refusal) {
        case ValueRefusal::None:
            return {};
        case ValueRefusal::TooLong:
            return Utf8("名称长 %1 个字符，最多 %2 个").arg(name.size()).arg(kLongestValueName);
        case ValueRefusal::TooDeep:
            return Utf8("嵌套超过 %1 层").arg(kMostValueNesting);
        case ValueRefusal::WindowRange:
            return Utf8("“%1”：平均的场数须在 1 到 %2 之间").arg(part).arg(kWidestAverage);
        case ValueRefusal::RowRange:
            return Utf8("“%1”：行号须在 0 到 49 之间").arg(part);
        case ValueRefusal::Unknown:
            break;
    }
    // Tests parse.part, not part: the latter holds the two isolate marks and so is never empty.
    return parse.part.empty() ? Utf8("名称是空的") : Utf8("没有叫“%1”的值").arg(part);
}

}  // namespace smartcar
