/*
 * Writes the statistics of a run's values as a text table or as JSON. StatsText first gathers the
 * cells as strings, row by row, then measures the columns and joins the cells, because a column's
 * width is known only once the last row is there. StatsJson appends straight to one string and
 * needs no second pass. The two write numbers differently: the table rounds fractions, while the
 * JSON keeps enough digits to read the same number back.
 */
#include "stats_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace smartcar {

namespace {

// Whole numbers whole (a record's values are integers of up to ten digits, and -9999999
// must not read -1e+07); others with six significant digits.
std::string Number(const std::optional<double>& v) {
    // An absent value shows as a dash, which keeps it apart from a real 0; the difference rows
    // rely on this too.
    if (!v)
        return "-";
    char text[64];
    // Negative zero equals 0, so it is swapped for plain 0.0 and does not print as -0. The limit
    // keeps whole numbers to 15 digits, well inside the buffer; 1e15 itself takes the other branch
    // and prints as 1e+15.
    if (*v == std::trunc(*v) && std::fabs(*v) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", *v == 0 ? 0.0 : *v);
    else
        std::snprintf(text, sizeof text, "%.6g", *v);
    return text;
}

}  // namespace

std::string StatsText(const std::vector<ValueStats>& stats, NumberRange range, bool tabs,
                      const std::vector<ValueStats>& theirs) {
    // These heads, row and difference must list the same columns in the same order: cells meet
    // their heads by position alone, and the widths below are sized by the heads, so a longer row
    // would index past them.
    const std::vector<std::string> heads{"value", "count", "missing", "failing", "min", "max",
                                         "mean",  "sd",    "median",  "p5",      "p95"};
    std::vector<std::vector<std::string>> rows{heads};
    const auto row = [](const std::string& name, const ValueStats& s) {
        return std::vector<std::string>{name,
                                        std::to_string(s.count),
                                        std::to_string(s.missing),
                                        std::to_string(s.failing),
                                        Number(s.min),
                                        Number(s.max),
                                        Number(s.mean),
                                        Number(s.sd),
                                        Number(s.median),
                                        Number(s.p5),
                                        Number(s.p95)};
    };
    const auto difference = [](const std::string& name, const ValueStats& a, const ValueStats& b) {
        // A difference needs both sides: if either is absent the cell is a dash, not the other
        // side's number.
        const auto less = [](const std::optional<double>& x, const std::optional<double>& y) {
            return Number(x && y ? std::optional(*x - *y) : std::nullopt);
        };
        // Counts are unsigned, so they are made signed before subtracting: 3 against 5 gives -2
        // instead of wrapping round to a huge number.
        const auto count = [](std::size_t x, std::size_t y) {
            return std::to_string(static_cast<long long>(x) - static_cast<long long>(y));
        };
        return std::vector<std::string>{name,
                                        count(a.count, b.count),
                                        count(a.missing, b.missing),
                                        count(a.failing, b.failing),
                                        less(a.min, b.min),
                                        less(a.max, b.max),
                                        less(a.mean, b.mean),
                                        less(a.sd, b.sd),
                                        less(a.median, b.median),
                                        less(a.p5, b.p5),
                                        less(a.p95, b.p95)};
    };
    for (std::size_t k = 0; k < stats.size(); ++k) {
        const std::string name = stats[k].value.Name();
        rows.push_back(row(name, stats[k]));
        // The second run is paired by index, so both lists must hold the same values in the same
        // order. Values past the end of theirs get their own row only.
        if (k < theirs.size()) {
            rows.push_back(row(name + "（对比）", theirs[k]));
            rows.push_back(difference(name + " 差", stats[k], theirs[k]));
        }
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
                // The width is the maximum over the rows, heads included, so this subtraction
                // cannot go below zero. The first column is padded on its right, the others on
                // their left.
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
        // to_chars writes no terminating zero, so the string has to be cut at the end it returns.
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
