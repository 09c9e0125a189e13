#include "app/drawing/plot_file.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>

#include "app/drawing/command_line.h"
#include "support/record_lines.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

// Fields 1 .. 12 with speed 40 + 3 f: record 5 missing; 8 and 10 failing at their speed,
// so that 9 stands alone between them.
std::string GappyRun(test::TempDir& dir) {
    for (int f = 1; f <= 12; ++f) {
        if (f == 5)
            continue;
        std::string line = test::MakeLine(40 + 3 * f, 1, 0, f, 0, 0, 1);
        if (f == 8 || f == 10)
            line.replace(0, 4, "  x ");
        char name[32];
        std::snprintf(name, sizeof name, "run/data/%.4d.txt", f);
        dir.Write(name, line + "\r\n");
    }
    return (dir.Path() / "run").string();
}

CommandLine Plot(const std::string& run, QStringList more) {
    return ParseCommandLine(
        QStringList{QStringLiteral("smartcar-replay"), QStringLiteral("--plot")} + more +
        QStringList{QString::fromStdString(run)});
}

// The points of the polylines drawn in a colour, solid: one list a line.
std::vector<std::vector<QPointF>> LinesIn(const QString& svg, const QString& colour) {
    std::vector<std::vector<QPointF>> lines;
    const QRegularExpression group(QStringLiteral("<g ([^>]*)>(.*?)</g>"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression polyline(QStringLiteral("<polyline[^>]*points=\"([^\"]*)\""));
    for (auto g = group.globalMatch(svg); g.hasNext();) {
        const auto match = g.next();
        if (!match.captured(1).contains(QStringLiteral("stroke=\"%1\"").arg(colour)) ||
            match.captured(1).contains(QStringLiteral("dasharray")))
            continue;
        for (auto p = polyline.globalMatch(match.captured(2)); p.hasNext();) {
            std::vector<QPointF> points;
            for (const QString& pair : p.next().captured(1).split(u' ', Qt::SkipEmptyParts)) {
                const QStringList xy = pair.split(u',');
                points.emplace_back(xy[0].toDouble(), xy[1].toDouble());
            }
            lines.push_back(points);
        }
    }
    return lines;
}

// The SVG holds the field numbers and the value axis's numbers as text, and each value's
// line as a point a field that has it, broken where a field has none: 1-4, 6-7, 9 alone
// (a dot), 11-12. The PNG is the same drawing in pixels.
TEST(PlotFile, AnSvgHoldsItsLabelsAsTextAndAPointAFieldWithAValue) {
    test::TempDir dir;
    const std::string run = GappyRun(dir);
    const QString svgPath = QString::fromStdString((dir.Path() / "speed.svg").string());
    const CommandLine line =
        Plot(run, {QStringLiteral("speed"), QStringLiteral("--output"), svgPath});
    ASSERT_EQ(line.action, CommandLine::Action::WritePlot) << line.error.toStdString();
    QString error;
    ASSERT_EQ(WritePlotFile(line, &error), 0) << error.toStdString();
    QFile file(svgPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    QStringList texts;
    const QRegularExpression text(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    for (auto t = text.globalMatch(svg); t.hasNext();)
        texts << t.next().captured(1).trimmed();
    for (const char* label : {"1", "12", "speed", "50", "60", "70"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(label)))
            << label << " in " << texts.join(u'|').toStdString();

    const auto lines = LinesIn(svg, QStringLiteral("#dc0000"));
    std::vector<std::size_t> sizes;
    for (const auto& l : lines)
        sizes.push_back(l.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 2, 2}));
    // 9 alone: a dot of the line's colour.
    const QRegularExpression dot(QStringLiteral("<g [^>]*fill=\"#dc0000\"[^>]*>\\s*<circle"));
    EXPECT_EQ(svg.count(dot), 1);
    // Left to right a field at a time, higher speed higher up.
    for (const auto& l : lines)
        for (std::size_t k = 1; k < l.size(); ++k) {
            EXPECT_GT(l[k].x(), l[k - 1].x());
            EXPECT_LT(l[k].y(), l[k - 1].y());
        }

    const QString pngPath = QString::fromStdString((dir.Path() / "speed.png").string());
    ASSERT_EQ(WritePlotFile(Plot(run, {QStringLiteral("speed,p"), QStringLiteral("--lanes"),
                                       QStringLiteral("--output"), pngPath}),
                            &error),
              0)
        << error.toStdString();
    const QImage png(pngPath);
    EXPECT_EQ(png.width(), 1600);
    EXPECT_GT(png.height(), 300);
}

QStringList TextsOf(const QString& svg) {
    QStringList texts;
    const QRegularExpression text(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    for (auto t = text.globalMatch(svg); t.hasNext();)
        texts << t.next().captured(1).trimmed();
    return texts;
}

// A figure for a write-up: set 160 mm wide with its faces named and a generic one after
// them, the run and the range in its title, the field axis and each lane's axis named,
// every lane's axis with at least four numbers (here p over 0 .. -50,000, which once had
// two), and the values named in the legend without any field's figures.
TEST(PlotFile, AFigureNamesItsRunRangeAndAxes) {
    test::TempDir dir;
    for (int f = 1; f <= 40; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "0412/d/data/%.4d.txt", f);
        dir.Write(name, test::MakeLine(40 + f % 7, 1, 0, -50000 * (f - 1) / 39, 0, 0, 1) + "\r\n");
    }
    const std::string run = (dir.Path() / "0412" / "d").string();
    const QString svgPath = QString::fromStdString((dir.Path() / "figure.svg").string());
    QString error;
    ASSERT_EQ(WritePlotFile(
                  Plot(run, {QStringLiteral("speed,p"), QStringLiteral("--lanes"),
                             QStringLiteral("--from"), QStringLiteral("10"), QStringLiteral("--to"),
                             QStringLiteral("30"), QStringLiteral("--output"), svgPath}),
                  &error),
              0)
        << error.toStdString();
    QFile file(svgPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(svg.contains(QStringLiteral("width=\"160mm\""))) << svg.left(300).toStdString();
    const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    ASSERT_TRUE(svg.contains(family));
    for (auto f = family.globalMatch(svg); f.hasNext();)
        EXPECT_TRUE(f.next().captured(1).endsWith(QStringLiteral(", sans-serif")));
    const QStringList texts = TextsOf(svg);
    const auto has = [&texts](const char* t) { return texts.contains(QString::fromUtf8(t)); };
    // The title in the pieces each face draws.
    QStringList raw;
    const QRegularExpression text(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    for (auto t = text.globalMatch(svg); t.hasNext();)
        raw << t.next().captured(1);
    EXPECT_TRUE(raw.join(QString()).contains(QString::fromUtf8("0412 · 第 10 – 30 场")))
        << raw.join(u'|').toStdString();
    EXPECT_TRUE(has("场"));
    EXPECT_GE(texts.count(QStringLiteral("p")), 3) << "legend, lane band and axis title";
    // The p lane's numbers: multiples of its step between -50,000 and -12,820.
    int pNumbers = 0;
    for (const QString& t : texts) {
        const double v = QLocale().toDouble(t);
        pNumbers += t.startsWith(u'-') && v <= -12820 && v >= -50000 ? 1 : 0;
    }
    EXPECT_GE(pNumbers, 4) << texts.join(u'|').toStdString();
    for (const QString& t : texts)
        EXPECT_FALSE(t.startsWith(QString::fromUtf8("第 ")) && t.endsWith(QString::fromUtf8(" 场")))
            << "no field's figures: " << t.toStdString();

    // The same as a PDF page, and at a size asked for as pixels.
    const QString pdfPath = QString::fromStdString((dir.Path() / "figure.pdf").string());
    ASSERT_EQ(WritePlotFile(Plot(run, {QStringLiteral("speed"), QStringLiteral("--title"),
                                       QStringLiteral("T"), QStringLiteral("--output"), pdfPath}),
                            &error),
              0);
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    const QString pngPath = QString::fromStdString((dir.Path() / "figure.png").string());
    ASSERT_EQ(WritePlotFile(Plot(run, {QStringLiteral("speed"), QStringLiteral("--width"),
                                       QStringLiteral("900"), QStringLiteral("--height"),
                                       QStringLiteral("500"), QStringLiteral("--output"), pngPath}),
                            &error),
              0);
    EXPECT_EQ(QImage(pngPath).size(), QSize(900, 500));
}

// Whatever will not do is refused with exit status 2 and the reason, and no file is left
// under the name asked for.
TEST(PlotFile, ABadValueRangeOrPathIsRefusedAndWritesNothing) {
    test::TempDir dir;
    const std::string run = GappyRun(dir);
    const QString out = QString::fromStdString((dir.Path() / "out.svg").string());
    const QString o = QStringLiteral("--output");
    struct Row {
        QStringList arguments;
        const char* error;
    };
    const Row parsing[] = {
        {{QStringLiteral("speedx"), o, out}, "no value is named 'speedx'"},
        {{QStringLiteral("speed,avg0(speed)"), o, out}, "'avg0': the fields averaged"},
        {{QStringLiteral("speed"), QStringLiteral("--from"), QStringLiteral("9"),
          QStringLiteral("--to"), QStringLiteral("3"), o, out},
         "--from 9 comes after --to 3"},
        {{QStringLiteral("speed"), QStringLiteral("--from"), QStringLiteral("nine"), o, out},
         "--from: not a field number: nine"},
        {{QStringLiteral("speed"), QStringLiteral("--to"), QStringLiteral("99999999999"), o, out},
         "--to: not a field number"},
        {{QStringLiteral("speed"), o, QStringLiteral("plot.gif")}, "--output: the file must end"},
        {{QStringLiteral("speed"), QStringLiteral("--width"), QStringLiteral("199"), o, out},
         "--width takes a number of pixels from 200 to 16000: 199"},
        {{QStringLiteral("speed"), QStringLiteral("--height"), QStringLiteral("tall"), o, out},
         "--height takes a number of pixels"},
        {{QStringLiteral("speed")}, "--plot needs --output"},
    };
    for (const Row& row : parsing) {
        const CommandLine line = Plot(run, row.arguments);
        EXPECT_EQ(line.exitCode, 2) << row.error;
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(row.error))) << line.error.toStdString();
    }
    const CommandLine noRun =
        ParseCommandLine({QStringLiteral("smartcar-replay"), QStringLiteral("--plot"),
                          QStringLiteral("speed"), o, out});
    EXPECT_TRUE(noRun.error.contains(QStringLiteral("needs a RUN_FOLDER")));
    EXPECT_TRUE(ParseCommandLine({QStringLiteral("smartcar-replay"), QStringLiteral("--lanes"),
                                  QString::fromStdString(run)})
                    .error.contains(QStringLiteral("--lanes goes with --plot")));
    EXPECT_TRUE(ParseCommandLine({QStringLiteral("smartcar-replay"), QStringLiteral("--title"),
                                  QStringLiteral("x"), QString::fromStdString(run)})
                    .error.contains(QStringLiteral("--title goes with --plot")));

    QString error;
    EXPECT_EQ(WritePlotFile(Plot(run, {QStringLiteral("speed"), QStringLiteral("--from"),
                                       QStringLiteral("20"), o, out}),
                            &error),
              2);
    EXPECT_TRUE(error.contains(QStringLiteral("outside the run's 1 to 12"))) << error.toStdString();
    const QString intoFile = QString::fromStdString((dir.Path() / "notes.txt/x.svg").string());
    std::ofstream(dir.Path() / "notes.txt") << "a file, not a folder\n";
    EXPECT_EQ(WritePlotFile(Plot(run, {QStringLiteral("speed"), o, intoFile}), &error), 2);
    EXPECT_TRUE(error.contains(QStringLiteral("Not a directory"))) << error.toStdString();
    // Nothing of the run is written over.
    const QString intoRun = QString::fromStdString((dir.Path() / "run/data/x.svg").string());
    EXPECT_EQ(WritePlotFile(Plot(run, {QStringLiteral("speed"), o, intoRun}), &error), 2);
    EXPECT_TRUE(error.contains(QStringLiteral("inside the run's data/"))) << error.toStdString();
    EXPECT_FALSE(std::filesystem::exists(out.toStdString()));
    // Nothing but the run's records in the folders written to.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        EXPECT_TRUE(entry.is_directory() || entry.path().extension() == ".txt") << entry.path();
}

}  // namespace
}  // namespace smartcar
