/*
 * Turns value names into small trees and evaluates those trees over a run's fields. ParseLevel
 * builds a tree from text, with derived nodes holding shared, constant copies of their bases, and
 * Name writes a tree back as text. Of answers for one field and ColumnInto for a range; a derived
 * kind in Of goes through ColumnInto, while ColumnInto comes back to Of just for the row-based
 * kinds, so the two never circle. Inside columns a missing value is NaN, and at the single-field
 * interface it is an empty optional.
 */
#include "run_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace smartcar {

// The base is copied into its own shared node, so the result doesn't depend on the caller's object
// staying alive. The window is stored as given; Reach and ColumnInto treat anything below 1 as 1.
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

// Reaches add up along a chain, and a sum or difference needs the longer of its two sides. For
// d(avg5(speed)) that is 1 + 4 + 0 = 5; for avg5(sum)-speed it is max(4, 0) = 4.
std::size_t RunValue::Reach() const {
    switch (kind) {
        case Kind::Difference:
            return 1 + base->Reach();
        case Kind::MovingAverage:
            return static_cast<std::size_t>(std::max(window, 1) - 1) + base->Reach();
        case Kind::Plus:
        case Kind::Minus:
            return std::max(base->Reach(), other->Reach());
        default:
            return 0;
    }
}

// operator== compares these strings, so whatever tells two values apart, such as the row or the
// window, has to show in the text.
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
    // Widens a number to double and keeps "none" as none, so a missing value can't turn into 0.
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
            // The farthest centre is that of row rows - 1 alone: when it doesn't convert there is
            // no value, and no nearer row stands in. With no rows both kinds have none.
            const int rows = model.Rows(index);
            if (kind == Kind::FarthestCentre)
                return rows > 0 ? held(model.Centre(index, rows - 1)) : std::nullopt;
            // The rows whose centre converts.
            double sum = 0;
            // Divides by the rows that converted, not by all rows: centres 10, none, 20 give 30 /
            // 2 = 15.
            int count = 0;
            for (int r = 0; r < rows; ++r) {
                if (const auto c = model.Centre(index, r)) {
                    sum += *c;
                    ++count;
                }
            }
            return count > 0 ? std::optional(sum / count) : std::nullopt;
        }
        case Kind::Difference:
        case Kind::MovingAverage:
        case Kind::Plus:
        case Kind::Minus: {
            // A column of one field: each base is read once over the fields it reaches
            // back to, so nested values cost their depth times their reach, never a base
            // read again for every use of it (d(d(…)) would double at every level).
            if (index >= model.Size())
                return std::nullopt;
            // The index check above matters here: past the end ColumnInto would clamp the range to
            // nothing and write nothing, and this starting 0 would pass for a real value.
            double v = 0;
            ColumnInto(model, index, index + 1, &v);
            return std::isnan(v) ? std::nullopt : std::optional(v);
        }
    }
    return std::nullopt;
}

std::vector<double> RunValue::Column(const RunModel& model, std::size_t first,
                                     std::size_t end) const {
    // Clamps to the model and never below first, so the subtraction can't wrap. With 100 fields,
    // 90 .. 120 gives 10 values, and a first of 150 gives an empty column.
    end = std::max(first, std::min(end, model.Size()));
    std::vector<double> out(end - first);
    ColumnInto(model, first, end, out.data());
    return out;
}

