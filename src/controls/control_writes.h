#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <string>

#include "memo.h"

namespace smartcar {

// Writes that do nothing when the control already holds the value: the polls write every
// few milliseconds and must neither repaint nor move a cursor or a selection.
void SetText(QLineEdit* edit, const QString& text);
void SetCaption(QLabel* label, const QString& text);
void SetMemoText(Memo* memo, const std::string& crlfText);
void ClearMemo(Memo* memo);
// Disabling the focused control leaves the window focused with no control in focus, so a
// button that disables itself does not hand the keyboard to the next control (a memo
// would keep Esc; an edit box would be overwritten by the next key).
void SetEnabled(QWidget* control, bool enabled);

// Texts as the handlers read them: a memo's lines joined by CR LF, a list's chosen item.
std::string ReadText(const QLineEdit* edit);
std::string ReadText(const QComboBox* list);
std::string MemoText(const Memo* memo);

// Record bytes have no fixed code page; each byte is shown as the character of the same
// number, which keeps every byte and every position.
QString RecordText(const std::string& bytes);

}  // namespace smartcar
