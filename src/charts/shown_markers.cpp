#include "shown_markers.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <tuple>

#include "axis_ticks.h"
#include "gallop.h"
#include "pixel_claims.h"

namespace smartcar {

namespace {

using Points = std::vector<ChartPoint>;

// The points are walked back from the last drawn, so the first met at each pixel is the one
// that shows. A repetition's passes draw the same at the same places, so its last pass
// stands for them: the part of a pass it left off with, after the pass stored.
class BackwardWalk {
  public:
    BackwardWalk(const LinePoints& line, const PlotMapping& map, bool withMarks)
        : line_(line),
          points_(line.Stored()),
          map_(map),
          withMarks_(withMarks),
          drawn_(map.plot),
          spanRows_(points_.size() / LinePoints::SpanSize(1)) {}

    ShownMarkers Run() {
        const auto& repeats = line_.Repeats();
        const auto from = std::lower_bound(points_.begin(), points_.end(), map_.xmin,
                                           [](const ChartPoint& p, double x) { return p.x < x; });
        const auto to = std::upper_bound(from, points_.end(), map_.xmax,
                                         [](double x, const ChartPoint& p) { return x < p.x; });
        from_ = static_cast<std::size_t>(from - points_.begin());
        end_ = static_cast<std::size_t>(to - points_.begin());
        // The repetitions ending before `end_`, taken from the last.
        repeat_ =
            std::lower_bound(repeats.begin(), repeats.end(), end_,
                             [](const LinePoints::Repeat& r, std::size_t i) { return r.last < i; });
        if (withMarks_) {
            while (end_ > from_)
                OnePoint();
        } else {
            while (end_ > from_)
                OneColumn();
        }
        std::reverse(shown_.markers.begin(), shown_.markers.end());
        std::reverse(shown_.marks.begin(), shown_.marks.end());
        return std::move(shown_);
    }

  private:
    // The column of the point before `end_`, back to its first point or until every row
    // its values can reach is drawn: the rest of it would draw nothing.
    void OneColumn() {
        const int column = map_.Column(points_[end_ - 1].x);
        const auto first = points_.begin() + static_cast<std::ptrdiff_t>(from_);
        const auto last = points_.begin() + static_cast<std::ptrdiff_t>(end_);
        const auto before = [&](const ChartPoint& p) { return map_.Column(p.x) < column; };
        const auto start = static_cast<std::size_t>(
            (lastWidth_ > 0 && end_ - from_ > lastWidth_
                 ? GallopFrom(first, last, last - static_cast<std::ptrdiff_t>(lastWidth_), before)
                 : GallopBackward(first, last, before)) -
            points_.begin());
        lastWidth_ = end_ - start;
        const int reachable = ReachableRows(start, end_);
        claimedInColumn_ = 0;
        while (end_ > start && claimedInColumn_ != reachable) {
            if (!WholeSpan(1, start, column) && !WholeSpan(0, start, column))
                OnePointIn(column);
        }
        end_ = start;
        const auto& repeats = line_.Repeats();
        while (repeat_ != repeats.begin() && std::prev(repeat_)->last >= start)
            --repeat_;
    }

    // How many rows of the plot the points from `start` to `end` can reach, from the
    // summaries of the spans that hold them; -1 where not known or not worth knowing.
    int ReachableRows(std::size_t start, std::size_t end) {
        constexpr std::size_t kLevel = 1;
        constexpr std::size_t kMostSpans = 8;
        const std::size_t size = LinePoints::SpanSize(kLevel);
        const std::size_t first = start / size;
        const std::size_t last = (end - 1) / size;
        if (end - start < 2 * LinePoints::kBlock || last - first >= kMostSpans ||
            (last + 1) * size > points_.size())
            return -1;
        if (first == last) {
            const std::vector<int>* rows = RowsOfSpan(first);
            return rows == nullptr ? -1 : static_cast<int>(rows->size());
        }
        union_.clear();
        for (std::size_t span = first; span <= last; ++span) {
            const std::vector<int>* inSpan = RowsOfSpan(span);
            if (inSpan == nullptr)
                return -1;
            both_.clear();
            std::set_union(union_.begin(), union_.end(), inSpan->begin(), inSpan->end(),
                           std::back_inserter(both_));
            union_.swap(both_);
        }
        return static_cast<int>(union_.size());
    }