// Writes the value of index i to out[i - first], so the caller provides room for end - first
// doubles. Bases are read by recursion, each level with its own scratch block.
void RunValue::ColumnInto(const RunModel& model, std::size_t first, std::size_t end,
                          double* out) const {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    // A derived value reads its bases a block at a time: the scratch stays in the cache,
    // and no column as long as the range is made (and its pages touched) for each base.
    constexpr std::size_t kBlock = 4096;
    // Repeated from Column because this is also called directly. Slots of out beyond the clamped
    // end are left untouched.
    end = std::max(first, std::min(end, model.Size()));
    switch (kind) {
        case Kind::Difference: {
            // One slot more than a block, for the base of the field before the block.
            std::vector<double> b(std::min(kBlock, end - first) + 1);
            for (std::size_t at = first; at < end; at += kBlock) {
                const std::size_t to = std::min(end, at + kBlock);
                // The base from the field before, where there is one.
                const std::size_t from = at > 0 ? at - 1 : 0;
                // For a block starting at 4096, from is 4095: b[0] belongs to the field before,
                // and up to 4097 values are read. At index 0 there is nothing to read before, and
                // the test on the field number below keeps b[i - 1 - from] from being evaluated
                // there.
                base->ColumnInto(model, from, to, b.data());
                // The first field has none before it: no field number is one past this.
                constexpr std::int64_t kNoField = std::numeric_limits<std::int64_t>::min() / 2;
                // Half the lowest 64-bit number, so that field - before can't overflow in the
                // first round.
                std::int64_t before = at > 0 ? std::int64_t{model.FieldAt(at - 1)} : kNoField;
                for (std::size_t i = at; i < to; ++i) {
                    const std::int64_t field = model.FieldAt(i);
                    // Neighbours are judged by field number, not by index: with fields 7, 8, 10
                    // there is a difference at 8 but none at 10, though 8 is the entry just before
                    // it.
                    out[i - first] = field - before == 1
                                         ? b[i - from] - b[i - 1 - from]  // NaN when either is
                                         : kNone;
                    before = field;
                }
            }
            return;
        }
        case Kind::MovingAverage: {
            // A window by field numbers sliding along: each field enters and leaves once.
            // Each block starts its window afresh from the fields before it.
            const int w = std::max(window, 1);
            // A block is at least as long as the window, so the fields reread ahead of a block
            // never outnumber the block itself. With a window of 100000, blocks of 4096 would each
            // reread up to 99999 fields.
            const std::size_t block = std::max(kBlock, static_cast<std::size_t>(w));
            std::vector<double> b;
            for (std::size_t at = first; at < end; at += block) {
                const std::size_t to = std::min(end, at + block);
                std::size_t from = at;
                // The lowest field number still in the window of the block's first field: window 5
                // at field 20 gives 16. Computed in 64 bits so that a wide window can't underflow.
                // Missing numbers make the walk back shorter, not the window longer.
                const std::int64_t lowest = std::int64_t{model.FieldAt(at)} - w + 1;
                while (from > 0 && model.FieldAt(from - 1) >= lowest)
                    --from;
                b.resize(to - from);
                base->ColumnInto(model, from, to, b.data());
                // Starting from zero in each block also keeps the rounding left by adding and
                // subtracting fractions from building up over a long range.
                double sum = 0;
                std::size_t count = 0;
                std::size_t tail = from;
                for (std::size_t i = from; i < to; ++i) {
                    const double v = b[i - from];
                    // A NaN must stay out of the sum: once added, subtracting it again would leave
                    // NaN for the rest of the block.
                    if (!std::isnan(v)) {
                        sum += v;
                        ++count;
                    }
                    const std::int64_t oldest = std::int64_t{model.FieldAt(i)} - w + 1;
                    // Drops what has fallen out of the window. With window 3 and fields 10, 11,
                    // 14, oldest at 14 is 12, so both earlier fields leave and the mean is that of
                    // 14 alone. The loop stops at i at the latest, since w is at least 1.
                    for (; model.FieldAt(tail) < oldest; ++tail) {
                        if (const double gone = b[tail - from]; !std::isnan(gone)) {
                            sum -= gone;
                            --count;
                        }
                    }
                    // Fields before the block just fill the window. A field whose own base is
                    // missing gets none even if others in its window have values; otherwise it
                    // counts itself, so count is at least 1.
                    if (i >= at)
                        out[i - first] = std::isnan(v) ? kNone : sum / static_cast<double>(count);
                }
            }
            return;
        }
        case Kind::Plus:
        case Kind::Minus: {
            // Both sides are read over the same block, so index k means the same field in each; a
            // side that looks further back does so in its own call.
            std::vector<double> a(std::min(kBlock, end - first)), b(a.size());
            for (std::size_t at = first; at < end; at += kBlock) {
                const std::size_t to = std::min(end, at + kBlock);
                base->ColumnInto(model, at, to, a.data());
                other->ColumnInto(model, at, to, b.data());
                for (std::size_t i = at; i < to; ++i) {
                    const std::size_t k = i - at;
                    // NaN on either side carries through, so a field missing one operand has no
                    // result.
                    out[i - first] = kind == Kind::Plus ? a[k] + b[k] : a[k] - b[k];
                }
            }
            return;
        }
        default: {
            // The record's own numbers a block at a time; the rows and their summaries
            // field by field.
            using N = RunModel::Number;
            switch (kind) {
                case Kind::Speed:
                    return model.NumbersInto(N::Speed, first, end, out);
                case Kind::P:
                    return model.NumbersInto(N::P, first, end, out);
                case Kind::B:
                    return model.NumbersInto(N::B, first, end, out);
                case Kind::K:
                    return model.NumbersInto(N::K, first, end, out);
                case Kind::Sum:
                    return model.NumbersInto(N::Sum, first, end, out);
                case Kind::RowCount:
                    return model.NumbersInto(N::RowCount, first, end, out);
                default:
                    // What remains is Centre, Width, MeanCentre and FarthestCentre, which Of works
                    // out straight from the model.
                    for (std::size_t i = first; i < end; ++i) {
                        const std::optional<double> v = Of(model, i);
                        out[i - first] = v ? *v : kNone;
                    }
            }
            return;
        }
    }
}

