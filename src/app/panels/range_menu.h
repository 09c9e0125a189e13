#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace smartcar {

// What a range chosen on the strip (Shift+drag) can be used for.
struct RangeUses {
    std::function<void(bool loop)> play;
    std::function<void(const QString& path)> exportCsv;
    std::function<void()> statistics;
    std::function<void()> zoom;
};

// The menu asked at `where` (global) for fields first .. last: 播放此段, 循环播放此段,
// 统计此段, 缩放到此段, 导出此段为 CSV… (the file asked for, next to the run folder's other
// exports).
void ShowRangeMenu(QWidget* parent, const QString& runFolder, std::int32_t first, std::int32_t last,
                   QPoint where, RangeUses uses);

}  // namespace smartcar
