#include <gtest/gtest.h>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include "playback/controls.h"

namespace {

QImage Drawn(QPlainTextEdit& edit) {
    QImage image(edit.size(), QImage::Format_RGB32);
    edit.render(&image);
    return image;
}

}  // namespace

// A memo skips the text shaper for records; what it draws must not show it: the readouts
// of a record, letters and damaged lines included, drawn by a memo and by a plain text box
// of the same size and font are the same pixels, wrapped lines and scroll bars included.
TEST(Memo, DrawsRecordsAsAPlainTextBoxDoes) {
    QWidget window;
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(11);
    window.setFont(font);
    window.resize(400, 200);
    window.show();
    QApplication::processEvents();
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
    for (const QSize size : {QSize(137, 65), QSize(161, 65), QSize(57, 33)}) {
        for (const QString& text : texts) {
            smartcar::Memo memo(&window);
            QPlainTextEdit plain(&window);
            plain.setLineWrapMode(QPlainTextEdit::WidgetWidth);
            memo.setGeometry(QRect(QPoint(0, 0), size));
            plain.setGeometry(QRect(QPoint(0, 0), size));
            // Both hold a long text first, scrolled to its end and with the cursor there,
            // as a user may leave them.
            const QString before = QString(QStringLiteral("1 22 333 -4444 ")).repeated(40);
            memo.Write(before);
            plain.setPlainText(before);
            memo.show();
            plain.show();
            QApplication::processEvents();
            for (QPlainTextEdit* edit : {static_cast<QPlainTextEdit*>(&memo), &plain}) {
                edit->moveCursor(QTextCursor::End);
                edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
            }
            memo.Write(text);
            plain.setPlainText(text);
            QApplication::processEvents();
            EXPECT_EQ(Drawn(memo), Drawn(plain))
                << text.toStdString() << " in " << size.width() << " x " << size.height();
            EXPECT_EQ(memo.textCursor().position(), plain.textCursor().position());
            EXPECT_EQ(memo.verticalScrollBar()->value(), plain.verticalScrollBar()->value());
        }
    }
}
