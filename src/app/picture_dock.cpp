/*
 * Docks the picture panel at the window's right and wires it up: the comparison's folder and
 * offset go in at each change, while its messages go out to the status bar and its title to the
 * dock. Runs and pictures are passed straight on to the panel.
 */
#include "picture_dock.h"

#include <QStatusBar>

#include "controls/utf8.h"

namespace smartcar {

PictureDock::PictureDock(QMainWindow* window, ComparisonRun* comparison)
    : QObject(window), dock_(new QDockWidget(Utf8("图像"), window)), panel_(new PicturePanel) {
    // Qt saves and restores a dock's place under its object name, so a new name would lose the
    // remembered layout.
    dock_->setObjectName(QStringLiteral("PictureDock"));
    dock_->setAccessibleName(Utf8("图像面板"));
    dock_->setWidget(panel_);
    window->addDockWidget(Qt::RightDockWidgetArea, dock_);
    dock_->hide();
    // This action belongs to the dock, and its check mark follows whether the dock is shown.
    QAction* show = dock_->toggleViewAction();
    show->setText(Utf8("图像(&I)"));
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(panel_, &PicturePanel::TitleChanged, dock_, &QDockWidget::setWindowTitle);
    // The dock names its menu item after its title; the menu keeps its own word.
    connect(dock_, &QWidget::windowTitleChanged, show,
            [show] { show->setText(Utf8("图像(&I)")); });
    connect(panel_, &PicturePanel::Said, window,
            [window](const QString& message) { window->statusBar()->showMessage(message, 10000); });
    connect(comparison, &ComparisonRun::Changed, panel_, [this, comparison] {
        panel_->SetComparison(comparison->Folder(), comparison->Offset());
    });
}

QString PictureDock::OpenRun(const QString& runFolder) {
    return panel_->OpenRun(runFolder);
}

void PictureDock::AfterPictureStep(const ImagePlayer& player, const PictureControl& image) {
    panel_->ShowPicture(player.ImageNumber, player.PictureShownFor, image.Picture());
}

}  // namespace smartcar
