#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "runs/run_stats.h"

namespace smartcar {

// What 查看 → 保存布局… writes and 载入布局… reads: the panels' places (the window's own
// saved state) and the values of each plot, as a small JSON file a team can share:
//   {"format": "smartcar-replay layout", "version": 1,
//    "plots": [{"values": ["speed", "p"]}, ...], "docks": "<base64>"}
struct WindowLayout {
    QByteArray docks;  // the window's saveState(); empty: leave the panels where they are
    std::vector<std::vector<RunValue>> plots;
};

QByteArray LayoutJson(const WindowLayout& layout);

// A file read as far as it makes sense: what could not be taken is said in `problems`, one
// sentence each, and the rest is in `layout`; no layout when the file is not one at all.
struct LayoutReading {
    std::optional<WindowLayout> layout;
    QStringList problems;
};
LayoutReading ReadLayoutJson(const QByteArray& json);

}  // namespace smartcar
