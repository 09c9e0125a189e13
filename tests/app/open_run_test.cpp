/*
 * Drives the replay window through a fixture and checks what it shows after a run is opened,
 * dropped, played, surveyed, compared, exported or reloaded. The fixture supplies the form and two
 * runs, first with fields 1 to 30 and second with fields 101 to 130; tests add or damage files in
 * its temporary folder. Surveys, comparisons, reports and run exports end in a signal, which a
 * test must wait for before it reads the result. Playback moves by timer, by button or by a direct
 * call of the timer's handler.
 */
#include "open_run_fixture.h"

namespace smartcar {
namespace {

// Leaves plenty of state behind from the first run (timers on, interval changed, link box ticked,
// points drawn), so that anything OpenRun forgets to reset shows up in the checks after the
// second.
TEST_F(OpenRun, OpeningARunWhileBothPlayersRunStartsAgainOnIt) {
    form.OpenRun(first);
    WaitForSurvey();
    EXPECT_EQ(form.RunStatus->text().toStdString(),
              "d: = " + first.toStdString() + " · 记录 30 (0001–0030) · 图像 0 · 缺图像 30");
    form.Edit2->setText(QStringLiteral("100"));
    form.CheckBox1->setChecked(true);
    form.Button2->Click();
    // At 25 ms the 200 ms wait has room for about eight ticks, enough to put points in the speed
    // plot. It also gives the 150 checked below something to be reset from.
    form.Maintimer->SetInterval(25);
    QTest::qWait(200);
    ASSERT_TRUE(form.Maintimer->Enabled() && form.ImageTimer->Enabled());
    ASSERT_GT(form.Speed->Series1->Count(), 0u);

    form.OpenRun(second);
    EXPECT_FALSE(form.Maintimer->Enabled());
    EXPECT_FALSE(form.ImageTimer->Enabled());
    EXPECT_EQ(form.Maintimer->Interval(), 150);
    EXPECT_TRUE(form.Button2->isEnabled());
    EXPECT_FALSE(form.Button5->isEnabled());
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_EQ(form.Edit2->text(), QString());
    EXPECT_EQ(form.Edit4->text(), QStringLiteral("0000"));
    EXPECT_EQ(form.Edit9->text(), QStringLiteral("Edit9"));
    EXPECT_EQ(form.Speed->Series1->Count(), 0u);
    EXPECT_EQ(form.Track->Series3->Count(), 0u);
    EXPECT_TRUE(form.Image1->Picture().isNull());
    EXPECT_EQ(form.Playback->FieldNumber, 0);
    EXPECT_EQ(form.RunFolder(), second);

    // The next Start plays the new run: fields 101 on, at speed 90.
    form.Edit4->setText(QStringLiteral("0100"));
    form.Edit2->setText(QStringLiteral("3"));
    form.Button2->Click();
    form.Playback->MaintimerTimer();
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("d:\\data\\0101.txt")) << "the name as designed";
    EXPECT_EQ(MemoText(form.Memo2), "  90");
}

// The run is found by going up from the dropped path, so first/data/0003.txt opens first. The
// drops alternate between the runs, so each check needs a real change of folder.
TEST_F(OpenRun, DroppingAFolderOrAFileOfItsDataOpensTheRun) {
    form.show();
    Drop(&form, second);
    EXPECT_EQ(form.RunFolder(), second);
    Drop(form.Edit5, first + QStringLiteral("/data/0003.txt"));  // over a box that takes text
    EXPECT_EQ(form.RunFolder(), first);
    EXPECT_EQ(form.Edit5->text(), QStringLiteral("50")) << "the box kept its text";
    Drop(&form, second + QStringLiteral("/data"));
    EXPECT_EQ(form.RunFolder(), second);
}

TEST_F(OpenRun, PlayTheWholeRunAndSeeItsSurvey) {
    form.OpenRun(second);
    WaitForSurvey();
    EXPECT_TRUE(form.RunStatus->text().endsWith(QString::fromUtf8("多余文件 1")))
        << form.RunStatus->text().toStdString();
    form.PlayWholeRun();
    // The run is 101 to 130, so playback starts from the field before it, 100, and the count is
    // 130 - 101 + 1 = 30.
    EXPECT_EQ(form.Edit4->text(), QStringLiteral("0100"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("30"));
    EXPECT_TRUE(form.Maintimer->Enabled());
    form.PlayWholeRun();  // again: Start is used, so it restarts
    EXPECT_EQ(form.Playback->FieldNumber, 100);

    QTest::mouseClick(form.RunStatus, Qt::LeftButton);  // a click on the run in the status bar
    auto* window = form.findChild<QWidget*>(QStringLiteral("SurveyPanel"));
    ASSERT_NE(window, nullptr);
    auto* text = window->findChild<ReportLinesView*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->Text().contains(QString::fromUtf8("记录：30 (0101–0130)")))
        << text->Text().toStdString();
}

// A survey of a million stray names and 100,000 records that each fail their own way opens
// as a list whose lines are laid out only when seen, the stray names a screenful of them.
TEST_F(OpenRun, AHugeSurveyOpensAsAListOfItsLines) {
    form.OpenRun(first);
    WaitForSurvey();
    // A copy of the real survey is padded, and emitting Finished by hand passes it to the form as
    // if the job had just ended, without a million files on disk.
    auto survey = std::make_shared<RunSurvey>(*form.LastSurvey());
    for (int i = 0; i < 1000000; ++i)
        survey->strayFiles.push_back("data/junk" + std::to_string(i));
    // Each message carries its own number, such as '7x' for field 7, so no two failures can be
    // folded into one line.
    for (int f = 1; f <= 100000; ++f)
        survey->failedRecords.push_back({f, "DecodeRowCount",
                                         std::string(1, '\'')
                                             .append(std::to_string(f))
                                             .append("x' is not a valid integer value")});
    emit form.Survey->Finished(survey);
    form.ShowSurvey();
    auto* text =
        form.findChild<QWidget*>(QStringLiteral("SurveyPanel"))->findChild<ReportLinesView*>();
    ASSERT_NE(text, nullptr);
    // With uniform sizes Qt measures one row and takes the others to be the same, so opening the
    // list need not lay out 100,000 lines.
    EXPECT_TRUE(text->uniformItemSizes());
    EXPECT_LT(text->LineCount(), 100100) << "a line a failure, a screenful of stray names";
    EXPECT_GT(text->LineCount(), 100000);
    // junk0 to junk19 are the twenty names listed; the other 1,000,000 - 20 = 999,980 are only
    // counted. The figure relies on first having no stray files of its own.
    EXPECT_TRUE(text->Text().contains(QString::fromUtf8("data/junk19 等，另有 999980 个")))
        << "the first twenty";
    text->selectionModel()->select(text->model()->index(0, 0), QItemSelectionModel::Select);
    text->CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("运行文件夹：%1\n").arg(first));
}

