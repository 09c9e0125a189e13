#include "run_stats.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

namespace smartcar {

namespace {

// The q-quantiles of values (ascending q), each between its two neighbours in sorted
// order, found by partial ordering in place: each search starts where the last ended.
std::vector<double> Quantiles(std::vector<double>& v, const std::vector<double>& qs) {
    std::vector<double> out;
    auto from = v.begin();
    for (const double q : qs) {
        const double at = q * static_cast<double>(v.size() - 1);
        const auto below = static_cast<std::ptrdiff_t>(std::floor(at));
        const auto k = v.begin() + below;
        if (k >= from) {
            std::nth_element(from, k, v.end());
            from = k + 1;
        }
        double value = *k;
        if (k + 1 != v.end()) {
            // The next in order is the least of those after it.
            const double next = *std::min_element(k + 1, v.end());
            value += (next - value) * (at - static_cast<double>(below));
        }
        out.push_back(value);
    }
    return out;
}

// The same for whole numbers from `low` to `high` (a span not much longer than the values
// are many), by counting each: the k-th in order is where the counts pass k.
std::vector<double> WholeQuantiles(const std::vector<double>& v, double low, double high,
                                   const std::vector<double>& qs) {
    std::vector<std::size_t> counts(static_cast<std::size_t>(high - low) + 1, 0);
    for (const double x : v)
        ++counts[static_cast<std::size_t>(x - low)];
    // The value at sorted place k, for ascending k, walking the counts once.
    std::size_t bin = 0, before = 0;  // values in the bins before `bin`
    const auto at = [&](std::size_t k) {
        if (k < before) {  // a place before the last asked (very few values)
            bin = 0;
            before = 0;
        }
        while (before + counts[bin] <= k)
            before += counts[bin++];
        return low + static_cast<double>(bin);
    };
    std::vector<double> out;
    for (const double q : qs) {
        const double place = q * static_cast<double>(v.size() - 1);
        const auto below = static_cast<std::size_t>(std::floor(place));
        double value = at(below);
        if (below + 1 < v.size())
            value += (at(below + 1) - value) * (place - static_cast<double>(below));
        out.push_back(value);
    }
    return out;
}

}  // namespace

std::vector<ValueStats> RunStatistics(const RunModel& model, NumberRange range,
                                      const std::vector<RunValue>& values) {
    std::vector<ValueStats> out;
    const std::int64_t numbers =
        range.last < range.first ? 0 : std::int64_t{range.last} - range.first + 1;
    const std::size_t first = model.LowerBound(range.first);
    std::size_t end = first;
    while (end < model.Size() && model.FieldAt(end) <= range.last)
        ++end;
    // Each value on its own.
    const auto one = [&](const RunValue& value) {
        ValueStats s;
        s.value = value;
        std::vector<double> seen = value.Column(model, first, end);
        // The values kept, their ends, sum and wholeness in one pass, without a branch on
        // the values themselves (a car's values wander, and a mispredicted branch a field
        // cost more than all the rest).
        std::size_t records = 0, pending = 0, kept = 0;
        double low = std::numeric_limits<double>::infinity(), high = -low, sum = 0;
        bool whole = true;
        for (std::size_t i = first; i < end; ++i) {
            const RecordState state = model.Record(i);
            if (state == RecordState::Missing)
                continue;
            // Not read yet (a survey going on): neither failing nor missing.
            if (state == RecordState::Pending) {
                ++pending;
                continue;
            }
            ++records;
            const double v = seen[i - first];
            if (std::isnan(v)) {
                ++s.failing;
                continue;
            }
            seen[kept++] = v;
            low = std::min(low, v);
            high = std::max(high, v);
            sum += v;
            // Clamped within ±2⁵³ first: the conversion is undefined past the integer's range.
            const double near = std::clamp(v, -9.0e15, 9.0e15);
            whole = whole & (static_cast<double>(static_cast<std::int64_t>(near)) == v);
        }
        seen.resize(kept);
        s.count = seen.size();
        s.missing = static_cast<std::size_t>(numbers) - records - pending;
        s.pending = pending;
        if (!seen.empty()) {
            s.min = low;
            s.max = high;
            const double mean = sum / static_cast<double>(seen.size());
            s.mean = mean;
            if (seen.size() > 1) {
                double squares = 0;
                for (const double v : seen)
                    squares += (v - mean) * (v - mean);
                s.sd = std::sqrt(squares / static_cast<double>(seen.size() - 1));
            }
            // Most values are whole numbers in a short span (speeds, centres, counts):
            // counted, not ordered.
            const bool countable =
                whole && *s.max - *s.min <= 4.0 * static_cast<double>(seen.size());
            const std::vector<double> q =
                countable ? WholeQuantiles(seen, *s.min, *s.max, {0.05, 0.5, 0.95})
                          : Quantiles(seen, {0.05, 0.5, 0.95});
            s.p5 = q[0];
            s.median = q[1];
            s.p95 = q[2];
        }
        return s;
    };
    // The values shared out over the cores: each thread takes the next value not taken.
    out.resize(values.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t v = next++; v < values.size(); v = next++)
            out[v] = one(values[v]);
    };
    const std::size_t threads =
        std::min<std::size_t>(values.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    helpers.clear();  // joined
    return out;
}

namespace {

// The value's figures over a range, a column at a time: a derived value reads its bases
// once, not once a field.
std::vector<double> ValuesIn(const RunModel& model, NumberRange range, const RunValue& value) {
    std::vector<double> seen;
    const std::size_t first = model.LowerBound(range.first);
    const std::size_t end =
        range.last == INT32_MAX ? model.Size() : model.LowerBound(range.last + 1);
    constexpr std::size_t kChunk = 1 << 16;
    for (std::size_t at = first; at < end; at += kChunk) {
        for (const double v : value.Column(model, at, std::min(end, at + kChunk))) {
            if (!std::isnan(v))
                seen.push_back(v);
        }
    }
    return seen;
}

ValueHistogram CountOn(const std::vector<double>& seen, double low, double high, int bins) {
    ValueHistogram h;
    h.low = low;
    h.high = high;
    h.counts.assign(static_cast<std::size_t>(bins), 0);
    const double width = (h.high - h.low) / bins;
    for (const double v : seen) {
        const double at = width > 0 ? std::max(0.0, (v - h.low) / width) : 0;
        const auto bin = static_cast<std::size_t>(std::min(at, static_cast<double>(bins - 1)));
        ++h.counts[bin];
    }
    return h;
}

}  // namespace

std::optional<ValueHistogram> MakeHistogram(const RunModel& model, NumberRange range,
                                            const RunValue& value, int bins) {
    const std::vector<double> seen = ValuesIn(model, range, value);
    if (seen.empty() || bins < 1)
        return std::nullopt;
    const auto [low, high] = std::minmax_element(seen.begin(), seen.end());
    return CountOn(seen, *low, *high, bins);
}

int FreedmanDiaconisBins(std::vector<double> values) {
    const std::size_t n = values.size();
    if (n < 2)
        return 1;
    std::sort(values.begin(), values.end());
    const double span = values.back() - values.front();
    if (!(span > 0))
        return 1;
    const auto quantile = [&values, n](double q) {
        const double at = q * static_cast<double>(n - 1);
        const auto below = static_cast<std::size_t>(at);
        const double part = at - static_cast<double>(below);
        return below + 1 < n ? values[below] + part * (values[below + 1] - values[below])
                             : values[below];
    };
    const double iqr = quantile(0.75) - quantile(0.25);
    double bins = 0;
    if (iqr > 0) {
        bins = std::ceil(span / (2 * iqr / std::cbrt(static_cast<double>(n))));
    } else {
        bins = std::ceil(std::log2(static_cast<double>(n)) + 1);
    }
    return static_cast<int>(std::clamp(bins, 1.0, static_cast<double>(kMostBins)));
}

std::optional<HistogramPair> MakeHistograms(const RunModel& model, NumberRange whole,
                                            NumberRange range, const RunValue& value) {
    const std::vector<double> all = ValuesIn(model, whole, value);
    if (all.empty())
        return std::nullopt;
    const auto [low, high] = std::minmax_element(all.begin(), all.end());
    const int bins = FreedmanDiaconisBins(all);
    HistogramPair pair{CountOn(all, *low, *high, bins), std::nullopt};
    // A range over the whole run is the whole run's: not read again.
    if (range.first <= whole.first && range.last >= whole.last) {
        pair.range = pair.whole;
        return pair;
    }
    const std::vector<double> part = ValuesIn(model, range, value);
    if (!part.empty())
        pair.range = CountOn(part, *low, *high, bins);
    return pair;
}

}  // namespace smartcar
