#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <array>
#include <string>

#include "controls/button.h"
#include "controls/control_writes.h"
#include "controls/editing.h"
#include "controls/memo.h"

namespace {

QImage Drawn(QPlainTextEdit& edit) {
    QImage image(edit.size(), QImage::Format_RGB32);
    edit.render(&image);
    return image;
}

// As scrolling through the whole text would.
void LayOutEveryLine(QPlainTextEdit& edit) {
    QTextDocument* doc = edit.document();
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next())
        doc->documentLayout()->blockBoundingRect(block);
}

// A memo and a plain text box of one size on the window, each holding a first text: the
// memo as the program writes it, the box by its own setPlainText.
struct SideBySide {
    SideBySide(QWidget* window, QSize size, const QString& first) : memo(window), plain(window) {
        plain.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo.setGeometry(QRect(QPoint(0, 0), size));
        plain.setGeometry(QRect(QPoint(0, 0), size));
        memo.Write(first);
        plain.setPlainText(first);
        memo.show();
        plain.show();
        QApplication::processEvents();
    }
    std::array<QPlainTextEdit*, 2> Both() { return {&memo, &plain}; }

    smartcar::Memo memo;
    QPlainTextEdit plain;
};

class MemoDrawing : public testing::Test {
  protected:
    MemoDrawing() {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(11);
        window.setFont(font);
        window.resize(400, 200);
        window.show();
        QApplication::processEvents();
    }

    QWidget window;
    const QSize sizes[3] = {QSize(137, 65), QSize(161, 65), QSize(57, 33)};
};

}  // namespace

// A memo skips the text shaper for records and replaces its text in place when it shows its
// start; what it draws must not show it: the readouts of a record, letters and damaged
// lines included, drawn by a memo and by a plain text box of the same size and font are the
// same pixels, wrapped lines and scroll bars included.
TEST_F(MemoDrawing, DrawsRecordsAsAPlainTextBoxDoes) {
    const QString texts[] = {
        QStringLiteral("  59  48    3    3    3    4    4    5   -6  -17 -100   27    0   -1100 "
                       "   -360    1350   95   94   93   91   90   89   88   86   85   84"),
        QStringLiteral("p=   -1100\nb=    -360\nk=    1350"),
        QStringLiteral("282\n(0)95  (1)94  (2)93  (3)91  (4)90  (5)89  (6)88  (7)86  (8)85  "
                       "(9)84  (10)83  (11)82  (12)80  (13)79  (14)78"),
        QStringLiteral("9 9 9 9 9 9\n9 10 10 10 10 10\n11 11 11 11 12 12 12 13 13 -14 +15"),
        QStringLiteral("  52"),
        QStringLiteral("  5x  4Y  AV  To  LT  -1 Wa"),  // a damaged record with letters
        QStringLiteral("7(1)+-17"),
    };
    // What the box held before: a long text scrolled to its end with the cursor there, as a
    // user may leave it, or a text the program wrote, left as written.
    const QString before = QString(QStringLiteral("1 22 333 -4444 ")).repeated(40);
    for (const QSize size : sizes) {
        for (const bool moved : {true, false}) {
            for (const QString& text : texts) {
                SideBySide boxes(&window, size, before);
                smartcar::Memo& memo = boxes.memo;
                QPlainTextEdit& plain = boxes.plain;
                if (moved) {
                    for (QPlainTextEdit* edit : boxes.Both()) {
                        edit->moveCursor(QTextCursor::End);
                        edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
                    }
                }
                memo.Write(text);
                plain.setPlainText(text);
                QApplication::processEvents();
                const std::string where =
                    text.toStdString() + " in " + std::to_string(size.width()) + " x " +
                    std::to_string(size.height()) + (moved ? ", cursor moved" : ", as written");
                EXPECT_EQ(Drawn(memo), Drawn(plain)) << where;
                EXPECT_EQ(memo.toPlainText(), plain.toPlainText()) << where;
                EXPECT_EQ(memo.textCursor().position(), plain.textCursor().position()) << where;
                EXPECT_EQ(memo.textCursor().hasSelection(), plain.textCursor().hasSelection());
                EXPECT_EQ(memo.verticalScrollBar()->value(), plain.verticalScrollBar()->value())
                    << where;
                // A plain box sizes its scroll bar by the lines laid out so far and lays
                // out the rest when they show; the memo lays out all at once.
                LayOutEveryLine(plain);
                EXPECT_EQ(memo.verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum())
                    << where;
                EXPECT_EQ(memo.document()->isUndoAvailable(), plain.document()->isUndoAvailable())
                    << where;
            }
        }
    }
}

// What the user types over a record is shaped and directed as in any text box: letters that
// kern, and a script written right to left, which turns the line's direction.
TEST_F(MemoDrawing, DrawsWhatTheUserTypesAsAPlainTextBoxDoes) {
    const QString typed[] = {QStringLiteral("AV To fi Wa"),
                             QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 12")};
    for (const QSize size : sizes) {
        for (const QString& text : typed) {
            SideBySide boxes(&window, size, QStringLiteral("  52"));
            for (QPlainTextEdit* edit : boxes.Both()) {
                edit->moveCursor(QTextCursor::End);
                for (const QChar c : text) {
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(edit, &press);
                }
            }
            QApplication::processEvents();
            EXPECT_EQ(boxes.memo.toPlainText(), QStringLiteral("  52") + text);
            EXPECT_EQ(Drawn(boxes.memo), Drawn(boxes.plain))
                << text.toStdString() << " typed in " << size.width() << " x " << size.height();
        }
    }
}
