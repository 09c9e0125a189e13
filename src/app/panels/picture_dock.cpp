#include "picture_dock.h"

#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>

#include "controls/utf8.h"
#include "images/picture_file.h"
#include "records/error.h"

namespace smartcar {

namespace {

const QString kPlacedKey = QStringLiteral("picture/placed");

}  // namespace

PictureDock::PictureDock(QMainWindow* window, int formWidth, ComparisonRun* comparison)
    : QObject(window),
      window_(window),
      formWidth_(formWidth),
      dock_(new QDockWidget(Utf8("图像"), window)),
      panel_(new PicturePanel) {
    dock_->setObjectName(QStringLiteral("PictureDock"));
    dock_->setAccessibleName(Utf8("图像面板"));
    dock_->setWidget(panel_);
    window->addDockWidget(Qt::RightDockWidgetArea, dock_);
    dock_->hide();
    QAction* show = dock_->toggleViewAction();
    show->setText(Utf8("图像(&I)"));
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(show, &QAction::triggered, this, [this](bool on) {
        if (on)
            PlaceOnFirstShow();
    });
    connect(panel_, &PicturePanel::TitleChanged, dock_, &QDockWidget::setWindowTitle);
    // The dock names its menu item after its title; the menu keeps its own word.
    connect(dock_, &QWidget::windowTitleChanged, show, [show] { show->setText(Utf8("图像(&I)")); });
    connect(panel_, &PicturePanel::Said, window,
            [window](const QString& message) { window->statusBar()->showMessage(message, 10000); });
    connect(dock_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            ShowPending();
    });
    connect(comparison, &ComparisonRun::Changed, panel_, [this, comparison] {
        panel_->SetComparison(comparison->Folder(), comparison->Offset());
    });
}

void PictureDock::PlaceOnFirstShow() {
    QSettings settings;
    // Without the form (分析) a docked panel takes no one's room.
    const QWidget* central = window_->centralWidget();
    if (settings.value(kPlacedKey, false).toBool() || dock_->isFloating() || !central->isVisible())
        return;
    settings.setValue(kPlacedKey, true);
    // The form's width before this panel took its share: the action has shown it already.
    const int separator = window_->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
    int room = window_->width() - dock_->sizeHint().width() - separator;
    for (QDockWidget* other : window_->findChildren<QDockWidget*>()) {
        const Qt::DockWidgetArea area = window_->dockWidgetArea(other);
        if (other != dock_ && other->isVisible() && !other->isFloating() &&
            (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea))
            room -= other->width() + separator;
    }
    if (room >= formWidth_)
        return;
    // Placed before it is shown: a window manager places a window once, as it maps it.
    dock_->hide();
    dock_->setFloating(true);
    // Over the window's right-hand side, where the form's least used controls are, within
    // the screen.
    const QRect screen = window_->screen()->availableGeometry();
    const QSize size(std::min(520, screen.width()), std::min(640, screen.height()));
    const QPoint topRight = window_->mapToGlobal(QPoint(window_->width(), central->y()));
    const int left =
        std::clamp(topRight.x() - size.width(), screen.left(), screen.right() + 1 - size.width());
    const int top = std::clamp(topRight.y(), screen.top(), screen.bottom() + 1 - size.height());
    dock_->setGeometry(QRect(QPoint(left, top), size));
    dock_->show();
}

void PictureDock::RunOpened() {
    player_.reset();
    field_.reset();
    stepPicture_.reset();
    panel_->CalibrationOpened();
}

void PictureDock::AfterPictureStep(const ImagePlayer& player, const PictureControl& image) {
    const PlayerShown now{player.ImageNumber, player.PictureShownFor, image.PictureKey()};
    if (player_ == now)
        return;
    player_ = now;
    field_.reset();
    stepPicture_ = image.Held();
    if (dock_->isVisible())
        ShowPending();
}

void PictureDock::ShowField(std::int32_t field) {
    field_ = field;
    stepPicture_.reset();
    if (dock_->isVisible())
        ShowPending();
}

void PictureDock::ShowPending() {
    if (stepPicture_) {
        const FieldPicture picture = std::move(*stepPicture_);
        stepPicture_.reset();
        panel_->ShowPicture(player_->asked, player_->shown, picture.Upright());
        return;
    }
    if (!field_)
        return;
    const std::int32_t field = *field_;
    field_.reset();
    // What the player would show stepping onto it; a picture that does not load is said in
    // the panel as the player's own would be.
    try {
        const FieldPicture picture = LoadPictureFile(BuildPictureFileName(field));
        if (!picture.rows.isNull()) {
            panel_->ShowPicture(field, field, picture.Upright());
            return;
        }
    } catch (const Error&) {
    }
    panel_->ShowPicture(field, std::nullopt, QImage());
}

}  // namespace smartcar
