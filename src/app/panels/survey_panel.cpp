/*
 * Shows a survey as lines of text and turns a double click on a line into a field number. The
 * number is read back from the line's own words, so the pattern here depends on how the report
 * writes its fields.
 */
#include "survey_panel.h"

#include <QRegularExpression>
#include <QVBoxLayout>

#include "runs/survey_report.h"

namespace smartcar {

SurveyPanel::SurveyPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SurveyPanel"));
    setAccessibleName(QString::fromUtf8("运行概况"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lines_ = new ReportLinesView(this);
    connect(lines_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        // Field numbers stand as the logger names them, four digits at least; the folder's
        // own line names none.
        static const QRegularExpression number(
            QStringLiteral("(?<![\\w.:/\\\\])(-?\\d{4,})(?![\\d.])"));
        const QString line = index.data().toString();
        if (index.row() == 0 || line.contains(QLatin1Char('/')) || line.contains(QLatin1Char('\\')))
            return;
        // The first match wins: "0012, 0015" gives 12, while "123" is too short and "0012.5" is
        // passed over as a decimal.
        const QRegularExpressionMatch m = number.match(line);
        bool ok = false;
        const qlonglong n = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
        // ok stays false without a match or when the digits overflow 64 bits; the range test then
        // makes the narrowing lossless.
        if (ok && n >= INT32_MIN && n <= INT32_MAX)
            emit FieldChosen(static_cast<std::int32_t>(n));
    });
    lines_->setAccessibleName(QString::fromUtf8("运行概况"));
    layout->addWidget(lines_);
}

void SurveyPanel::SetSurvey(const std::shared_ptr<const RunSurvey>& survey, const QString& folder) {
    lines_->SetText(survey != nullptr
                        ? QString::fromStdString(SurveyText(*survey, ReportLanguage::Chinese))
                        : QString::fromUtf8("运行文件夹：%1\n概况还没有完成。").arg(folder));
}

}  // namespace smartcar
