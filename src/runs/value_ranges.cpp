/*
 * Refresh brings a column with one number per field up to date with a run that grows or changes,
 * and Range gives the least and greatest over a stretch of it. Refresh compares filled masks and
 * the model's revision to find the chunks out of date, and hands adjacent ones together to
 * Evaluate, which reads the values and has Summarise rebuild the blocks above them. Range reads
 * what the last Refresh left, so Refresh has to come first.
 */
#include "value_ranges.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace smartcar {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
// Extremes start at +inf and -inf, so the first finite value replaces both; a least still above
// the greatest means that no value was met.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::uint64_t kAllFilled = ~std::uint64_t{0};
static_assert(ValueRanges::kChunk == 64, "a chunk's filled fields are one 64-bit word");

// How many fields before its own a field's value reads (by index, which never goes back
// further than the field numbers do).
std::size_t Reach(const RunValue& v) {
    // A moving average over 5 fields reads 4 back and a difference of it one more, so 5; a sum or
    // difference of two values reaches as far as the further of them.
    switch (v.kind) {
        case RunValue::Kind::Difference:
            return 1 + Reach(*v.base);
        case RunValue::Kind::MovingAverage:
            return static_cast<std::size_t>(std::max(v.window, 1) - 1) + Reach(*v.base);
        case RunValue::Kind::Plus:
        case RunValue::Kind::Minus:
            return std::max(Reach(*v.base), Reach(*v.other));
        default:
            return 0;
    }
}

}  // namespace

void ValueRanges::Reset() {
    column_.clear();
    filled_.clear();
    chunks_.clear();
    open_ = 0;
    levels_.clear();
}

// Lengthens and does nothing for a smaller count; Refresh starts over when the model has become
// shorter.
void ValueRanges::Grow(std::size_t fields) {
    const std::size_t old = column_.size();
    if (fields <= old)
        return;
    column_.resize(fields, kNone);
    const std::size_t chunks = (fields + kChunk - 1) / kChunk;
    filled_.resize(chunks, 0);
    chunks_.resize(chunks, Chunk::Open);
    std::size_t l = 0;
    // Whole blocks alone get an entry: 1000 fields give levels of 125, 15 and 1 blocks.
    for (std::size_t count = fields / kBranch; count > 0; count /= kBranch, ++l) {
        if (levels_.size() <= l)
            levels_.emplace_back();
        levels_[l].resize(count, Extremes{kInf, -kInf});
    }
    // Blocks made whole by the new fields take in those of their fields already there; the
    // rest hold no value yet, as the blocks start.
    Summarise(old / kBranch * kBranch, old);
}

// Works from the fields up, since each level is built from the one below. lo rounds down and hi
// up, so a block touched in part is rebuilt whole: fields 70 to 74 rebuild blocks 8 and 9, then
// block 1 a level up.
void ValueRanges::Summarise(std::size_t first, std::size_t end) {
    std::size_t lo = first / kBranch;
    std::size_t hi = (end + kBranch - 1) / kBranch;
    for (std::size_t l = 0; l < levels_.size(); ++l) {
        std::vector<Extremes>& level = levels_[l];
        // A tail too short for a whole block has no entry here, and without this limit the loop
        // would run past the level.
        hi = std::min(hi, level.size());
        for (std::size_t b = lo; b < hi; ++b) {
            Extremes e{kInf, -kInf};
            for (std::size_t k = b * kBranch; k < (b + 1) * kBranch; ++k) {
                // NaN compares false: a field without the value is passed over.
                const Extremes below =
                    l == 0 ? Extremes{column_[k], column_[k]} : levels_[l - 1][k];
                e.least = below.least < e.least ? below.least : e.least;
                e.greatest = below.greatest > e.greatest ? below.greatest : e.greatest;
            }
            level[b] = e;
        }
        lo /= kBranch;
        hi = (hi + kBranch - 1) / kBranch;
    }
}

void ValueRanges::Evaluate(const RunModel& model, std::size_t first, std::size_t end) {
    const std::size_t from = first * kChunk;
    const std::size_t to = std::min(end * kChunk, column_.size());
    value_.ColumnInto(model, from, to, column_.data() + from);
    for (std::size_t c = first; c < end; ++c) {
        // Only what was filled before the values were read is taken: the rest waits.
        if (filled_[c] == kAllFilled)
            continue;
        // Clearing these keeps the column in step with the mask: when a later Refresh finds the
        // field filled, the mask differs and the chunk is read again.
        for (std::size_t i = c * kChunk; i < std::min(to, (c + 1) * kChunk); ++i) {
            if (((filled_[c] >> (i % kChunk)) & 1) == 0)
                column_[i] = kNone;
        }
    }
    Summarise(from, to);
}

