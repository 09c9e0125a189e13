#include <QInputDialog>
#include <QTimer>
#include <optional>

#include "app/panels/range_dialog.h"
#include "open_run_fixture.h"

namespace smartcar {
namespace {

// The strip and the plots are put on the playheads when a handler has run, not on a clock:
// an idle window with them shown does not wake for them.
TEST_F(OpenRun, TheStripRestsWhileNothingChangesAndFollowsWhatDoes) {
    OpenFirstWithTheStrip();
    form.show();
    form.StripDock->show();
    form.PlotDock->show();
    // Showing the panels is itself a change the poll puts on them; once that is done (a
    // loaded machine may take a while) and nothing changes, no period runs.
    const auto rests = [this] {
        for (int i = 0; i < 100 && form.StripPoll->Armed(); ++i)
            QTest::qWait(20);
        QTest::qWait(100);
        return !form.StripPoll->Armed();
    };
    EXPECT_TRUE(form.StripPoll->Enabled());
    EXPECT_TRUE(rests()) << "nothing changes: no period runs";
    form.Edit4->setText(QStringLiteral("0009"));
    form.Edit2->setText(QStringLiteral("3"));
    form.Button2->Click();
    for (int i = 0; i < 100 && form.Maintimer->Enabled(); ++i)
        QTest::qWait(20);
    ASSERT_EQ(form.Playback->FieldNumber, 12);
    EXPECT_TRUE(rests()) << "and rests again";
    EXPECT_EQ(form.Strip->DataPlayhead(), 12);
    EXPECT_EQ(form.Plot->Playhead(), 12);
}

// What the window shows of the data playback: readouts, gauge and the charts' points.
struct Shown {
    QString edit1, edit3, edit9;
    std::vector<QString> memos;
    double gauge;
    std::vector<ChartPoint> speed, setpoint, bands, centres;
    bool operator==(const Shown&) const = default;
};

Shown ShownBy(const TForm1& form) {
    Shown s{form.Edit1->text(),
            form.Edit3->text(),
            form.Edit9->text(),
            {},
            form.iAngularGauge1->Position(),
            form.Speed->Series1->Points(),
            form.Speed->Series4->Points(),
            form.Track->Series2->Points(),
            form.Track->Series5->Points()};
    for (const Memo* m : {form.Memo1, form.Memo2, form.Memo3, form.Memo4, form.Memo5, form.Memo6})
        s.memos.push_back(m->Text());
    return s;
}

TEST_F(OpenRun, AClickOnTheStripShowsAFieldAsAStepOntoItDoes) {
    const int y = OpenFirstWithTheStrip();
    ClickField(17.5, y);
    ASSERT_EQ(form.Edit3->text(), QStringLiteral("17"));
    EXPECT_FALSE(form.Maintimer->Enabled()) << "a stopped playback stays stopped";
    EXPECT_EQ(form.Strip->DataPlayhead(), 17);

    // The same field through the design's own boxes: one field from 16 on.
    TForm1 stepped(QStringLiteral("smartcar-replay"));
    stepped.OpenRun(first);
    stepped.Edit4->setText(QStringLiteral("0016"));
    stepped.Edit2->setText(QStringLiteral("1"));
    stepped.Button2->Click();
    for (int i = 0; i < 100 && stepped.Edit3->text() != QStringLiteral("17"); ++i)
        QTest::qWait(20);
    ASSERT_EQ(stepped.Edit3->text(), QStringLiteral("17"));
    EXPECT_TRUE(ShownBy(form) == ShownBy(stepped));

    // Keys while the strip has the focus: one field on, ten back, the last.
    form.Strip->setFocus();
    QTest::keyClick(form.Strip, Qt::Key_Right);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("18"));
    QTest::keyClick(form.Strip, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("8"));
    QTest::keyClick(form.Strip, Qt::Key_End);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("30"));
    EXPECT_EQ(form.Memo2->Text(), QStringLiteral("  40"));
}

