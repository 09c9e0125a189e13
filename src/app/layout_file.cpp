/*
 * Turns a window layout into JSON and back. Writing is direct, while reading is forgiving: only
 * broken JSON or a wrong format mark yields no layout, and any other fault adds a sentence to the
 * problems and skips just that part. Callers therefore have to look at both the layout and the
 * problems, as both can be filled at once.
 */
#include "layout_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "overview/value_plot.h"

namespace smartcar {

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

const QString kFormat = QStringLiteral("smartcar-replay layout");
constexpr int kVersion = 1;

}  // namespace

QByteArray LayoutJson(const WindowLayout& layout) {
    QJsonArray plots;
    for (const auto& values : layout.plots) {
        QJsonArray names;
        for (const RunValue& v : values)
            names.append(QString::fromStdString(v.Name()));
        plots.append(QJsonObject{{QStringLiteral("values"), names}});
    }
    // The docks bytes are binary, so they go in as base64 text. QJsonObject keeps its keys sorted,
    // so the file lists docks, format, plots, version whatever the order here.
    const QJsonObject root{{QStringLiteral("format"), kFormat},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("plots"), plots},
                           {QStringLiteral("docks"), QString::fromLatin1(layout.docks.toBase64())}};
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
    // An array at the top level gives an empty object from object(), so reading root is harmless
    // before isObject() is tested.
    if (!document.isObject() || root.value(QStringLiteral("format")).toString() != kFormat) {
        out.problems << Utf8("这不是 smartcar-replay 的布局文件");
        return out;
    }
    WindowLayout layout;
    // A missing or non-numeric version reads as 0 and is accepted without a remark, since only
    // numbers above kVersion are reported.
    const int version = root.value(QStringLiteral("version")).toInt(0);
    // A newer program's file: what this one knows of it is taken, the rest said.
    if (version > kVersion)
        out.problems
            << Utf8("布局文件来自较新的版本（版本 %1，本程序认识版本 %2），只载入了认识的部分")
                   .arg(version)
                   .arg(kVersion);
    // An absent list is no problem and gives no plots; one of the wrong type is reported, and
    // toArray() then yields an empty array, so the loop below does nothing.
    const QJsonValue plots = root.value(QStringLiteral("plots"));
    if (!plots.isUndefined() && !plots.isArray())
        out.problems << Utf8("布局文件里的曲线不是列表，已略过");
    for (const QJsonValue& plot : plots.toArray()) {
        std::vector<RunValue> values;
        for (const QJsonValue& name : plot.toObject().value(QStringLiteral("values")).toArray()) {
            if (const auto v = ValuePlot::ByName(name.toString().toStdString())) {
                values.push_back(*v);
            } else {
                out.problems << Utf8("布局文件里的值“%1”不存在，已略过").arg(name.toString());
            }
        }
        // Added even when none of its names were known, so a file with three plots still gives
        // three, some perhaps empty.
        layout.plots.push_back(std::move(values));
    }
    const QJsonValue docks = root.value(QStringLiteral("docks"));
    if (docks.isString()) {
        // Without the abort option Qt skips invalid characters and returns whatever is left; with
        // it a damaged text fails as a whole and is reported.
        const auto decoded = QByteArray::fromBase64Encoding(
            docks.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            layout.docks = *decoded;
        } else {
            out.problems << Utf8("布局文件里面板的位置已损坏，面板保持原处");
        }
    } else if (!docks.isUndefined()) {
        out.problems << Utf8("布局文件里面板的位置已损坏，面板保持原处");
    }
    // Reached with problems too: docks that were missing or damaged stay empty, and the plots read
    // so far are still delivered.
    out.layout = std::move(layout);
    return out;
}

}  // namespace smartcar