    // The rows in the plot of a level-1 span's values, ascending; kept for this drawing,
    // as neighbouring columns share spans. Null where its values are too many.
    const std::vector<int>* RowsOfSpan(std::size_t span) {
        SpanRows& known = spanRows_[span];
        if (!known.done) {
            known.done = true;
            const auto latest = line_.LatestYs(1, span);
            known.few = !latest.empty();
            for (const double y : latest) {
                const int row = map_.Row(y);
                if (y >= map_.ymin && y <= map_.ymax && row >= map_.plot.top() &&
                    row <= map_.plot.bottom())
                    known.rows.push_back(row);
            }
            std::sort(known.rows.begin(), known.rows.end());
            known.rows.erase(std::unique(known.rows.begin(), known.rows.end()), known.rows.end());
        }
        return known.few ? &known.rows : nullptr;
    }

    // A whole summarized span ending at `end_`, in the column, without a repetition: its
    // latest point of each y claims what walking all of them would, in the same order.
    bool WholeSpan(std::size_t level, std::size_t start, int column) {
        const std::size_t size = LinePoints::SpanSize(level);
        if (end_ % size != 0 || end_ - start < size)
            return false;
        const std::size_t first = end_ - size;
        if (repeat_ != line_.Repeats().begin() && std::prev(repeat_)->last >= first)
            return false;
        const auto latest = line_.LatestYs(level, first / size);
        if (latest.empty())
            return false;
        // Every stored point from `from` to `to` is inside the horizontal range.
        for (const double y : latest)
            ShowIn(column, y);
        end_ = first;
        return true;
    }

    // As OnePoint, for a point known to lie in the column and the horizontal range.
    void OnePointIn(int column) {
        const std::size_t at = --end_;
        if (repeat_ != line_.Repeats().begin() && std::prev(repeat_)->last == at) {
            --repeat_;
            for (std::uint32_t k = repeat_->phase; k-- > 0;)
                ShowIn(column, line_.PassPoint(*repeat_, k).y);
        }
        ShowIn(column, points_[at].y);
    }

    void ShowIn(int column, double y) {
        if (y >= map_.ymin && y <= map_.ymax)
            Claim(QPoint(column, map_.Row(y)));
    }

    void OnePoint() {
        const std::size_t at = --end_;
        if (repeat_ != line_.Repeats().begin() && std::prev(repeat_)->last == at) {
            --repeat_;
            for (std::uint32_t k = repeat_->phase; k-- > 0;)
                Show(line_.PassPoint(*repeat_, k));
        }
        Show(points_[at]);
    }

    void Show(const ChartPoint& p) {
        if (!map_.Inside(p.x, p.y))
            return;
        const QPoint centre = map_.At(p.x, p.y);
        Claim(centre);
        if (!withMarks_)
            return;
        QString text = FormatAxisNumber(p.x);
        if (seen_.emplace(centre.x(), centre.y(), text).second)
            shown_.marks.push_back({centre, std::move(text)});
    }

    void Claim(QPoint centre) {
        if (drawn_.Claim(centre)) {
            shown_.markers.push_back(centre);
            ++claimedInColumn_;
        }
    }

    const LinePoints& line_;
    const Points& points_;
    const PlotMapping& map_;
    const bool withMarks_;
    PixelClaims drawn_;
    std::size_t from_ = 0, end_ = 0;
    std::vector<LinePoints::Repeat>::const_iterator repeat_;
    int claimedInColumn_ = 0;
    std::size_t lastWidth_ = 0;  // the points of the column drawn last
    struct SpanRows {
        bool done = false;
        bool few = false;
        std::vector<int> rows;
    };
    std::vector<SpanRows> spanRows_;
    std::vector<int> union_, both_;
    std::set<std::tuple<int, int, QString>> seen_;
    ShownMarkers shown_;
};

}  // namespace

ShownMarkers ShownMarkersOf(const LinePoints& line, const PlotMapping& map, bool withMarks) {
    return BackwardWalk(line, map, withMarks).Run();
}

}  // namespace smartcar
