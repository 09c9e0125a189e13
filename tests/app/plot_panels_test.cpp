#include "open_run_fixture.h"

namespace smartcar {
namespace {

TEST_F(OpenRun, ThePlotFollowsTheStripAndTheStripFollowsThePlot) {
    OpenFirstWithTheStrip();
    form.Strip->SetView(5, 15);
    form.Plot->resize(600, 160);
    QImage image(form.Plot->size(), QImage::Format_RGB32);
    form.Plot->render(&image);
    EXPECT_EQ(form.Plot->FieldAtX(form.Plot->PlotRect().left()), 5);
    form.Plot->SetView(10, 20);
    EXPECT_EQ(form.Strip->View(), (std::pair<double, double>(10, 20)));
    EXPECT_EQ(form.Plot->FieldAtX(form.Plot->PlotRect().left()), 10);
    emit form.Plot->FieldChosen(12);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("12"));

    // The second run (fields 101 .. 130, moving from the first) lines up with the first.
    QSignalSpy compared(form.Comparison->Survey(), &SurveyJob::Finished);
    form.OpenComparisonRun(second);
    ASSERT_TRUE(compared.wait(10000));
    EXPECT_TRUE(form.Plot->HasComparison());
    EXPECT_EQ(form.Plot->ComparisonOffset(), -100);
    EXPECT_EQ(form.RunFolder(), first) << "the window's own run stays";
    const QString said = QString::fromUtf8("对比运行");
    EXPECT_TRUE(form.statusBar()->currentMessage().startsWith(said));
    // Closing the run takes the second run away, and what the status bar said of it; the
    // plot draws no playhead over no run.
    form.CloseRunAction->trigger();
    EXPECT_FALSE(form.Plot->HasComparison());
    EXPECT_FALSE(form.statusBar()->currentMessage().startsWith(said))
        << form.statusBar()->currentMessage().toStdString();
    form.Plot->SetView(0, 30);
    form.Plot->SetPlayhead(12);
    ASSERT_GT(form.Plot->XOfField(12.5), form.Plot->PlotRect().left());
    QImage image2(form.Plot->size(), QImage::Format_RGB32);
    form.Plot->render(&image2);
    const QRect area = form.Plot->PlotRect();
    for (int x = area.left(); x <= area.right(); ++x)
        ASSERT_NE(image2.pixelColor(x, area.center().y()), QColor(220, 0, 0)) << x;
}

TEST_F(OpenRun, ASecondRunReachesEveryPlotTheStripAndTheStatistics) {
    OpenFirstWithTheStrip();
    ValuePlot* added = form.Panels->Add({RunValue{RunValue::Kind::P}});
    ASSERT_EQ(form.Panels->Plots().size(), 2u);
    EXPECT_TRUE(form.Strip->LaneRect(RunStrip::Lane::Comparison).isEmpty());
    QSignalSpy compared(form.Comparison->Survey(), &SurveyJob::Finished);
    form.OpenComparisonRun(second);
    ASSERT_TRUE(compared.wait(10000));
    EXPECT_TRUE(added->HasComparison());
    EXPECT_EQ(added->ComparisonOffset(), -100);

    // The ghost lane: the second run's records where they line up, nothing past its end.
    const QRect lane = form.Strip->LaneRect(RunStrip::Lane::Comparison);
    ASSERT_FALSE(lane.isEmpty());
    EXPECT_GT(lane.top(), form.Strip->LaneRect(RunStrip::Lane::Pictures).bottom());
    // Moved ten fields on, the second run (101 .. 130) ends at 20 here, within this run.
    form.Comparison->SetOffset(-110);
    form.Strip->SetView(0, 60);
    EXPECT_EQ(form.Strip->View(), (std::pair<double, double>(1, 31))) << "this run's ends";
    QImage strip(form.Strip->size(), QImage::Format_RGB32);
    form.Strip->render(&strip);
    const int recordsY = lane.top() + 2;
    const QColor decoded = strip.pixelColor(form.Strip->XOfField(15.5), recordsY);
    EXPECT_GT(decoded.green(), decoded.red()) << "a decoded record, lighter";
    EXPECT_EQ(strip.pixelColor(form.Strip->XOfField(25.5), recordsY), QColor(Qt::white))
        << "the second run ends at 130, that is 20 here";
    EXPECT_NE(form.Strip->TooltipAt(QPoint(form.Strip->XOfField(15.5), recordsY))
                  .toStdString()
                  .find("对比运行第 125 场"),
              std::string::npos);
    form.Comparison->SetOffset(-100);

    // A move of the offset on one plot moves the others, the strip and the statistics.
    QSignalSpy shown(form.Stats, &StatsPanel::Shown);
    form.Stats->Refresh();
    ASSERT_TRUE(shown.wait(5000));
    added->SetComparisonOffset(-90);
    EXPECT_EQ(form.Plot->ComparisonOffset(), -90);
    EXPECT_NE(form.Strip->TooltipAt(QPoint(form.Strip->XOfField(15.5), recordsY))
                  .toStdString()
                  .find("对比运行第 105 场"),
              std::string::npos);
    ASSERT_TRUE(shown.wait(5000));
    // The value's name heads its row; the figures follow.
    const auto cell = [&](int row, int column) {
        return (column == 0 ? form.Stats->Table()->verticalHeaderItem(row)
                            : form.Stats->Table()->item(row, column - 1))
            ->text()
            .toStdString();
    };
    // Fields 1 .. 30 here against 91 .. 120 there, of which 101 .. 120 exist: speed 90.
    ASSERT_GE(form.Stats->Table()->rowCount(), 3);
    EXPECT_EQ(cell(0, 0), "speed");
    EXPECT_EQ(cell(1, 0), "speed（对比）");
    EXPECT_EQ(cell(1, 1), "20");
    EXPECT_EQ(cell(1, 2), "10") << "91 .. 100 are missing there";
    EXPECT_EQ(cell(1, 6), "90.00");
    EXPECT_EQ(cell(2, 0), "speed 差");
    EXPECT_EQ(cell(2, 1), "10");
    EXPECT_EQ(cell(2, 6), "-64.50");
    EXPECT_NE(form.Stats->Tsv().toStdString().find("speed（对比）\t20\t10\t0\t90\t90\t90\t"),
              std::string::npos)
        << form.Stats->Tsv().toStdString();

    // The statistics cover the plots' values too: p from the added plot is standard; a
    // derived one is added.
    added->SetValues({RunValue::Of(RunValue::Kind::Difference, RunValue{RunValue::Kind::Speed})});
    ASSERT_TRUE(shown.wait(5000));
    bool found = false;
    for (int r = 0; r < form.Stats->Table()->rowCount(); ++r)
        found = found || cell(r, 0) == "d(speed)";
    EXPECT_TRUE(found);

    // Closing the second run takes it from everything.
    emit added->ComparisonCloseRequested();
    EXPECT_FALSE(form.Plot->HasComparison());
    EXPECT_FALSE(added->HasComparison());
    EXPECT_TRUE(form.Strip->LaneRect(RunStrip::Lane::Comparison).isEmpty());
}

TEST_F(OpenRun, AnAddedPlotFollowsTheStripAndClosingItRemovesIt) {
    OpenFirstWithTheStrip();
    form.Strip->SetView(5, 15);
    ValuePlot* added = form.Panels->Add({RunValue{RunValue::Kind::Sum}});
    added->resize(600, 160);
    EXPECT_EQ(added->FieldAtX(added->PlotRect().left()), 5);
    form.Plot->SetView(10, 20);
    EXPECT_EQ(added->FieldAtX(added->PlotRect().left()), 10) << "zoom one, all follow";
    form.GoToField(12);
    form.PollStrip();
    EXPECT_NE(added->LegendText().toStdString().find("第 12 场"), std::string::npos);
    EXPECT_EQ(form.Panels->Docks()[1]->objectName(), QStringLiteral("PlotDock2"));
    form.Panels->Docks()[1]->close();
    EXPECT_EQ(form.Panels->Plots().size(), 1u);
    EXPECT_EQ(form.Panels->Docks().size(), 1u);
}

}  // namespace
}  // namespace smartcar
