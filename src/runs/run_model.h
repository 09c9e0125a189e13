#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "record_outcome.h"
#include "record_values.h"
#include "records/field_record.h"

namespace smartcar {

// What a field's record gave, as the playback step would show it.
enum class RecordState : std::uint8_t {
    Pending,         // not looked at yet
    Missing,         // no record file
    Decoded,         // every stage went through
    RowsOutOfRange,  // shown as far as the row count, not decoded further
    Failing,         // a stage raised an error
};

enum class PictureState : std::uint8_t { Pending, Missing, Present, Refused };

// The run as a whole, field by field: for every number that has a record or a picture, the
// record's state, the picture's state and the decoded values. Filled by the survey in the
// same pass that checks the files, progressively: the layout (which numbers exist) is set
// once at the start and never moves, then each field is filled by one worker and published
// by its state, so another thread can draw what is known while the survey goes on.
//
// Threads: Begin and AddFiles from one thread; the survey's workers fill (Set*), each
// field from one of them at a time; any number read. A record written again is rewritten
// in place while readers may be reading it: every value is read and written as an atomic
// (relaxed where it costs nothing, acquire and release where order matters), and a
// field's write count is odd while its values change, so a reader that saw the count
// move while it read a value takes the field as pending, as if it had looked a moment
// earlier. ThreadSanitizer checks this in the tests.
//
// Compact columns: a field costs about 232 bytes with all 100 row values (two bytes each;
// a value beyond that range is kept aside).
class RunModel {
  public:
    // Numbers without a record or picture between the first and the last are gaps: both
    // missing, held implicitly.
    // `spare`: room for that many more fields after the last, for a run that is followed
    // while it is written (see AddFiles).
    void Begin(const std::vector<std::int32_t>& records, const std::vector<std::int32_t>& pictures,
               std::size_t spare = 0);
    bool Ready() const { return ready_.load(std::memory_order_acquire); }

    // A record or a picture file that landed since Begin: its field gets a pending record or
    // picture, published at once for readers on other threads. A field after the last one
    // goes at the end while there is room; false when there is none, or when the field would
    // go between others (a model of the run made anew takes it). From one thread at a time,
    // the one that fills the model.
    bool AddFiles(std::int32_t field, bool record, bool picture);
    // Room Begin keeps for fields added later, when it is given none itself.
    void ReserveSpare(std::size_t fields) { spareWanted_ = fields; }
    // Counts the changes to fields already filled (a record rewritten, a picture that came
    // after its record): whatever summarises fields by index summarises those anew.
    std::uint64_t Revision() const { return revision_.load(std::memory_order_acquire); }
    // Calls changed(index) for each change in revisions [from, to); false when they are too
    // many to tell (more than kChangesKept behind), when everything is to be made anew.
    static constexpr std::uint64_t kChangesKept = 1024;
    template <class Changed>
    bool ChangesSince(std::uint64_t from, std::uint64_t to, Changed changed) const {
        if (to < from || to - from > kChangesKept)
            return false;
        for (std::uint64_t r = from; r < to; ++r)
            changed(changes_[r % kChangesKept].load(std::memory_order_acquire));
        // A writer may have lapped what was read meanwhile. Counted when taken, before its
        // slot is written: revision from + kChangesKept, taken but not yet published, may
        // already be over the first slot read. A slot read that a writer had written over
        // was written after its revision was taken (a release after it), so the acquire
        // above makes that taking seen here.
        return taken_.load(std::memory_order_acquire) - from <= kChangesKept;
    }
    void AddRecordMessage(std::int32_t field, std::string message);
    void AddPictureMessage(std::int32_t field, std::string message);

    // Filled from a worker: a record's outcome and its values as the export writes them.
    void SetRecord(std::int32_t field, const RecordOutcome& outcome, const RecordValues& values);
    // The same for a record given as its decoded stages (a run made up field by field):
    // its values where the stages reached them.
    void SetRecord(std::int32_t field, const RecordOutcome& outcome, const FieldRecord& record);
    void SetPicture(std::int32_t field, bool refused);
    // A record or picture file that went away (deleted, moved off): its field has none now.
    void SetGone(std::int32_t field, bool picture);
    // The messages of failing records and pictures, once the survey has them all.
    void SetMessages(std::unordered_map<std::int32_t, std::string> records,
                     std::unordered_map<std::int32_t, std::string> pictures);