// Tries a plain file, a folder that does not exist and a folder without records. The run already
// open must survive all three refusals.
TEST_F(OpenRun, AFileOrAMissingFolderIsRefusedAndNothingElseHappens) {
    form.OpenRun(first);
    const QString file = QString::fromStdString(dir.Write("plain.txt", "x"));
    const QString notARun = QString::fromStdString((dir.Path() / "notes").string());
    dir.Write("notes/readme.txt", "x");
    for (const QString& bad : {file, first + QStringLiteral("/none"), notARun}) {
        form.OpenRun(bad);
        EXPECT_EQ(form.RunFolder(), first) << bad.toStdString();
        auto* box = form.findChild<QMessageBox*>(QStringLiteral("RefusedRun"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains(bad));
        // A deletion posted by closing the box waits for an event loop. Flushing it here keeps the
        // next pass's findChild from picking up this pass's box, whose text names another path.
        box->done(QMessageBox::Ok);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Field numbers at the ends of the 32-bit range: the whole run plays when its span fits the
// count box, and says plainly that it cannot when it does not; it never fails at each tick.
TEST_F(OpenRun, PlayingAWholeRunAtTheEndsOfTheNumberRange) {
    // The span from -2147483648 to -2147483646 is 3 fields, the missing middle one included. The
    // field before the first would be -2147483649, which wraps to 2147483647.
    dir.Write("low/data/-2147483648.txt", MakeLine(21, 1, 0, 1, 1, 1, 1));
    dir.Write("low/data/-2147483646.txt", MakeLine(23, 1, 0, 1, 1, 1, 1));
    form.OpenRun(QString::fromStdString((dir.Path() / "low").string()));
    WaitForSurvey();
    form.PlayWholeRun();
    EXPECT_EQ(form.Edit4->text(), QStringLiteral("2147483647")) << "the field before the first";
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("3"));
    // This tick steps from 2147483647 to the lowest number, so the step has to wrap; plain signed
    // addition would overflow, which is undefined.
    form.Playback->MaintimerTimer();
    EXPECT_EQ(form.Playback->FieldNumber, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(MemoText(form.Memo2), "  21");

    // From the lowest number to the highest is 2^32 = 4,294,967,296 fields, more than a 32-bit
    // count can hold.
    dir.Write("wide/data/-2147483648.txt", MakeLine(21, 1, 0, 1, 1, 1, 1));
    dir.Write("wide/data/2147483647.txt", MakeLine(22, 1, 0, 1, 1, 1, 1));
    form.OpenRun(QString::fromStdString((dir.Path() / "wide").string()));
    WaitForSurvey();
    // Read after OpenRun, which resets the count box itself, so the later check sees the effect of
    // PlayWholeRun alone.
    const QString count = form.Edit2->text();
    form.PlayWholeRun();
    EXPECT_FALSE(form.Maintimer->Enabled());
    EXPECT_EQ(form.Edit2->text(), count) << "the count box as it was";
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(QString::fromUtf8("无法一次播放")))
        << form.statusBar()->currentMessage().toStdString();
}

// After a step fails part way, the views it did not reach say which field they show, until
// a step shows them anew.
TEST_F(OpenRun, ViewsAFailedStepLeftBehindSayWhichFieldTheyShow) {
    // Each replacement is as long as the text it replaces (8 characters at 258, 5 at 282). Another
    // length would shift the columns behind it and make other values fail too.
    std::string badP = MakeLine(33, 1, 0, 1, 2, 3, 4);
    badP.replace(258, 8, "      p!");  // fails before the sum: gauge, Edit9, track stay
    std::string badWidth = MakeLine(34, 1, 0, 1, 2, 3, 4);
    badWidth.replace(282, 5, "  w! ");  // fails after the sum: only the track stays
    dir.Write("stale/data/0001.txt", MakeLine(31, 1, 0, 1, 1, 1, 1));
    dir.Write("stale/data/0002.txt", MakeLine(32, 1, 0, 1, 1, 1, 1));
    dir.Write("stale/data/0003.txt", badP);
    dir.Write("stale/data/0004.txt", badWidth);
    dir.Write("stale/data/0005.txt", MakeLine(35, 1, 0, 1, 1, 1, 1));
    form.OpenRun(QString::fromStdString((dir.Path() / "stale").string()));
    form.show();
    form.ComboBox2->setCurrentText(QStringLiteral("1"));
    form.Edit2->setText(QStringLiteral("100"));
    form.Button2->Click();
    form.Button5->Click();  // paused before the first tick: step by step from here
    // Waits up to 200 x 5 ms = 1 s for the step to reach the field, then 20 ms more for what
    // follows, such as a failure's box, which is closed before the next step. A failed ASSERT
    // leaves only this lambda, not the test.
    const auto stepOn = [this](std::int32_t to) {
        form.Button3->Click();
        for (int i = 0; i < 200 && form.Playback->FieldNumber != to; ++i)
            QTest::qWait(5);
        ASSERT_EQ(form.Playback->FieldNumber, to);
        QTest::qWait(20);
        if (form.Report->Box() != nullptr)
            form.Report->Box()->done(QMessageBox::Ok);
        QApplication::processEvents();
    };
    QLabel* sum = form.Captions->SumCaption();
    QLabel* track = form.Captions->TrackCaption();
    stepOn(1);
    stepOn(2);
    EXPECT_FALSE(sum->isVisible() || track->isVisible()) << "whole steps need no caption";
    stepOn(3);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("3"));
    EXPECT_EQ(form.Edit9->text(), QStringLiteral("3")) << "field 2's sum";
    EXPECT_TRUE(sum->isVisible());
    EXPECT_EQ(sum->text(), QString::fromUtf8("第 2 场"));
    EXPECT_TRUE(track->isVisible());
    EXPECT_EQ(track->text(), QString::fromUtf8("第 2 场"));
    EXPECT_EQ(sum->accessibleName(), QString::fromUtf8("仪表所示场数"));
    stepOn(4);
    EXPECT_FALSE(sum->isVisible()) << "field 4's sum is shown";
    // Neither field 3 nor field 4 got as far as the track, so it is now two fields behind and its
    // caption still names 2, not 3.
    EXPECT_EQ(track->text(), QString::fromUtf8("第 2 场"));
    stepOn(5);
    EXPECT_FALSE(sum->isVisible() || track->isVisible()) << "a whole step takes them away";
}

// Binary mode leaves line endings alone, so two results can be compared byte for byte. A file that
// cannot be opened gives an empty string.
std::string MemoTextOfFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A drive root, as the car's card or smartcar-sample lays it out: the run in its d/.
TEST_F(OpenRun, ADriveRootOpensTheRunInItsDFolderAndSaysSo) {
    dir.Write("root/d/data/0001.txt", MakeLine(20, 1, 0, 1, 1, 1, 1));
    const QString root = QString::fromStdString((dir.Path() / "root").string());
    form.OpenRun(root);
    EXPECT_EQ(form.RunFolder(), root + QStringLiteral("/d"));
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(
        QString::fromUtf8("已打开其中 d 文件夹里的运行")))
        << form.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(form.findChild<QMessageBox*>(QStringLiteral("RefusedRun")), nullptr);
}

