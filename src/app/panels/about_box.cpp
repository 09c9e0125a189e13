/*
 * Fills one fixed text and shows it in a modal box, returning once it is closed.
 */
#include "about_box.h"

#include <QMessageBox>

#include "controls/utf8.h"

namespace smartcar {

void ShowAboutBox(QWidget* parent, const QString& runFolder) {
    // A single arg call fills both places, so a "%1" in the folder's name stays as it is.
    QMessageBox::about(parent, Utf8("关于"),
                       Utf8("智能小车数据分析程序 %1\n\n"
                            "运行文件夹（d: 所指）：%2\n\n"
                            "按键：Esc 结束程序；Tab 在控件间移动；空格或回车按下有焦点的按钮；"
                            "Ctrl+O 打开运行。\n"
                            "也可以把运行文件夹，或其 data、image 中的文件，拖到窗口上打开。")
                           .arg(QStringLiteral(SMARTCAR_VERSION), runFolder));
}

}  // namespace smartcar
