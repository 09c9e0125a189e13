#include "run_stats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <limits>

namespace smartcar {

RunValue RunValue::Of(Kind kind, const RunValue& base, int window) {
    RunValue v{kind};
    v.base = std::make_shared<const RunValue>(base);
    v.window = window;
    return v;
}

RunValue RunValue::Of(Kind kind, const RunValue& base, const RunValue& other) {
    RunValue v{kind};
    v.base = std::make_shared<const RunValue>(base);
    v.other = std::make_shared<const RunValue>(other);
    return v;
}

std::string RunValue::Name() const {
    switch (kind) {
        case Kind::Speed:
            return "speed";
        case Kind::P:
            return "p";
        case Kind::B:
            return "b";
        case Kind::K:
            return "k";
        case Kind::Sum:
            return "sum";
        case Kind::RowCount:
            return "row_count";
        case Kind::Centre:
            return "centre_" + std::to_string(row);
        case Kind::Width:
            return "width_" + std::to_string(row);
        case Kind::MeanCentre:
            return "mean_centre";
        case Kind::FarthestCentre:
            return "farthest_centre";
        case Kind::Difference:
            return "d(" + base->Name() + ")";
        case Kind::MovingAverage:
            return "avg" + std::to_string(window) + "(" + base->Name() + ")";
        case Kind::Plus:
            return base->Name() + "+" + other->Name();
        case Kind::Minus:
            return base->Name() + "-" + other->Name();
    }
    return {};
}

std::optional<double> RunValue::Of(const RunModel& model, std::size_t index) const {
    const auto held = [](std::optional<std::int32_t> v) {
        return v ? std::optional<double>(*v) : std::nullopt;
    };
    switch (kind) {
        case Kind::Speed:
            return held(model.Speed(index));
        case Kind::P:
            return held(model.P(index));
        case Kind::B:
            return held(model.B(index));
        case Kind::K:
            return held(model.K(index));
        case Kind::Sum:
            return held(model.Sum(index));
        case Kind::RowCount:
            return held(model.RowCountValue(index));
        case Kind::Centre:
            return held(model.Centre(index, row));
        case Kind::Width:
            return held(model.Width(index, row));
        case Kind::MeanCentre:
        case Kind::FarthestCentre: {
            const auto rows = model.RowCountValue(index);
            if (!rows || *rows < 1 || !model.Centre(index, *rows - 1))
                return std::nullopt;
            if (kind == Kind::FarthestCentre)
                return held(model.Centre(index, *rows - 1));
            double sum = 0;
            for (int r = 0; r < *rows; ++r)
                sum += *model.Centre(index, r);
            return sum / *rows;
        }
        case Kind::Difference: {
            if (index == 0 || std::int64_t{model.FieldAt(index)} - model.FieldAt(index - 1) != 1)
                return std::nullopt;
            const auto now = base->Of(model, index);
            const auto before = base->Of(model, index - 1);
            return now && before ? std::optional(*now - *before) : std::nullopt;
        }
        case Kind::MovingAverage: {
            // Where the field has the value: its mean over the fields numbered window - 1
            // before this one up to it, those that have it.
            if (!base->Of(model, index))
                return std::nullopt;
            const std::int64_t from = std::int64_t{model.FieldAt(index)} - std::max(window, 1) + 1;
            double sum = 0;
            int count = 0;
            for (std::size_t i = index + 1; i-- > 0 && model.FieldAt(i) >= from;) {
                if (const auto v = base->Of(model, i)) {
                    sum += *v;
                    ++count;
                }
            }
            return count > 0 ? std::optional(sum / count) : std::nullopt;
        }
        case Kind::Plus:
        case Kind::Minus: {
            const auto a = base->Of(model, index);
            const auto b = other->Of(model, index);
            if (!a || !b)
                return std::nullopt;
            return kind == Kind::Plus ? *a + *b : *a - *b;
        }
    }
    return std::nullopt;
}

std::vector<double> RunValue::Column(const RunModel& model, std::size_t first,
                                     std::size_t end) const {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    end = std::max(first, std::min(end, model.Size()));
    std::vector<double> out(end - first, kNone);
    switch (kind) {
        case Kind::Difference: {
            // The base from the field before the first, where there is one.
            const std::size_t from = first > 0 ? first - 1 : 0;
            const std::vector<double> b = base->Column(model, from, end);
            for (std::size_t i = std::max<std::size_t>(first, 1); i < end; ++i) {
                if (std::int64_t{model.FieldAt(i)} - model.FieldAt(i - 1) == 1)
                    out[i - first] = b[i - from] - b[i - 1 - from];  // NaN when either is
            }
            return out;
        }
        case Kind::MovingAverage: {
            // A window by field numbers sliding along: each field enters and leaves once.
            const int w = std::max(window, 1);
            std::size_t from = first;
            if (first < end) {
                const std::int64_t lowest = std::int64_t{model.FieldAt(first)} - w + 1;
                while (from > 0 && model.FieldAt(from - 1) >= lowest)
                    --from;
            }
            const std::vector<double> b = base->Column(model, from, end);
            double sum = 0;
            std::size_t count = 0;
            std::size_t tail = from;
            for (std::size_t i = from; i < end; ++i) {
                const double v = b[i - from];
                if (!std::isnan(v)) {
                    sum += v;
                    ++count;
                }
                const std::int64_t lowest = std::int64_t{model.FieldAt(i)} - w + 1;
                for (; model.FieldAt(tail) < lowest; ++tail) {
                    if (const double gone = b[tail - from]; !std::isnan(gone)) {
                        sum -= gone;
                        --count;
                    }
                }
                if (i >= first && !std::isnan(v))
                    out[i - first] = sum / static_cast<double>(count);
            }
            return out;
        }
        case Kind::Plus:
        case Kind::Minus: {
            const std::vector<double> a = base->Column(model, first, end);
            const std::vector<double> b = other->Column(model, first, end);
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = kind == Kind::Plus ? a[i] + b[i] : a[i] - b[i];
            return out;
        }
        default:
            for (std::size_t i = first; i < end; ++i) {
                if (const auto v = Of(model, i))
                    out[i - first] = *v;
            }
            return out;
    }
}

std::optional<RunValue> ParseRunValue(std::string_view name) {
    using K = RunValue::Kind;
    // Deep nesting is no one's value; it only costs stack.
    if (name.empty() || name.size() > 200)
        return std::nullopt;
    // The last sign outside parentheses splits a sum or a difference.
    int depth = 0;
    for (std::size_t i = name.size(); i-- > 1;) {
        const char c = name[i];
        if (c == ')')
            ++depth;
        else if (c == '(')
            --depth;
        else if (depth == 0 && (c == '+' || c == '-')) {
            const auto left = ParseRunValue(name.substr(0, i));
            const auto right = ParseRunValue(name.substr(i + 1));
            if (!left || !right)
                return std::nullopt;
            return RunValue::Of(c == '+' ? K::Plus : K::Minus, *left, *right);
        }
    }
    const auto number = [](std::string_view text, int least, int most) -> std::optional<int> {
        int n = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
            text[0] == '+' || n < least || n > most)
            return std::nullopt;
        return n;
    };
    if (name.back() == ')') {
        const std::size_t open = name.find('(');
        if (open == std::string_view::npos)
            return std::nullopt;
        const auto inner = ParseRunValue(name.substr(open + 1, name.size() - open - 2));
        const std::string_view head = name.substr(0, open);
        if (!inner)
            return std::nullopt;
        if (head == "d")
            return RunValue::Of(K::Difference, *inner);
        if (head.starts_with("avg")) {
            if (const auto window = number(head.substr(3), 1, 100000))
                return RunValue::Of(K::MovingAverage, *inner, *window);
        }
        return std::nullopt;
    }
    for (const auto& [text, kind] : {std::pair{"speed", K::Speed},
                                     {"p", K::P},
                                     {"b", K::B},
                                     {"k", K::K},
                                     {"sum", K::Sum},
                                     {"row_count", K::RowCount},
                                     {"mean_centre", K::MeanCentre},
                                     {"farthest_centre", K::FarthestCentre}}) {
        if (name == text)
            return RunValue{kind};
    }
    for (const auto& [prefix, kind] : {std::pair{"centre_", K::Centre}, {"width_", K::Width}}) {
        if (name.starts_with(prefix)) {
            if (const auto row = number(name.substr(std::string_view(prefix).size()), 0, 49))
                return RunValue{kind, *row};
        }
    }
    return std::nullopt;
}