// 生成报告 reports what the window shows: the range chosen, the plots' values and the
// comparison at the offset the window has, made off the window's thread; a file of either
// run is never written over.
TEST_F(OpenRun, TheReportIsOfTheRangeValuesAndComparisonShown) {
    form.OpenRun(first);
    WaitForSurvey();
    form.OpenComparisonRun(second);
    QSignalSpy compared(form.Session, &RunSession::ComparisonChanged);
    ASSERT_TRUE(compared.wait(10000));
    // With -95 the comparison's field g lies beside this run's g - 95, so the range 10 to 20
    // chosen below is set against its fields 105 to 115.
    form.Session->SetComparisonOffset(-95);
    form.Panels->Add({RunValue{RunValue::Kind::P}});
    form.View->SetSelection(10, 20);
    const QString path = QString::fromStdString((dir.Path() / "report.html").string());
    QSignalSpy finished(form.Reports, &ReportJob::Finished);
    form.MakeReportTo(path);
    ASSERT_TRUE(finished.wait(20000));
    // The signal's second argument is the error text, empty on success; the export job's Finished
    // is read the same way further down.
    EXPECT_EQ(finished.front().at(1).toString(), QString()) << "no error";
    std::ifstream written(path.toStdString(), std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(written)), {});
    EXPECT_NE(html.find("fields 10 .. 20"), std::string::npos);
    EXPECT_NE(html.find("beside this run's g − 95"), std::string::npos);
    EXPECT_NE(html.find(">虚线为对比运行"), std::string::npos) << "in each figure's legend";
    EXPECT_NE(html.find("<th scope=\"row\">speed（对比）</th>"), std::string::npos);
    EXPECT_NE(html.find("<th scope=\"row\">p</th>"), std::string::npos) << "the added plot's";
    EXPECT_EQ(html.find("<th scope=\"row\">row_count</th>"), std::string::npos)
        << "no value the plots do not show";

    // The target belongs to the comparison run, not the open one, so the refusal has to cover
    // both. It arrives through the same signal, and back() takes the newest emission.
    const QString record = second + QStringLiteral("/data/0105.txt");
    const std::string before = MemoTextOfFile(record);
    form.MakeReportTo(record);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(finished.back().at(1).toString().isEmpty());
    EXPECT_EQ(MemoTextOfFile(record), before);
}

