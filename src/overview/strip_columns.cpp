/*
 * Folds fields into per-column summaries, keeping the worst record and picture state and the
 * extent of speed and sum. SummariseColumns turns each column's span of field numbers into model
 * indices, has the fields folded one by one through Add or by blocks through SummaryBlocks, then
 * marks gaps by comparing fields held with numbers spanned. Blocks are read as the last Refresh
 * left them, so refresh them with the same model first.
 */
#include "strip_columns.h"

#include <algorithm>
#include <cmath>

namespace smartcar {

// Records and pictures have separate scales: 3 is Missing here but Refused for a picture, so
// compare within one overload. Pending ranks 0, which lets any settled state replace a summary's
// initial one.
int Severity(RecordState state) {
    switch (state) {
        case RecordState::Failing:
            return 4;
        case RecordState::Missing:
            return 3;
        case RecordState::RowsOutOfRange:
            return 2;
        case RecordState::Decoded:
            return 1;
        case RecordState::Pending:
            break;
    }
    return 0;
}

int Severity(PictureState state) {
    switch (state) {
        case PictureState::Refused:
            return 3;
        case PictureState::Missing:
            return 2;
        case PictureState::Present:
            return 1;
        case PictureState::Pending:
            break;
    }
    return 0;
}

namespace {

// The first value sets both ends; no value leaves them as they are.
void Widen(std::optional<std::int32_t>& low, std::optional<std::int32_t>& high,
           std::optional<std::int32_t> value) {
    if (!value)
        return;
    low = low ? std::min(*low, *value) : *value;
    high = high ? std::max(*high, *value) : *value;
}

// One of the two still pending keeps the field unfilled.
bool Filled(const RunModel& model, std::size_t i) {
    return model.Record(i) != RecordState::Pending && model.Picture(i) != PictureState::Pending;
}

}  // namespace

void ColumnSummary::Merge(const ColumnSummary& other) {
    any = any || other.any;
    if (Severity(other.record) > Severity(record))
        record = other.record;
    if (Severity(other.picture) > Severity(picture))
        picture = other.picture;
    // Both ends of the other extent go in, so merging 3..5 into 4..9 gives 3..9.
    Widen(speedMin, speedMax, other.speedMin);
    Widen(speedMin, speedMax, other.speedMax);
    Widen(sumMin, sumMax, other.sumMin);
    Widen(sumMin, sumMax, other.sumMax);
}

void ColumnSummary::Add(const RunModel& model, std::size_t i) {
    any = true;
    const RecordState r = model.Record(i);
    if (Severity(r) > Severity(record))
        record = r;
    const PictureState p = model.Picture(i);
    if (Severity(p) > Severity(picture))
        picture = p;
    Widen(speedMin, speedMax, model.Speed(i));
    Widen(sumMin, sumMax, model.Sum(i));
}

void SummaryBlocks::Refresh(const RunModel& model) {
    pyramid_.Refresh(
        model, false, [&model](ColumnSummary& s, std::size_t i) { s.Add(model, i); },
        [&model](std::size_t i) { return Filled(model, i); });
}

// Folds with the same Add as Refresh, so a column reads alike whether made of blocks or single
// fields.
ColumnSummary SummaryBlocks::Range(const RunModel& model, std::size_t first,
                                   std::size_t end) const {
    return pyramid_.Range(first, end,
                          [&model](ColumnSummary& s, std::size_t i) { s.Add(model, i); });
}

std::vector<ColumnSummary> SummariseColumns(const RunModel& model, double from, double to,
                                            int columns, const SummaryBlocks* blocks) {
    std::vector<ColumnSummary> out(static_cast<std::size_t>(std::max(columns, 0)));
    // The negated test also turns away NaN; the columns returned then have `any` false.
    if (columns <= 0 || !(to > from))
        return out;
    const double perColumn = (to - from) / columns;
    const std::size_t size = model.Size();
    const auto indexOf = [&model](double n) {
        return model.LowerBound(
            static_cast<std::int32_t>(std::clamp(n, -2147483648.0, 2147483647.0)));
    };
    for (int c = 0; c < columns; ++c) {
        ColumnSummary& s = out[static_cast<std::size_t>(c)];
        // The fields whose span [n, n + 1) meets the column's [from + c * w, from + (c + 1) * w):
        // a zoomed-in field covers every column it spans.
        const double lo = std::floor(from + c * perColumn);
        // With from 10, to 12 and 4 columns, column 1 spans 10.5 to 11 and still takes field 10,
        // as column 0 does.
        const double hi = from + (c + 1) * perColumn;
        const std::size_t first = indexOf(lo);
        // Clamping would make the last field number the exclusive end and drop a field bearing it.
        const std::size_t end = hi > 2147483647.0 ? size : indexOf(std::ceil(hi));
        if (blocks != nullptr) {
            s = blocks->Range(model, first, end);
        } else {
            for (std::size_t i = first; i < end; ++i)
                s.Add(model, i);
        }
        s.any = true;
        const auto held = static_cast<double>(end - first);
        // Numbers within the run's ends that the model skips are gaps.
        const bool held0 = size > 0;
        // Clipped to the run, so that numbers before its first field or after its last are no
        // gaps.
        const double runLo = held0 ? std::max(lo, static_cast<double>(model.FieldAt(0))) : 0;
        const double runHi =
            held0 ? std::min(hi, static_cast<double>(model.FieldAt(size - 1)) + 1) : 0;
        // Holding 5, 6 and 9, a column over [5, 10) spans 5 numbers but has 3 fields: a gap.
        const double numbers = runHi > runLo ? std::ceil(runHi) - runLo : 0;
        if (held < numbers) {
            // Failing outranks a gap and stays.
            if (Severity(RecordState::Missing) > Severity(s.record))
                s.record = RecordState::Missing;
            if (Severity(PictureState::Missing) > Severity(s.picture))
                s.picture = PictureState::Missing;
        }
        if (numbers == 0)
            s.any = false;  // beyond the run's ends
    }
    return out;
}

}  // namespace smartcar
