/*
 * Compares two runs field by field and lists the fields that do not match. Fields are paired by
 * number, the other run's shifted by an offset: one pass goes through the first run and looks up
 * partners, a second adds the other run's unpaired fields, and a sort merges both. Each pair is
 * reduced to a set of bits and a count of rows.
 */
#include "run_differences.h"

#include <algorithm>

namespace smartcar {

namespace {

// A field number the run lacks counts the same as one whose record is missing.
bool HasRecord(const RunModel& run, std::optional<std::size_t> i) {
    return i && run.Record(*i) != RecordState::Missing;
}

bool Fails(const RunModel& run, std::optional<std::size_t> i) {
    return i && run.Record(*i) == RecordState::Failing;
}

}  // namespace

FieldDifference FieldDifferenceOf(const RunModel& run, std::optional<std::size_t> i,
                                  const RunModel& other, std::optional<std::size_t> j) {
    FieldDifference d;
    if (i)
        d.field = run.FieldAt(*i);
    // Two failing records match here, whatever stage each failed at; their values are still
    // compared below.
    if (HasRecord(run, i) != HasRecord(other, j) || Fails(run, i) != Fails(other, j))
        d.which |= kRecordDiffers;
    // Two absent values are equal, but an absent one differs from any number, 0 included.
    const auto value = [&](auto read, std::uint16_t bit) {
        const std::optional<std::int32_t> a = i ? read(run, *i) : std::nullopt;
        const std::optional<std::int32_t> b = j ? read(other, *j) : std::nullopt;
        if (a != b)
            d.which |= bit;
    };
    value([](const RunModel& m, std::size_t k) { return m.Speed(k); }, kSpeedDiffers);
    value([](const RunModel& m, std::size_t k) { return m.RowCountValue(k); }, kRowCountDiffers);
    value([](const RunModel& m, std::size_t k) { return m.P(k); }, kPDiffers);
    value([](const RunModel& m, std::size_t k) { return m.B(k); }, kBDiffers);
    value([](const RunModel& m, std::size_t k) { return m.K(k); }, kKDiffers);
    // The longer side sets the count, so rows only one record has are compared too.
    const int rows = std::max(i ? run.Rows(*i) : 0, j ? other.Rows(*j) : 0);
    for (int r = 0; r < rows; ++r) {
        const auto centre = [&](const RunModel& m, std::optional<std::size_t> k) {
            return k ? m.Centre(*k, r) : std::nullopt;
        };
        const auto width = [&](const RunModel& m, std::optional<std::size_t> k) {
            return k ? m.Width(*k, r) : std::nullopt;
        };
        const bool centres = centre(run, i) != centre(other, j);
        const bool widths = width(run, i) != width(other, j);
        if (centres)
            d.which |= kCentresDiffer;
        if (widths)
            d.which |= kWidthsDiffer;
        if (centres || widths)
            ++d.rows;
    }
    return d;
}

std::vector<FieldDifference> RunDifferences(const RunModel& run, const RunModel& other,
                                            std::int64_t offset) {
    std::vector<FieldDifference> found;
    const auto otherIndex = [&](std::int64_t field) -> std::optional<std::size_t> {
        // With offset 7, field 12 is looked up as 5. The range is checked before narrowing, which
        // could otherwise wrap round to an unrelated field.
        const std::int64_t theirs = field - offset;
        if (theirs < INT32_MIN || theirs > INT32_MAX)
            return std::nullopt;
        return other.IndexOf(static_cast<std::int32_t>(theirs));
    };
    for (std::size_t i = 0; i < run.Size(); ++i) {
        FieldDifference d = FieldDifferenceOf(run, i, other, otherIndex(run.FieldAt(i)));
        if (d.which != 0)
            found.push_back(d);
    }
    // The other run's fields this run lacks.
    for (std::size_t j = 0; j < other.Size(); ++j) {
        const std::int64_t field = std::int64_t{other.FieldAt(j)} + offset;
        // A field the first run holds was compared in the pass above and would be listed twice.
        if (field < INT32_MIN || field > INT32_MAX || run.IndexOf(static_cast<std::int32_t>(field)))
            continue;
        FieldDifference d = FieldDifferenceOf(run, std::nullopt, other, j);
        // Without an index in the first run the number was left at 0.
        d.field = static_cast<std::int32_t>(field);
        if (d.which != 0)
            found.push_back(d);
    }
    std::sort(found.begin(), found.end(),
              [](const FieldDifference& a, const FieldDifference& b) { return a.field < b.field; });
    return found;
}

}  // namespace smartcar
