#pragma once

#include "ui/AppContext.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace tessarin {

// Form6 "用户密码修改": the logged-in user changes their own password.
class PasswordChangeWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit PasswordChangeWindow(const AppContext &ctx, QWidget *parent = nullptr);

    // Reads the logged-in user's row; reports why the window cannot be
    // confirmed (no users, no login, the user's row gone) and disables "确　定".
    void load();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void confirm();
    void cannotConfirm(const QString &text);

    AppContext m_ctx;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_old = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_confirmation = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace tessarin