// 导出 PDF: the title block and the strip and 统计 on the first page, then a page a plot
// with its axes named, read back from the file by poppler (pdfinfo, pdftotext, pdftoppm);
// or all on one page.
TEST_F(OpenRun, TheAnalysisGoesToAPdfAPlotAPageOrAllOnOne) {
    form.OpenRun(first);
    WaitForSurvey();
    form.Panels->Add({RunValue{RunValue::Kind::P}});
    // Two docks are shown and each makes a page; with the first page for the strip and 统计 that
    // gives the 3 expected below.
    form.Panels->Docks()[0]->show();
    form.Panels->Docks()[1]->show();
    QSignalSpy shown(form.Stats, &StatsPanel::Shown);
    // The export takes the panel as it stands, so it must wait until the refreshed figures are
    // shown.
    form.Stats->Refresh();
    ASSERT_TRUE(shown.wait(5000));
    const std::string pdf = (dir.Path() / "analysis.pdf").string();
    ASSERT_EQ(form.ExportAnalysisPdfTo(QString::fromStdString(pdf), PrintLayout::PlotPerPage),
              QString());
    // Collects what a shell command writes to standard output. If the pipe cannot be opened or the
    // tool is missing the result is empty, which pages() turns into -1, so the page checks fail
    // instead of passing.
    const auto run = [](const std::string& command) {
        std::string out;
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[4096];
        for (std::size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, got);
        if (pipe)
            ::pclose(pipe);
        return out;
    };
    const auto pages = [&] {
        const std::string info = run("pdfinfo " + pdf);
        const std::size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    };
    EXPECT_EQ(pages(), 3) << "the strip and 统计, then a page a plot";
    const std::string text = run("pdftotext -layout " + pdf + " -");
    // (pdftotext reads "fi" as its ligature)
    EXPECT_NE(text.find("rst · 第 1 – 30 场"), std::string::npos) << text;
    EXPECT_NE(text.find("value"), std::string::npos) << "统计's figures: " << text;
    EXPECT_GE(std::count(text.begin(), text.end(), '\f'), 2);
    const std::string third = run("pdftotext -f 3 -l 3 " + pdf + " -");
    EXPECT_NE(third.find("场"), std::string::npos) << third;
    EXPECT_NE(third.find("p"), std::string::npos) << third;
    // pdftoppm adds the page number to the prefix it is given, without leading zeros for a
    // document of fewer than ten pages, hence page-1.png.
    run("pdftoppm -r 40 -f 1 -l 1 -png " + pdf + " " + (dir.Path() / "page").string());
    const QImage page(QString::fromStdString((dir.Path() / "page-1.png").string()));
    ASSERT_FALSE(page.isNull());
    // A blank page would also load as a valid image, so pixels darker than mid-grey are counted.
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(ink, 100) << "the page is drawn on";

    ASSERT_EQ(form.ExportAnalysisPdfTo(QString::fromStdString(pdf), PrintLayout::AllOnOne),
              QString());
    EXPECT_EQ(pages(), 1);
    // Never into the run's own folders.
    const QString intoRun = first + QStringLiteral("/data/0001.pdf");
    EXPECT_FALSE(form.ExportAnalysisPdfTo(intoRun, PrintLayout::AllOnOne).isEmpty());
    EXPECT_FALSE(QFile::exists(intoRun));
}