namespace {

using K = RunValue::Kind;

// One level of a value's name; depth counts the derived values around it.
std::optional<RunValue> ParseLevel(std::string_view name, int depth, ValueParse& why) {
    // Keeps the first refusal, so the innermost cause is what the user sees.
    const auto refuse = [&why](ValueRefusal r, std::string_view part) {
        if (why.refusal == ValueRefusal::None) {
            why.refusal = r;
            why.part = std::string(part);
        }
        return std::nullopt;
    };
    // The outermost level is 0, so depth 16 is still read and 17 is refused. Chains count too, as
    // each sign puts the left part one level deeper: 17 terms joined by signs pass, 18 don't.
    if (depth > kMostValueNesting)
        return refuse(ValueRefusal::TooDeep, name);
    // Reached by "d()" or by a sign with nothing after it, as in "speed+".
    if (name.empty())
        return refuse(ValueRefusal::Unknown, name);
    // The last sign outside parentheses splits a sum or a difference.
    int open = 0;
    // Runs from the last character down to index 1, so a leading sign never splits. Going
    // backwards, ')' opens a nesting and '(' closes it: the '-' in "d(speed-p)" is met with open
    // at 1 and left for the inner level.
    for (std::size_t i = name.size(); i-- > 1;) {
        const char c = name[i];
        if (c == ')')
            ++open;
        else if (c == '(')
            --open;
        else if (open == 0 && (c == '+' || c == '-')) {
            // The left side goes first and the right is skipped if it fails, so the refusal
            // reported is the leftmost.
            const auto left = ParseLevel(name.substr(0, i), depth + 1, why);
            const auto right = left ? ParseLevel(name.substr(i + 1), depth + 1, why) : std::nullopt;
            if (!left || !right)
                return std::nullopt;
            return RunValue::Of(c == '+' ? K::Plus : K::Minus, *left, *right);
        }
    }
    // The whole text must be a number within both bounds; empty text, trailing characters and
    // overflow all give none. Leading zeros are accepted, so "centre_07" is row 7 and is then
    // named "centre_7".
    const auto number = [](std::string_view text, int least, int most) -> std::optional<int> {
        int n = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
            text[0] == '+' || n < least || n > most)
            return std::nullopt;
        return n;
    };
    if (name.back() == ')') {
        const std::size_t at = name.find('(');
        if (at == std::string_view::npos)
            return refuse(ValueRefusal::Unknown, name);
        const std::string_view head = name.substr(0, at);
        // An empty head lands here too, so parentheses that only group, as in "(speed)", are
        // refused.
        if (head != "d" && !head.starts_with("avg"))
            return refuse(ValueRefusal::Unknown, head);
        // Stays empty for "d", which is how the end of this branch tells a difference from an
        // average.
        std::optional<int> window;
        if (head != "d") {
            window = number(head.substr(3), 1, kWidestAverage);
            if (!window)
                return refuse(ValueRefusal::WindowRange, head);
        }
        // The text between the first '(' and the final ')': "d(speed)" has at = 1 and size 8, so 5
        // characters from index 2.
        const auto inner = ParseLevel(name.substr(at + 1, name.size() - at - 2), depth + 1, why);
        if (!inner)
            return std::nullopt;
        return window ? RunValue::Of(K::MovingAverage, *inner, *window)
                      : RunValue::Of(K::Difference, *inner);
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
            // "centre_50" and "centre_x" are both refused as RowRange: once the prefix matches, no
            // other reading is tried.
            if (const auto row = number(name.substr(std::string_view(prefix).size()), 0, 49))
                return RunValue{kind, *row};
            return refuse(ValueRefusal::RowRange, name);
        }
    }
    return refuse(ValueRefusal::Unknown, name);
}

}  // namespace

// The length is checked before any recursion; exactly 200 characters still pass. A name that is
// too long leaves part empty.
ValueParse ParseRunValueExplained(std::string_view name) {
    ValueParse parse;
    if (name.size() > kLongestValueName) {
        parse.refusal = ValueRefusal::TooLong;
        return parse;
    }
    // Each refusal ends the parse (nothing is tried again another way), so a value and a
    // refusal never come together.
    parse.value = ParseLevel(name, 0, parse);
    return parse;
}

std::optional<RunValue> ParseRunValue(std::string_view name) {
    return ParseRunValueExplained(name).value;
}

std::vector<RunValue> StandardValues() {
    using K = RunValue::Kind;
    return {{K::Speed}, {K::P}, {K::B}, {K::K}, {K::Sum}, {K::RowCount}};
}

// Centre and Width need a row to be values at all, so each is offered with row 0.
std::vector<RunValue> OfferedValues() {
    using K = RunValue::Kind;
    return {{K::Speed}, {K::P},        {K::B},         {K::K},
            {K::Sum},   {K::RowCount}, {K::Centre, 0}, {K::Width, 0}};
}

// By name: mean_centre, farthest_centre, d(speed), d(sum), avg10(speed), avg10(sum) and sum-p. The
// longest reach among them is 9 fields, from the averages.
std::vector<RunValue> DerivedValues() {
    using K = RunValue::Kind;
    const RunValue speed{K::Speed}, sum{K::Sum};
    return {{K::MeanCentre},
            {K::FarthestCentre},
            RunValue::Of(K::Difference, speed),
            RunValue::Of(K::Difference, sum),
            RunValue::Of(K::MovingAverage, speed, 10),
            RunValue::Of(K::MovingAverage, sum, 10),
            RunValue::Of(K::Minus, sum, RunValue{K::P})};
}

}  // namespace smartcar
