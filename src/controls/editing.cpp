#include "editing.h"

#include <QFocusEvent>

#include "control_writes.h"

namespace smartcar {

namespace {

// Follows one box: the focus, the user's edits and Enter.
class EditSession : public QObject {
  public:
    explicit EditSession(QLineEdit* edit) : QObject(edit), edit_(edit) {
        setObjectName(QString::fromLatin1(kName));
        settled_ = edit->text();
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this] { editing_ = true; });
        connect(edit, &QLineEdit::returnPressed, this, [this] { End(); });
    }

    static EditSession* Of(const QLineEdit* edit) {
        return edit->findChild<EditSession*>(QString::fromLatin1(kName),
                                             Qt::FindDirectChildrenOnly);
    }

    bool Editing() const { return editing_; }
    const QString& Settled() const { return settled_; }
    // A write by the program while the user is not typing is what the box now holds.
    void Written() {
        if (!editing_)
            settled_ = edit_->text();
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Another window coming up (a report box, a list's popup) does not end the typing;
        // only the focus moving to another control of the window does.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                End();
        }
        return false;
    }

  private:
    static constexpr const char* kName = "smartcar-edit-session";

    void End() {
        editing_ = false;
        settled_ = edit_->text();
    }

    QLineEdit* edit_;
    QString settled_;
    bool editing_ = false;
};

}  // namespace

void WatchEditing(QLineEdit* edit) {
    if (EditSession::Of(edit) == nullptr)
        new EditSession(edit);
}

bool IsBeingEdited(const QLineEdit* edit) {
    const EditSession* session = EditSession::Of(edit);
    return session != nullptr && session->Editing();
}

std::string PolledText(const QLineEdit* edit) {
    const EditSession* session = EditSession::Of(edit);
    if (session == nullptr || !session->Editing())
        return ReadText(edit);
    return session->Settled().toStdString();
}

void NoteProgramWrite(QLineEdit* edit) {
    if (EditSession* session = EditSession::Of(edit))
        session->Written();
}

}  // namespace smartcar
