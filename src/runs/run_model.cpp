/*
 * Keeps a run as parallel columns, indexed by a field's position in fields_, that other threads
 * may read while workers fill them. Begin sizes the columns once, with spare room, so that
 * AddFiles can append without moving memory under a reader. SetRecord writes a field's values
 * between two changes of its state byte, and the value readers compare that byte before and after.
 * MarkChanged records changed indexes in a ring for ChangesSince. Messages, and row values too
 * wide for two bytes, live in maps under asideLock_.
 */
#include "run_model.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <thread>

#include "records/integer_text.h"

namespace smartcar {

namespace {

constexpr std::size_t kRows = static_cast<std::size_t>(kRowLimit);
// With 50 rows a field has 100 slots: row 3 of the field at index 2 has its centre at 2 * 100 + 3
// = 203 and its width 50 further, at 253.
constexpr std::size_t kSlots = 2 * kRows;  // centres, then widths

// The stages a record can fail at, in their order; the model keeps the index.
constexpr const char* kStages[] = {"",       "ReadRecordLine", "DecodeRowCount", "DecodeCentres",
                                   "SumPbk", "DecodeWidths"};

// An empty or unknown stage gives 0, which FailedStage turns back into an empty string.
std::uint8_t StageIndex(const std::string& stage) {
    for (std::size_t s = 1; s < std::size(kStages); ++s) {
        if (stage == kStages[s])
            return static_cast<std::uint8_t>(s);
    }
    return 0;
}

}  // namespace

// Both lists must ascend, and the model must not have been begun before, since the union is
// appended to fields_.
void RunModel::Begin(const std::vector<std::int32_t>& records,
                     const std::vector<std::int32_t>& pictures, std::size_t spare) {
    std::set_union(records.begin(), records.end(), pictures.begin(), pictures.end(),
                   std::back_inserter(fields_));
    fields_.erase(std::unique(fields_.begin(), fields_.end()), fields_.end());
    const std::size_t n = fields_.size();
    // The larger of the two wishes counts, not their sum: 200 fields with spare 0 and 500 reserved
    // make room for 700.
    capacity_ = n + std::max(spare, spareWanted_);
    // Sized to the full capacity now, so a later field is written into an existing element and the
    // vector never reallocates. The elements past Size() are not in order, so searches must stop
    // there.
    fields_.resize(capacity_);
    recordState_ = std::make_unique<std::atomic<std::uint8_t>[]>(capacity_);
    pictureState_ = std::make_unique<std::atomic<std::uint8_t>[]>(capacity_);
    // Both lists ascend, as the union does: one walk tells each field's files.
    auto record = records.begin();
    auto picture = pictures.begin();
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t f = fields_[i];
        const bool hasRecord = record != records.end() && *record == f;
        const bool hasPicture = picture != pictures.end() && *picture == f;
        record += hasRecord ? 1 : 0;
        picture += hasPicture ? 1 : 0;
        recordState_[i].store(
            static_cast<std::uint8_t>(hasRecord ? RecordState::Pending : RecordState::Missing),
            std::memory_order_relaxed);
        pictureState_[i].store(
            static_cast<std::uint8_t>(hasPicture ? PictureState::Pending : PictureState::Missing),
            std::memory_order_relaxed);
    }
    have_.assign(capacity_, 0);
    stage_.assign(capacity_, 0);
    for (auto* column : {&speed_, &lastRow_, &p_, &b_, &k_, &sum_})
        column->assign(capacity_, 0);
    rows_ = std::make_unique_for_overwrite<std::int16_t[]>(capacity_ * kSlots);
    // The relaxed stores above become visible through this release: a reader that sees the size
    // through Size() also sees the columns filled. The ready flag comes last for the same reason.
    size_.store(n, std::memory_order_release);
    ready_.store(true, std::memory_order_release);
}

