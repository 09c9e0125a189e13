#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "runs/run_value.h"

namespace smartcar {

// What 查看 → 保存布局… writes and 载入布局… reads: the panels' places (the window's own
// saved state) and the values of each plot, as a small JSON file a team can share:
//   {"format": "smartcar-replay layout", "version": 1,
//    "plots": [{"values": ["speed", "p"], "axes": "lanes"}, ...], "docks": "<base64>",
//    "analysisDocks": "<base64>"}
// "docks" are the places on 回放 (what a file from before the pages held), "analysisDocks"
// those on 分析; a version that knows no pages reads "docks" alone.
// A plot's "axes" is "lanes" (分轴, also when absent or unknown) or "one" (同轴).
struct WindowLayout {
    QByteArray docks;  // the window's saveState(); empty: leave the panels where they are
    std::vector<std::vector<RunValue>> plots;
    std::vector<bool> oneAxis;  // by plot; a plot beyond it has lanes
    QByteArray analysisDocks;   // the places on 分析; empty: its first layout
};

// More plot panels, or more values in one, than anyone reads at once: a file asking for
// more gets these many, and is told what was left out.
inline constexpr std::size_t kMostPlots = 16;
inline constexpr std::size_t kMostValuesAPlot = 12;

// A layout's plots held to the limits, each value once a plot, with what was left out
// said in a few sentences (however much that was); names are the values' names as
// found, refused with the reason.
struct PlotsReading {
    std::vector<std::vector<RunValue>> plots;
    QStringList problems;
};
PlotsReading ReadPlots(const std::vector<std::vector<std::string>>& names);

QByteArray LayoutJson(const WindowLayout& layout);

// A file read as far as it makes sense: what could not be taken is said in `problems`, one
// sentence each, and the rest is in `layout`; no layout when the file is not one at all.
struct LayoutReading {
    std::optional<WindowLayout> layout;
    QStringList problems;
};
LayoutReading ReadLayoutJson(const QByteArray& json);

}  // namespace smartcar
