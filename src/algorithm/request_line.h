#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace smartcar {

// One replay request as the replay sends it: {"field": 17, "picture": PATH or null,
// "record": PATH or null}, read by nlohmann-json. Other keys are passed over, so that later
// requests may say more.
struct RequestLine {
    std::int32_t field = 0;
    std::optional<std::string> picture;
    std::optional<std::string> record;
};

// Throws Error with the reason when the line is not such an object.
RequestLine ParseRequestLine(std::string_view line);

}  // namespace smartcar
