/*
 * Two string helpers without state, one for a title and one for a message's closing stop.
 */
#include "report_text.h"

#include <QFileInfo>

namespace smartcar {

QString ApplicationTitle(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    const auto dot = name.indexOf(u'.');
    // "MyTool.v2.exe" becomes "MyTool" here and "Mytool" below.
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString ReportText(const QString& message) {
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + u'.';
}

}  // namespace smartcar
