/*
 * Lets the user set by hand where the rows and the centre lie on the picture, showing each usable
 * state at once. The widgets themselves hold the values being edited: Chosen() builds a
 * calibration from them on demand, and an edit runs Changed(), which checks it, says what is
 * wrong, switches the OK button and calls the preview. The calibration passed in is kept apart, so
 * that cancelling can show it again. The preview must be callable from the start, since the
 * constructor already runs Changed().
 */
#include "calibration_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <limits>

#include "controls/utf8.h"

namespace smartcar {

namespace {

QDoubleSpinBox* Box(double value, const QString& name, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    // Wide enough to take what cannot be used, so that it is said rather than clamped.
    box->setRange(-1e6, 1e6);
    // Set before the value, which is rounded to the decimals in force: at Qt's default of 2, 0.126
    // would become 0.13.
    box->setDecimals(3);
    box->setValue(value);
    box->setAccessibleName(name);
    box->setKeyboardTracking(true);
    return box;
}

}  // namespace

CalibrationDialog::CalibrationDialog(const PictureCalibration& start, QSize picture,
                                     std::function<void(const PictureCalibration&)> preview,
                                     QWidget* parent)
    : QDialog(parent), start_(start), picture_(picture), preview_(std::move(preview)) {
    setWindowTitle(Utf8("校准"));
    auto* form = new QFormLayout;
    const QString row0 = Utf8("第 0 行的图片行");
    const QString row49 = Utf8("第 49 行的图片行");
    const QString centre = Utf8("中心 0 的图片列");
    const QString scale = Utf8("每像素的中心单位数");
    row0_ = Box(start.row0Line, row0, this);
    row49_ = Box(start.row49Line, row49, this);
    centre_ = Box(start.centreColumn, centre, this);
    scale_ = Box(start.unitsPerPixel, scale, this);
    scale_->setDecimals(4);
    form->addRow(row0, row0_);
    form->addRow(row49, row49_);
    form->addRow(centre, centre_);
    form->addRow(scale, scale_);
    byRow_ = new QCheckBox(Utf8("逐行给出 50 个图片行"), this);
    byRow_->setChecked(!start.lines.empty());
    table_ = new QPlainTextEdit(LinesText(start), this);
    table_->setAccessibleName(Utf8("各行的图片行"));
    table_->setToolTip(Utf8("第 0 行到第 49 行各自的图片行，以空格或逗号分开"));
    table_->setEnabled(byRow_->isChecked());
    table_->setMaximumHeight(80);
    form->addRow(byRow_);
    form->addRow(table_);
    said_ = new QLabel(this);
    said_->setStyleSheet(QStringLiteral("color: #c00000"));
    said_->setAccessibleName(Utf8("问题"));
    rowsSaid_ = new QLabel(this);
    rowsSaid_->setStyleSheet(QStringLiteral("color: #a05000"));
    rowsSaid_->setAccessibleName(Utf8("行的位置"));
    auto* explained = new QLabel(Utf8("图片坐标从左上角起算；其余各行均匀分布在第 0 行与第 49 "
                                      "行之间，或逐行给出。图片 %1 × %2。")
                                     .arg(picture.width())
                                     .arg(picture.height()),
                                 this);
    explained->setWordWrap(true);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(Utf8("确定"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(Utf8("取消"));
    // A reset button emits neither accepted nor rejected, so the dialog stays open and the
    // sample's values can still be edited.
    QPushButton* sample = buttons_->addButton(Utf8("样例的几何"), QDialogButtonBox::ResetRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explained);
    layout->addLayout(form);
    layout->addWidget(said_);
    layout->addWidget(rowsSaid_);
    layout->addWidget(buttons_);
    // Connected after the boxes are filled: Changed() reads all the inputs and writes to both
    // labels and the OK button, so they must exist before it can run.
    for (QDoubleSpinBox* box : {row0_, row49_, centre_, scale_})
        connect(box, &QDoubleSpinBox::valueChanged, this, &CalibrationDialog::Changed);
    connect(table_, &QPlainTextEdit::textChanged, this, &CalibrationDialog::Changed);
    connect(byRow_, &QCheckBox::toggled, this, [this](bool byRow) {
        table_->setEnabled(byRow);
        row0_->setEnabled(!byRow);
        row49_->setEnabled(!byRow);
        if (byRow) {
            // Starting from the rows as they lie now.
            PictureCalibration even = Chosen();
            // Chosen() has just read the old table, as the box is already checked; without its
            // lines the rows come from the two row boxes again.
            even.lines.clear();
            // Keeps textChanged from running Changed() on top of the call below.
            const QSignalBlocker quiet(table_);
            table_->setPlainText(LinesText(even));
        }
        Changed();
    });
    // The box was checked before toggled was connected, so the starting state is set here by hand.
    row0_->setEnabled(!byRow_->isChecked());
    row49_->setEnabled(!byRow_->isChecked());
    connect(sample, &QPushButton::clicked, this, [this] {
        const QSize size = picture_.isEmpty() ? QSize(320, 240) : picture_;
        const PictureCalibration c = SampleCalibration(size.width(), size.height());
        row0_->setValue(c.row0Line);
        row49_->setValue(c.row49Line);
        centre_->setValue(c.centreColumn);
        scale_->setValue(c.unitsPerPixel);
        byRow_->setChecked(false);
    });
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, [this] {
        preview_(start_);
        reject();
    });
    Changed();
}

PictureCalibration CalibrationDialog::Chosen() const {
    PictureCalibration c;
    c.row0Line = row0_->value();
    c.row49Line = row49_->value();
    c.centreColumn = centre_->value();
    c.unitsPerPixel = scale_->value();
    if (byRow_->isChecked()) {
        // Whatever the text holds; fewer or more than 50, or not numbers, is the problem.
        for (const QString& word : table_->toPlainText().split(
                 QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts)) {
            // A comma separates, so decimals need a point: 1,5; x becomes 1, 5 and NaN. The NaN
            // keeps the bad word's place in the list.
            bool ok = false;
            const double line = word.toDouble(&ok);
            c.lines.push_back(ok ? line : std::numeric_limits<double>::quiet_NaN());
        }
        // An empty list means evenly spaced rows, so a blank table must not pass for one: a single
        // NaN makes it a list that is wrong.
        if (c.lines.empty())
            c.lines.push_back(std::numeric_limits<double>::quiet_NaN());
    }
    return c;
}

QString CalibrationDialog::Problem() const {
    return CalibrationProblem(Chosen());
}

// Eight significant digits: a row at 123.456789 comes back from the text as 123.45679, even if the
// user changes nothing.
QString CalibrationDialog::LinesText(const PictureCalibration& c) {
    QStringList lines;
    for (int row = 0; row < PictureCalibration::kRows; ++row)
        lines << QString::number(c.Line(row), 'g', 8);
    return lines.join(QStringLiteral(" "));
}

void CalibrationDialog::Changed() {
    const PictureCalibration c = Chosen();
    const QString problem = CalibrationProblem(c);
    said_->setText(problem);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
    // Rows off the picture are only a warning: OK stays enabled. Nothing is said without a picture
    // size to compare with, or while the calibration itself is refused.
    rowsSaid_->setText(picture_.isEmpty() || !problem.isEmpty()
                           ? QString()
                           : RowsOffPicture(c, picture_) + (RowsOffPicture(c, picture_).isEmpty()
                                                                ? QString()
                                                                : Utf8("（画出时裁去）")));
    if (problem.isEmpty())
        preview_(c);
}

}  // namespace smartcar