// The background job must write the same bytes as ExportRun called directly, and must report a
// refusal through Finished without touching the target.
TEST_F(OpenRun, TheRunExportsToCsvInTheBackground) {
    form.OpenRun(first);
    const QString path = QString::fromStdString((dir.Path() / "first.csv").string());
    QSignalSpy finished(form.Export, &ExportJob::Finished);
    form.ExportRunAsCsv(path);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.front().at(1).toString(), QString()) << "no error";
    std::ostringstream expected;
    ExportRun(first.toStdString(), ExportFormat::Csv, expected);
    std::ifstream written(path.toStdString(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(written)), {});
    EXPECT_EQ(text, expected.str());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 31) << "a header and 30 records";

    const QString nowhere = QString::fromStdString((dir.Path() / "none/x.csv").string());
    form.ExportRunAsCsv(nowhere);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(finished.back().at(1).toString().isEmpty()) << "a clear message";
    EXPECT_FALSE(QFile::exists(nowhere));

    // The window keeps the command line's rules: never into the run's own records.
    const QString record = first + QStringLiteral("/data/0005.txt");
    const std::string before = MemoTextOfFile(record);
    form.ExportRunTo(record, ExportFormat::JsonLines);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.back().at(1).toString().contains(QStringLiteral("inside the run's data/")))
        << finished.back().at(1).toString().toStdString();
    EXPECT_EQ(MemoTextOfFile(record), before);

    const QString lines = QString::fromStdString((dir.Path() / "first.jsonl").string());
    form.ExportRunTo(lines, ExportFormat::JsonLines);
    ASSERT_TRUE(finished.wait(10000));
    // rfind from position 0 can match only at the start, so 0 means that the text begins with
    // field 1's object.
    EXPECT_EQ(MemoTextOfFile(lines).rfind("{\"field\":1,", 0), 0u);
}

