/*
 * Converts between pixel columns and field numbers for a view that is either the whole run or a
 * chosen span. Field n fills the range from n up to n + 1. The other methods start from View(),
 * while zooming, panning and Holding only compute a new range, which takes effect when passed to
 * SetView.
 */
#include "field_axis.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace smartcar {

namespace {

// The narrowest span a view keeps: a division by it stays finite.
constexpr double kTiny = 1e-9;

}  // namespace

// A chosen span is left as stored; View() fits it to the new ends when next asked.
void FieldAxis::SetRun(std::optional<std::pair<std::int32_t, std::int32_t>> ends) {
    ends_ = ends;
}

std::pair<double, double> FieldAxis::View() const {
    if (!whole_)
        return Clamped(from_, to_);
    if (!ends_)
        return {0, 1};
    // Converted before adding 1, since the largest 32-bit field number would overflow.
    return {ends_->first, static_cast<double>(ends_->second) + 1};
}

std::pair<double, double> FieldAxis::Clamped(double from, double to) const {
    to = std::max(to, from + kTiny);
    if (!ends_)
        return {from, to};
    const double first = ends_->first;
    const double end = static_cast<double>(ends_->second) + 1;
    // Cut to the run's length first, which keeps the clamp's bounds in order. For a run of 10 to
    // 19, asking for 15 to 22 gives 13 to 20.
    const double span = std::min(to - from, end - first);
    from = std::clamp(from, first, end - span);
    return {from, from + span};
}

bool FieldAxis::SetView(double from, double to) {
    const auto before = View();
    const bool wasWhole = whole_;
    std::tie(from_, to_) = Clamped(from, std::max(to, from + kTiny));
    whole_ = false;
    // Leaving whole-run mode counts as a change even when the range stays equal.
    return wasWhole || View() != before;
}

std::pair<double, double> FieldAxis::ZoomedAbout(double field, double steps) const {
    const auto [from, to] = View();
    double span = (to - from) * std::pow(0.8, steps);
    double smallest = kSmallestSpan;
    // A run shorter than the smallest span can still be shown whole.
    if (ends_)
        smallest = std::min(smallest, static_cast<double>(ends_->second) + 1 - ends_->first);
    span = std::max(span, smallest);
    // Keeps the field at the same fraction of the width: in a view of 0 to 100, field 25 with a
    // new span of 80 gives start 5, still a quarter across.
    const double start = field - (field - from) * span / (to - from);
    return Clamped(start, start + span);
}

std::pair<double, double> FieldAxis::PannedFrom(double startFrom, double pixels, int width) const {
    const auto [from, to] = View();
    const double span = to - from;
    const double start = startFrom - pixels * span / std::max(1, width);
    return Clamped(start, start + span);
}

std::pair<double, double> FieldAxis::Holding(std::int32_t field) const {
    const auto [from, to] = View();
    if (field < from)
        return Clamped(field, field + (to - from));
    if (field + 1.0 <= to)
        return {from, to};
    // Moves just far enough to show the whole field: a view of 10 to 20 becomes 16 to 26 for field
    // 25.
    return Clamped(from + (field + 1.0 - to), field + 1.0);
}

std::int32_t FieldAxis::FieldAtX(int x, int left, int width) const {
    const auto [from, to] = View();
    // Samples the pixel's centre.
    const double f = from + (x - left + 0.5) * (to - from) / std::max(1, width);
    // Clamped before the cast, as converting an out-of-range double to an integer is undefined.
    return static_cast<std::int32_t>(std::clamp(std::floor(f), -2147483648.0, 2147483647.0));
}

int FieldAxis::XOfField(double field, int left, int width) const {
    const auto [from, to] = View();
    const double x = left + (field - from) * std::max(1, width) / (to - from);
    return static_cast<int>(std::floor(std::clamp(x, -1e6, 1e6)));
}

}  // namespace smartcar