TEST_F(OpenRun, AClickOnAFieldWithoutARecordReportsItAsAStepWould) {
    dir.Write("first/data/0031.txt", "");
    std::filesystem::remove(dir.Path() / "first/data/0012.txt");
    const int y = OpenFirstWithTheStrip();
    ClickField(12.5, y);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("d:\\data\\0012.txt"));
    int reports = 0;
    for (int row = 0; row < form.Problems->rowCount(); ++row) {
        const QString text = form.Problems->RowText(row);
        if (text.contains(QStringLiteral("0012.txt"))) {
            ++reports;
            EXPECT_TRUE(text.contains(QStringLiteral("File not found."))) << text.toStdString();
        }
    }
    EXPECT_EQ(reports, 1);
    ClickField(13.5, y);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("13"));
}

TEST_F(OpenRun, ARangePlaysExactlyItsFieldsAndLoopsUntilPaused) {
    form.OpenRun(first);
    WaitForSurvey();
    std::vector<int> shown;
    QObject::connect(form.Edit3, &QLineEdit::textChanged,
                     [&shown](const QString& text) { shown.push_back(text.toInt()); });
    form.PlayFields(5, 8, false);
    form.Maintimer->SetInterval(5);
    for (int i = 0; i < 100 && form.Maintimer->Enabled(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(shown, (std::vector<int>{5, 6, 7, 8}));

    shown.clear();
    form.PlayFields(5, 8, true);
    form.Maintimer->SetInterval(5);
    for (int i = 0; i < 200 && shown.size() < 10; ++i)
        QTest::qWait(10);
    ASSERT_GE(shown.size(), 10u);
    for (std::size_t k = 0; k < 10; ++k)
        EXPECT_EQ(shown[k], 5 + static_cast<int>(k % 4)) << k;
    form.Button5->Click();  // pause
    EXPECT_FALSE(form.Maintimer->Enabled());
    form.Button4->Click();  // continue: goes to the range's end and stops there
    for (int i = 0; i < 100 && form.Maintimer->Enabled(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("8"));
    EXPECT_FALSE(form.Maintimer->Enabled());
}

TEST_F(OpenRun, TheStripTellsAFieldAndMovesThePicturesFromItsPictureLanes) {
    std::filesystem::remove(dir.Path() / "first/data/0012.txt");
    std::string bad = MakeLine(20, 1, 0, 1, 1, 1, 1);
    bad.replace(8, 5, "  x  ");
    dir.Write("first/data/0013.txt", bad);
    const int y = OpenFirstWithTheStrip();
    const auto tip = [&](double field) {
        return form.Strip->TooltipAt(QPoint(form.Strip->XOfField(field), y)).toStdString();
    };
    EXPECT_NE(tip(7.5).find("速度 17"), std::string::npos) << tip(7.5);
    EXPECT_NE(tip(7.5).find("d:\\data\\0007.txt"), std::string::npos) << tip(7.5);
    EXPECT_NE(tip(12.5).find("缺记录"), std::string::npos) << tip(12.5);
    EXPECT_NE(tip(13.5).find("解码失败（DecodeCentres）"), std::string::npos) << tip(13.5);
    EXPECT_NE(tip(13.5).find("is not a valid integer value"), std::string::npos) << tip(13.5);

    // A click on the picture lane moves the pictures, not the data.
    const int pictureY = form.Strip->LaneRect(RunStrip::Lane::Pictures).center().y();
    form.GoToField(3);
    QTest::mouseClick(form.Strip, Qt::LeftButton, {}, QPoint(form.Strip->XOfField(20.5), pictureY));
    EXPECT_EQ(form.Pictures->ImageNumber, 20);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("3"));
    // With the pictures following the data, a click on a record moves both.
    form.SetPicturesFollowData(true);
    ClickField(25.5, y);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("25"));
    EXPECT_EQ(form.Pictures->ImageNumber, 25);
    form.SetPicturesFollowData(false);
}

// 跳到场… (Ctrl+G) asks for a number of the run (the box holds nothing outside it) and
// goes there as the strip's click does; cancelled, nothing moves.
TEST_F(OpenRun, AFieldTypedIsGoneToAsTheStripGoesToIt) {
    OpenFirstWithTheStrip();
    const auto answer = [](std::optional<int> value, int* low, int* high) {
        QTimer::singleShot(0, [=] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            *low = box->intMinimum();
            *high = box->intMaximum();
            if (value) {
                box->setIntValue(*value);
                box->accept();
            } else {
                box->reject();
            }
        });
    };
    int low = 0, high = 0;
    answer(17, &low, &high);
    form.GoToAction->trigger();
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 30);
    EXPECT_EQ(form.Playback->FieldNumber, 17);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("d:\\data\\0017.txt"));
    answer(std::nullopt, &low, &high);
    form.GoToAction->trigger();
    EXPECT_EQ(form.Playback->FieldNumber, 17) << "cancelled";
    EXPECT_EQ(form.GoToAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
}

