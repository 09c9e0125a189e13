/*
 * Turns paths into run folders. For a drag, the filter asks RunOfDroppedPath, which goes by folder
 * names and existence alone, and passes a non-empty result to its callback on the drop.
 * FindRunToOpen instead has LocateRun judge the folder, and fills in either an absolute path or a
 * refusal text.
 */
#include "run_opening.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QWidget>

#include "runs/run_folder.h"

namespace smartcar {

RunToOpen FindRunToOpen(const QString& folder) {
    RunToOpen open;
    const QFileInfo info(folder);
    if (!info.exists()) {
        open.refusal = QString::fromUtf8("文件夹不存在");
        return open;
    }
    const RunLocation run = LocateRun(info.absoluteFilePath().toStdString());
    switch (run.state) {
        case RunLocation::State::NotAFolder:
            open.refusal = QString::fromUtf8("不是文件夹");
            return open;
        case RunLocation::State::Unreadable:
            open.refusal =
                QString::fromUtf8("无权读取（%1）").arg(QString::fromStdString(run.reason));
            return open;
        case RunLocation::State::NotARun:
            open.refusal =
                QString::fromUtf8("其中没有 data 和 image 文件夹，它的 d 文件夹里也没有运行");
            return open;
        case RunLocation::State::Run:
        case RunLocation::State::RunInside:
            break;
    }
    open.folder = QFileInfo(QString::fromStdString(run.path)).absoluteFilePath();
    open.inside = run.state == RunLocation::State::RunInside;
    return open;
}

QString RunOfDroppedPath(const QString& path) {
    const QFileInfo info(path);
    const auto isRunPart = [](const QFileInfo& folder) {
        return folder.fileName() == QStringLiteral("data") ||
               folder.fileName() == QStringLiteral("image");
    };
    if (info.isDir()) {
        const QDir folder(info.absoluteFilePath());
        // Tested before the folder's own name: /r/data holding an image entry stays /r/data, while
        // /r/data holding neither gives /r.
        if (folder.exists(QStringLiteral("data")) || folder.exists(QStringLiteral("image")))
            return folder.absolutePath();
        if (isRunPart(info))
            return info.absoluteDir().absolutePath();
        return folder.absolutePath();
    }
    const QFileInfo parent(info.absolutePath());
    // For /r/image/5.bmp the parent is /r/image, so the result is /r.
    if (info.exists() && isRunPart(parent))
        return parent.absolutePath();
    return {};
}

RunDropFilter::RunDropFilter(QWidget* window, std::function<void(const QString&)> open)
    : QObject(window), window_(window), open_(std::move(open)) {}

bool RunDropFilter::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // An application-wide filter also sees other windows' widgets and objects that are no widgets;
    // their events pass on untouched.
    if (widget == nullptr || widget->window() != window_)
        return false;
    // Qt's drag enter and drag move events derive from QDropEvent, so one cast serves all three
    // types.
    auto* drop = static_cast<QDropEvent*>(event);
    const QList<QUrl> urls = drop->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return false;
    const QString run = RunOfDroppedPath(urls.front().toLocalFile());
    if (run.isEmpty()) {
        drop->ignore();
        // Returning true keeps the event from the widget under the pointer, so a text box cannot
        // take the refused path as text.
        return true;
    }
    // Enter and move must be accepted too, or Qt delivers no drop.
    drop->acceptProposedAction();
    if (type == QEvent::Drop)
        open_(run);
    return true;
}

}  // namespace smartcar
