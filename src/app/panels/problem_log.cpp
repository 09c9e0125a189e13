/*
 * Keeps failures in a bounded queue and presents it as a read-only table, oldest row first. Add is
 * the one way in: it folds a repeat into the newest row, or appends a row after dropping the
 * oldest when the queue is full. MarkRun goes through Add too, so a divider takes up a row and can
 * push one out as a problem does. Queue positions are row numbers, so adding, dropping and
 * clearing are wrapped in the model's begin and end calls, which keep attached views in step.
 */
#include "problem_log.h"

#include <QColor>
#include <QRegularExpression>

namespace smartcar {

void ProblemLog::Add(Entry entry) {
    // Compared with the newest row alone, so A, B, A makes three rows. Three equal failures at 1
    // s, 2 s and 3 s make one row with time 1 s, last 3 s and count 3. A divider neither folds nor
    // is folded into, so a failure that goes on after a run was opened starts a new row.
    if (!entries_.empty() && !entry.divider) {
        Entry& previous = entries_.back();
        if (!previous.divider && previous.source == entry.source &&
            previous.workingOn == entry.workingOn && previous.message == entry.message) {
            previous.last = entry.time;
            ++previous.count;
            const int row = static_cast<int>(entries_.size()) - 1;
            emit dataChanged(index(row, 0), index(row, kColumns - 1));
            return;
        }
    }
    if (entries_.size() == kCapacity) {
        beginRemoveRows({}, 0, 0);
        // A divider that falls out lowers dividers_, which keeps Problems() right, and does not
        // count as a dropped entry.
        if (entries_.front().divider) {
            --dividers_;
        } else {
            ++dropped_;
        }
        entries_.pop_front();
        endRemoveRows();
        emit DroppedChanged(dropped_);
    }
    dividers_ += entry.divider ? 1 : 0;
    // Taken after the removal above, which moves the end of the queue up by one row.
    const int row = static_cast<int>(entries_.size());
    beginInsertRows({}, row, row);
    entries_.push_back(std::move(entry));
    endInsertRows();
}

void ProblemLog::MarkRun(const QString& folder) {
    Entry mark{QDateTime::currentDateTime(), QString::fromUtf8("打开运行"), folder, QString()};
    mark.count = 0;
    mark.divider = true;
    Add(std::move(mark));
}

void ProblemLog::Clear() {
    beginResetModel();
    entries_.clear();
    dropped_ = 0;
    dividers_ = 0;
    endResetModel();
    emit DroppedChanged(0);
}

std::optional<std::pair<std::int32_t, bool>> ProblemLog::FieldOf(int row) const {
    if (row < 0 || row >= static_cast<int>(entries_.size()))
        return std::nullopt;
    static const QRegularExpression field(QStringLiteral("第 (-?\\d+) 场"));
    const Entry& e = entries_[static_cast<std::size_t>(row)];
    const QRegularExpressionMatch m = field.match(e.workingOn);
    bool ok = false;
    // A number too long for 64 bits leaves ok false, and one outside 32 bits is refused next, so
    // the cast below keeps the value. "第 12 场 a.bmp" gives 12 and true.
    const qlonglong n = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
    if (!ok || n < INT32_MIN || n > INT32_MAX)
        return std::nullopt;
    return std::pair(static_cast<std::int32_t>(n),
                     e.workingOn.contains(QStringLiteral(".bmp"), Qt::CaseInsensitive));
}

QString ProblemLog::RowText(int row) const {
    const Entry& e = entries_.at(static_cast<std::size_t>(row));
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    if (e.divider)
        return e.time.toString(format) + u'\t' + e.source + u'\t' + e.workingOn;
    return e.time.toString(format) + u'\t' + e.source + u'\t' + e.workingOn + u'\t' + e.message +
           u'\t' + QString::number(e.count) + u'\t' +
           (e.last.isValid() ? e.last : e.time).toString(format);
}

int ProblemLog::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int ProblemLog::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ProblemLog::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Entry& e = entries_.at(static_cast<std::size_t>(index.row()));
    if (role == Qt::ToolTipRole && (index.column() == 2 || index.column() == 3))
        return data(index, Qt::DisplayRole);  // the whole text where the column cuts it
    if (e.divider) {
        // A line between runs: shaded, its folder in the message's room too, no count.
        if (role == Qt::BackgroundRole)
            return QColor(0xe4, 0xe8, 0xee);
        if (role == Qt::DisplayRole && index.column() <= 2)
            return index.column() == 0   ? e.time.toString(QStringLiteral("HH:mm:ss.zzz"))
                   : index.column() == 1 ? e.source
                                         : e.workingOn;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
        case 0:
            return e.time.toString(QStringLiteral("HH:mm:ss.zzz"));
        case 1:
            return e.source;
        case 2:
            return e.workingOn;
        case 3:
            return e.message;
        case 4:
            return e.count;
        default:
            return (e.last.isValid() ? e.last : e.time).toString(QStringLiteral("HH:mm:ss.zzz"));
    }
}

QVariant ProblemLog::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const char* const kTitles[] = {"时间", "来源", "场数与文件", "信息", "次数", "最后一次"};
    return QString::fromUtf8(kTitles[section]);
}

}  // namespace smartcar
