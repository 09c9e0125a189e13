#pragma once

#include <QDialog>
#include <QMenuBar>
#include <QString>
#include <vector>

class QStatusBar;
class QTableWidget;

namespace smartcar {

// One line of 帮助 → 快捷键: where it works, the key or the mouse gesture, what it does.
struct ShortcutLine {
    QString where;
    QString keys;
    QString what;
};

// Every key and mouse gesture of the window: the design's own keys, the menus' shortcuts as
// the menu bar holds them, and the panels' keys and gestures.
std::vector<ShortcutLine> ShortcutLines(const QMenuBar* menus);

// 帮助 → 快捷键: the lines in a table, in a window of its own that stays open beside the
// main window.
class ShortcutsDialog : public QDialog {
    Q_OBJECT
  public:
    ShortcutsDialog(const std::vector<ShortcutLine>& lines, QWidget* parent);
    QTableWidget* Table() const { return table_; }

  private:
    QTableWidget* table_;
};

// The README installed with the program (share/doc/smartcar-replay/README.md beside the
// program's bin folder).
QString UserGuidePath();
// 帮助 → 使用说明: opens the installed README with the desktop's viewer; a README that is
// not there, or that nothing opens, is said in the status line.
void OpenUserGuide(const QString& path, QStatusBar* statusLine);

}  // namespace smartcar