// What is typed in 选择范围… is a range of the run or the reason it is not, said beside the
// boxes; the buttons wait until it is one.
TEST(RangeDialog, SaysWhyWhatIsTypedIsNotARangeOfTheRun) {
    struct Row {
        const char* from;
        const char* to;
        const char* problem;
    };
    const Row table[] = {
        {"10", "20", ""},
        {" 1", "30 ", ""},
        {"7", "7", ""},
        {"20", "10", "起始场号 20 大于结束场号 10"},
        {"0", "10", "超出运行的场号 1 – 30"},
        {"10", "31", "超出运行的场号 1 – 30"},
        {"-99999999999", "10", "超出运行的场号 1 – 30"},
        {"ten", "20", "起始场号不是整数"},
        {"10", "2.5", "结束场号不是整数"},
        {"", "20", "请填写起始场号"},
        {"10", " ", "请填写结束场号"},
    };
    for (const Row& row : table) {
        EXPECT_EQ(RangeProblem(QString::fromUtf8(row.from), QString::fromUtf8(row.to), {1, 30}),
                  QString::fromUtf8(row.problem))
            << row.from << " .. " << row.to;
    }
    RangeDialog dialog({1, 30}, {5, 9});
    EXPECT_TRUE(dialog.Select()->isEnabled());
    dialog.To()->setText(QStringLiteral("3"));
    EXPECT_FALSE(dialog.Select()->isEnabled());
    EXPECT_FALSE(dialog.Statistics()->isEnabled());
    EXPECT_EQ(dialog.Problem()->text(), QString::fromUtf8("起始场号 5 大于结束场号 3"));
}

// 选择范围… selects what is typed and zooms the strip and the plots to it; its 统计此段
// switches 统计 to the selection and shows it, with the figures `smartcar-records stats
// --from --to` gives; the strip's range menu does the same from a Shift+drag.
TEST_F(OpenRun, ATypedRangeIsSelectedZoomedToAndItsStatisticsShown) {
    OpenFirstWithTheStrip();
    form.Panels->First()->parentWidget()->show();
    const auto answer = [](const char* from, const char* to, bool statistics) {
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<RangeDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->From()->setText(QString::fromLatin1(from));
            dialog->To()->setText(QString::fromLatin1(to));
            (statistics ? dialog->Statistics() : dialog->Select())->click();
        });
    };
    answer("12", "19", false);
    form.TypedRanges->SelectAction->trigger();
    EXPECT_EQ(form.Strip->Selection(), std::pair(12, 19));
    EXPECT_EQ(form.Strip->View(), std::pair(12.0, 20.0));
    EXPECT_EQ(form.Plot->View(), std::pair(12.0, 20.0)) << "the plots follow the strip";
    EXPECT_TRUE(form.StatsDock->isHidden()) << "statistics only when asked";

    QSignalSpy shown(form.Stats, &StatsPanel::Shown);
    answer("3", "17", true);
    form.TypedRanges->SelectAction->trigger();
    EXPECT_FALSE(form.StatsDock->isHidden());
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(form.Stats->Range(), (NumberRange{3, 17}));
    EXPECT_EQ(
        form.Stats->Tsv().toStdString(),
        StatsText(RunStatistics(*form.Model(), {3, 17}, form.Stats->Values()), {3, 17}, true));

    // The strip's menu offers both typed ways.
    const auto offered = form.Strip->actions();
    EXPECT_TRUE(offered.contains(form.GoToAction));
    EXPECT_TRUE(offered.contains(form.TypedRanges->SelectAction));
    EXPECT_EQ(form.TypedRanges->SelectAction->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
}

}  // namespace
}  // namespace smartcar
