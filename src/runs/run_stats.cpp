#include "run_stats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace smartcar {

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
    }
    return {};
}

std::optional<std::int32_t> RunValue::Of(const RunModel& model, std::size_t index) const {
    switch (kind) {
        case Kind::Speed:
            return model.Speed(index);
        case Kind::P:
            return model.P(index);
        case Kind::B:
            return model.B(index);
        case Kind::K:
            return model.K(index);
        case Kind::Sum:
            return model.Sum(index);
        case Kind::RowCount:
            return model.RowCountValue(index);
        case Kind::Centre:
            return model.Centre(index, row);
        case Kind::Width:
            return model.Width(index, row);
    }
    return std::nullopt;
}

std::vector<RunValue> StandardValues() {
    using K = RunValue::Kind;
    return {{K::Speed}, {K::P}, {K::B}, {K::K}, {K::Sum}, {K::RowCount}};
}

namespace {

// The q-quantile of sorted values, between neighbours.
double Quantile(const std::vector<double>& sorted, double q) {
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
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
    for (const RunValue& value : values) {
        ValueStats s;
        s.value = value;
        std::vector<double> seen;
        seen.reserve(end - first);
        std::size_t records = 0;
        for (std::size_t i = first; i < end; ++i) {
            if (model.Record(i) == RecordState::Missing)
                continue;
            ++records;
            if (const auto v = value.Of(model, i)) {
                seen.push_back(*v);
            } else {
                ++s.failing;
            }
        }
        s.count = seen.size();
        s.missing = static_cast<std::size_t>(numbers) - records;
        if (!seen.empty()) {
            std::sort(seen.begin(), seen.end());
            s.min = seen.front();
            s.max = seen.back();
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
            s.median = Quantile(seen, 0.5);
            s.p5 = Quantile(seen, 0.05);
            s.p95 = Quantile(seen, 0.95);
        }
        out.push_back(std::move(s));
    }
    return out;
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