    // The fields held, ascending; empty until Ready().
    std::size_t Size() const { return size_.load(std::memory_order_acquire); }
    std::int32_t FieldAt(std::size_t i) const { return fields_[i]; }
    std::optional<std::size_t> IndexOf(std::int32_t field) const;
    // The first and last of the first n fields that have a record or a picture (files
    // that went away leave theirs missing at the ends); none when no field has either.
    std::optional<std::pair<std::int32_t, std::int32_t>> Ends(std::size_t n) const;
    std::optional<std::pair<std::int32_t, std::int32_t>> Ends() const { return Ends(Size()); }
    // The index of the first field held at or after `field` (Size() when none).
    std::size_t LowerBound(std::int32_t field) const;
    // The same for a field known to be held at or after index `hint`: a search that costs
    // the distance's logarithm, not the run's.
    std::size_t LowerBoundFrom(std::size_t hint, std::int32_t field) const;

    RecordState Record(std::size_t i) const {
        return static_cast<RecordState>(recordState_[i].load(std::memory_order_acquire) & 7);
    }
    PictureState Picture(std::size_t i) const {
        return static_cast<PictureState>(pictureState_[i].load(std::memory_order_acquire));
    }
    // The decoding stage a failing record stopped at, as smartcar-records names it.
    std::string FailedStage(std::size_t i) const;
    std::string RecordMessage(std::int32_t field) const;
    std::string PictureMessage(std::int32_t field) const;

    // Values, present wherever the record's text for them converts (RecordValues).
    std::optional<std::int32_t> Speed(std::size_t i) const;
    // The row count field N as the record holds it (the last row's index, as 有效行数 shows).
    std::optional<std::int32_t> RowCountValue(std::size_t i) const;
    // The row slots there are: N + 1 where N is in 0 .. 49, else 0.
    int Rows(std::size_t i) const;
    std::optional<std::int32_t> P(std::size_t i) const;
    std::optional<std::int32_t> B(std::size_t i) const;
    std::optional<std::int32_t> K(std::size_t i) const;
    std::optional<std::int32_t> Sum(std::size_t i) const;
    std::optional<std::int32_t> Centre(std::size_t i, int row) const;
    std::optional<std::int32_t> Width(std::size_t i, int row) const;

    // One of the record's own numbers for the fields [first, end) (end within Size()),
    // NaN where a field has none: what the accessors above give, a block at a time, so a
    // column costs its reads and one look at each field's state before and after.
    enum class Number : std::uint8_t { Speed, RowCount, P, B, K, Sum };
    void NumbersInto(Number which, std::size_t first, std::size_t end, double* out) const;

    // Resident bytes of the columns, for the benchmarks.
    std::size_t Bytes() const;

  private:
    // What a field's record holds; its row slots are there, each a value or kNone, for
    // the rows its row count gives (Rows).
    enum Have : std::uint8_t {
        kHaveSpeed = 1,
        kHaveRows = 2,
        kHaveSum = 4,
        kHaveP = 8,
        kHaveB = 16,
        kHaveK = 32,
    };
    static constexpr std::int16_t kWide = INT16_MIN;      // the value is kept aside
    static constexpr std::int16_t kNone = INT16_MIN + 1;  // the row's text does not convert
    // What read() gives for a field that has `what`, read whole: the field's state and
    // write count the same before and after.
    template <class Read>
    std::optional<std::int32_t> Stable(std::size_t i, Have what, Read read) const;
    static int RowsFrom(std::int32_t last);
    std::optional<std::int32_t> Value(std::size_t i, Have what,
                                      const std::vector<std::int32_t>& column) const;
    template <class T>
    static T Load(const T& value);
    template <class T>
    static void Store(T& into, T value) {
        std::atomic_ref<T>(into).store(value, std::memory_order_release);
    }
    void StoreRow(std::size_t i, std::size_t slot, std::optional<std::int32_t> value);
    std::optional<std::int32_t> RowValue(std::size_t i, std::size_t slot) const;

