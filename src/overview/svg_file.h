#pragma once

#include <QPainter>
#include <QSize>
#include <QString>
#include <functional>

namespace smartcar {

// The face the screen draws `font` with, by its own name and at the pixels a layout
// measured: what a file's or a printer's text is set in, whatever its resolution.
QFont FileFace(const QFont& font);

// Writes what `paint` draws as an SVG file `size` across (its text as text, in the face the
// screen draws with, by its own name), whole under the name or not at all; the reason it
// could not be written, else an empty text.
QString WriteSvg(const QString& path, QSize size, const QString& title, const QString& description,
                 const QFont& font, const std::function<void(QPainter&)>& paint);

// The same file's text.
QByteArray SvgBytes(QSize size, const QString& title, const QString& description, const QFont& font,
                    const std::function<void(QPainter&)>& paint);

// The same as a PDF page of the size a figure is given in a write-up (160 mm across,
// height in proportion), its text as text.
QString WritePdf(const QString& path, QSize size, const QString& title, const QFont& font,
                 const std::function<void(QPainter&)>& paint);

}  // namespace smartcar
