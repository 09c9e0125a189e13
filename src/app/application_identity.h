#pragma once

#include <QString>

namespace smartcar {

// The program's name for its settings and data: ~/.config/smartcar-replay/ and
// ~/.local/share/smartcar-replay/, whatever the executable is called. The title shown on
// the taskbar and in error reports stays the one the executable's name gives.
void SetApplicationIdentity(const QString& title);

// Earlier versions kept their settings under "Unknown Organization" and their data under
// the title: what a user has there is carried over once, where nothing new is kept yet.
// oldTitle is the title those versions ran under. Returns whether anything was carried.
bool CarryOverOldSettings(const QString& oldTitle);

}  // namespace smartcar