    std::atomic<bool> ready_{false};
    std::atomic<std::size_t> size_{0};
    // Revisions published: every change below it has its slot written.
    std::atomic<std::uint64_t> revision_{0};
    // Revisions taken by the workers that mark changes, several at once: each takes the
    // next, writes its slot, then publishes in the order they were taken.
    std::atomic<std::uint64_t> taken_{0};
    std::unique_ptr<std::atomic<std::size_t>[]> changes_ =
        std::make_unique<std::atomic<std::size_t>[]>(kChangesKept);
    void MarkChanged(std::size_t i);
    // Room for `capacity_` fields, the first Size() of them published.
    std::size_t capacity_ = 0;
    std::size_t spareWanted_ = 0;
    std::vector<std::int32_t> fields_;
    // A field's record state (the low three bits) and its writes, counted in the high five,
    // odd while one goes on: a reader would have to stall for 16 rewrites of one record
    // within one value's read to be fooled.
    std::unique_ptr<std::atomic<std::uint8_t>[]> recordState_;
    static std::uint8_t WritesOf(std::uint8_t state) { return state >> 3; }
    void SetRecordState(std::size_t i, RecordState state, int writes) {
        recordState_[i].store(
            static_cast<std::uint8_t>(static_cast<int>(state) | (writes & 31) << 3),
            std::memory_order_release);
    }
    std::unique_ptr<std::atomic<std::uint8_t>[]> pictureState_;
    std::vector<std::uint8_t> have_;
    std::vector<std::uint8_t> stage_;
    std::vector<std::int32_t> speed_, lastRow_, p_, b_, k_, sum_;
    // Centres, then widths, a field; written before they are read (their flags say so), so
    // never cleared: the survey touches each page once.
    std::unique_ptr<std::int16_t[]> rows_;

    mutable std::mutex asideLock_;
    std::unordered_map<std::uint64_t, std::int32_t> wide_;
    std::unordered_map<std::int32_t, std::string> recordMessages_;
    std::unordered_map<std::int32_t, std::string> pictureMessages_;
};

// The values are read field after field by statistics and plots: inline, so that a
// column of them costs its reads.
// A value read while a write may go on. Normally relaxed, the reads ordered before the
// state's second look by a fence (on x86 no instruction, only the compiler kept from
// moving them); ThreadSanitizer has no model of fences, so under it each read is an
// acquire, which orders the same.
#if defined(__SANITIZE_THREAD__)
constexpr std::memory_order kValueRead = std::memory_order_acquire;
inline void ValuesRead() {}
#else
constexpr std::memory_order kValueRead = std::memory_order_relaxed;
inline void ValuesRead() {
    std::atomic_thread_fence(std::memory_order_acquire);
}
#endif

template <class T>
inline T RunModel::Load(const T& value) {
    return std::atomic_ref<T>(const_cast<T&>(value)).load(kValueRead);
}

template <class Read>
inline std::optional<std::int32_t> RunModel::Stable(std::size_t i, Have what, Read read) const {
    // Acquire: the values below were published before the state read here. A record being
    // written is pending meanwhile, so a field that is neither pending nor missing was
    // whole when its state was read.
    const std::uint8_t before = recordState_[i].load(std::memory_order_acquire);
    const auto state = static_cast<RecordState>(before & 7);
    if (state == RecordState::Pending || state == RecordState::Missing ||
        (Load(have_[i]) & what) == 0)
        return std::nullopt;
    const std::optional<std::int32_t> value = read();
    ValuesRead();
    // The same state and write count: no write began meanwhile.
    if (recordState_[i].load(std::memory_order_relaxed) != before)
        return std::nullopt;
    return value;
}

inline std::optional<std::int32_t> RunModel::Value(std::size_t i, Have what,
                                                   const std::vector<std::int32_t>& column) const {
    return Stable(i, what, [&] { return std::optional(Load(column[i])); });
}

inline int RunModel::RowsFrom(std::int32_t last) {
    return last >= 0 && last < kRowLimit ? last + 1 : 0;
}

inline std::optional<std::int32_t> RunModel::Speed(std::size_t i) const {
    return Value(i, kHaveSpeed, speed_);
}

inline std::optional<std::int32_t> RunModel::RowCountValue(std::size_t i) const {
    return Value(i, kHaveRows, lastRow_);
}

inline int RunModel::Rows(std::size_t i) const {
    const std::optional<std::int32_t> last = RowCountValue(i);
    return last ? RowsFrom(*last) : 0;
}

inline std::optional<std::int32_t> RunModel::P(std::size_t i) const {
    return Value(i, kHaveP, p_);
}
inline std::optional<std::int32_t> RunModel::B(std::size_t i) const {
    return Value(i, kHaveB, b_);
}
inline std::optional<std::int32_t> RunModel::K(std::size_t i) const {
    return Value(i, kHaveK, k_);
}
inline std::optional<std::int32_t> RunModel::Sum(std::size_t i) const {
    return Value(i, kHaveSum, sum_);
}

}  // namespace smartcar