std::vector<RunValue> StandardValues() {
    using K = RunValue::Kind;
    return {{K::Speed}, {K::P}, {K::B}, {K::K}, {K::Sum}, {K::RowCount}};
}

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

std::string Number(const std::optional<double>& v) {
    if (!v)
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", *v);
    return text;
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
    // Each value on its own, the values shared out over the cores.
    const auto one = [&](const RunValue& value) {
        ValueStats s;
        s.value = value;
        std::vector<double> seen = value.Column(model, first, end);
        std::size_t records = 0, kept = 0;
        for (std::size_t i = first; i < end; ++i) {
            if (model.Record(i) == RecordState::Missing)
                continue;
            ++records;
            if (const double v = seen[i - first]; !std::isnan(v)) {
                seen[kept++] = v;
            } else {
                ++s.failing;
            }
        }
        seen.resize(kept);
        s.count = seen.size();
        s.missing = static_cast<std::size_t>(numbers) - records;
        if (!seen.empty()) {
            const auto [low, high] = std::minmax_element(seen.begin(), seen.end());
            s.min = *low;
            s.max = *high;
            double sum = 0;
            for (const double v : seen)
                sum += v;
            const double mean = sum / static_cast<double>(seen.size());
            s.mean = mean;
            if (seen.size() > 1) {
                double squares = 0;
                for (const double v : seen)
                    squares += (v - mean) * (v - mean);
                s.sd = std::sqrt(squares / static_cast<double>(seen.size() - 1));
            }
            const std::vector<double> q = Quantiles(seen, {0.05, 0.5, 0.95});
            s.p5 = q[0];
            s.median = q[1];
            s.p95 = q[2];
        }
        return s;
    };
    std::vector<std::future<ValueStats>> pending;
    for (const RunValue& value : values)
        pending.push_back(std::async(std::launch::async, one, std::cref(value)));
    for (auto& p : pending)
        out.push_back(p.get());
    return out;
}

