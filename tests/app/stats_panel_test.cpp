#include "open_run_fixture.h"

namespace smartcar {
namespace {

// 统计 on a long run with a slow value: asked again and again while a worker is busy, the
// window never waits for one; the figures shown at the end are those of the last ask, and
// a panel that goes while its worker works leaves it to finish alone.
TEST(StatsPanelWork, AsksWhileBusyAreTakenUpOnceAndThePanelMayGoAnyTime) {
    std::vector<std::int32_t> fields(200000);
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = static_cast<std::int32_t>(i + 1);
    auto model = std::make_shared<RunModel>();
    model->Begin(fields, {});
    FieldRecord record;
    for (const std::int32_t f : fields) {
        RecordOutcome outcome;
        outcome.rowsInRange = true;
        outcome.speed = f % 97;
        model->SetRecord(f, outcome, record);
    }
    RunStrip strip;
    strip.resize(800, 190);
    strip.SetModel(model);
    const auto slow = ParseRunValue("avg1000(avg1000(speed))");
    ASSERT_TRUE(slow.has_value());
    {
        StatsPanel panel(&strip);
        panel.SetValues({*slow});
        panel.SetScope(StatsPanel::Scope::Visible);
        QSignalSpy shown(&panel, &StatsPanel::Shown);
        for (int k = 1; k <= 20; ++k)
            strip.SetView(k * 1000, 150000 + k * 1000), panel.Refresh();
        for (int i = 0; i < 100 && panel.Range() != NumberRange{20000, 169999}; ++i)
            shown.wait(100);
        ASSERT_TRUE(panel.Range().has_value());
        EXPECT_EQ(*panel.Range(), (NumberRange{20000, 169999}));
        EXPECT_LE(shown.count(), 3) << "the asks in between were never worked out one by one";
    }
    {
        StatsPanel going(&strip);
        going.SetValues({*slow});
        going.Refresh();
    }  // gone while its worker works
    QTest::qWait(300);
    QApplication::processEvents();
}

TEST_F(OpenRun, StatisticsShowTheFiguresOfTheRunOrOfTheSelectedRange) {
    OpenFirstWithTheStrip();
    QSignalSpy shown(form.Stats, &StatsPanel::Shown);
    form.Stats->Refresh();
    ASSERT_TRUE(shown.wait(5000));
    // Speeds 11 .. 40 over fields 1 .. 30.
    ASSERT_EQ(form.Stats->Table()->rowCount(), 6);
    // The value's name heads its row, where it stays in sight as the figures scroll; the
    // figures right-aligned, with the value's decimals (four significant digits of 40).
    const auto cell = [&](int row, int column) {
        return (column == 0 ? form.Stats->Table()->verticalHeaderItem(row)
                            : form.Stats->Table()->item(row, column - 1))
            ->text()
            .toStdString();
    };
    EXPECT_EQ(cell(0, 0), "speed");
    EXPECT_EQ(cell(0, 1), "30");
    EXPECT_EQ(cell(0, 4), "11.00");
    EXPECT_EQ(cell(0, 5), "40.00");
    EXPECT_EQ(cell(0, 6), "25.50");
    EXPECT_EQ(form.Stats->Table()->item(0, 5)->textAlignment(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_TRUE(form.Stats->findChild<QLabel*>(QStringLiteral("StatsRange"))
                    ->text()
                    .contains(QString::fromUtf8("第 1 – 30 场 · 30 场")));
    EXPECT_EQ(form.Stats->Tsv().toStdString(),
              StatsText(RunStatistics(*form.Model(), {1, 30}, StandardValues()), {1, 30}, true));

    // A histogram of the chosen value: 30 speeds 11 .. 40 in the Freedman-Diaconis rule's
    // bins (quartiles 18.25 and 32.75: bins 2 x 14.5 / cbrt(30) wide, 4 over 29), 8, 7, 7
    // and 8 in them; over the whole run it is the whole run's.
    ASSERT_TRUE(form.Stats->Histogram().has_value());
    EXPECT_EQ(form.Stats->Histogram()->low, 11);
    EXPECT_EQ(form.Stats->Histogram()->high, 40);
    EXPECT_EQ(form.Stats->Histogram()->counts, (std::vector<std::size_t>{8, 7, 7, 8}));
    EXPECT_EQ(form.Stats->WholeHistogram()->counts, form.Stats->Histogram()->counts);

    form.Stats->SetScope(StatsPanel::Scope::Selection);
    EXPECT_EQ(form.Stats->Table()->rowCount(), 0) << "nothing selected";
    form.Strip->SetSelection(21, 10);
    form.Stats->Refresh();
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(form.Stats->Range(), (NumberRange{10, 21}));
    EXPECT_EQ(cell(0, 1), "12");
    EXPECT_EQ(cell(0, 4), "20.00");
    EXPECT_EQ(cell(0, 5), "31.00");
    // The selection's histogram on the whole run's bins: 20 .. 31 in its second and third.
    ASSERT_TRUE(form.Stats->Histogram().has_value());
    EXPECT_EQ(form.Stats->Histogram()->low, 11);
    EXPECT_EQ(form.Stats->Histogram()->counts, (std::vector<std::size_t>{0, 6, 6, 0}));
    EXPECT_EQ(form.Stats->WholeHistogram()->counts, (std::vector<std::size_t>{8, 7, 7, 8}));
}

}  // namespace
}  // namespace smartcar
