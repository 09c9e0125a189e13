#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <optional>
#include <string>

namespace smartcar {

// A button whose click handler can also be run from code, enabled or not, nested in the
// caller (restart, replay and the picture link rely on that). A click by the user goes
// through the handler dispatch; a click from code lets errors reach the caller's dispatch.
class Button : public QPushButton {
    Q_OBJECT
  public:
    Button(const QString& caption, QWidget* parent);

    void SetClickHandler(std::function<void()> handler) { handler_ = std::move(handler); }
    void Click();  // the handler itself, whatever the enabled state

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::function<void()> handler_;
};

// A multi-line box that keeps Esc for itself, as a memo does, so Esc there does not end
// the program. Its text is read and written with CR LF line ends.
//
// The program's writes are gathered and laid out once, when the handler that made them
// has returned (or the text is read, painted or typed into first): a playback step clears
// every memo and fills it again, and laying out each text twice, or anew when it is the
// same, was most of the step's cost.
class Memo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit Memo(QWidget* parent);

    void Write(const QString& text);  // the text it holds from now on, laid out later
    void Flush();                     // lays out what was written, if it changed
    QString Text() const;             // what it holds, written or typed

  protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    void MatchShapingTo(const QString& text);
    void SetUnshaped(bool unshaped);
    void ReplaceBehindTheCursor(const QString& text);

    std::optional<QString> pending_;
    bool flushQueued_ = false;
    bool unshaped_ = false;
};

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