// 图像跟随数据: each step shows its own field's picture, a missing one is the picture
// player's failure and the data goes on; the link box then starts no picture timer.
TEST_F(OpenRun, PicturesFollowTheDataOverStepsBackAndOn) {
    // Field 3 alone has no picture. The others carry their field number as the red of the top left
    // pixel, which shown() reads back.
    for (int f = 1; f <= 30; ++f) {
        if (f == 3)
            continue;
        WritePicture(f);
    }
    form.OpenRun(first);
    form.SetPicturesFollowData(true);
    EXPECT_TRUE(form.FollowAction->isChecked());
    form.CheckBox1->setChecked(true);
    // A count of 4 plays fields 1 to 4, so the missing picture falls in the middle and field 4
    // proves that playback went on past it.
    form.Edit2->setText(QStringLiteral("4"));
    form.ComboBox1->setCurrentText(QStringLiteral("25"));
    form.Button2->Click();
    EXPECT_FALSE(form.ImageTimer->Enabled()) << "the link starts no picture timer";
    const auto shown = [this] { return form.Image1->Picture().pixelColor(0, 0).red(); };
    // Leaves as soon as the timer stops, with 40 x 25 ms = 1 s as the limit, so playback that
    // never ends fails on the values below and does not hang the test.
    for (int i = 0; i < 40 && form.Maintimer->Enabled(); ++i)
        QTest::qWait(25);
    EXPECT_EQ(form.Playback->FieldNumber, 4);
    EXPECT_EQ(shown(), 4);
    QTest::qWait(100);
    EXPECT_EQ(form.Edit7->text(), QStringLiteral("4"));
    const auto failures = form.Problems->Entries();
    const bool pictureFailed = std::any_of(failures.begin(), failures.end(), [](const auto& e) {
        return e.source == QString::fromUtf8("图像播放") &&
               e.workingOn.endsWith(QStringLiteral("d:\\image\\0003.bmp"));
    });
    EXPECT_TRUE(pictureFailed) << "picture 3 is missing: the picture player's failure";

    form.ComboBox2->setCurrentText(QStringLiteral("2"));
    form.Button6->Click();  // back by 2: field 2
    for (int i = 0; i < 20 && form.Maintimer->Enabled(); ++i)
        QTest::qWait(25);
    EXPECT_EQ(form.Playback->FieldNumber, 2);
    EXPECT_EQ(shown(), 2);
    form.Button3->Click();  // on by 2: field 4
    for (int i = 0; i < 20 && form.Maintimer->Enabled(); ++i)
        QTest::qWait(25);
    EXPECT_EQ(shown(), 4);

    // CheckBox1 is still ticked, so with following turned off the restart has to bring the picture
    // timer back.
    form.SetPicturesFollowData(false);
    form.Button9->Click();  // restart: the link starts the picture timer again
    EXPECT_TRUE(form.ImageTimer->Enabled());
}

