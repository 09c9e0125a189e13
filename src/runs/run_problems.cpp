/*
 * Finds the nearest problem on one side of a field number, starting at the model's lower bound for
 * that number and walking its ascending fields one index at a time. Going forward, the gap before
 * a field is tested ahead of the field itself; going back, the field comes first. Hits therefore
 * turn up in numeric order and the first one is the answer.
 */
#include "run_problems.h"

namespace smartcar {

std::optional<std::int32_t> NextProblem(const RunModel& m, std::int32_t from, bool forward) {
    if (m.Size() == 0)
        return std::nullopt;
    const auto problem = [&m](std::size_t i) {
        return m.Record(i) != RecordState::Decoded || m.Picture(i) != PictureState::Present;
    };
    const std::int64_t n = static_cast<std::int64_t>(m.Size());
    if (forward) {
        for (auto i = static_cast<std::int64_t>(m.LowerBound(from)); i < n; ++i) {
            const std::int64_t f = m.FieldAt(static_cast<std::size_t>(i));
            // A gap before this field that starts past `from`, as one problem.
            if (i > 0) {
                const std::int64_t gap =
                    std::int64_t{m.FieldAt(static_cast<std::size_t>(i - 1))} + 1;
                if (gap > from && gap < f)
                    return static_cast<std::int32_t>(gap);
            }
            if (f > from && problem(static_cast<std::size_t>(i)))
                return static_cast<std::int32_t>(f);
        }
        return std::nullopt;
    }
    for (auto i = static_cast<std::int64_t>(m.LowerBound(from)); i >= 0; --i) {
        if (i < n) {
            const std::int64_t f = m.FieldAt(static_cast<std::size_t>(i));
            if (f < from && problem(static_cast<std::size_t>(i)))
                return static_cast<std::int32_t>(f);
        }
        if (i > 0) {
            // A gap that ends before `from`, as one problem, at its end.
            const std::int64_t before = m.FieldAt(static_cast<std::size_t>(i - 1));
            // With fields 5 and 8 and `from` 8, the gap ends at 7, which is returned. Past the
            // last field there is no upper neighbour, so gapEnd equals `before` and the test
            // fails.
            const std::int64_t gapEnd =
                (i < n ? std::int64_t{m.FieldAt(static_cast<std::size_t>(i))} : before + 1) - 1;
            if (gapEnd > before && gapEnd < from)
                return static_cast<std::int32_t>(gapEnd);
        }
    }
    return std::nullopt;
}

}  // namespace smartcar
