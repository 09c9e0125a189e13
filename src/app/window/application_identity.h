#pragma once

#include <QString>

namespace smartcar {

// The program's name for its settings and data: ~/.config/smartcar-replay/ and
// ~/.local/share/smartcar-replay/, whatever the executable is called. The title shown in
// error reports stays the one the executable's name gives (the window hands it on).
void SetApplicationIdentity();

// Earlier versions kept their settings under "Unknown Organization" and their data under
// the title: what a user has there is carried over once, where nothing new is kept yet.
// oldTitle is the title those versions ran under. Returns whether anything was carried.
bool CarryOverOldSettings(const QString& oldTitle);

}  // namespace smartcar
