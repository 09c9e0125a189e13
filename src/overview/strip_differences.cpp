/*
 * Puts the differing fields of two runs into words and finds them by field number. Each search is
 * a binary one over a vector that must ascend by field, and DifferencesIn returns a view into it.
 * The tooltip takes its range through DifferencesIn and words the first field found with
 * DifferenceWords, while the summary counts fields by kind over a span already cut.
 */
#include "strip_differences.h"

#include <QStringList>
#include <algorithm>

#include "controls/utf8.h"

namespace smartcar {

namespace {

// The 64-bit bound lets a search start one past the largest field number.
bool Before(const FieldDifference& d, std::int64_t field) {
    return d.field < field;
}

}  // namespace

// Gives an empty string when none of the tested bits is set.
QString DifferenceWords(const FieldDifference& d) {
    QStringList words;
    if (d.which & kRecordDiffers)
        words << Utf8("记录");
    if (d.which & kSpeedDiffers)
        words << Utf8("速度");
    if (d.which & kRowCountDiffers)
        words << Utf8("有效行数");
    // Centres and widths share one row count, so with both set and 7 rows this reads "中心、宽度（7 行）".
    if (d.which & (kCentresDiffer | kWidthsDiffer)) {
        QStringList rows;
        if (d.which & kCentresDiffer)
            rows << Utf8("中心");
        if (d.which & kWidthsDiffer)
            rows << Utf8("宽度");
        words << Utf8("%1（%2 行）").arg(rows.join(Utf8("、"))).arg(d.rows);
    }
    if (d.which & kPDiffers)
        words << QStringLiteral("P");
    if (d.which & kBDiffers)
        words << QStringLiteral("B");
    if (d.which & kKDiffers)
        words << QStringLiteral("K");
    return words.join(Utf8("、"));
}

// The span points into `all` and lasts until that vector changes or goes. An `end` below `first`
// gives an empty span, since the second search starts where the first stopped.
std::span<const FieldDifference> DifferencesIn(const std::vector<FieldDifference>& all,
                                               std::int64_t first, std::int64_t end) {
    const auto from = std::lower_bound(all.begin(), all.end(), first, Before);
    const auto to = std::lower_bound(from, all.end(), end, Before);
    return {from, to};
}

std::optional<std::int32_t> NextDifference(const std::vector<FieldDifference>& all,
                                           std::int32_t from, bool forward) {
    if (forward) {
        // Starting at from + 1 skips `from` itself; widening first keeps the sum from overflowing.
        const auto next = std::lower_bound(all.begin(), all.end(), std::int64_t{from} + 1, Before);
        if (next == all.end())
            return std::nullopt;
        return next->field;
    }
    // Finds the first field not below `from`, so the one before it is the answer. With 40 and 52
    // differing, 52 leads back to 40, and 40 to nothing: the search does not wrap.
    const auto next = std::lower_bound(all.begin(), all.end(), std::int64_t{from}, Before);
    if (next == all.begin())
        return std::nullopt;
    return std::prev(next)->field;
}

QString DifferencesTooltip(const std::vector<FieldDifference>& all, std::int64_t first,
                           std::int64_t end) {
    const auto here = DifferencesIn(all, first, end);
    // A zoomed-in column covers a single field, worded without a range.
    if (end - first <= 1) {
        if (here.empty())
            return Utf8("第 %1 场与对比运行相同").arg(first);
        return Utf8("第 %1 场与对比运行不同：%2").arg(first).arg(DifferenceWords(here.front()));
    }
    if (here.empty())
        return Utf8("第 %1 – %2 场与对比运行相同").arg(first).arg(end - 1);
    // `end` is exclusive, so [40, 50) is shown as 40 – 49.
    return Utf8("第 %1 – %2 场中 %3 场与对比运行不同\n第 %4 场：%5")
        .arg(first)
        .arg(end - 1)
        .arg(here.size())
        .arg(here.front().field)
        .arg(DifferenceWords(here.front()));
}

QString DifferencesSummary(std::span<const FieldDifference> here) {
    if (here.empty())
        return Utf8("差异：本段每一场都与对比运行相同");
    const std::pair<std::uint16_t, const char*> kinds[] = {
        {kRecordDiffers, "记录"}, {kSpeedDiffers, "速度"}, {kRowCountDiffers, "有效行数"},
        {kCentresDiffer, "中心"}, {kWidthsDiffer, "宽度"}, {kPDiffers, "P"},
        {kBDiffers, "B"},         {kKDiffers, "K"}};
    QStringList counts;
    // A field counts under each kind it differs in, so the counts can exceed the total: one with
    // speed and P and one with speed give 2 fields, "速度 2 · P 1".
    for (const auto& kind : kinds) {
        // Named apart: clang 14 cannot capture a structured binding.
        const std::uint16_t bit = kind.first;
        const auto n = std::count_if(here.begin(), here.end(), [bit](const FieldDifference& d) {
            return (d.which & bit) != 0;
        });
        if (n > 0)
            counts << Utf8("%1 %2").arg(Utf8(kind.second)).arg(n);
    }
    // The front is the lowest field because the span ascends.
    return Utf8("差异：%1 场与对比运行不同（%2），第一场是第 %3 场")
        .arg(here.size())
        .arg(counts.join(Utf8(" · ")))
        .arg(here.front().field);
}

}  // namespace smartcar
