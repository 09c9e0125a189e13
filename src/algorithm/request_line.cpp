/*
 * Turns one line of JSON into a RequestLine, requiring a 32-bit field number and rethrowing the
 * JSON library's exceptions as Error, so that a caller has one type to catch.
 */
#include "request_line.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "records/error.h"

namespace smartcar {

RequestLine ParseRequestLine(std::string_view line) {
    try {
        const nlohmann::json request = nlohmann::json::parse(line);
        // An absent key and a null both give nullopt; a value that is not a string makes get
        // throw.
        const auto path = [&request](const char* key) -> std::optional<std::string> {
            const auto found = request.find(key);
            if (found == request.end() || found->is_null())
                return std::nullopt;
            return found->get<std::string>();
        };
        // A field number is a whole number in range: a float or a huge one is refused, not
        // cast.
        const nlohmann::json& field = request.at("field");
        // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed 64-bit
        // number would be -1 and pass the range check.
        if (!field.is_number_integer() ||
            (field.is_number_unsigned()
                 ? field.get<std::uint64_t>() > INT32_MAX
                 : field.get<std::int64_t>() < INT32_MIN || field.get<std::int64_t>() > INT32_MAX))
            throw Error("not a request line: \"field\" is not a field number");
        return {static_cast<std::int32_t>(field.get<std::int64_t>()), path("picture"),
                path("record")};
    } catch (const nlohmann::json::exception& error) {
        throw Error(std::string("not a request line: ") + error.what());
    }
}

}  // namespace smartcar
