#include "button.h"

#include <QKeyEvent>

#include "handler_dispatch.h"

namespace smartcar {

Button::Button(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    connect(this, &QPushButton::clicked, this,
            [this] { RunHandler(objectName().toStdString(), HandlerKind::Click, handler_); });
}

void Button::Click() {
    if (handler_)
        handler_();
}

void Button::keyPressEvent(QKeyEvent* event) {
    // Outside a dialog Qt's buttons take only Space; the window's buttons take Enter too.
    // The keypad's Enter comes with the keypad modifier; it clicks as Return does.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace smartcar