bool RunModel::AddFiles(std::int32_t field, bool record, bool picture) {
    if (!Ready())
        return false;
    if (const auto at = IndexOf(field)) {
        // A file of a field already held: pending until it is read, unless it is already.
        if (record && Record(*at) == RecordState::Missing) {
            // The write count is carried over, not reset: no values change here, and a record that
            // returns after SetGone must not bring back a state byte that a reader saw before it
            // went.
            SetRecordState(*at, RecordState::Pending,
                           WritesOf(recordState_[*at].load(std::memory_order_relaxed)));
            MarkChanged(*at);
        }
        if (picture && Picture(*at) == PictureState::Missing) {
            pictureState_[*at].store(static_cast<std::uint8_t>(PictureState::Pending),
                                     std::memory_order_release);
            MarkChanged(*at);
        }
        return true;
    }
    const std::size_t n = Size();
    // The field is not held, so one below the last would have to be inserted, which would move the
    // indexes readers use. With 10, 20, 30 held, 25 is refused and 31 is taken if there is room.
    if (n == capacity_ || (n > 0 && field < fields_[n - 1]))
        return false;
    fields_[n] = field;
    Store(have_[n], std::uint8_t{0});
    recordState_[n].store(
        static_cast<std::uint8_t>(record ? RecordState::Pending : RecordState::Missing),
        std::memory_order_relaxed);
    pictureState_[n].store(
        static_cast<std::uint8_t>(picture ? PictureState::Pending : PictureState::Missing),
        std::memory_order_relaxed);
    // Published last: a reader that finds index n within Size() finds its number and both states
    // written.
    size_.store(n + 1, std::memory_order_release);
    return true;
}

// Takes a revision, writes the index into that revision's slot, then publishes. The ring has
// kChangesKept slots, so revision 1024 writes over the slot of revision 0; a reader further behind
// than that cannot be told what changed.
void RunModel::MarkChanged(std::size_t i) {
    // Workers mark at once: a load and a store of the revision would give two of them the
    // same slot and lose a change.
    const std::uint64_t r = taken_.fetch_add(1, std::memory_order_relaxed);
    changes_[r % kChangesKept].store(i, std::memory_order_release);
    // Published in order, so a reader told revision r + 1 finds every slot below written. A
    // worker waits here only while one that took an earlier revision is between its two
    // steps.
    std::uint64_t published = r;
    while (!revision_.compare_exchange_weak(published, r + 1, std::memory_order_release,
                                            std::memory_order_relaxed)) {
        // A failed exchange has put the current revision into published. It is set back to r, or
        // the next try could succeed out of turn and publish a slot that another worker has not
        // written yet.
        published = r;
        std::this_thread::yield();
    }
}

void RunModel::AddRecordMessage(std::int32_t field, std::string message) {
    const std::lock_guard lock(asideLock_);
    recordMessages_[field] = std::move(message);
}

void RunModel::AddPictureMessage(std::int32_t field, std::string message) {
    const std::lock_guard lock(asideLock_);
    pictureMessages_[field] = std::move(message);
}

std::optional<std::size_t> RunModel::IndexOf(std::int32_t field) const {
    const std::size_t i = LowerBound(field);
    // The bound is checked first: for a number past the last field LowerBound gives Size(), where
    // there is only spare room or nothing.
    if (i < Size() && fields_[i] == field)
        return i;
    return std::nullopt;
}

// Looks inward from each end, so its cost is the number of emptied fields there. With 4, 5, 6 held
// and both files of 4 gone, the ends are 5 and 6.
std::optional<std::pair<std::int32_t, std::int32_t>> RunModel::Ends(std::size_t n) const {
    n = std::min(n, Size());
    const auto held = [this](std::size_t i) {
        return Record(i) != RecordState::Missing || Picture(i) != PictureState::Missing;
    };
    std::size_t first = 0;
    while (first < n && !held(first))
        ++first;
    // This also covers an n of 0, for which n - 1 below would wrap round.
    if (first == n)
        return std::nullopt;
    std::size_t last = n - 1;
    while (!held(last))
        --last;
    return std::pair(fields_[first], fields_[last]);
}

std::size_t RunModel::LowerBound(std::int32_t field) const {
    if (!Ready())
        return 0;
    const auto end = fields_.begin() + static_cast<std::ptrdiff_t>(Size());
    return static_cast<std::size_t>(std::lower_bound(fields_.begin(), end, field) -
                                    fields_.begin());
}

