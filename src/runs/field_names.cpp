#include "field_names.h"

#include <charconv>

#include "records/record_file.h"

namespace smartcar {

std::optional<std::int32_t> FieldNumberOfName(std::string_view name, std::string_view extension) {
    if (name.size() <= extension.size() || !name.ends_with(extension))
        return std::nullopt;
    const std::string_view stem = name.substr(0, name.size() - extension.size());
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(stem.data(), stem.data() + stem.size(), number);
    if (error != std::errc() || end != stem.data() + stem.size())
        return std::nullopt;
    // Only the name the logger writes for that number: four digits at least, no more zeros.
    if (FormatFieldNumber(number) != stem)
        return std::nullopt;
    return number;
}

}  // namespace smartcar
