#include <QApplication>
#include <QFont>
#include <cstdio>

#include "app/drawing/command_line.h"
#include "application_identity.h"
#include "controls/background_work.h"

#include "app/drawing/field_picture_file.h"
#include "app/drawing/plot_file.h"
#include "app/panels/report_text.h"
#include "main_window.h"
#include "qt_translations.h"
#include "records/process_start.h"

int main(int argc, char** argv) {
    smartcar::IgnoreFileSizeSignal();
    // The command line is read before any window system is asked for, so that --help,
    // --version and a wrong folder work without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const smartcar::CommandLine line = smartcar::ParseCommandLine(arguments);
    if (line.action == smartcar::CommandLine::Action::PrintAndExit) {
        std::fputs(line.output.toLocal8Bit().constData(), stdout);
        std::fputs(line.error.toLocal8Bit().constData(), stderr);
        return line.exitCode;
    }

    if (line.action == smartcar::CommandLine::Action::WritePlot ||
        line.action == smartcar::CommandLine::Action::WritePicture) {
        // A drawing for a file needs no screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The design asks for these faces by name; where they are missing, the nearest face
    // that can draw the Chinese captions stands in.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(
        QStringLiteral("DigifaceWide"),
        {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC")});
    QApplication application(argc, argv);
    smartcar::InstallQtTranslations(QLocale::system());
    const QString title = smartcar::ApplicationTitle(QApplication::applicationFilePath());
    smartcar::SetApplicationIdentity();
    // The same icon as the desktop's, made from the one SVG in packaging/.
    QIcon icon;
    for (const char* size : {"16", "32", "64", "256"})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    QApplication::setFont(font);

    if (line.action == smartcar::CommandLine::Action::WritePlot) {
        QString error;
        const int status = smartcar::WritePlotFile(line, &error);
        if (!error.isEmpty())
            std::fprintf(stderr, "smartcar-replay: %s\n", error.toLocal8Bit().constData());
        return status;
    }

    if (line.action == smartcar::CommandLine::Action::WritePicture) {
        QString error, warning;
        const int status = smartcar::WriteFieldPictureFile(line, &error, &warning);
        for (const QString& said : {warning, error}) {
            if (!said.isEmpty())
                std::fprintf(stderr, "smartcar-replay: %s\n", said.toLocal8Bit().constData());
        }
        return status;
    }

    smartcar::CarryOverOldSettings(title);
    int status = 0;
    {
        smartcar::TForm1 form1(title);
        if (line.runFolder.isEmpty()) {
            form1.SurveyRunFolder();
        } else {
            form1.OpenRun(line.runFolder);
        }
        form1.ShowAsDesigned();
        status = QApplication::exec();
    }
    // The window's workers were told to stop as it went; none is left running while the
    // program ends.
    smartcar::BackgroundWork::WaitForAll();
    return status;
}
