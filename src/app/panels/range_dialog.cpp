/*
 * Asks for a first and a last field of the run. Each edit runs Check, which gets a reason from
 * RangeProblem, shows it, and enables the two accepting buttons when there is none. After
 * acceptance Range reads the boxes afresh, and StatisticsAsked tells which of the two buttons was
 * used.
 */
#include "range_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "controls/utf8.h"

namespace smartcar {

namespace {

std::optional<std::int64_t> Number(const QString& text) {
    bool ok = false;
    // Blanks around the number are allowed. Reading 64 bits lets 3000000000 be reported as outside
    // the run and not as no integer; a number beyond 64 bits counts as none.
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(n) : std::nullopt;
}

}  // namespace

QString RangeProblem(const QString& from, const QString& to,
                     std::pair<std::int32_t, std::int32_t> run) {
    const auto a = Number(from), b = Number(to);
    if (!a)
        return from.trimmed().isEmpty() ? Utf8("请填写起始场号") : Utf8("起始场号不是整数");
    if (!b)
        return to.trimmed().isEmpty() ? Utf8("请填写结束场号") : Utf8("结束场号不是整数");
    // Equal ends pass, since a single field is a range too.
    if (*a > *b)
        return Utf8("起始场号 %1 大于结束场号 %2").arg(*a).arg(*b);
    if (*a < run.first || *b > run.second)
        return Utf8("超出运行的场号 %1 – %2").arg(run.first).arg(run.second);
    return {};
}

RangeDialog::RangeDialog(std::pair<std::int32_t, std::int32_t> run,
                         std::pair<std::int32_t, std::int32_t> start, QWidget* parent)
    : QDialog(parent), run_(run) {
    setWindowTitle(Utf8("选择范围"));
    setObjectName(QStringLiteral("RangeDialog"));
    from_ = new QLineEdit(QString::number(start.first), this);
    to_ = new QLineEdit(QString::number(start.second), this);
    from_->setAccessibleName(Utf8("起始场"));
    to_->setAccessibleName(Utf8("结束场"));
    problem_ = new QLabel(this);
    problem_->setAccessibleName(Utf8("范围问题"));
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* form = new QFormLayout;
    form->addRow(Utf8("起始场(&F)："), from_);
    form->addRow(Utf8("结束场(&T)："), to_);
    form->addRow(QString(), problem_);
    auto* buttons = new QDialogButtonBox(this);
    select_ = buttons->addButton(Utf8("选择并缩放(&S)"), QDialogButtonBox::AcceptRole);
    stats_ = buttons->addButton(Utf8("统计此段(&A)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Utf8("取消"), QDialogButtonBox::RejectRole);
    select_->setAccessibleName(Utf8("选择并缩放"));
    stats_->setAccessibleName(Utf8("统计此段"));
    select_->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(select_, &QPushButton::clicked, this, &QDialog::accept);
    connect(stats_, &QPushButton::clicked, this, [this] {
        // Set before accept(), so the flag already holds when the dialog's end is announced; the
        // other button leaves it false.
        statistics_ = true;
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Utf8("运行的场号 %1 – %2").arg(run.first).arg(run.second), this));
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(from_, &QLineEdit::textChanged, this, &RangeDialog::Check);
    connect(to_, &QLineEdit::textChanged, this, &RangeDialog::Check);
    // The boxes got their text before the signals were connected, so the starting values are
    // checked here.
    Check();
}

std::pair<std::int32_t, std::int32_t> RangeDialog::Range() const {
    // Values that passed Check lie within the run's 32-bit ends, so the casts keep them. A box
    // that holds no number gives that end of the run.
    return {static_cast<std::int32_t>(Number(from_->text()).value_or(run_.first)),
            static_cast<std::int32_t>(Number(to_->text()).value_or(run_.second))};
}

void RangeDialog::Check() {
    const QString problem = RangeProblem(from_->text(), to_->text(), run_);
    problem_->setText(problem);
    select_->setEnabled(problem.isEmpty());
    stats_->setEnabled(problem.isEmpty());
}

}  // namespace smartcar