std::optional<ValueHistogram> MakeHistogram(const RunModel& model, NumberRange range,
                                            const RunValue& value, int bins) {
    std::vector<double> seen;
    for (std::size_t i = model.LowerBound(range.first);
         i < model.Size() && model.FieldAt(i) <= range.last; ++i) {
        if (const auto v = value.Of(model, i))
            seen.push_back(*v);
    }
    if (seen.empty() || bins < 1)
        return std::nullopt;
    ValueHistogram h;
    const auto [low, high] = std::minmax_element(seen.begin(), seen.end());
    h.low = *low;
    h.high = *high;
    h.counts.assign(static_cast<std::size_t>(bins), 0);
    const double width = (h.high - h.low) / bins;
    for (const double v : seen) {
        const auto bin = width > 0 ? static_cast<std::size_t>((v - h.low) / width) : 0;
        ++h.counts[std::min(bin, h.counts.size() - 1)];
    }
    return h;
}

std::string StatsText(const std::vector<ValueStats>& stats, NumberRange range, bool tabs) {
    const std::vector<std::string> heads{"value", "count", "missing", "failing", "min", "max",
                                         "mean",  "sd",    "median",  "p5",      "p95"};
    std::vector<std::vector<std::string>> rows{heads};
    for (const ValueStats& s : stats) {
        rows.push_back({s.value.Name(), std::to_string(s.count), std::to_string(s.missing),
                        std::to_string(s.failing), Number(s.min), Number(s.max), Number(s.mean),
                        Number(s.sd), Number(s.median), Number(s.p5), Number(s.p95)});
    }
    std::string text;
    if (!tabs)
        text = "fields " + std::to_string(range.first) + " .. " + std::to_string(range.last) + "\n";
    std::vector<std::size_t> widths(heads.size(), 0);
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    }
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (tabs) {
                text += (c == 0 ? "" : "\t") + row[c];
            } else if (c == 0) {
                text += row[c] + std::string(widths[c] - row[c].size(), ' ');
            } else {
                text += "  " + std::string(widths[c] - row[c].size(), ' ') + row[c];
            }
        }
        text += "\n";
    }
    return text;
}

std::string StatsJson(const std::vector<ValueStats>& stats, NumberRange range) {
    const auto number = [](const std::optional<double>& v) {
        if (!v)
            return std::string("null");
        // The shortest text that reads back as the same number.
        char text[64];
        const auto end = std::to_chars(text, text + sizeof text, *v).ptr;
        return std::string(text, end);
    };
    std::string json = "{\"from\":" + std::to_string(range.first) +
                       ",\"to\":" + std::to_string(range.last) + ",\"values\":[";
    for (std::size_t k = 0; k < stats.size(); ++k) {
        const ValueStats& s = stats[k];
        json += (k == 0 ? "{" : ",{");
        json += "\"value\":\"" + s.value.Name() + "\",\"count\":" + std::to_string(s.count) +
                ",\"missing\":" + std::to_string(s.missing) +
                ",\"failing\":" + std::to_string(s.failing) + ",\"min\":" + number(s.min) +
                ",\"max\":" + number(s.max) + ",\"mean\":" + number(s.mean) +
                ",\"sd\":" + number(s.sd) + ",\"median\":" + number(s.median) +
                ",\"p5\":" + number(s.p5) + ",\"p95\":" + number(s.p95) + "}";
    }
    return json + "]}";
}

}  // namespace smartcar
