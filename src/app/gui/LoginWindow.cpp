/*
 * Runs the login from the first window to the hand-over. load must succeed before the window is
 * shown: it lets m_login prepare the store and takes the hint and the names from it. Choosing a
 * name then fills in the password and the remember box, and onConfirm passes the three fields to
 * m_login and acts on the outcome. The rules of the login, such as counting tries, lie in m_login;
 * this class displays their results.
 */
#include "app/gui/LoginWindow.h"

#include "app/gui/MainWindow.h"
#include "ui/DialogService.h"
#include "ui/Resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tessarin {

LoginWindow::LoginWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint)
    , m_ctx(ctx)
    , m_login(*ctx.session)
{
    ensureResources();
    setObjectName(QStringLiteral("Form0"));
    setWindowTitle(QStringLiteral("用户登陆"));
    buildControls();
}

// Creates the controls, lays them out and connects them. The hint and the caption of the remaining
// tries start hidden, and load or a failed login shows them when there is something to say.
void LoginWindow::buildControls()
{
    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("Picture1"));
    m_banner->setPixmap(QPixmap(QStringLiteral(":/pictures/login-banner.svg")));
    m_banner->setAlignment(Qt::AlignCenter);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Picture2"));
    m_picture->setPixmap(QPixmap(QStringLiteral(":/pictures/login-side.svg")));

    auto *nameLabel = new QLabel(QStringLiteral("用户名："), this);
    nameLabel->setObjectName(QStringLiteral("Label5"));
    m_userName = new QComboBox(this);
    m_userName->setObjectName(QStringLiteral("Combusername"));
    m_userName->setEditable(true);
    // Only a choice from the list restricts the search; typing never does.
    m_userName->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box completes typed text from its list by default. Without a completer the
    // name stays exactly as it was typed.
    m_userName->setCompleter(nullptr);
    m_userName->setMinimumWidth(160);

    auto *passwordLabel = new QLabel(QStringLiteral("密  码："), this);
    passwordLabel->setObjectName(QStringLiteral("Label6"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("Label2"));
    m_hint->setStyleSheet(QStringLiteral("color: #b03020;"));
    m_hint->setWordWrap(true);
    m_hint->hide();

    m_triesCaption = new QLabel(QStringLiteral("您的尝试机会还有"), this);
    m_triesCaption->setObjectName(QStringLiteral("Label3"));
    m_triesCaption->hide();
    m_triesLeft = new QLabel(this);
    m_triesLeft->setObjectName(QStringLiteral("Label4"));

    m_remember = new QCheckBox(QStringLiteral("记住密码"), this);
    m_remember->setObjectName(QStringLiteral("Check1"));

    m_confirm = new QPushButton(QStringLiteral("确 定"), this);
    m_confirm->setObjectName(QStringLiteral("Command1"));
    m_quit = new QPushButton(QStringLiteral("退 出"), this);
    m_quit->setObjectName(QStringLiteral("Command2"));

    auto *form = new QGridLayout;
    form->addWidget(nameLabel, 0, 0);
    form->addWidget(m_userName, 0, 1);
    form->addWidget(passwordLabel, 1, 0);
    form->addWidget(m_password, 1, 1);
    form->addWidget(m_remember, 2, 1);
    auto *tries = new QHBoxLayout;
    tries->addWidget(m_triesCaption);
    tries->addWidget(m_triesLeft);
    tries->addStretch();
    form->addLayout(tries, 3, 1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_picture, 0, Qt::AlignTop);
    middle->addLayout(form, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_quit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_banner);
    layout->addLayout(middle);
    layout->addWidget(m_hint);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // activated is emitted for a choice made by the user and not for changes made in code, so
    // filling the list in load does not run onNameChosen.
    connect(m_userName, &QComboBox::activated, this, &LoginWindow::onNameChosen);
    // textEdited is not emitted by setText. A password filled in by onNameChosen therefore does
    // not count as edited, while a single typed character does.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_login.passwordEdited(); });
    connect(m_password, &QLineEdit::returnPressed, this, &LoginWindow::onConfirm);
    connect(m_confirm, &QPushButton::clicked, this, &LoginWindow::onConfirm);
    connect(m_quit, &QPushButton::clicked, this, &QWidget::close);
}

bool LoginWindow::load()
{
    m_remember->setChecked(false);
    // Nothing of the window is filled in before this has succeeded, as the hint and the names are
    // results of the start.
    if (Status s = m_login.start(); !s) {
        m_ctx.dialogs->show(
            this, {s.message(), DialogService::Icon::Critical, QStringLiteral("对不起！"), DialogService::Buttons::Ok});
        return false;
    }
    if (!m_login.hint().isEmpty()) {
        m_hint->setText(m_login.hint());
        m_hint->show();
    }
    m_userName->clear();
    m_userName->addItems(m_login.userNames());
    // A combo box selects its first item when an empty list is filled. Index -1 and the empty text
    // undo that, so the user has to give a name.
    m_userName->setCurrentIndex(-1);
    m_userName->setEditText(QString());
    return true;
}

void LoginWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // The cursor starts in the password field although the name is empty too.
    m_password->setFocus();
}

void LoginWindow::onNameChosen(int index)
{
    if (index < 0)
        return;
    Login::Choice choice;
    // A failure is reported, but the two fields are still set below, from what choice holds by
    // then.
    if (Status s = m_login.chooseName(m_userName->itemText(index), &choice); !s) {
        m_ctx.dialogs->show(
            this, {s.message(), DialogService::Icon::Critical, QStringLiteral("对不起！"), DialogService::Buttons::Ok});
    }
    m_password->setText(choice.passwordText);
    m_remember->setChecked(choice.remembered);
}

void LoginWindow::onConfirm()
{
    // currentText is the text in the edit field, so a typed name is passed on even when it is not
    // in the list.
    const Login::Result result =
        m_login.confirm(m_userName->currentText(), m_password->text(), m_remember->isChecked());
    switch (result.outcome) {
    // No tries are left. The window closes without a further message, and as no main window was
    // opened, the program ends with it.
    case Login::Outcome::Exhausted:
        close();
        return;
    case Login::Outcome::LoggedIn: {
        // The main window is shown before this one closes. In the other order no window would be
        // open for a moment, and Qt by default quits when the last window closes. The signal goes
        // out in between, while both windows exist.
        auto *main = new MainWindow(m_ctx);
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->show();
        Q_EMIT loggedIn(main);
        close();
        return;
    }
    // A wrong login clears the password but keeps the name, and from the first failure on the
    // remaining tries are visible. The default-account hint goes away.
    case Login::Outcome::Failed:
        m_ctx.dialogs->show(this, {result.message, DialogService::Icon::Information, QStringLiteral("对不起！"),
                                   DialogService::Buttons::Ok});
        m_hint->hide();
        m_password->clear();
        m_password->setFocus();
        m_triesCaption->show();
        m_triesLeft->setText(m_login.triesLeftText());
        return;
    // These outcomes only show their message. The typed password and the tries display stay as
    // they are.
    case Login::Outcome::Empty:
    case Login::Outcome::NameTooLong:
    case Login::Outcome::StoreError:
        m_ctx.dialogs->show(this, {result.message, DialogService::Icon::Information, QStringLiteral("对不起！"),
                                   DialogService::Buttons::Ok});
        return;
    }
}

} // namespace tessarin
