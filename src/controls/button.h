#pragma once

#include <QPushButton>
#include <functional>

namespace smartcar {

// A button whose click handler can also be run from code, enabled or not, nested in the
// caller (restart, replay and the picture link rely on that). A click by the user goes
// through the handler dispatch; a click from code lets errors reach the caller's dispatch.
class Button : public QPushButton {
    Q_OBJECT
  public:
    Button(const QString& caption, QWidget* parent);

    void SetClickHandler(std::function<void()> handler) { handler_ = std::move(handler); }
    void Click();  // the handler itself, whatever the enabled state

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::function<void()> handler_;
};

}  // namespace smartcar
