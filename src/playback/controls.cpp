#include "controls.h"

#include <QKeyEvent>

#include "handler_dispatch.h"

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

Button::Button(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    connect(this, &QPushButton::clicked, this,
            [this] { RunHandler(objectName().toStdString(), HandlerKind::Click, handler_); });
}

void Button::Click() {
    if (handler_)
        handler_();
}

void Button::keyPressEvent(QKeyEvent* event) {
    // Outside a dialog Qt's buttons take only Space; the window's buttons take Enter too.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void Memo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SetText(QLineEdit* edit, const QString& text) {
    const QString shown = UpToNul(text);
    if (edit->text() != shown)
        edit->setText(shown);
}

void SetCaption(QLabel* label, const QString& text) {
    const QString shown = UpToNul(text);
    if (label->text() != shown)
        label->setText(shown);
}

void SetMemoText(Memo* memo, const std::string& crlfText) {
    const QString shown = UpToNul(FromCrlf(crlfText));
    if (memo->toPlainText() != shown)
        memo->setPlainText(shown);
}

void ClearMemo(Memo* memo) {
    if (!memo->document()->isEmpty())
        memo->clear();
}

void SetEnabled(QWidget* control, bool enabled) {
    if (control->isEnabled() != enabled)
        control->setEnabled(enabled);
}

std::string ReadText(const QLineEdit* edit) {
    return edit->text().toStdString();
}

std::string ReadText(const QComboBox* list) {
    return list->currentText().toStdString();
}

std::string MemoText(const Memo* memo) {
    QString text = memo->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text.toStdString();
}

QString RecordText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace smartcar