std::size_t RunModel::LowerBoundFrom(std::size_t hint, std::int32_t field) const {
    const std::size_t n = Size();
    // The hint is checked, not believed: the field before it must be smaller. A hint that does not
    // hold costs a full search but gives the same answer.
    if (hint > n || (hint > 0 && fields_[hint - 1] >= field))
        return LowerBound(field);
    // Galloping: steps that double until past the field, then a search within the last.
    std::size_t step = 1, low = hint, high = hint;
    // From hint 0 to a field at index 9 of a long run, high goes 0, 1, 3, 7, 15 and low ends at 8,
    // so the search covers indexes 8 to 14. Were all of these smaller, the answer would be high
    // itself.
    while (high < n && fields_[high] < field) {
        low = high + 1;
        high = std::min(n, high + step);
        step *= 2;
    }
    return static_cast<std::size_t>(
        std::lower_bound(fields_.begin() + static_cast<std::ptrdiff_t>(low),
                         fields_.begin() + static_cast<std::ptrdiff_t>(high), field) -
        fields_.begin());
}

// A field the model does not hold is ignored, so AddFiles or Begin has to come first.
void RunModel::SetRecord(std::int32_t field, const RecordOutcome& outcome,
                         const RecordValues& values) {
    const auto at = IndexOf(field);
    if (!at)
        return;
    const std::size_t i = *at;
    // Filled before: the record was rewritten. Readers see it pending while its values
    // change, and summaries made of it are made anew. The write count is odd meanwhile;
    // the stores below are releases, so a reader that sees one of them sees it odd too.
    const std::uint8_t writes = WritesOf(recordState_[i].load(std::memory_order_relaxed));
    const RecordState before = Record(i);
    SetRecordState(i, RecordState::Pending, writes + 1);
    if (before != RecordState::Pending && before != RecordState::Missing)
        MarkChanged(i);
    std::uint8_t have = 0;
    const auto keep = [&have](const std::optional<std::int32_t>& value, Have flag,
                              std::vector<std::int32_t>& column, std::size_t at) {
        // An absent value leaves its column as it was. Its flag stays out of have, and that is
        // what keeps a number from an earlier write from being read.
        if (value) {
            have |= flag;
            Store(column[at], *value);
        }
    };
    keep(values.speed, kHaveSpeed, speed_, i);
    keep(values.rowCount, kHaveRows, lastRow_, i);
    keep(values.p, kHaveP, p_, i);
    keep(values.b, kHaveB, b_, i);
    keep(values.k, kHaveK, k_, i);
    keep(values.sum, kHaveSum, sum_, i);
    // Every slot the row count makes readable is written: those the values do not reach
    // (a record that failed before its rows) have none, never what the memory held.
    const std::size_t readable =
        values.rowCount && *values.rowCount >= 0 && *values.rowCount < kRowLimit
            ? static_cast<std::size_t>(*values.rowCount) + 1
            : 0;
    const std::size_t given = std::min(static_cast<std::size_t>(values.rows), kRows);
    // A row count of 9 with 4 rows given makes 10 slots readable: rows 0 to 3 get their values, 4
    // to 9 are marked as having none, and those from 10 on stay untouched, since no reader goes
    // there.
    for (std::size_t r = 0; r < std::max(given, readable); ++r) {
        StoreRow(i, r, r < given ? values.centres[r] : std::nullopt);
        StoreRow(i, kRows + r, r < given ? values.widths[r] : std::nullopt);
    }
    Store(have_[i], have);
    Store(stage_[i], StageIndex(outcome.failedStage));
    RecordState state = RecordState::Decoded;
    // An error outranks the range, so a record with both is Failing. Without an error, a range
    // that was never judged counts as Decoded.
    if (!outcome.error.empty()) {
        state = RecordState::Failing;
    } else if (outcome.rowsInRange && !*outcome.rowsInRange) {
        state = RecordState::RowsOutOfRange;
    }
    // The count is even again, which ends the write. It wraps within its five bits: a write that
    // starts at 30 goes through 31 to 0.
    SetRecordState(i, state, writes + 2);
}