// A go-to from the analysis panels onto a failing field: its own picture while the pictures
// follow the data, whatever the record's fate; the failure in the status line and the
// problems list, no box. The design's own playback onto the same field keeps its box.
TEST_F(OpenRun, AGoToOntoAFailingFieldShowsItsPictureAndSaysSoWithoutABox) {
    // Three different gaps are tried: 5 fails after its sum, 6 has a picture but no record, and 7
    // has a record but loses its picture later.
    std::string cut = MakeLine(35, 1, 0, 1, 2, 3, 4);
    cut.replace(282, 5, "  w! ");  // fails at the widths, after the sum
    dir.Write("first/data/0005.txt", cut);
    std::filesystem::remove(dir.Path() / "first/data/0006.txt");
    for (int f = 1; f <= 8; ++f) {
        WritePicture(f);
    }
    const int y = OpenFirstWithTheStrip();
    form.SetPicturesFollowData(true);
    const auto shown = [this] { return form.Image1->Picture().pixelColor(0, 0).red(); };
    // The strip takes fractional positions: 4.5 lies inside field 4, clear of the edge it shares
    // with field 5.
    ClickField(4.5, y);
    EXPECT_EQ(shown(), 4);
    const int failuresBefore = form.Problems->rowCount();
    ClickField(5.5, y);
    QApplication::processEvents();
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("5"));
    EXPECT_EQ(shown(), 5) << "the failing field's own picture";
    EXPECT_EQ(form.Report->Box(), nullptr) << "browsing opens no box";
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(QStringLiteral("0005.txt")))
        << form.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(form.Problems->rowCount(), failuresBefore + 1);

    // The missing field 6: the picture and the sum box keep field 5's and say so.
    ClickField(6.5, y);
    QApplication::processEvents();
    EXPECT_EQ(shown(), 6) << "its picture is there";
    EXPECT_EQ(form.Report->Box(), nullptr);
    QLabel* sum = form.Captions->SumCaption();
    // isVisibleTo(&form) tells whether the caption would show along with the form, so the answer
    // does not depend on the form being on screen.
    EXPECT_TRUE(sum->isVisibleTo(&form));
    EXPECT_EQ(sum->text(), QString::fromUtf8("第 5 场"));
    EXPECT_TRUE(form.Captions->SumBoxCaption()->isVisibleTo(&form));
    EXPECT_EQ(form.Captions->SumBoxCaption()->text(), QString::fromUtf8("第 5 场"));
    EXPECT_FALSE(form.Captions->PictureCaption()->isVisibleTo(&form));
    // A missing picture: the panel keeps field 6's and says so.
    std::filesystem::remove(dir.Path() / "first/image/0007.bmp");
    ClickField(7.5, y);
    QApplication::processEvents();
    EXPECT_EQ(shown(), 6);
    EXPECT_TRUE(form.Captions->PictureCaption()->isVisibleTo(&form));
    EXPECT_EQ(form.Captions->PictureCaption()->text(), QString::fromUtf8("第 6 场"));
    EXPECT_EQ(form.Report->Box(), nullptr);

    // The design's own start onto field 5: its box, as the design has it.
    form.Edit4->setText(QStringLiteral("0004"));
    // Starting from 4 with a count of 1 plays field 5 alone, the record clicked on earlier, so
    // only the way it is reached decides whether a box opens.
    form.Edit2->setText(QStringLiteral("1"));
    form.Button2->Click();
    for (int i = 0; i < 100 && form.Report->Box() == nullptr; ++i)
        QTest::qWait(10);
    ASSERT_NE(form.Report->Box(), nullptr);
    form.Report->Box()->done(QMessageBox::Ok);
}