void ValueRanges::Refresh(const RunModel& model, const RunValue& value) {
    const std::size_t n = model.Size();
    // Taken before any value is read, so that a change landing during the evaluation is left for
    // the next call to ask about.
    const std::uint64_t revision = model.Revision();
    const auto restart = [&] {
        value_ = value;
        valued_ = true;
        model_ = &model;
        // Rounded up to chunks: a reach of 1 to 64 fields gives 1, 65 gives 2, and 0 makes a chunk
        // depend on itself alone.
        reachChunks_ = (Reach(value) + kChunk - 1) / kChunk;
        Reset();
        Grow(n);
    };
    if (!valued_ || model_ != &model || n < column_.size() || !(value_ == value)) {
        restart();
    } else {
        Grow(n);
        if (revision != revision_) {
            // A field filled again: its chunk and those reaching back to it are evaluated
            // again, whatever their filled fields.
            const bool told = model.ChangesSince(revision_, revision, [this](std::size_t i) {
                const std::size_t c = i / kChunk;
                // Values read backwards, so a changed field affects its own chunk and later ones.
                // open_ moves back too, or the scan below would start past the stale chunks.
                for (std::size_t d = c; d <= c + reachChunks_ && d < chunks_.size(); ++d) {
                    chunks_[d] = Chunk::Stale;
                    open_ = std::min(open_, d);
                }
            });
            if (!told)
                restart();
        }
    }
    revision_ = revision;

    while (open_ < chunks_.size() && chunks_[open_] == Chunk::Done)
        ++open_;
    // Chunks before open_ are done, so all filled.
    std::size_t filledBefore = open_;  // consecutive chunks all filled just before c
    std::size_t lastChanged = SIZE_MAX;
    std::size_t span = SIZE_MAX;  // the first of the chunks to evaluate together
    for (std::size_t c = open_; c < chunks_.size(); ++c) {
        if (chunks_[c] == Chunk::Done) {
            if (span != SIZE_MAX)
                Evaluate(model, std::exchange(span, SIZE_MAX), c);
            ++filledBefore;
            continue;
        }
        const std::size_t first = c * kChunk;
        const std::size_t end = std::min(first + kChunk, n);
        std::uint64_t mask = 0;
        for (std::size_t i = first; i < end; ++i) {
            if (model.Record(i) != RecordState::Pending)
                mask |= std::uint64_t{1} << (i - first);
        }
        if (mask != filled_[c] || chunks_[c] == Chunk::Stale)
            lastChanged = c;
        // With a reach of one chunk, a change in chunk 5 has chunk 6 evaluated too, though its own
        // mask is the same.
        const bool evaluate = lastChanged != SIZE_MAX && c - lastChanged <= reachChunks_;
        filled_[c] = mask;
        // A short last chunk stays open even with all its fields filled, since the run may still
        // grow into it.
        const bool full = end - first == kChunk && mask == kAllFilled;
        // The first chunks have fewer than reachChunks_ before them, so min asks for no more than
        // there are.
        chunks_[c] = full && filledBefore >= std::min(c, reachChunks_) ? Chunk::Done : Chunk::Open;
        filledBefore = full ? filledBefore + 1 : 0;
        if (evaluate && span == SIZE_MAX)
            span = c;
        // An up-to-date chunk ends the span; the chunks before it are evaluated in one call, their
        // masks already stored for Evaluate to use.
        if (!evaluate && span != SIZE_MAX)
            Evaluate(model, std::exchange(span, SIZE_MAX), c);
    }
    if (span != SIZE_MAX)
        Evaluate(model, span, chunks_.size());
}

ValueRanges::Extent ValueRanges::Range(std::size_t first, std::size_t end) const {
    end = std::min(end, column_.size());
    if (first >= end)
        return std::nullopt;
    Extremes e{kInf, -kInf};
    const auto takeFields = [&](std::size_t lo, std::size_t hi) {
        for (std::size_t i = lo; i < hi; ++i) {
            e.least = column_[i] < e.least ? column_[i] : e.least;
            e.greatest = column_[i] > e.greatest ? column_[i] : e.greatest;
        }
    };
    const auto takeBlocks = [&](const Extremes* blocks, std::size_t lo, std::size_t hi) {
        for (std::size_t i = lo; i < hi; ++i) {
            e.least = blocks[i].least < e.least ? blocks[i].least : e.least;
            e.greatest = blocks[i].greatest > e.greatest ? blocks[i].greatest : e.greatest;
        }
    };
    // From the fields up: the ends that are not whole blocks at each level, then the blocks
    // between them one level up.
    std::size_t lo = first, hi = end;
    // For [5, 30) of 100 fields, the first pass reads fields 5 to 7 and 24 to 29, the second
    // blocks 1 and 2 of level 0: eleven reads for 25 fields.
    for (std::size_t l = 0;; ++l) {
        const std::size_t up = (lo + kBranch - 1) / kBranch;
        const std::size_t down = hi / kBranch;
        const bool last = l == levels_.size() || up >= down;
        // On the last pass left and right are both hi, so the first take covers what remains and
        // the second is empty.
        const std::size_t left = last ? hi : up * kBranch;
        const std::size_t right = last ? hi : down * kBranch;
        if (l == 0) {
            takeFields(lo, left);
            takeFields(right, hi);
        } else {
            takeBlocks(levels_[l - 1].data(), lo, left);
            takeBlocks(levels_[l - 1].data(), right, hi);
        }
        if (last)
            break;
        lo = up;
        hi = down;
    }
    if (e.least > e.greatest)
        return std::nullopt;
    return std::pair(e.least, e.greatest);
}

std::size_t ValueRanges::Bytes() const {
    // Counts capacity, which is what the vectors hold in memory; a chunk's state is one byte, so
    // it needs no factor.
    std::size_t bytes = column_.capacity() * sizeof(double) +
                        filled_.capacity() * sizeof(std::uint64_t) + chunks_.capacity();
    for (const std::vector<Extremes>& level : levels_)
        bytes += level.capacity() * sizeof(Extremes);
    return bytes;
}

}  // namespace smartcar