void RunModel::SetRecord(std::int32_t field, const RecordOutcome& outcome,
                         const FieldRecord& record) {
    RecordValues v;
    // The range being judged at all shows that the row count was decoded. A count of 70 is kept as
    // a number but gives no rows, while 9 gives 10 rows.
    if (outcome.rowsInRange) {
        v.rowCount = record.LastRowIndex;
        v.rows = *outcome.rowsInRange ? record.LastRowIndex + 1 : 0;
    }
    v.speed = outcome.speed;
    for (std::size_t r = 0; r < static_cast<std::size_t>(v.rows); ++r) {
        if (outcome.centres)
            v.centres[r] = record.RowCentres[r];
        if (outcome.widths)
            v.widths[r] = record.RowWidths[r];
    }
    if (outcome.sum) {
        // The sum went through, so each of the three converts.
        v.p = ParseRecordField(record.PText);
        v.b = ParseRecordField(record.BText);
        v.k = ParseRecordField(record.KText);
        v.sum = outcome.sum;
    }
    SetRecord(field, outcome, v);
}

// No values hang on a picture's state, so a single store publishes it without a write count. The
// reason for a refusal is added separately, with AddPictureMessage.
void RunModel::SetPicture(std::int32_t field, bool refused) {
    if (const auto at = IndexOf(field)) {
        pictureState_[*at].store(
            static_cast<std::uint8_t>(refused ? PictureState::Refused : PictureState::Present),
            std::memory_order_release);
    }
}

// The field keeps its place, so the indexes of the others hold. A record's values also stay in the
// columns, but the Missing state stops readers from taking them.
void RunModel::SetGone(std::int32_t field, bool picture) {
    const auto at = IndexOf(field);
    if (!at)
        return;
    if (picture) {
        pictureState_[*at].store(static_cast<std::uint8_t>(PictureState::Missing),
                                 std::memory_order_release);
    } else {
        SetRecordState(*at, RecordState::Missing,
                       WritesOf(recordState_[*at].load(std::memory_order_relaxed)));
    }
    // Marked after the state is stored, so a reader that learns of this revision finds the file
    // missing.
    MarkChanged(*at);
    const std::lock_guard lock(asideLock_);
    (picture ? pictureMessages_ : recordMessages_).erase(field);
}

// Both maps are replaced whole: a message added one by one before this call is lost, one added
// after it stays.
void RunModel::SetMessages(std::unordered_map<std::int32_t, std::string> records,
                           std::unordered_map<std::int32_t, std::string> pictures) {
    const std::lock_guard lock(asideLock_);
    recordMessages_ = std::move(records);
    pictureMessages_ = std::move(pictures);
}

std::string RunModel::FailedStage(std::size_t i) const {
    if (Record(i) != RecordState::Failing)
        return {};
    // The index means something only for a failing record; for the other states the check above
    // has already answered.
    return kStages[std::min<std::size_t>(Load(stage_[i]), std::size(kStages) - 1)];
}

// Returns a copy made under the lock, because another thread may replace or erase the entry as
// soon as the lock is released.
std::string RunModel::RecordMessage(std::int32_t field) const {
    const std::lock_guard lock(asideLock_);
    const auto m = recordMessages_.find(field);
    return m == recordMessages_.end() ? std::string() : m->second;
}

std::string RunModel::PictureMessage(std::int32_t field) const {
    const std::lock_guard lock(asideLock_);
    const auto m = pictureMessages_.find(field);
    return m == pictureMessages_.end() ? std::string() : m->second;
}

std::optional<std::int32_t> RunModel::Centre(std::size_t i, int row) const {
    // The row count is read inside the same Stable read as the value, so both come from one write.
    // Checked beforehand, a count from before a rewrite could let through a row the new record
    // lacks.
    return Stable(i, kHaveRows, [&]() -> std::optional<std::int32_t> {
        if (row < 0 || row >= RowsFrom(Load(lastRow_[i])))
            return std::nullopt;
        return RowValue(i, static_cast<std::size_t>(row));
    });
}

std::optional<std::int32_t> RunModel::Width(std::size_t i, int row) const {
    return Stable(i, kHaveRows, [&]() -> std::optional<std::int32_t> {
        if (row < 0 || row >= RowsFrom(Load(lastRow_[i])))
            return std::nullopt;
        // Widths follow all the centres of the field, hence the offset of kRows.
        return RowValue(i, kRows + static_cast<std::size_t>(row));
    });
}

