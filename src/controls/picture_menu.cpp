#include "picture_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

namespace smartcar {

QString SavePng(const QImage& picture, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!picture.save(&file, "PNG")) {
        file.cancelWriting();
        return QString::fromUtf8("无法写入 PNG");
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

QMenu* MakePictureMenu(QWidget* owner, std::function<QImage(qreal ratio)> picture,
                       bool offerPrintSize) {
    auto* menu = new QMenu(owner);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto save = [owner, picture](qreal ratio) {
        const QString path = QFileDialog::getSaveFileName(owner, QString::fromUtf8("保存图片"),
                                                          QStringLiteral("chart.png"),
                                                          QString::fromUtf8("PNG 图片 (*.png)"));
        if (path.isEmpty())
            return;
        const QString error = SavePng(picture(ratio), path);
        if (!error.isEmpty()) {
            QMessageBox::warning(owner, QString::fromUtf8("保存图片"),
                                 QString::fromUtf8("无法保存到 %1：%2").arg(path, error));
        }
    };
    const qreal screenRatio = owner->devicePixelRatioF();
    menu->addAction(QString::fromUtf8("保存图片…"), owner,
                    [save, screenRatio] { save(screenRatio); });
    if (offerPrintSize)
        menu->addAction(QString::fromUtf8("保存图片（2 倍，打印用）…"), owner, [save] { save(2); });
    menu->addAction(QString::fromUtf8("复制图片"), owner, [picture, screenRatio] {
        QApplication::clipboard()->setImage(picture(screenRatio));
    });
    return menu;
}

}  // namespace smartcar
