// The replay protocol's request line on both sides: what the library's main() reads from
// any bytes is a request with a field number in range or a refusal, and a request the
// replay writes reads back as the field and names it was made of.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_checks.h"
#include "records/error.h"
#include "replay/replay_run.h"
#include "request_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const smartcar::RequestLine request = smartcar::ParseRequestLine(bytes);
        (void)request;
    } catch (const smartcar::Error&) {
        // Not a request: refused with the reason, as the library answers it.
    }
    if (size < 4)
        return 0;
    // A field number and two names cut from the bytes, written as the replay writes them.
    std::int32_t field = 0;
    for (int i = 0; i < 4; ++i)
        field = static_cast<std::int32_t>(static_cast<std::uint32_t>(field) << 8 | data[i]);
    const std::string rest = bytes.substr(4);
    const std::size_t cut = rest.find('\0');
    const std::string picture = rest.substr(0, cut);
    const std::string record = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    const std::string line = smartcar::ReplayRequest(field, picture, record);
    FUZZ_CHECK(line.find('\n') == std::string::npos);
    FUZZ_CHECK(ValidUtf8(line));
    const smartcar::RequestLine read = smartcar::ParseRequestLine(line);
    FUZZ_CHECK(read.field == field);
    if (ValidUtf8(picture) && ValidUtf8(record)) {
        FUZZ_CHECK(read.picture == picture);
        FUZZ_CHECK(read.record == record);
    }
    return 0;
}
