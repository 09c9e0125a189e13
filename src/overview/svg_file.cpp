#include "svg_file.h"

#include <QBuffer>
#include <QFontInfo>
#include <QSvgGenerator>

#include "records/error.h"
#include "records/output_file.h"

namespace smartcar {

QString WriteSvg(const QString& path, QSize size, const QString& title, const QString& description,
                 const QFont& font, const std::function<void(QPainter&)>& paint) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    svg.setDescription(description);
    {
        QPainter p(&svg);
        // A reader of the file has none of our font substitutions.
        QFont face = font;
        face.setFamily(QFontInfo(font).family());
        p.setFont(face);
        paint(p);
    }
    try {
        WriteWholeFile(path.toStdString(),
                       std::string_view(buffer.data().constData(), buffer.data().size()));
    } catch (const Error& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

}  // namespace smartcar
