// The window's two pages: 回放 with the design's form, 分析 with the panels alone. Both
// follow the one run and the one field; each keeps its own panel places.
#include <functional>

#include "open_run_fixture.h"

namespace smartcar {
namespace {

using Page = WindowPages::Page;

bool Shown(const QDockWidget* dock) {
    return !dock->isHidden();
}

class Pages : public OpenRun {
  protected:
    void SetUp() override {
        QSettings().clear();
        form.resize(1366, 768);
        form.ShowAsDesigned();
    }
    void TearDown() override { QSettings().clear(); }
};

TEST_F(Pages, AnalysisHasTheWholeWindowAndEachPageKeepsItsPanels) {
    OpenFirstWithTheStrip();
    EXPECT_EQ(form.Pages->Current(), Page::Replay) << "回放 at the first start";
    form.MarksDock->show();
    form.StripDock->hide();
    ASSERT_EQ(form.Panels->Plots().size(), 1u);

    form.Pages->AnalysisAction->trigger();
    EXPECT_EQ(form.Pages->Tabs->currentIndex(), 1);
    EXPECT_FALSE(form.Scroller->isVisible()) << "the form makes way";
    ASSERT_EQ(form.Panels->Plots().size(), 2u) << "分析 starts with two plots";
    for (QDockWidget* dock : {form.StripDock, form.Panels->Docks()[0], form.Panels->Docks()[1],
                              form.StatsDock, form.PictureWindow->Dock()}) {
        EXPECT_TRUE(Shown(dock)) << dock->objectName().toStdString();
        EXPECT_FALSE(dock->isFloating()) << dock->objectName().toStdString();
    }
    EXPECT_EQ(form.dockWidgetArea(form.StripDock), Qt::TopDockWidgetArea);
    // The plots have the room the form had: most of the window's width.
    QTest::qWait(50);
    EXPECT_GT(form.Plot->width(), form.width() / 2);
    form.PictureWindow->Dock()->hide();

    form.Pages->Tabs->setCurrentIndex(0);
    EXPECT_TRUE(form.Pages->ReplayAction->isChecked());
    EXPECT_TRUE(form.Scroller->isVisible());
    EXPECT_TRUE(Shown(form.MarksDock)) << "回放's panels as they were left";
    for (QDockWidget* dock :
         {form.StripDock, form.Panels->Docks()[0], form.Panels->Docks()[1], form.StatsDock})
        EXPECT_FALSE(Shown(dock)) << dock->objectName().toStdString() << " came along";

    form.Pages->Show(Page::Analysis);
    EXPECT_TRUE(Shown(form.StripDock)) << "分析's panels as they were left";
    EXPECT_FALSE(Shown(form.PictureWindow->Dock()));

    // 恢复默认布局 puts back the page shown and leaves the other as it is.
    form.Layout->RestoreDefault();
    EXPECT_TRUE(Shown(form.PictureWindow->Dock()));
    EXPECT_EQ(form.Panels->Plots().size(), 2u);
    // 问题列表 and 运行概况 are panels too: a tab beside 统计 here, floating beside the form
    // on 回放 as the windows they were.
    form.ShowProblems();
    form.ShowSurvey();
    EXPECT_FALSE(form.ProblemsDock->isFloating());
    EXPECT_TRUE(form.tabifiedDockWidgets(form.StatsDock).contains(form.ProblemsDock));
    EXPECT_TRUE(form.tabifiedDockWidgets(form.StatsDock).contains(form.SurveyDock));
    EXPECT_TRUE(form.SurveyView->Lines()->Text().contains(QString::fromUtf8("记录：30")))
        << form.SurveyView->Lines()->Text().toStdString();
    form.Pages->Show(Page::Replay);
    EXPECT_TRUE(Shown(form.MarksDock));
    EXPECT_FALSE(Shown(form.ProblemsDock)) << "分析's panel stays there";
    form.ShowProblems();
    EXPECT_TRUE(form.ProblemsDock->isFloating());
    EXPECT_TRUE(form.geometry().contains(form.ProblemsDock->geometry().center()));
    form.close();
}

// A field chosen on 分析 is the field the design's readouts show on 回放, and the reverse;
// nothing the form runs stops while it is out of sight.
TEST_F(Pages, BothPagesFollowTheOneField) {
    const int y = OpenFirstWithTheStrip();
    form.Pages->Show(Page::Analysis);
    QTest::qWait(50);
    const QPoint at(form.Strip->XOfField(17.5), y);
    QTest::mouseClick(form.Strip, Qt::LeftButton, Qt::NoModifier, at);
    form.Pages->Show(Page::Replay);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("17"));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("d:\\data\\0017.txt"));

