#include "open_run_fixture.h"

namespace smartcar {
namespace {

// The panels' layout is remembered from one start to the next and 恢复默认布局 brings the
// first start's back; the design's own controls start from their design values regardless.
TEST(WindowLayout, PanelsAreRememberedAndTheDefaultComesBack) {
    {
        TForm1 a(QStringLiteral("smartcar-replay"));
        a.ShowAsDesigned();
        EXPECT_FALSE(a.StripDock->isVisible()) << "no room below the design on this screen";
        a.StripAction->trigger();
        a.MarksDock->show();
        a.Plot->SetValues(
            {RunValue{RunValue::Kind::Sum},
             RunValue::Of(RunValue::Kind::Difference, RunValue{RunValue::Kind::Speed})});
        a.Edit2->setText(QStringLiteral("77"));
        a.SetPicturesFollowData(true);
        a.close();
    }
    {
        TForm1 b(QStringLiteral("smartcar-replay"));
        b.ShowAsDesigned();
        EXPECT_TRUE(b.StripDock->isVisible()) << "the user's own choice wins";
        EXPECT_TRUE(b.MarksDock->isVisible());
        EXPECT_TRUE(b.PicturesFollowData());
        ASSERT_EQ(b.Plot->Values().size(), 2u);
        EXPECT_EQ(b.Plot->Values()[1].Name(), "d(speed)");
        EXPECT_EQ(b.Edit2->text(), QString());
        b.Layout->RestoreDefault();
        EXPECT_FALSE(b.StripDock->isVisible());
        EXPECT_FALSE(b.MarksDock->isVisible());
        EXPECT_FALSE(b.PicturesFollowData());
        b.close();
    }
    TForm1 c(QStringLiteral("smartcar-replay"));
    c.ShowAsDesigned();
    EXPECT_FALSE(c.StripDock->isVisible());
    EXPECT_EQ(c.Plot->Values(), (std::vector<RunValue>{RunValue{RunValue::Kind::Speed}}));
    c.close();
}

// What an earlier version remembered (the window's state and the plots' names under keys
// of their own) is taken up at the next start and kept from then on in the one encoding.
TEST(WindowLayout, AnEarlierVersionsRememberedLayoutIsTakenUp) {
    QByteArray state;
    {
        TForm1 a(QStringLiteral("smartcar-replay"));
        a.ShowAsDesigned();
        a.MarksDock->show();
        state = a.saveState(1);
    }
    QSettings().clear();
    QSettings().setValue(QStringLiteral("window/layout"), state);
    QSettings().setValue(QStringLiteral("plot/panels"),
                         QVariantList{QStringList{QStringLiteral("p"), QStringLiteral("sum")},
                                      QStringList{QStringLiteral("centre_3")}});
    {
        TForm1 b(QStringLiteral("smartcar-replay"));
        b.ShowAsDesigned();
        EXPECT_TRUE(b.MarksDock->isVisible());
        ASSERT_EQ(b.Panels->Plots().size(), 2u);
        EXPECT_EQ(b.Panels->Plots()[0]->Values().size(), 2u);
        EXPECT_EQ(b.Panels->Plots()[1]->Values()[0].Name(), "centre_3");
        b.close();
    }
    QSettings settings;
    EXPECT_FALSE(settings.contains(QStringLiteral("window/layout")));
    EXPECT_FALSE(settings.contains(QStringLiteral("plot/panels")));
    const LayoutReading kept =
        ReadLayoutJson(settings.value(QStringLiteral("window/layoutJson")).toByteArray());
    ASSERT_TRUE(kept.layout.has_value());
    EXPECT_EQ(kept.layout->plots.size(), 2u);
    EXPECT_FALSE(kept.layout->docks.isEmpty());
    settings.clear();  // the next start as the first
}

TEST(WindowLayout, SeveralPlotsAreRememberedFromOneStartToTheNext) {
    const RunValue p{RunValue::Kind::P}, width{RunValue::Kind::Width, 7};
    {
        TForm1 a(QStringLiteral("smartcar-replay"));
        a.ShowAsDesigned();
        a.Panels->Add({p});
        ValuePlot* together = a.Panels->Add({width, p});
        together->parentWidget()->show();
        together->SetLanes(false);
        a.close();
    }
    TForm1 b(QStringLiteral("smartcar-replay"));
    b.ShowAsDesigned();
    ASSERT_EQ(b.Panels->Plots().size(), 3u);
    EXPECT_EQ(b.Panels->Plots()[1]->Values(), std::vector<RunValue>{p});
    EXPECT_EQ(b.Panels->Plots()[2]->Values(), (std::vector<RunValue>{width, p}));
    // Each plot's choice of lanes or one axis comes back with it.
    EXPECT_TRUE(b.Panels->Plots()[1]->Lanes());
    EXPECT_FALSE(b.Panels->Plots()[2]->Lanes());
    EXPECT_TRUE(b.Panels->Docks()[2]->isVisible());
    b.Layout->RestoreDefault();
    EXPECT_EQ(b.Panels->Plots().size(), 1u);
    EXPECT_TRUE(b.Panels->Plots()[0]->Lanes());
    b.close();
}

// 保存布局… / 载入布局…: a layout file round-trips; a file that is damaged, from a newer
// version or names a value that does not exist says so and the rest loads.
TEST(WindowLayout, ALayoutFileRoundTripsAndABadOneSaysWhatIsWrong) {
    test::TempDir dir;
    const QString path = QString::fromStdString((dir.Path() / "team.json").string());
    const RunValue sum{RunValue::Kind::Sum}, centre{RunValue::Kind::Centre, 3};
    TForm1 form(QStringLiteral("smartcar-replay"));
    form.ShowAsDesigned();
    form.Plot->SetValues({sum});
    form.Panels->Add({centre, sum})->SetLanes(false);
    form.StatsDock->show();
    form.Layout->SaveTo(path);

    form.Layout->RestoreDefault();
    ASSERT_EQ(form.Panels->Plots().size(), 1u);
    ASSERT_FALSE(form.StatsDock->isVisible());
    EXPECT_EQ(form.Layout->LoadFrom(path), QStringList());
    ASSERT_EQ(form.Panels->Plots().size(), 2u);
    EXPECT_EQ(form.Panels->Plots()[0]->Values(), std::vector<RunValue>{sum});
    EXPECT_EQ(form.Panels->Plots()[1]->Values(), (std::vector<RunValue>{centre, sum}));
    EXPECT_TRUE(form.Panels->Plots()[0]->Lanes());
    EXPECT_FALSE(form.Panels->Plots()[1]->Lanes()) << "同轴 kept in the file";
    EXPECT_TRUE(form.StatsDock->isVisible());

    struct Case {
        const char* what;
        std::string text;
        const char* said;   // a part of the one problem reported
        std::size_t plots;  // the plots after loading
    };
    const Case cases[] = {
        {"damaged", "{\"format\": \"smartcar-replay layout\", \"plots\": [", "已损坏", 2},
        {"not a layout", "{\"format\": \"something else\"}", "不是", 2},
        {"newer",
         "{\"format\": \"smartcar-replay layout\", \"version\": 9, \"plots\": "
         "[{\"values\": [\"p\"]}]}",
         "较新的版本", 1},
        {"unknown value",
         "{\"format\": \"smartcar-replay layout\", \"version\": 1, "
         "\"plots\": [{\"values\": [\"warp\", \"k\"]}, {}]}",
         "没有叫“\u2068warp\u2069”的值", 2},
        {"a value too long",
         "{\"format\": \"smartcar-replay layout\", \"version\": 1, "
         "\"plots\": [{\"values\": [\"" +
             std::string(201, 'p') + "\", \"k\"]}]}",
         "最多 200 个", 1},
        {"an average too wide",
         "{\"format\": \"smartcar-replay layout\", \"version\": 1, "
         "\"plots\": [{\"values\": [\"avg100001(speed)\", \"k\"]}]}",
         "1 到 100000", 1},
        {"values not a list",
         "{\"format\": \"smartcar-replay layout\", \"version\": 1, "
         "\"plots\": [{\"values\": \"speed\"}, {\"values\": [\"k\"]}]}",
         "不是带值列表的对象", 2},
        {"a value not a name",
         "{\"format\": \"smartcar-replay layout\", \"version\": 1, "
         "\"plots\": [{\"values\": [1, null, \"k\"]}]}",
         "不是文字", 1},
        {"damaged places",
         "{\"format\": \"smartcar-replay layout\", \"version\": 1, "
         "\"docks\": \"@@@\", \"plots\": [{\"values\": [\"b\"]}]}",
         "面板的位置", 1},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.Path() / "bad.json") << c.text;
        const QStringList problems =
            form.Layout->LoadFrom(QString::fromStdString((dir.Path() / "bad.json").string()));
        ASSERT_EQ(problems.size(), 1) << c.what << ": " << problems.join('|').toStdString();
        EXPECT_NE(problems[0].toStdString().find(c.said), std::string::npos)
            << c.what << ": " << problems[0].toStdString();
        EXPECT_EQ(form.Panels->Plots().size(), c.plots) << c.what;
    }
    // What the newer and the unknown-value files held was taken.
    EXPECT_EQ(form.Panels->Plots()[0]->Values(),
              std::vector<RunValue>{RunValue{RunValue::Kind::B}});

