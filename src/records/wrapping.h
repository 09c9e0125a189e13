#pragma once

#include <cstdint>

namespace smartcar {

// Counters wrap at the ends of the 32-bit range, as the logger's own counters do, instead
// of overflowing into undefined behaviour.
inline std::int32_t Wrapped(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace smartcar
