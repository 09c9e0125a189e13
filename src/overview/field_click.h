#pragma once

#include <cstdint>
#include <optional>

namespace smartcar {

// A click on a whole-run view goes to its field at once, and may turn out to be the first
// half of a double click, which fits the view instead: this remembers where the playhead
// stood before the click, so that the double click puts it back and leaves the playheads
// where they were. Waiting out the double-click time before acting would make every click
// feel slow.
//
// A double click reaches a widget as a press, a release, a second press and the double
// click: the second press goes to the field again, and the place to go back to is the one
// before the first.
class FieldClick {
  public:
    // Any press of the left button, at `time` ms; presses further apart than `interval`
    // begin anew.
    void Press(std::uint64_t time, int interval) {
        if (time - lastPress_ > static_cast<std::uint64_t>(interval))
            from_.reset();
        lastPress_ = time;
    }
    // The press went to a field; the playhead (the picture's on the pictures' lanes) stood
    // on `from`, a field of the run, or none when it stood on none.
    void Went(std::optional<std::int32_t> from, bool picture) {
        if (from_)
            return;  // the second press of a double click
        from_ = from;
        picture_ = picture;
    }
    struct Back {
        std::int32_t field;
        bool picture;
    };
    // The double click: where the click before it started, once.
    std::optional<Back> TakeBack() {
        const std::optional<std::int32_t> from = from_;
        from_.reset();
        return from ? std::optional(Back{*from, picture_}) : std::nullopt;
    }

  private:
    std::uint64_t lastPress_ = 0;
    std::optional<std::int32_t> from_;
    bool picture_ = false;
};

}  // namespace smartcar
