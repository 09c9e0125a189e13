#pragma once

#include <QImage>
#include <QMenu>
#include <QString>
#include <functional>

namespace smartcar {

// Writes a picture as PNG to a temporary name and renames it, so that a failed write
// leaves no half-written file; the error text when it fails, else an empty text.
QString SavePng(const QImage& picture, const QString& path);

// The context menu of a chart or of the picture panel: save the picture as PNG (at the
// screen's pixel ratio, and for charts also at 2x for print) or copy it. `picture` draws
// the picture at a given pixel ratio; `saveSvg`, where given, writes it as SVG to a path
// and gives the reason it could not (empty when it could); `savePdf` the same as PDF.
QMenu* MakePictureMenu(QWidget* owner, std::function<QImage(qreal ratio)> picture,
                       bool offerPrintSize,
                       std::function<QString(const QString& path)> saveSvg = {},
                       std::function<QString(const QString& path)> savePdf = {});

}  // namespace smartcar
