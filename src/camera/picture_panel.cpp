/*
 * Shows the picture of one field with its recorded rows, its grey histogram and a black-and-white
 * view at an adjustable level. ShowPicture() and SetComparison() note what is wanted and mark the
 * panel stale; Refresh() does the work while the panel is visible, so a hidden one reads no rows
 * and catches up in showEvent(). The grey levels give Otsu's threshold, which the level may
 * follow, and the level decides the black-and-white picture handed to the view. picture_image_
 * stays the unthresholded source throughout. While the calibration dialog is open, the view alone
 * gets the trial values.
 */
#include "picture_panel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "calibration_dialog.h"
#include "controls/utf8.h"
#include "grey_histogram_view.h"
#include "images/picture_file.h"
#include "records/drive_path.h"
#include "records/error.h"
#include "records/record_file.h"

namespace smartcar {

PicturePanel::PicturePanel(QWidget* parent) : QWidget(parent) {
    picture_ = new PictureView(this);
    histogram_ = new GreyHistogramView(this);
    histogram_->setFixedHeight(90);
    rows_ = new QCheckBox(Utf8("显示行"), this);
    rows_->setChecked(true);
    rows_->setToolTip(Utf8("在图片上画出记录的各行（R）"));
    binary_ = new QCheckBox(Utf8("二值"), this);
    level_ = new QSpinBox(this);
    level_->setRange(0, 255);
    level_->setAccessibleName(Utf8("阈值"));
    level_->setToolTip(Utf8("二值的阈值：高于它的为白"));
    otsuButton_ = new QPushButton(QStringLiteral("Otsu"), this);
    otsuButton_->setAccessibleName(Utf8("阈值取 Otsu"));
    auto* calibrate = new QPushButton(Utf8("校准…"), this);
    auto* copy = new QPushButton(Utf8("复制图片"), this);
    auto* copyVisible = new QPushButton(Utf8("复制可见部分"), this);
    auto* fit = new QPushButton(Utf8("适应"), this);
    status_ = new QLabel(this);
    status_->setAccessibleName(Utf8("指针"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Two short rows keep the dock narrow beside the design's form on a small screen.
    auto* viewTools = new QHBoxLayout;
    auto* levelLabel = new QLabel(Utf8("阈值"), this);
    levelLabel->setBuddy(level_);
    for (QWidget* w :
         std::initializer_list<QWidget*>{rows_, binary_, levelLabel, level_, otsuButton_})
        viewTools->addWidget(w);
    viewTools->addStretch();
    auto* pictureTools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{calibrate, fit, copy, copyVisible})
        pictureTools->addWidget(w);
    pictureTools->addStretch();
    // The pointer's line can be long; it must never widen the dock.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(viewTools);
    layout->addLayout(pictureTools);
    layout->addWidget(picture_, 1);
    layout->addWidget(histogram_);
    layout->addWidget(status_);

    auto* toggleRows = new QAction(this);
    toggleRows->setShortcut(Qt::Key_R);
    // R works only while the focus is in this panel or a child of it, which also needs the action
    // added to the panel itself.
    toggleRows->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(toggleRows);
    connect(toggleRows, &QAction::triggered, rows_, &QCheckBox::toggle);
    connect(rows_, &QCheckBox::toggled, picture_, &PictureView::SetRowsShown);
    connect(binary_, &QCheckBox::toggled, this, [this] { ShowShown(); });
    connect(level_, &QSpinBox::valueChanged, this, [this](int level) {
        // Following can be lost here but not gained: with Otsu at 97, typing 120 ends it, and
        // typing 97 again does not bring it back.
        levelFollowsOtsu_ = level == otsu_ && levelFollowsOtsu_;
        histogram_->SetLevel(level);
        if (binary_->isChecked())
            ShowShown();
    });
    // Sent on Enter and when the focus leaves the box, so a level left unchanged there also stays
    // fixed until the Otsu button is pressed.
    connect(level_, &QSpinBox::editingFinished, this, [this] { levelFollowsOtsu_ = false; });
    connect(otsuButton_, &QPushButton::clicked, this, [this] {
        levelFollowsOtsu_ = true;
        level_->setValue(otsu_);
    });
    connect(calibrate, &QPushButton::clicked, this, &PicturePanel::Calibrate);
    connect(fit, &QPushButton::clicked, this, [this] { picture_->SetZoom(0); });
    connect(copy, &QPushButton::clicked, this, [this] {
        if (picture_image_.isNull())
            return;
        // The whole picture at its own size, without the rows, which are given to the view alone.
        const QImage base =
            binary_->isChecked() ? Thresholded(picture_image_, level_->value()) : picture_image_;
        QApplication::clipboard()->setImage(base);
    });
    connect(copyVisible, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setImage(picture_->Grab()); });
    connect(picture_, &PictureView::PointerMoved, this, &PicturePanel::ShowPointer);
    connect(picture_, &PictureView::MarkedChanged, this, &PicturePanel::ShowLevels);
    picture_->SetMessage(Utf8("图像播放器尚未显示图片"));
    picture_->SetCalibration(view_->Calibration());
}

void PicturePanel::UseViewFile(ViewFile* file) {
    view_ = file;
    CalibrationOpened();
}

QString PicturePanel::OpenRun(const QString& runFolder) {
    const QString said = view_->Open(runFolder);
    CalibrationOpened();
    return said;
}

void PicturePanel::CalibrationOpened() {
    picture_->SetCalibration(view_->Calibration());
}

void PicturePanel::SetComparison(const QString& folder, std::int64_t offset) {
    if (folder == comparison_ && offset == comparisonOffset_)
        return;
    comparison_ = folder;
    comparisonOffset_ = offset;
    stale_ = true;
    Refresh();
}

void PicturePanel::SetCalibration(const PictureCalibration& calibration) {
    view_->SetCalibration(calibration);
    picture_->SetCalibration(calibration);
}

void PicturePanel::Calibrate() {
    const PictureCalibration before = view_->Calibration();
    CalibrationDialog dialog(
        before, picture_image_.size(),
        [this](const PictureCalibration& c) { picture_->SetCalibration(c); }, this);
    // Escape and closing the window reject the dialog without its Cancel handler, so the old
    // calibration is put back here for every way out but OK.
    if (dialog.exec() != QDialog::Accepted) {
        picture_->SetCalibration(before);
        return;
    }
    // An Error must not leave a slot, as Qt does not carry exceptions through its event loop; it
    // is passed on as a message instead.
    try {
        SetCalibration(dialog.Chosen());
    } catch (const Error& e) {
        emit Said(QString::fromStdString(e.what()));
    }
}

void PicturePanel::ShowPicture(std::int32_t asked, std::optional<std::int32_t> shown,
                               const QImage& picture) {
    if (asked == asked_ && shown == shown_ && picture.cacheKey() == pictureKey_ && !stale_)
        return;
    asked_ = asked;
    shown_ = shown;
    // In 32-bit pixels once: what the view scales fastest and the grey levels read directly.
    const bool sameField = shown && *shown == asked;
    // A huge picture is kept as it came: a copy in 32 bits would be gigabytes.
    constexpr qint64 kLargestConverted = 4096 * 4096;
    // The product is taken in 64 bits, where int could overflow. 5000 × 4000 is 20,000,000 pixels,
    // over the limit of 16,777,216, and stays in its own format.
    const bool convert = picture.format() != QImage::Format_RGB32 &&
                         qint64{picture.width()} * picture.height() <= kLargestConverted;
    // A picture of another field is dropped: asked 7 with 6 shown leaves a null image, from which
    // Refresh() makes its message.
    picture_image_ = !sameField || picture.isNull() ? QImage()
                     : convert                      ? picture.convertToFormat(QImage::Format_RGB32)
                                                    : picture;
    // The key of the picture as it came, since a converted copy has another and would not match
    // the next call.
    pictureKey_ = sameField ? picture.cacheKey() : 0;
    stale_ = true;
    Refresh();
}

void PicturePanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void PicturePanel::Refresh() {
    if (!stale_ || !isVisible())
        return;
    stale_ = false;
    const QString file = QString::fromStdString(BuildPictureFileName(asked_));
    if (picture_image_.isNull()) {
        // Never a picture without its field: what the player could not show is said.
        const QString why = !shown_ ? Utf8("第 %1 场 %2：没有载入图片").arg(asked_).arg(file)
                                    : Utf8("第 %1 场 %2：图片未能载入（显示的仍是第 %3 场）")
                                          .arg(asked_)
                                          .arg(file)
                                          .arg(*shown_);
        picture_->SetMessage(!shown_ ? Utf8("第 %1 场 %2\n没有载入图片").arg(asked_).arg(file)
                                     : Utf8("第 %1 场 %2\n图片未能载入").arg(asked_).arg(file));
        picture_->SetRows({}, {});
        histogram_->Clear();
        title_ = Utf8("图像 · ") + why;
        emit TitleChanged(title_);
        return;
    }
    ShowLevels();
    ReadRows();
}

// Reads the asked field's rows, and those of the compared run where one is set, from their files
// on each refresh. A missing comparison is no obstacle: the field's own rows are still handed
// over, and the title says what is lacking.
void PicturePanel::ReadRows() {
    const QString file = QString::fromStdString(BuildPictureFileName(asked_));
    const FieldRows rows = ReadFieldRows(ResolveDrivePath(BuildRecordFileName(asked_)));
    std::vector<PictureRow> compared;
    QString comparedProblem;
    // With offset 20, field 120 is compared with field 100. The difference is kept in 64 bits so
    // that a result outside the 32-bit field numbers is caught before the cast.
    const std::int64_t other = static_cast<std::int64_t>(asked_) - comparisonOffset_;
    if (!comparison_.isEmpty() && other >= INT32_MIN && other <= INT32_MAX) {
        const QString otherName =
            QString::fromStdString(FormatFieldNumber(static_cast<std::int32_t>(other)));
        FieldRows read = ReadFieldRows(
            QDir(comparison_).filePath(QStringLiteral("data/") + otherName + ".txt").toStdString());
        compared = std::move(read.rows);
        comparedProblem = read.problem;
    } else if (!comparison_.isEmpty()) {
        // The text only has to be non-empty, as the title then uses its own fixed words.
        comparedProblem = QStringLiteral("-");
    }
    picture_->SetRows(rows.rows, compared);
    title_ = Utf8("图像 · 第 %1 场 %2 · %3 × %4")
                 .arg(asked_)
                 .arg(file)
                 .arg(picture_image_.width())
                 .arg(picture_image_.height());
    if (!rows.problem.isEmpty())
        title_ += Utf8(" · 行未画出：") + rows.problem;
    if (!comparison_.isEmpty() && !comparedProblem.isEmpty())
        title_ += Utf8(" · 对比运行无此场的行");
    emit TitleChanged(title_);
}

void PicturePanel::ShowLevels() {
    if (picture_image_.isNull())
        return;
    const auto marked = picture_->Marked();
    // A mark narrows the count, so Otsu's threshold is that of the marked part, while the whole
    // picture is thresholded with it.
    const QRect area = marked.value_or(picture_image_.rect()) & picture_image_.rect();
    // Of a huge picture a grid of about 4,000,000 of its pixels: a few milliseconds, where
    // all of them would hold the window up.
    constexpr double kMostCounted = 4e6;
    const double pixels = static_cast<double>(area.width()) * area.height();
    // 8000 × 6000 is 48,000,000 pixels, 12 times the limit: the root, 3.46, rounds up to a step of
    // 4, which counts 2000 × 1500 = 3,000,000.
    const int step =
        pixels > kMostCounted ? static_cast<int>(std::ceil(std::sqrt(pixels / kMostCounted))) : 1;
    const GreyHistogram levels = GreyLevelsOf(picture_image_, area, step);
    histogram_->setToolTip(step > 1 ? Utf8("每 %1 × %1 个像素取一个").arg(step) : QString());
    otsu_ = OtsuThreshold(levels);
    histogram_->SetHistogram(levels, otsu_);
    if (levelFollowsOtsu_) {
        // The spin box's handler would show the picture a second time, so it is silenced and the
        // histogram gets the level by hand below.
        const QSignalBlocker quiet(level_);
        level_->setValue(otsu_);
    }
    histogram_->SetLevel(level_->value());
    // The level may have followed Otsu's: the picture is shown at it, once.
    ShowShown();
}

void PicturePanel::ShowShown() {
    if (picture_image_.isNull())
        return;
    picture_->SetPicture(
        binary_->isChecked() ? Thresholded(picture_image_, level_->value()) : picture_image_,
        picture_image_);
}

void PicturePanel::ShowPointer(std::optional<QPoint> pixel) {
    if (!pixel || picture_image_.isNull()) {
        status_->clear();
        picture_->setAccessibleDescription(title_);
        return;
    }
    // Read from the source, so the line gives the picture's own grey and colour even while 二值
    // shows black and white. The pixel must lie on the picture.
    const QRgb rgb = picture_image_.pixel(*pixel);
    QString text = Utf8("x %1, y %2 · 灰度 %3").arg(pixel->x()).arg(pixel->y()).arg(qGray(rgb));
    // On a grey picture the three would repeat the grey: 90, 90, 90 gives (11 × 90 + 16 × 90 + 5 ×
    // 90) / 32 = 90.
    if (!picture_image_.isGrayscale())
        text += QStringLiteral(" · RGB %1, %2, %3").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
    text += Utf8(" · 缩放 %1×").arg(picture_->Scale(), 0, 'g', 3);
    status_->setText(text);
    picture_->setAccessibleDescription(title_ + QStringLiteral(" · ") + text);
}

}  // namespace smartcar
