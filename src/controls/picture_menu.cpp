/*
 * Builds a picture's context menu and carries out its save and copy actions. Nothing is drawn or
 * written until an action is triggered; each then calls the callback it holds a copy of. The
 * writers return an error text, empty on success or when the user cancels is not reached, and the
 * menu shows a non-empty one in a warning box.
 */
#include "picture_menu.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>

#include "records/error.h"
#include "records/output_file.h"

namespace smartcar {

QString SavePng(const QImage& picture, const QString& path) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoding goes to memory first, so a picture that cannot be encoded, such as a null image,
    // fails before the path is touched.
    if (!picture.save(&buffer, "PNG"))
        return QString::fromUtf8("无法写入 PNG");
    // Said in the menu's own box: the file is not saved, the old one stays.
    try {
        WriteWholeFile(path.toStdString(), std::string_view(png.constData(), png.size()));
    } catch (const Error& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

QMenu* MakePictureMenu(QWidget* owner, std::function<QImage(qreal ratio)> picture,
                       bool offerPrintSize, std::function<QString(const QString& path)> saveSvg,
                       std::function<QString(const QString& path)> savePdf) {
    auto* menu = new QMenu(owner);
    // The menu deletes itself once closed, so a caller must not use the pointer after that. The
    // actions' lambdas therefore rely on owner, not on the menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto save = [owner, picture](qreal ratio) {
        const QString path = QFileDialog::getSaveFileName(owner, QString::fromUtf8("保存图片"),
                                                          QStringLiteral("chart.png"),
                                                          QString::fromUtf8("PNG 图片 (*.png)"));
        if (path.isEmpty())
            return;
        // The picture is drawn after the path is chosen, so cancelling costs no drawing.
        const QString error = SavePng(picture(ratio), path);
        if (!error.isEmpty()) {
            QMessageBox::warning(owner, QString::fromUtf8("保存图片"),
                                 QString::fromUtf8("无法保存到 %1：%2").arg(path, error));
        }
    };
    // Read once here, so saving and copying from this menu draw at the same ratio.
    const qreal screenRatio = owner->devicePixelRatioF();
    menu->addAction(QString::fromUtf8("保存图片…"), owner,
                    [save, screenRatio] { save(screenRatio); });
    if (offerPrintSize)
        menu->addAction(QString::fromUtf8("保存图片（2 倍，打印用）…"), owner, [save] { save(2); });
    // A vector file: its name asked for, the reason it could not be written said.
    const auto vector = [menu, owner](const char* caption, const char* name, const char* filter,
                                      std::function<QString(const QString&)> write) {
        // The lambda copies the three char pointers, not their text, and reads them when
        // triggered, after this function has returned. They must therefore be string literals or
        // live as long.
        menu->addAction(QString::fromUtf8(caption), owner, [=] {
            // The caption without its ellipsis serves as dialog title: "保存为 SVG…" gives "保存为 SVG".
            const QString title = QString::fromUtf8(caption).remove(QStringLiteral("…"));
            const QString path = QFileDialog::getSaveFileName(owner, title, QString::fromUtf8(name),
                                                              QString::fromUtf8(filter));
            if (path.isEmpty())
                return;
            const QString error = write(path);
            if (!error.isEmpty()) {
                QMessageBox::warning(owner, title,
                                     QString::fromUtf8("无法保存到 %1：%2").arg(path, error));
            }
        });
    };
    if (saveSvg)
        vector("保存为 SVG…", "chart.svg", "SVG 矢量图 (*.svg)", saveSvg);
    if (savePdf)
        vector("保存为 PDF…", "chart.pdf", "PDF 文件 (*.pdf)", savePdf);
    menu->addAction(QString::fromUtf8("复制图片"), owner, [picture, screenRatio] {
        QApplication::clipboard()->setImage(picture(screenRatio));
    });
    return menu;
}

}  // namespace smartcar
