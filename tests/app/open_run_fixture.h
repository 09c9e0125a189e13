#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/panels/problems_panel.h"
#include "app/panels/report_lines_view.h"
#include "app/panels/survey_panel.h"
#include "app/window/main_window.h"
#include "overview/stats_panel.h"
#include "records/drive_path.h"
#include "runs/run_export.h"
#include "runs/run_stats.h"
#include "runs/stats_text.h"
#include "support/locked_writer.h"
#include "support/record_lines.h"
#include "support/temp_dir.h"

namespace smartcar {

using test::MakeLine;

// Two runs side by side, each a folder with data/ and image/, told apart by their speeds.
class OpenRun : public ::testing::Test {
  protected:
    OpenRun() : form(QStringLiteral("smartcar-replay")) {
        for (int f = 1; f <= 30; ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "first/data/%.4d.txt", f);
            dir.Write(name, MakeLine(10 + f, 1, 0, 1, 1, 1, 1));
            std::snprintf(name, sizeof name, "second/data/%.4d.txt", f + 100);
            dir.Write(name, MakeLine(90, 1, 0, 1, 1, 1, 1));
        }
        dir.Write("second/image/notes.txt", "x");
        first = QString::fromStdString((dir.Path() / "first").string());
        second = QString::fromStdString((dir.Path() / "second").string());
    }
    ~OpenRun() override { SetDriveFolder('d', {}); }

    void WaitForSurvey() {
        QSignalSpy done(form.Survey, &SurveyJob::Finished);
        if (form.LastSurvey() == nullptr) {
            ASSERT_TRUE(done.wait(10000));
        }
    }
    // The first run open and surveyed, the count box given its 1 by its guard, the strip at
    // a size of its own; returns the middle of the strip's records lane, for clicks.
    int OpenFirstWithTheStrip() {
        form.OpenRun(first);
        WaitForSurvey();
        QTest::qWait(600);
        form.Strip->resize(900, 190);
        return form.Strip->LaneRect(RunStrip::Lane::Records).center().y();
    }
    // Field f's picture in the first run, its red level f: which picture shows, readable.
    void WritePicture(int f) {
        QImage picture(8, 8, QImage::Format_RGB888);
        picture.fill(QColor(f, 0, 0));
        char name[64];
        std::snprintf(name, sizeof name, "%s/image/%.4d.bmp", first.toStdString().c_str(), f);
        std::filesystem::create_directories(std::filesystem::path(name).parent_path());
        picture.save(QString::fromLatin1(name), "BMP");
    }
    void ClickField(double field, int y) {
        QTest::mouseClick(form.Strip, Qt::LeftButton, {}, QPoint(form.Strip->XOfField(field), y));
    }
    void Drop(QWidget* on, const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        ASSERT_TRUE(enter.isAccepted()) << path.toStdString();
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &drop);
    }

    test::TempDir dir;
    TForm1 form;
    QString first, second;
};

}  // namespace smartcar
