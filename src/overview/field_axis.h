#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace smartcar {

// The span of field numbers across a view of the run, [from, to), and the one rule every
// whole-run view maps fields to pixels by: the strip and each plot keep one of these, so a
// zoom or a pan means the same wherever it was made. Plain arithmetic on doubles, no Qt: a
// run's numbers reach 2^31 - 1, which a double holds exactly.
//
// Clamping: once the run's ends are known, a view never shows more than the whole run nor
// anything past its ends; a zoom goes no deeper than kSmallestSpan fields (or the whole run,
// when it has fewer), so a wheel can always come back.
class FieldAxis {
  public:
    static constexpr double kSmallestSpan = 10;

    // The run's first and last field; none while nothing is known (then nothing is clamped).
    void SetRun(std::optional<std::pair<std::int32_t, std::int32_t>> ends);
    std::optional<std::pair<std::int32_t, std::int32_t>> Run() const { return ends_; }

    // The whole run, following its ends as they move, until a view is set.
    void ShowWholeRun() { whole_ = true; }
    bool ShowsWholeRun() const { return whole_; }
    // The span shown: the whole run ([first, last + 1)) or the view set last, clamped.
    std::pair<double, double> View() const;
    // Sets the span (clamped) and leaves the whole-run view; false when nothing changed.
    bool SetView(double from, double to);
    // The view zoomed by 0.8^steps about `field` (which stays under the pointer); a
    // fraction of a step zooms a fraction as much.
    std::pair<double, double> ZoomedAbout(double field, double steps) const;
    // The view moved by `pixels` of a plot `width` pixels wide, from a view that started at
    // `startFrom` (a drag measures from where it started).
    std::pair<double, double> PannedFrom(double startFrom, double pixels, int width) const;
    // The span moved just far enough to hold `field` (right, or left for a field before
    // it), at the same zoom.
    std::pair<double, double> Holding(std::int32_t field) const;

    // The field under pixel column x of a plot whose first column is `left` (the column's
    // middle decides), and the column where a field number begins.
    std::int32_t FieldAtX(int x, int left, int width) const;
    int XOfField(double field, int left, int width) const;

  private:
    std::pair<double, double> Clamped(double from, double to) const;

    std::optional<std::pair<std::int32_t, std::int32_t>> ends_;
    double from_ = 0;
    double to_ = 1;
    bool whole_ = true;
};

}  // namespace smartcar
