#pragma once

#include <QWidget>
#include <initializer_list>
#include <string>

#include "controls/timer.h"

namespace smartcar::test {

// A player's transport state as text: the timer, then each button, "1" on and "0" off.
inline std::string Flags(const Timer& timer, std::initializer_list<const QWidget*> buttons) {
    std::string s(1, timer.Enabled() ? '1' : '0');
    for (const QWidget* b : buttons)
        s += b->isEnabled() ? '1' : '0';
    return s;
}

inline void SetFlags(Timer& timer, std::initializer_list<QWidget*> buttons, const std::string& s) {
    timer.SetEnabled(s[0] == '1');
    std::size_t i = 1;
    for (QWidget* b : buttons)
        b->setEnabled(s[i++] == '1');
}

// The effect of an action as the tables write it: '1' or '0' sets, '-' leaves the flag.
inline std::string Apply(const std::string& before, const std::string& effect) {
    std::string after = before;
    for (std::size_t i = 0; i < effect.size(); ++i) {
        if (effect[i] != '-')
            after[i] = effect[i];
    }
    return after;
}

}  // namespace smartcar::test
