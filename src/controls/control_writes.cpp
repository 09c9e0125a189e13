/*
 * Moves text between controls and the program's strings, and enables or disables controls. Setters
 * compare with what the control will really show, after the cut at the first NUL; comparing the
 * uncut text would rewrite the box on each poll.
 */
#include "control_writes.h"

#include "editing.h"

namespace smartcar {

namespace {

QString FromCrlf(const std::string& text) {
    QString shown = RecordText(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// A text is shown up to its first NUL.
QString UpToNul(const QString& text) {
    const auto nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

}  // namespace

void SetText(QLineEdit* edit, const QString& text) {
    const QString shown = UpToNul(text);
    if (edit->text() == shown)
        return;
    edit->setText(shown);
    // Noted after setText, because the edit session reads the new text back from the box.
    NoteProgramWrite(edit);
}

void SetCaption(QLabel* label, const QString& text) {
    const QString shown = UpToNul(text);
    if (label->text() != shown)
        label->setText(shown);
}

void SetMemoText(Memo* memo, const std::string& crlfText) {
    // Line ends are converted before the cut; MemoText turns them back into CR LF.
    memo->Write(UpToNul(FromCrlf(crlfText)));
}

void ClearMemo(Memo* memo) {
    memo->Write(QString());
}

void SetEnabled(QWidget* control, bool enabled) {
    if (control->isEnabled() == enabled)
        return;
    if (!enabled) {
        // Qt would pass the focus on to the next control in the order; the window takes it.
        QWidget* window = control->window();
        QWidget* focused = window->focusWidget();
        // Focus may sit on a child of the control, and it has to move before the disabling, while
        // Qt has not yet passed it on.
        if (focused != nullptr && (focused == control || control->isAncestorOf(focused)))
            window->setFocus(Qt::OtherFocusReason);
    }
    control->setEnabled(enabled);
}

std::string ReadText(const QLineEdit* edit) {
    return edit->text().toStdString();
}

std::string ReadText(const QComboBox* list) {
    return list->currentText().toStdString();
}

std::string MemoText(const Memo* memo) {
    QString text = memo->Text();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text.toStdString();
}

QString RecordText(const std::string& bytes) {
    // The explicit size keeps embedded NULs.
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace smartcar
