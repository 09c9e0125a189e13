// The value language a layout file or the plot's entry speaks: any text is a value or a
// refusal with its reason, never a crash or a runaway, and a value's name reads back as the
// same value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"
#include "runs/run_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const smartcar::ValueParse parsed = smartcar::ParseRunValueExplained(name);
    FUZZ_CHECK(parsed.value.has_value() == (parsed.refusal == smartcar::ValueRefusal::None));
    FUZZ_CHECK(smartcar::ParseRunValue(name).has_value() == parsed.value.has_value());
    if (parsed.value) {
        const std::string again = parsed.value->Name();
        FUZZ_CHECK(again.size() <= smartcar::kLongestValueName);
        const auto reread = smartcar::ParseRunValue(again);
        FUZZ_CHECK(reread.has_value());
        FUZZ_CHECK(reread->Name() == again);
    }
    return 0;
}
