#pragma once

#include <QLineEdit>
#include <string>

namespace smartcar {

// Whether the user is typing into a box: it has had the focus since the user changed its
// text, and neither Enter nor a move of the focus to another control has ended that. Polls
// leave such a box alone and read the text it had when the typing began, so a user who
// clears "50" to type "60" is not interrupted by a report on the empty box. A box the
// program never watched is never being edited.
void WatchEditing(QLineEdit* edit);
bool IsBeingEdited(const QLineEdit* edit);
// The text the polls go by: the box's text, or while it is being edited the text it had
// before the typing began.
std::string PolledText(const QLineEdit* edit);

// Tells the box's watch that the program wrote its text (the control writes call it).
void NoteProgramWrite(QLineEdit* edit);

}  // namespace smartcar