    // Far more than anyone reads: held to the limits, and said in a few lines.
    std::string many = "{\"format\": \"smartcar-replay layout\", \"version\": 1, \"plots\": [";
    for (int k = 0; k < 200; ++k) {
        many += k == 0 ? "{\"values\": [" : ", {\"values\": [";
        for (int v = 0; v < (k == 0 ? 20000 : 2); ++v)
            many += (v == 0 ? "\"" : ", \"") + std::string(v % 2 == 0 ? "speed" : "w") +
                    std::to_string(v) + "\"";
        many += "]}";
    }
    many += "]}";
    std::ofstream(dir.Path() / "many.json") << many;
    const QStringList said =
        form.Layout->LoadFrom(QString::fromStdString((dir.Path() / "many.json").string()));
    EXPECT_EQ(form.Panels->Plots().size(), kMostPlots);
    EXPECT_LE(said.size(), 8) << said.join('|').toStdString();
    EXPECT_TRUE(said.join('|').contains(QString::fromUtf8("最多 16 个，其余 184 个")))
        << said.join('|').toStdString();
    form.close();
}

// The page shown last and each page's places come back at the next start; what an earlier
// version remembered, which knew no pages, goes to 回放 and 分析 gets its first layout.
TEST(WindowLayout, EachPageIsRememberedAndAnEarlierLayoutGoesToReplay) {
    QSettings().clear();
    {
        TForm1 a(QStringLiteral("smartcar-replay"));
        a.ShowAsDesigned();
        a.MarksDock->show();
        a.Pages->Show(WindowPages::Page::Analysis);
        a.PictureWindow->Dock()->hide();
        a.close();
    }
    {
        TForm1 b(QStringLiteral("smartcar-replay"));
        b.ShowAsDesigned();
        EXPECT_EQ(b.Pages->Current(), WindowPages::Page::Analysis);
        EXPECT_FALSE(b.Scroller->isVisible());
        EXPECT_TRUE(b.StripDock->isVisible());
        EXPECT_FALSE(b.PictureWindow->Dock()->isVisible());
        ASSERT_EQ(b.Panels->Plots().size(), 2u);
        b.Pages->Show(WindowPages::Page::Replay);
        EXPECT_TRUE(b.MarksDock->isVisible());
        EXPECT_FALSE(b.StripDock->isVisible());
        b.close();
    }
    QByteArray replayState;
    {
        TForm1 c(QStringLiteral("smartcar-replay"));
        c.ShowAsDesigned();
        EXPECT_EQ(c.Pages->Current(), WindowPages::Page::Replay);
        replayState = c.saveState(1);
    }
    QSettings().clear();
    QSettings().setValue(QStringLiteral("window/layout"), replayState);
    QSettings().setValue(QStringLiteral("window/page"), QStringLiteral("analysis"));
    TForm1 d(QStringLiteral("smartcar-replay"));
    d.ShowAsDesigned();
    EXPECT_TRUE(d.StripDock->isVisible()) << "分析's first layout";
    EXPECT_FALSE(d.MarksDock->isHidden()) << "tabbed with 统计";
    d.Pages->Show(WindowPages::Page::Replay);
    EXPECT_TRUE(d.MarksDock->isVisible()) << "the earlier version's places, on 回放";
    EXPECT_FALSE(d.StripDock->isVisible());
    d.close();
    QSettings().clear();
}

// A layout file holds both pages; each page's places go to that page whichever is shown,
// and a file from before the pages (places of 回放 alone) never lays out 分析.
TEST(WindowLayout, ALayoutFilePutsEachPagesPlacesOnThatPage) {
    QSettings().clear();
    test::TempDir dir;
    const QString both = QString::fromStdString((dir.Path() / "both.json").string());
    const QString old = QString::fromStdString((dir.Path() / "old.json").string());
    TForm1 form(QStringLiteral("smartcar-replay"));
    form.ShowAsDesigned();
    form.StatsDock->show();
    form.Pages->Show(WindowPages::Page::Analysis);
    form.StatsDock->hide();
    form.Layout->SaveTo(both);
    const LayoutReading saved = ReadLayoutJson([&] {
        QFile file(both);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }());
    ASSERT_TRUE(saved.layout.has_value());
    WindowLayout before = *saved.layout;
    before.analysisDocks.clear();
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LayoutJson(before));
    }
    ASSERT_FALSE(QFile(old).readAll().contains("analysisDocks"));

    form.Layout->RestoreDefault();  // 分析's first layout: 统计 shown
    form.Pages->Show(WindowPages::Page::Replay);
    form.Layout->RestoreDefault();  // 回放's: no panel
    ASSERT_FALSE(form.StatsDock->isVisible());
    EXPECT_EQ(form.Layout->LoadFrom(both), QStringList());
    EXPECT_TRUE(form.StatsDock->isVisible()) << "回放's places from the file";
    EXPECT_FALSE(form.StripDock->isVisible()) << "not 分析's";
    form.Pages->Show(WindowPages::Page::Analysis);
    EXPECT_FALSE(form.StatsDock->isVisible()) << "分析's places from the file";
    EXPECT_TRUE(form.StripDock->isVisible());

    EXPECT_EQ(form.Layout->LoadFrom(old), QStringList());
    EXPECT_FALSE(form.StatsDock->isVisible()) << "分析 as it was: the file says nothing of it";
    EXPECT_TRUE(form.StripDock->isVisible());
    // Its plots are there though: one more than 分析 had shows beside the others.
    WindowLayout three = before;
    three.plots.push_back({RunValue{RunValue::Kind::K}});
    three.oneAxis.push_back(false);
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LayoutJson(three));
    }
    EXPECT_EQ(form.Layout->LoadFrom(old), QStringList());
    ASSERT_EQ(form.Panels->Docks().size(), three.plots.size());
    for (QDockWidget* dock : form.Panels->Docks())
        EXPECT_TRUE(dock->isVisible()) << dock->objectName().toStdString();
    EXPECT_FALSE(form.Scroller->isVisible());
    form.Pages->Show(WindowPages::Page::Replay);
    EXPECT_TRUE(form.StatsDock->isVisible()) << "the old file's places on 回放";
    EXPECT_FALSE(form.StripDock->isVisible());

    // Places that do not fit, for the page shown or the other: said, and each page keeps
    // its own; never the other page's panels around the form, nor an empty 分析.
    form.Layout->RestoreDefault();  // 回放: no panel
    WindowLayout damaged = *saved.layout;
    damaged.docks.clear();
    damaged.analysisDocks = QByteArray(5000, '\x5a');
    const QString bad = QString::fromStdString((dir.Path() / "bad.json").string());
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LayoutJson(damaged));
    }
    for (const auto page : {WindowPages::Page::Replay, WindowPages::Page::Analysis}) {
        form.Pages->Show(page);
        const QStringList said = form.Layout->LoadFrom(bad);
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        EXPECT_TRUE(said[0].contains(QString::fromUtf8("面板的位置无法使用")));
        form.Pages->Show(WindowPages::Page::Analysis);
        EXPECT_TRUE(form.StripDock->isVisible()) << "分析 is never left empty";
        EXPECT_TRUE(form.Panels->Docks()[0]->isVisible());
        form.Pages->Show(WindowPages::Page::Replay);
        EXPECT_FALSE(form.StripDock->isVisible()) << "分析's panels stay off 回放";
        EXPECT_FALSE(form.StatsDock->isVisible());
    }
    form.close();
    QSettings().clear();
}

}  // namespace
}  // namespace smartcar
