#pragma once

#include <QString>
#include <QWidget>

namespace smartcar {

// 帮助 → 关于: the version, the run folder drive d: stands for, and the keys.
void ShowAboutBox(QWidget* parent, const QString& runFolder);

}  // namespace smartcar
