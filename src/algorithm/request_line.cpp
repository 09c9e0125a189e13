#include "request_line.h"

#include <nlohmann/json.hpp>

#include "records/error.h"

namespace smartcar {

RequestLine ParseRequestLine(std::string_view line) {
    try {
        const nlohmann::json request = nlohmann::json::parse(line);
        const auto path = [&request](const char* key) -> std::optional<std::string> {
            const auto found = request.find(key);
            if (found == request.end() || found->is_null())
                return std::nullopt;
            return found->get<std::string>();
        };
        return {request.at("field").get<std::int32_t>(), path("picture"), path("record")};
    } catch (const nlohmann::json::exception& error) {
        throw Error(std::string("not a request line: ") + error.what());
    }
}

}  // namespace smartcar