TEST_F(OpenRun, ADoubleClickOnAProblemOrASurveyLineGoesToItsField) {
    std::filesystem::remove(dir.Path() / "first/data/0012.txt");
    form.OpenRun(first);
    WaitForSurvey();
    QTest::qWait(600);
    form.GoToField(12);  // reports the missing record
    // Moves away from 12, since Edit1 would otherwise name 0012.txt already and a double click
    // that did nothing would pass. The same is done before the survey's line.
    form.GoToField(3);
    form.ShowProblems();
    auto* problems = form.findChild<ProblemsPanel*>();
    ASSERT_NE(problems, nullptr);
    int row = -1;
    for (int r = 0; r < form.Problems->rowCount(); ++r) {
        if (form.Problems->RowText(r).contains(QStringLiteral("0012.txt")))
            row = r;
    }
    ASSERT_GE(row, 0);
    emit problems->Table()->doubleClicked(form.Problems->index(row, 0));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("d:\\data\\0012.txt"));

    form.ShowSurvey();
    auto* survey = form.findChild<SurveyPanel*>();
    ASSERT_NE(survey, nullptr);
    auto* model = survey->Lines()->model();
    int missing = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 0).data().toString().contains(QString::fromUtf8("0012")))
            missing = r;
    }
    ASSERT_GE(missing, 0);
    form.GoToField(3);
    emit survey->Lines()->doubleClicked(model->index(missing, 0));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("d:\\data\\0012.txt"));
}

TEST_F(OpenRun, ReloadTakesInNewFilesAndKeepsThePlayheadAndTheView) {
    form.OpenRun(first);
    WaitForSurvey();
    QTest::qWait(600);
    form.GoToField(7);
    form.Strip->resize(900, 190);
    // A wheel notch is 120 units, so 360 is three notches of zoom with the pointer at x = 300.
    QWheelEvent zoom(QPointF(300, 100), form.Strip->mapToGlobal(QPointF(300, 100)), QPoint(),
                     QPoint(0, 360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.Strip, &zoom);
    const auto view = form.Strip->View();
    // The view must be narrower than the run's 30 fields; a full view could not show whether the
    // reload kept it or fitted the run again.
    ASSERT_LT(view.second - view.first, 30);
    // Written after the first survey, so the 31st field can come only from reading the folder
    // again.
    dir.Write("first/data/0031.txt", MakeLine(41, 1, 0, 1, 1, 1, 1));
    QSignalSpy done(form.Survey, &SurveyJob::Finished);
    form.ReloadAction->trigger();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(form.Model()->Size(), 31u);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("7"));
    EXPECT_EQ(form.Playback->FieldNumber, 7);
    EXPECT_EQ(form.Strip->View(), view);
    EXPECT_EQ(form.ReloadAction->shortcut(), QKeySequence(QKeySequence::Refresh));
}

}  // namespace
}  // namespace smartcar
