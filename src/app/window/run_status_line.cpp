/*
 * Composes the status label from the shortened folder and, unless empty, the health text, and
 * emits Clicked on a mouse release of whichever button.
 */
#include "run_status_line.h"

#include <QDir>

#include "controls/utf8.h"

namespace smartcar {

QString HomeShortened(const QString& folder) {
    const QString home = QDir::homePath();
    if (folder == home)
        return QStringLiteral("~");
    // With the slash, home /home/u does not match /home/u2; mid() keeps that slash, so
    // /home/u/runs becomes ~/runs.
    if (folder.startsWith(home + u'/'))
        return u'~' + folder.mid(home.size());
    return folder;
}

RunStatusLine::RunStatusLine(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("RunStatus"));
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    setToolTip(Utf8("单击查看运行概况"));
}

void RunStatusLine::Show(const QString& folder, const QString& health) {
    QString text = QStringLiteral("d: = ") + HomeShortened(folder);
    if (!health.isEmpty())
        text += QStringLiteral(" · ") + health;
    setText(text);
}

void RunStatusLine::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    emit Clicked();
}

}  // namespace smartcar
