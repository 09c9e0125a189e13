/*
 * Ends the process on the first condition that does not hold, and tells whether bytes are UTF-8.
 * The UTF-8 test only returns its answer, so a target can put it inside the check or use it as a
 * plain condition. The check evaluates its condition once and, unlike assert, does not depend on
 * NDEBUG.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// A broken promise found by a fuzz target: say which, then abort so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
// past U+10FFFF.
inline bool ValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned code = 0;
        unsigned least = 0;
        if ((b & 0xe0) == 0xc0) {
            more = 1, code = b & 0x1f, least = 0x80;
        } else if ((b & 0xf0) == 0xe0) {
            more = 2, code = b & 0x0f, least = 0x800;
        } else if ((b & 0xf8) == 0xf0) {
            more = 3, code = b & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The lead byte counts among the bytes left: with 3 followers expected and 3 bytes left,
        // one is missing.
        if (text.size() - i <= static_cast<std::size_t>(more))
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xc0) != 0x80)
                return false;
            // Each follower adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
            code = (code << 6) | (c & 0x3f);
        }
        // C0 80 gives 0, below the 0x80 a two-byte form must reach; ED A0 80 gives the surrogate
        // 0xD800.
        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}
