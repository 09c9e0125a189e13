#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <optional>
#include <utility>

namespace smartcar {

// Why "from" and "to" as typed are not a range of the run's fields (first .. last), in a
// sentence for the user; empty when they are one.
QString RangeProblem(const QString& from, const QString& to,
                     std::pair<std::int32_t, std::int32_t> run);

// 选择范围…: two boxes for the first and last field, the reason beside them while what is
// typed is not a range of the run (the buttons wait until it is). 选择 selects the range
// and zooms to it; 统计此段 does that and shows its statistics.
class RangeDialog : public QDialog {
    Q_OBJECT
  public:
    RangeDialog(std::pair<std::int32_t, std::int32_t> run,
                std::pair<std::int32_t, std::int32_t> start, QWidget* parent = nullptr);

    std::pair<std::int32_t, std::int32_t> Range() const;
    bool StatisticsAsked() const { return statistics_; }
    QLineEdit* From() const { return from_; }
    QLineEdit* To() const { return to_; }
    QLabel* Problem() const { return problem_; }
    QPushButton* Select() const { return select_; }
    QPushButton* Statistics() const { return stats_; }

  private:
    void Check();

    std::pair<std::int32_t, std::int32_t> run_;
    QLineEdit* from_;
    QLineEdit* to_;
    QLabel* problem_;
    QPushButton* select_;
    QPushButton* stats_;
    bool statistics_ = false;
};

}  // namespace smartcar
