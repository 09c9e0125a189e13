#include "svg_file.h"

#include <QBuffer>
#include <QFontInfo>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>

#include "records/error.h"
#include "records/output_file.h"

namespace smartcar {

namespace {

// A figure is set in a write-up's column: 160 mm across, whatever its pixels.
constexpr double kPageWidthMm = 160;

int DotsPerInch(QSize size) {
    return std::max(1, static_cast<int>(std::lround(size.width() / (kPageWidthMm / 25.4))));
}

// Text as an XML file may hold it: markup escaped, the characters XML allows no file to
// hold (controls but the line end and the tab) as U+FFFD.
QString XmlText(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\n' && u != u'\t') || u == 0xfffe || u == 0xffff)
            c = QChar::ReplacementCharacter;
    }
    return text.toHtmlEscaped();
}

QString Written(const QString& path, const QByteArray& bytes) {
    try {
        WriteWholeFile(path.toStdString(), std::string_view(bytes.constData(), bytes.size()));
    } catch (const Error& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

}  // namespace

QFont FileFace(const QFont& font) {
    QFont face = font;
    const QFontInfo info(font);
    face.setFamily(info.family());
    face.setPixelSize(info.pixelSize());
    return face;
}

QString WriteSvg(const QString& path, QSize size, const QString& title, const QString& description,
                 const QFont& font, const std::function<void(QPainter&)>& paint) {
    return Written(path, SvgBytes(size, title, description, font, paint));
}

QByteArray SvgBytes(QSize size, const QString& title, const QString& description, const QFont& font,
                    const std::function<void(QPainter&)>& paint) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(DotsPerInch(size));
    // Written into the file as they are: a run named "a&b" would leave it unreadable.
    svg.setTitle(XmlText(title));
    svg.setDescription(XmlText(description));
    {
        QPainter p(&svg);
        p.setFont(FileFace(font));
        paint(p);
    }
    // A reader of the file has none of our fonts, nor our substitutions: each face named
    // is followed by the kind of face to take in its place.
    QString text = QString::fromUtf8(buffer.data());
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    text.replace(family, QStringLiteral("font-family=\"\\1, sans-serif\""));
    // The page size exactly, not as the whole dots an inch make it.
    static const QRegularExpression page(QStringLiteral("<svg width=\"[^\"]*\" height=\"[^\"]*\""));
    text.replace(page,
                 QStringLiteral("<svg width=\"%1mm\" height=\"%2mm\"")
                     .arg(kPageWidthMm)
                     .arg(kPageWidthMm * size.height() / std::max(1, size.width()), 0, 'f', 1));
    return text.toUtf8();
}

QString WritePdf(const QString& path, QSize size, const QString& title, const QFont& font,
                 const std::function<void(QPainter&)>& paint) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("smartcar-replay"));
        pdf.setResolution(DotsPerInch(size));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(QPageSize(
            QSizeF(kPageWidthMm, kPageWidthMm * size.height() / std::max(1, size.width())),
            QPageSize::Millimeter));
        QPainter p(&pdf);
        p.setFont(FileFace(font));
        paint(p);
    }
    return Written(path, buffer.data());
}

}  // namespace smartcar
