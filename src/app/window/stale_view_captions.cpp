/*
 * Creates four hidden labels and decides after each step which of them appear. Both update methods
 * go through Show, which hides a caption when no shown field is given or it equals the current
 * one, and otherwise writes the view's field and places the label again. Each label is a child of
 * its view, or of the sum box's parent, so Qt deletes it with that widget.
 */
#include "stale_view_captions.h"

namespace smartcar {

namespace {

QLabel* MakeCaption(QWidget* view, const char* name, const QString& accessibleName) {
    auto* caption = new QLabel(view);
    caption->setObjectName(QString::fromLatin1(name));
    caption->setAccessibleName(accessibleName);
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(255, 255, 225, 230); color: #800000; "
                       "border: 1px solid #a0a0a0; padding: 0px 3px; }"));
    caption->hide();
    return caption;
}

void Show(QLabel* caption, std::int32_t field, std::optional<std::int32_t> shown,
          const QWidget* beside = nullptr) {
    if (!shown || *shown == field) {
        caption->hide();
        return;
    }
    caption->setText(QString::fromUtf8("第 %1 场").arg(*shown));
    // Both placements below use the caption's size, so it must fit the new text first.
    caption->adjustSize();
    if (beside != nullptr) {
        // geometry() is in the parent's coordinates, which fit because this caption shares the
        // box's parent. A box at top 100, 20 high, puts a 16-high caption at 102.
        const QRect box = beside->geometry();
        caption->move(box.right() + 4, box.top() + (box.height() - caption->height()) / 2);
    } else {
        const QWidget* view = caption->parentWidget();
        caption->move(view->width() - caption->width() - 4, 4);
    }
    // Raised above sibling widgets, which could otherwise cover it.
    caption->raise();
    caption->show();
}

}  // namespace

StaleViewCaptions::StaleViewCaptions(QWidget* sumView, QWidget* sumBox, QWidget* trackView,
                                     QWidget* pictureView)
    : sum_(MakeCaption(sumView, "SumFieldCaption", QString::fromUtf8("仪表所示场数"))),
      sumBox_(MakeCaption(sumBox->parentWidget(), "SumBoxFieldCaption",
                          QString::fromUtf8("P+B+K 所示场数"))),
      sumBoxView_(sumBox),
      track_(MakeCaption(trackView, "TrackFieldCaption", QString::fromUtf8("赛道图所示场数"))),
      picture_(MakeCaption(pictureView, "PictureFieldCaption", QString::fromUtf8("图像所示场数"))) {
}

void StaleViewCaptions::Update(std::int32_t field, std::optional<std::int32_t> sumShown,
                               std::optional<std::int32_t> trackShown) {
    Show(sum_, field, sumShown);
    Show(sumBox_, field, sumShown, sumBoxView_);
    Show(track_, field, trackShown);
}

void StaleViewCaptions::UpdatePicture(std::int32_t picture, std::optional<std::int32_t> shown) {
    Show(picture_, picture, shown);
}

}  // namespace smartcar
