#include <QApplication>
#include <QFont>

#include "main_window.h"
#include "report_text.h"

int main(int argc, char** argv) {
    // The design asks for these faces by name; where they are missing, the nearest face
    // that can draw the Chinese captions stands in.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(
        QStringLiteral("DigifaceWide"),
        {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC")});
    QApplication application(argc, argv);
    const QString title = smartcar::ApplicationTitle(QApplication::applicationFilePath());
    QApplication::setApplicationName(title);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/smartcar-replay.xpm")));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    QApplication::setFont(font);

    smartcar::TForm1 form1(title);
    form1.ShowAsDesigned();
    return QApplication::exec();
}
