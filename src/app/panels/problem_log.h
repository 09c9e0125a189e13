#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace smartcar {

// Every failure the error report received, box or not, in the order they came: the time,
// the source in the user's words, what it was working on (field and file) and the message.
// A failure that repeats the one before it (same source, field and file, message), as a
// timer failing at every tick does, is counted in that row with its last time instead of
// flooding the list. Keeps the last kCapacity rows and counts what it dropped; a change of
// run is marked in it.
class ProblemLog : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr std::size_t kCapacity = 10000;
    static constexpr int kColumns = 6;  // time, source, field and file, message, count, last

    struct Entry {
        QDateTime time;
        QString source;
        QString workingOn;
        QString message;
        QDateTime last{};  // of the latest repeat; invalid while there is none
        int count = 1;
        bool divider = false;  // a run opened here: a line between runs, not a problem
    };

    explicit ProblemLog(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void Add(Entry entry);
    void MarkRun(const QString& folder);
    void Clear();
    std::size_t Dropped() const { return dropped_; }
    // How many rows are problems (the dividers between runs are not).
    std::size_t Problems() const { return entries_.size() - dividers_; }
    const std::deque<Entry>& Entries() const { return entries_; }
    // One line a row, columns separated by tabs, as copied and saved.
    QString RowText(int row) const;
    // The field an entry names ("第 12 场 …"), and whether it is a picture's; none for an
    // entry that names no field.
    std::optional<std::pair<std::int32_t, bool>> FieldOf(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  signals:
    void DroppedChanged(qulonglong dropped);

  private:
    std::deque<Entry> entries_;
    std::size_t dropped_ = 0;
    std::size_t dividers_ = 0;
};

}  // namespace smartcar
