#include "controls.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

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

// Follows one box: the focus, the user's edits and Enter.
class EditSession : public QObject {
  public:
    explicit EditSession(QLineEdit* edit) : QObject(edit), edit_(edit) {
        setObjectName(QString::fromLatin1(kName));
        settled_ = edit->text();
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this] { editing_ = true; });
        connect(edit, &QLineEdit::returnPressed, this, [this] { End(); });
    }

    static EditSession* Of(const QLineEdit* edit) {
        return edit->findChild<EditSession*>(QString::fromLatin1(kName),
                                             Qt::FindDirectChildrenOnly);
    }

    bool Editing() const { return editing_; }
    const QString& Settled() const { return settled_; }
    // A write by the program while the user is not typing is what the box now holds.
    void Written() {
        if (!editing_)
            settled_ = edit_->text();
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Another window coming up (a report box, a list's popup) does not end the typing;
        // only the focus moving to another control of the window does.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                End();
        }
        return false;
    }

  private:
    static constexpr const char* kName = "smartcar-edit-session";

    void End() {
        editing_ = false;
        settled_ = edit_->text();
    }

    QLineEdit* edit_;
    QString settled_;
    bool editing_ = false;
};

}  // namespace

void WatchEditing(QLineEdit* edit) {
    if (EditSession::Of(edit) == nullptr)
        new EditSession(edit);
}

bool IsBeingEdited(const QLineEdit* edit) {
    const EditSession* session = EditSession::Of(edit);
    return session != nullptr && session->Editing();
}

std::string PolledText(const QLineEdit* edit) {
    const EditSession* session = EditSession::Of(edit);
    if (session == nullptr || !session->Editing())
        return ReadText(edit);
    return session->Settled().toStdString();
}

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
    // The keypad's Enter comes with the keypad modifier; it clicks as Return does.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void Memo::MatchShapingTo(const QString& text) {
    // Digits, signs, brackets and spaces look the same shaped or not, and read left to right
    // whatever the direction; without the shaper's pass and the search for the direction a
    // step's memos lay out in a fraction of the time. Letters may kern, so any other text
    // is shaped as usual.
    SetUnshaped(std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() != 0 && c.unicode() < 128 &&
               std::strchr(" 0123456789+-()\n", c.toLatin1()) != nullptr;
    }));
}

void Memo::SetUnshaped(bool unshaped) {
    if (unshaped == unshaped_)
        return;
    unshaped_ = unshaped;
    // Only the strategy is set: the face is the window's.
    QFont strategy;
    strategy.setStyleStrategy(unshaped ? QFont::PreferNoShaping : QFont::PreferDefault);
    setFont(strategy);
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(unshaped ? Qt::LeftToRight : Qt::LayoutDirectionAuto);
    document()->setDefaultTextOption(option);
}

void Memo::Write(const QString& text) {
    pending_ = text;
    if (flushQueued_)
        return;
    flushQueued_ = true;
    // A step writes every memo: one posted call lays them all out.
    static std::vector<QPointer<Memo>> written;
    if (written.empty()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                for (const QPointer<Memo>& memo : std::exchange(written, {})) {
                    if (memo)
                        memo->Flush();
                }
            },
            Qt::QueuedConnection);
    }
    written.emplace_back(this);
}

void Memo::Flush() {
    flushQueued_ = false;
    if (!pending_)
        return;
    const QString text = *std::exchange(pending_, std::nullopt);
    if (text.isEmpty()) {
        if (!document()->isEmpty())
            clear();
    } else if (toPlainText() != text) {
        MatchShapingTo(text);
        const QTextCursor cursor = textCursor();
        if (cursor.position() == 0 && !cursor.hasSelection() && !document()->isEmpty() &&
            verticalScrollBar()->value() == 0) {
            ReplaceBehindTheCursor(text);
            return;
        }
        // The box's own setPlainText lays the text out twice (it applies the insertion
        // format to the whole text after inserting it); the document's lays it out once.
        // The cursor goes to the start, as the box's would.
        document()->setPlainText(text);
        setTextCursor(QTextCursor(document()));
    }
}

void Memo::ReplaceBehindTheCursor(const QString& text) {
    // The box shows its start with the cursor there, where a new text leaves both: the new
    // text goes in after the old, which then goes, in one edit. The cursor stays where it
    // is, the view with it, and neither the document's reset nor a cursor move (which
    // measures the old and the new cursor's places) is paid for.
    QTextDocument* doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);  // a program write is not undone, as with setPlainText
    QTextCursor edit(doc);
    edit.beginEditBlock();
    edit.movePosition(QTextCursor::End);
    const int oldEnd = edit.position();
    edit.insertText(text);
    edit.setPosition(0);
    edit.setPosition(oldEnd, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    edit.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    // An edit across blocks only drops their layout, and the box would size its scroll bar
    // by the old line count until a paint lays them out; laid out now, it is sized at once.
    // The shaped glyphs are kept for the paint, which would shape the lines again.
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        block.layout()->setCacheEnabled(true);
        layout->blockBoundingRect(block);
    }
}

QString Memo::Text() const {
    return pending_ ? *pending_ : toPlainText();
}

bool Memo::event(QEvent* event) {
    if (pending_ && event->type() != QEvent::MetaCall)
        Flush();
    return QPlainTextEdit::event(event);
}

bool Memo::viewportEvent(QEvent* event) {
    if (pending_)
        Flush();  // paint, mouse: on the text as written
    return QPlainTextEdit::viewportEvent(event);
}

void Memo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    SetUnshaped(false);  // what the user types may be any text
    QPlainTextEdit::keyPressEvent(event);
}

void Memo::inputMethodEvent(QInputMethodEvent* event) {
    SetUnshaped(false);
    QPlainTextEdit::inputMethodEvent(event);
}

void Memo::insertFromMimeData(const QMimeData* source) {
    SetUnshaped(false);  // pasted or dropped
    QPlainTextEdit::insertFromMimeData(source);
}

void SetText(QLineEdit* edit, const QString& text) {
    const QString shown = UpToNul(text);
    if (edit->text() == shown)
        return;
    edit->setText(shown);
    if (EditSession* session = EditSession::Of(edit))
        session->Written();
}

void SetCaption(QLabel* label, const QString& text) {
    const QString shown = UpToNul(text);
    if (label->text() != shown)
        label->setText(shown);
}

void SetMemoText(Memo* memo, const std::string& crlfText) {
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
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace smartcar