// The two lowest 16-bit numbers serve as marks, so values from -32766 to 32767 are stored
// directly. 40000 goes aside, and so does -32767, which would otherwise read as no value.
void RunModel::StoreRow(std::size_t i, std::size_t slot, std::optional<std::int32_t> value) {
    std::int16_t& at = rows_[i * kSlots + slot];
    if (!value) {
        Store(at, kNone);
    } else if (*value > kNone && *value <= INT16_MAX) {
        Store(at, static_cast<std::int16_t>(*value));
    } else {
        // Aside first: a reader that sees the mark finds the value.
        {
            const std::lock_guard lock(asideLock_);
            // The key is the slot's position in rows_, so it is unique over all fields. An entry
            // may outlast a rewrite with a smaller value, but it is read only while the slot holds
            // kWide.
            wide_[std::uint64_t{i} * kSlots + slot] = *value;
        }
        Store(at, kWide);
    }
}

std::optional<std::int32_t> RunModel::RowValue(std::size_t i, std::size_t slot) const {
    const std::int16_t v = Load(rows_[i * kSlots + slot]);
    if (v == kNone)
        return std::nullopt;
    if (v != kWide)
        return v;
    const std::lock_guard lock(asideLock_);
    // The entry is there: it was stored before the mark, and nothing erases from this map.
    return wide_.at(std::uint64_t{i} * kSlots + slot);
}

// The value for index i goes to out[i - first], so out needs room for end - first numbers.
void RunModel::NumbersInto(Number which, std::size_t first, std::size_t end, double* out) const {
    constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
    // Pairs the flag that says a number is present with the column that holds it; Sum leaves the
    // switch and takes the return after it.
    const auto [what, column] = [&]() -> std::pair<Have, const std::vector<std::int32_t>*> {
        switch (which) {
            case Number::Speed:
                return {kHaveSpeed, &speed_};
            case Number::RowCount:
                return {kHaveRows, &lastRow_};
            case Number::P:
                return {kHaveP, &p_};
            case Number::B:
                return {kHaveB, &b_};
            case Number::K:
                return {kHaveK, &k_};
            case Number::Sum:
                break;
        }
        return {kHaveSum, &sum_};
    }();
    const std::atomic<std::uint8_t>* state = recordState_.get();
    const std::uint8_t* have = have_.data();
    const std::int32_t* values = column->data();
    // A block at a time: each field's state then its value, then a second look at each
    // state, as Stable reads one field. A field rewritten meanwhile changed its state (its
    // write count moves), so it is taken as pending. The states are bytes the first look
    // just brought in, so the second costs little beside the values.
    constexpr std::size_t kBlock = 256;
    std::uint8_t before[kBlock];
    // For indexes 100 up to 700 the blocks are 100 to 355, 356 to 611 and 612 to 699; before is
    // filled afresh for each.
    for (std::size_t at = first; at < end; at += kBlock) {
        const std::size_t to = std::min(end, at + kBlock);
        for (std::size_t i = at; i < to; ++i) {
            const std::uint8_t b = state[i].load(std::memory_order_acquire);
            before[i - at] = b;
            const auto s = static_cast<RecordState>(b & 7);
            const bool held = s != RecordState::Pending && s != RecordState::Missing &&
                              (Load(have[i]) & what) != 0;
            out[i - first] = held ? Load(values[i]) : kNoValue;
        }
        // Keeps the value reads above ahead of the second look below. If they could slip past it,
        // a value from a newer write might go unnoticed.
        ValuesRead();
        for (std::size_t i = at; i < to; ++i) {
            if (state[i].load(std::memory_order_relaxed) != before[i - at])
                out[i - first] = kNoValue;
        }
    }
}

// Seven 32-bit numbers (the field and six columns), four single bytes and 100 row slots of two
// bytes make 28 + 4 + 200 = 232 bytes a field. Spare room is counted too, values kept aside at a
// flat 32 bytes each, and messages not at all.
std::size_t RunModel::Bytes() const {
    const std::size_t n = fields_.size();
    return n * (sizeof(std::int32_t) * 7 + 4 * sizeof(std::uint8_t) +
                kSlots * sizeof(std::int16_t)) +
           wide_.size() * 32;
}

}  // namespace smartcar
