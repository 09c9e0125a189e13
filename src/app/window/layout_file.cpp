/*
 * Turns a WindowLayout into JSON and back. Reading goes in two stages: ReadLayoutJson checks the
 * document and gathers the plots' value names as plain strings, then ReadPlots parses them, drops
 * repeats and holds them to the limits. Both add a sentence to a problems list for what they
 * refuse and carry on with the rest. Only text that is not JSON, or JSON without the expected
 * format name, ends the reading without a layout.
 */
#include "layout_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <unordered_set>
#include <utility>

#include "controls/utf8.h"
#include "overview/value_names.h"
#include "runs/run_value.h"

namespace smartcar {

namespace {

const QString kFormat = QStringLiteral("smartcar-replay layout");
constexpr int kVersion = 1;

}  // namespace

// Gives one output plot for each row it reads, even where no name in it could be used, so that
// plot k still belongs to entry k of a layout's oneAxis.
PlotsReading ReadPlots(const std::vector<std::vector<std::string>>& names) {
    PlotsReading out;
    constexpr int kNamed = 5;  // refusals said one by one; the rest counted
    int refused = 0;
    std::size_t beyondValues = 0;
    for (std::size_t k = 0; k < names.size() && k < kMostPlots; ++k) {
        std::vector<RunValue> values;
        std::unordered_set<std::string> seen;
        for (const std::string& name : names[k]) {
            // Tested before parsing: once a plot is full, further names are only counted, whether
            // or not they are valid or repeated. Repeats and refused names before that take no
            // place. Fourteen different good names keep 12 and add 2 to beyondValues, which runs
            // on over the plots.
            if (values.size() == kMostValuesAPlot) {
                ++beyondValues;
                continue;
            }
            const std::optional<RunValue> v = ParseRunValue(name);
            if (!v) {
                // Counts every refusal but words only the first five. With seven bad names, five
                // sentences name them and the one after the loop says 2 more.
                if (++refused <= kNamed) {
                    // The name kept apart from the sentence, whatever its direction.
                    out.problems << Utf8("值“\u2068%1\u2069”无法使用（%2），已略过")
                                        .arg(QString::fromStdString(name.substr(0, 60)),
                                             WhyNotAValue(name));
                }
                continue;
            }
            // Compares the parsed value's own name, not the text found, so different spellings of
            // one value would still count once. The first occurrence sets the order.
            if (seen.insert(v->Name()).second)
                values.push_back(*v);
        }
        out.plots.push_back(std::move(values));
    }
    if (refused > kNamed)
        out.problems << Utf8("另有 %1 个值无法使用，已略过").arg(refused - kNamed);
    // The loop stopped at the limit, so 18 rows give 16 plots and a sentence about the other 2.
    if (names.size() > kMostPlots)
        out.problems << Utf8("曲线面板最多 %1 个，其余 %2 个已略过")
                            .arg(kMostPlots)
                            .arg(names.size() - kMostPlots);
    if (beyondValues > 0)
        out.problems << Utf8("每个曲线面板最多 %1 个值，其余 %2 个已略过")
                            .arg(kMostValuesAPlot)
                            .arg(beyondValues);
    return out;
}

QByteArray LayoutJson(const WindowLayout& layout) {
    QJsonArray plots;
    for (std::size_t k = 0; k < layout.plots.size(); ++k) {
        QJsonArray names;
        for (const RunValue& v : layout.plots[k])
            names.append(QString::fromStdString(v.Name()));
        // oneAxis may be shorter than plots; the length is tested first, and a plot beyond it is
        // written as "lanes".
        const bool one = k < layout.oneAxis.size() && layout.oneAxis[k];
        plots.append(QJsonObject{
            {QStringLiteral("values"), names},
            {QStringLiteral("axes"), one ? QStringLiteral("one") : QStringLiteral("lanes")}});
    }
    QJsonObject root{{QStringLiteral("format"), kFormat},
                     {QStringLiteral("version"), kVersion},
                     {QStringLiteral("plots"), plots},
                     {QStringLiteral("docks"), QString::fromLatin1(layout.docks.toBase64())}};
    // The key is left out when there are no places, and its absence reads back as the same empty
    // array.
    if (!layout.analysisDocks.isEmpty())
        root.insert(QStringLiteral("analysisDocks"),
                    QString::fromLatin1(layout.analysisDocks.toBase64()));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

LayoutReading ReadLayoutJson(const QByteArray& json) {
    LayoutReading out;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        out.problems << Utf8("布局文件已损坏（第 %1 个字节处：%2）")
                            .arg(error.offset)
                            .arg(error.errorString());
        return out;
    }
    const QJsonObject root = document.object();
    // object() gives an empty object for a document that is an array, so root can be taken before
    // this test.
    if (!document.isObject() || root.value(QStringLiteral("format")).toString() != kFormat) {
        out.problems << Utf8("这不是 smartcar-replay 的布局文件");
        return out;
    }
    WindowLayout layout;
    // A missing version, or one that is not a whole number, counts as 0 and is read without
    // remark; only a higher one is mentioned.
    const int version = root.value(QStringLiteral("version")).toInt(0);
    // A newer program's file: what this one knows of it is taken, the rest said.
    if (version > kVersion)
        out.problems
            << Utf8("布局文件来自较新的版本（版本 %1，本程序认识版本 %2），只载入了认识的部分")
                   .arg(version)
                   .arg(kVersion);
    const QJsonValue plots = root.value(QStringLiteral("plots"));
    // A missing list is no problem and means no plots. Anything else that is not a list is
    // reported, and toArray() below then yields nothing for it.
    if (!plots.isUndefined() && !plots.isArray())
        out.problems << Utf8("布局文件里的曲线不是列表，已略过");
    std::vector<std::vector<std::string>> names;
    // What is not written as a plot, or a value not written as a name, is said once each.
    bool notPlots = false, notNames = false;
    for (const QJsonValue& plot : plots.toArray()) {
        // A row is added even for plots past the limit, because ReadPlots works out the number
        // left out from the size of names. Twenty plots give 20 rows, the last four empty, and 16
        // entries in oneAxis.
        names.emplace_back();
        // Only as many as could be taken are looked at.
        if (names.size() > kMostPlots)
            continue;
        const QJsonValue values = plot.toObject().value(QStringLiteral("values"));
        // An object without "values" is a valid empty plot. Something that is not an object, or
        // has "values" of another type, also loads as an empty plot but sets the flag.
        notPlots = notPlots || !plot.isObject() || (!values.isUndefined() && !values.isArray());
        layout.oneAxis.push_back(plot.toObject().value(QStringLiteral("axes")).toString() ==
                                 QStringLiteral("one"));
        for (const QJsonValue& name : values.toArray()) {
            if (!name.isString()) {
                notNames = true;
                continue;
            }
            names.back().push_back(name.toString().toStdString());
        }
    }
    if (notPlots)
        out.problems << Utf8("布局文件里有的曲线面板不是带值列表的对象，按空面板载入");
    if (notNames)
        out.problems << Utf8("布局文件里有的值不是文字，已略过");
    PlotsReading plotsRead = ReadPlots(names);
    layout.plots = std::move(plotsRead.plots);
    out.problems << plotsRead.problems;
    // The places of each page; damaged ones are said once.
    bool damaged = false;
    // Each key is paired with a pointer to the member it fills. The pointers lead into the local
    // layout, so this loop has to finish before layout is moved into the result.
    for (const auto& [key, into] :
         {std::pair{QStringLiteral("docks"), &layout.docks},
          std::pair{QStringLiteral("analysisDocks"), &layout.analysisDocks}}) {
        const QJsonValue docks = root.value(key);
        if (docks.isString()) {
            // The abort option makes a stray character fail the decoding instead of being skipped,
            // which would yield other bytes than were saved. On failure the member stays empty,
            // which means there are no places to apply.
            const auto decoded = QByteArray::fromBase64Encoding(
                docks.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (decoded)
                *into = *decoded;
            else
                damaged = true;
        } else if (!docks.isUndefined()) {
            damaged = true;
        }
    }
    if (damaged)
        out.problems << Utf8("布局文件里面板的位置已损坏，面板保持原处");
    out.layout = std::move(layout);
    return out;
}

}  // namespace smartcar