    form.GoToField(9);
    form.Pages->Show(Page::Analysis);
    form.PollStrip();
    EXPECT_EQ(form.Strip->DataPlayhead(), 9);
    EXPECT_EQ(form.Plot->Playhead(), 9);

    // The design's playback plays on while 分析 is shown.
    form.Pages->Show(Page::Replay);
    form.Edit4->setText(QStringLiteral("1"));
    form.Edit2->setText(QStringLiteral("30"));
    form.Button2->click();
    form.Pages->Show(Page::Analysis);
    QTest::qWait(400);
    form.PollStrip();
    EXPECT_GT(form.Strip->DataPlayhead(), 1);
    form.Pages->Show(Page::Replay);
    EXPECT_GT(form.Edit3->text().toInt(), 1);
    form.Button1->click();
    form.close();
}

// Another run opened, a comparison run opened and closed, a survey going on: on either page,
// the panels follow and the page stays as it is.
TEST_F(Pages, RunsOpenAndCloseOnEitherPage) {
    form.Pages->Show(Page::Analysis);
    form.OpenRun(first);  // switched while its survey goes on
    form.Pages->Show(Page::Replay);
    form.Pages->Show(Page::Analysis);
    WaitForSurvey();
    EXPECT_EQ(form.Pages->Current(), Page::Analysis);
    EXPECT_TRUE(Shown(form.StripDock));
    ASSERT_NE(form.Strip->Model(), nullptr);
    EXPECT_EQ(form.Strip->Model()->Ends(),
              (std::optional<std::pair<std::int32_t, std::int32_t>>{std::pair{1, 30}}));

    QSignalSpy compared(form.Comparison->Survey(), &SurveyJob::Finished);
    form.OpenComparisonRun(second);
    ASSERT_TRUE(compared.wait(10000));
    form.Pages->Show(Page::Replay);
    emit form.Plot->ComparisonCloseRequested();  // 关闭对比运行 in the plot's menu
    form.Pages->Show(Page::Analysis);
    EXPECT_TRUE(form.Comparison->Folder().isEmpty());
    EXPECT_TRUE(form.Strip->LaneRect(RunStrip::Lane::Comparison).isEmpty());

    QSignalSpy surveyed(form.Survey, &SurveyJob::Finished);
    form.OpenRun(second);
    ASSERT_TRUE(surveyed.wait(10000));
    EXPECT_EQ(form.Pages->Current(), Page::Analysis);
    EXPECT_TRUE(Shown(form.StripDock));
    EXPECT_FALSE(form.Scroller->isVisible());
    EXPECT_EQ(form.Strip->Model()->Ends()->first, 101);

    // 关闭运行 on 分析: the panels empty, the page kept, the design's form as at start; a run
    // opens again.
    form.GoToField(105);
    form.CloseRunAction->trigger();
    EXPECT_EQ(form.Pages->Current(), Page::Analysis);
    EXPECT_EQ(form.Strip->Model(), nullptr);
    EXPECT_EQ(form.Model(), nullptr);
    EXPECT_TRUE(form.RunStatus->text().contains(QString::fromUtf8("未打开运行")))
        << form.RunStatus->text().toStdString();
    form.Pages->Show(Page::Replay);
    EXPECT_EQ(form.Edit3->text(), QString()) << "the readouts as at start";
    // Whatever needs a run says there is none, and none is surveyed, played or exported
    // in its place (drive d:'s default folder is no run the user opened).
    const std::function<void()> asks[] = {
        [&] { form.AskAndGoToField(); },
        [&] { form.PlayWholeRun(); },
        [&] { form.ReloadAction->trigger(); },
        [&] { form.AddMarkAction->trigger(); },
        [&] { form.ExportRunAsCsv(QString::fromStdString((dir.Path() / "x.csv").string())); },
    };
    for (const auto& ask : asks) {
        form.statusBar()->clearMessage();
        ask();
        EXPECT_TRUE(form.statusBar()->currentMessage().contains(QString::fromUtf8("未打开运行")))
            << form.statusBar()->currentMessage().toStdString();
    }
    EXPECT_FALSE(form.Survey->Running());
    EXPECT_EQ(form.LastSurvey(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "x.csv"));
    form.OpenRun(first);
    ASSERT_TRUE(surveyed.wait(10000));
    EXPECT_EQ(form.Strip->Model()->Ends()->first, 1);
    form.close();
}

}  // namespace
}  // namespace smartcar
