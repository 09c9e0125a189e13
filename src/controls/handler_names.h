#pragma once

namespace smartcar {

// A timer of the window as the program and the user know it: its design name, on which the
// dispatch point, the status line and the error report's silencing all key, and the words
// the status line and the error box use for it. The one table of them is below, so that a
// rename cannot part the handler from its words. (A button's design name is its object
// name and its words are its caption.)
struct HandlerName {
    const char* design;
    const char* words;  // null: its failures are named by the design name
};

namespace handlers {
inline constexpr HandlerName Maintimer{"Maintimer", "数据播放"};
inline constexpr HandlerName Timer1{"Timer1", "场数"};
inline constexpr HandlerName Timer2{"Timer2", "播放速度"};
inline constexpr HandlerName Timer3{"Timer3", "时钟"};
inline constexpr HandlerName Timer4{"Timer4", "速度给定值"};
inline constexpr HandlerName Timer5{"Timer5", nullptr};  // no handler in the design
inline constexpr HandlerName Timer6{"Timer6", "图像播放速度"};
inline constexpr HandlerName ImageTimer{"ImageTimer", "图像播放"};
inline constexpr HandlerName Link{"Link", nullptr};  // no handler in the design

// Beyond the design: what keeps the strip of the run on the playheads.
inline constexpr HandlerName StripPoll{"StripPoll", "运行全程"};

inline constexpr HandlerName kTimers[] = {Maintimer, Timer1, Timer2, Timer3,     Timer4,
                                          Timer5,    Timer6, Link,   ImageTimer, StripPoll};
}  // namespace handlers

}  // namespace smartcar
