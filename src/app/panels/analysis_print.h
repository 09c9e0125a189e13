#pragma once

#include <QPagedPaintDevice>
#include <QString>
#include <vector>

namespace smartcar {

class RunStrip;
class ValuePlot;

// 打印… and 导出 PDF…: the 分析 page on paper. Every page opens with the title block (the
// run and the fields shown); the strip and 统计's figures come first, then the plots as
// figures, each on a page of its own or all on the first page, shrunk to fit.
enum class PrintLayout { PlotPerPage, AllOnOne };

struct PrintedAnalysis {
    QString title;      // "0412 · 第 1000 – 2000 场"
    QString statsText;  // 统计's figures as the command line prints them; empty: none
    RunStrip* strip = nullptr;
    std::vector<ValuePlot*> plots;
};

void PrintAnalysis(QPagedPaintDevice& device, const PrintedAnalysis& what, PrintLayout layout);

}  // namespace smartcar
