#include "memo.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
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

namespace smartcar {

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

}  // namespace smartcar
