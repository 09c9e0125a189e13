// The replay protocol's answer line on both sides: whatever a program answers is a record
// line without control bytes, its error, or a failure with the reason, and never another
// field's; a record the library's helpers read is written back in the logger's layout and
// reads again as the same values, or refused where a value is wider than its columns.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_checks.h"
#include "replay/algorithm_process.h"
#include "smartcar-algorithm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // The field asked: small, so that a named answer sometimes names it.
    const std::int32_t field = static_cast<std::int32_t>(data[0]) - 64;
    const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
    const smartcar::AlgorithmAnswer answer = smartcar::ReadAnswer(line, field);
    if (answer.kind != smartcar::AlgorithmAnswer::Kind::Failed) {
        for (const char c : answer.text) {
            const auto b = static_cast<unsigned char>(c);
            FUZZ_CHECK(b >= 0x20 || b == '\t');
            FUZZ_CHECK(b != 0x7f);
        }
        // A line that starts "field " and was taken as named names the field asked.
        const bool named =
            line.rfind("field ", 0) == 0 &&
            (answer.kind == smartcar::AlgorithmAnswer::Kind::Error || answer.text != line);
        if (named)
            FUZZ_CHECK(line.rfind("field " + std::to_string(field) + ": ", 0) == 0);
    }

    const std::string text = line.substr(0, line.find('\0'));
    smartcar_record record{};
    if (smartcar_parse_record(text.c_str(), &record) == 0) {
        char written[2048];
        const int length = smartcar_format_record(&record, written, sizeof written);
        if (length < 0) {
            // Only a value the logger's columns cannot hold is refused, and said so.
            FUZZ_CHECK(std::string(smartcar_record_problem()).find("wider than its columns") !=
                       std::string::npos);
            return 0;
        }
        smartcar_record again{};
        FUZZ_CHECK(smartcar_parse_record(written, &again) == 0);
        FUZZ_CHECK(again.speed == record.speed && again.last_row == record.last_row);
        FUZZ_CHECK(again.p == record.p && again.b == record.b && again.k == record.k);
        for (int i = 0; i <= record.last_row; ++i)
            FUZZ_CHECK(again.centres[i] == record.centres[i] &&
                       again.widths[i] == record.widths[i]);
    } else {
        FUZZ_CHECK(smartcar_record_problem()[0] != '\0');
    }
    return 0;
}
