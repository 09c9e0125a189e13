/*
 * Shows the log in a table with buttons to copy, save and clear it, under a line that tells how
 * many older entries were dropped. The panel holds no entries: the table reads the log as its
 * model, the clear button calls the log directly, and table and label hear of changes through the
 * log's signals. The clipboard and the file both take their lines from RowText, so they share one
 * format.
 */
#include "problems_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "records/error.h"
#include "records/output_file.h"

namespace smartcar {

ProblemsPanel::ProblemsPanel(ProblemLog* log, QWidget* parent)
    : QWidget(parent), log_(log), table_(new QTableView(this)), dropped_(new QLabel(this)) {
    setObjectName(QStringLiteral("ProblemsPanel"));
    setAccessibleName(QString::fromUtf8("问题列表"));
    table_->setModel(log);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(2, 190);
    // The message takes the room that is left; cut in its middle, with the whole of it in
    // the tooltip.
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideMiddle);
    table_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    table_->horizontalHeader()->setStretchLastSection(false);
    auto* buttons = new QDialogButtonBox(this);
    auto* copy = buttons->addButton(QString::fromUtf8("复制"), QDialogButtonBox::ActionRole);
    auto* save = buttons->addButton(QString::fromUtf8("保存为文本…"), QDialogButtonBox::ActionRole);
    auto* clear = buttons->addButton(QString::fromUtf8("清空"), QDialogButtonBox::ResetRole);
    connect(copy, &QPushButton::clicked, this, &ProblemsPanel::CopySelection);
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8("保存问题列表"),
                                                          QStringLiteral("problems.txt"));
        if (!path.isEmpty())
            SaveAs(path);
    });
    connect(clear, &QPushButton::clicked, log_, &ProblemLog::Clear);
    // No sorting or filtering model stands between table and log, so a view row is a log row and
    // goes to FieldOf as it is. An entry that names no field does nothing.
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const auto at = log_->FieldOf(index.row()))
            emit FieldChosen(at->first, at->second);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dropped_);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    // The log may have dropped rows before this panel was made, so the label is set once here; the
    // signal tells of later changes.
    ShowDropped(log_->Dropped());
    connect(log_, &ProblemLog::DroppedChanged, this, &ProblemsPanel::ShowDropped);
    // Follow the end unless the user scrolled up to read.
    QScrollBar* bar = table_->verticalScrollBar();
    // Rows added at the end raise the bar's maximum but leave its value, so followEnd_ still says
    // where the user was before the insertion. Scrolling back to the end turns following on again.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { followEnd_ = value >= bar->maximum(); });
    connect(log_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (followEnd_)
            table_->scrollToBottom();
    });
    table_->scrollToBottom();
}

void ProblemsPanel::ShowDropped(qulonglong dropped) {
    dropped_->setVisible(dropped != 0);
    dropped_->setText(QString::fromUtf8("只保留最近 %1 条；更早的 %2 条已丢弃。")
                          .arg(ProblemLog::kCapacity)
                          .arg(dropped));
}

QString ProblemsPanel::SelectedText() const {
    QList<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows << index.row();
    // The selection need not list its rows from top to bottom; sorting puts the copied lines in
    // log order.
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (int row : rows)
        lines << log_->RowText(row);
    return lines.join(u'\n');
}

void ProblemsPanel::CopySelection() const {
    QApplication::clipboard()->setText(SelectedText());
}

bool ProblemsPanel::SaveAs(const QString& path) {
    // Written whole under another name and renamed, so a failed write leaves no half file
    // and the old one as it was.
    QByteArray text;
    for (int row = 0; row < log_->rowCount(); ++row)
        text += (log_->RowText(row) + u'\n').toUtf8();
    try {
        WriteWholeFile(path.toStdString(), std::string_view(text.constData(), text.size()));
        return true;
    } catch (const Error& e) {
        // Both texts go into one arg call, so a path that itself contains %2 stays as it is;
        // chained calls would put the message into the path.
        QMessageBox::warning(
            this, windowTitle(),
            QString::fromUtf8("无法保存到 %1：%2").arg(path, QString::fromStdString(e.what())));
        return false;
    }
}

}  // namespace smartcar
