#pragma once

#include "app/Login.h"
#include "ui/AppContext.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessarin {

// Form0 "用户登陆": the first window. Its load prepares the store; a
// successful login opens the main window and closes this one.
class LoginWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit LoginWindow(const AppContext &ctx, QWidget *parent = nullptr);

    // The load: creates data.dat when needed and fills the name list. On a
    // store failure the message is shown and false returned (the program ends).
    bool load();

  Q_SIGNALS:
    // The main window has been shown for the user now in the session.
    void loggedIn(QWidget *mainWindow);

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void buildControls();
    void onNameChosen(int index);
    void onConfirm();

    AppContext m_ctx;
    Login m_login;
    QLabel *m_banner = nullptr;       // Picture1
    QLabel *m_picture = nullptr;      // Picture2
    QComboBox *m_userName = nullptr;  // Combusername
    QLineEdit *m_password = nullptr;  // txtPassword
    QLabel *m_hint = nullptr;         // Label2
    QLabel *m_triesCaption = nullptr; // Label3
    QLabel *m_triesLeft = nullptr;    // Label4
    QCheckBox *m_remember = nullptr;  // Check1
    QPushButton *m_confirm = nullptr; // Command1
    QPushButton *m_quit = nullptr;    // Command2
};

} // namespace tessarin
