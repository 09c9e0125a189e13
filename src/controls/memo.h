#pragma once

#include <QPlainTextEdit>
#include <optional>

namespace smartcar {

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

}  // namespace smartcar
