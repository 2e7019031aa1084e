/*
 * Lets the logged-in user replace their own password after giving the old one. The constructor
 * only builds the form; load() then checks that there are users, a login and a matching row, and
 * blocks confirmation if one is missing. confirm() hands the three typed texts to the users
 * functions, which decide whether the change is accepted. Both work on the shared session, whose
 * user name selects the account.
 */
#include "app/gui/PasswordChangeWindow.h"

#include "app/Users.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/WindowPlacement.h"
#include "ui/Windows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessarin {

PasswordChangeWindow::PasswordChangeWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("用户密码修改"));

    auto *fields = new QGridLayout;
    // Builds one labelled row and returns its edit field, so the caller can keep it in a member.
    // The reference captures are fine because the lambda is used only inside this constructor.
    auto addRow = [&](int row, const char *labelName, const QString &labelText, const char *editName) {
        auto *label = new QLabel(labelText, this);
        label->setObjectName(QString::fromLatin1(labelName));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1);
        return edit;
    };
    m_user = addRow(0, "Label4", QStringLiteral("用户名："), "Text1");
    // Display only: confirm() takes the account from the session, not from this field.
    m_user->setEnabled(false);
    m_old = addRow(1, "Label1", QStringLiteral("旧密码："), "Text2");
    m_new = addRow(2, "Label2", QStringLiteral("新密码："), "Text3");
    m_confirmation = addRow(3, "Label3", QStringLiteral("确　认："), "Text4");
    for (QLineEdit *e : {m_old, m_new, m_confirmation})
        e->setEchoMode(QLineEdit::Password);

    m_ok = new QPushButton(QStringLiteral("确　定"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    auto *cancel = new QPushButton(QStringLiteral("取　消"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &PasswordChangeWindow::confirm);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    // The rows read at opening are gone with a replaced database.
    connect(m_ctx.session, &Session::databaseReplaced, this, &QWidget::close);
}

void PasswordChangeWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_old->setFocus();
}

// Nothing in this class enables the button again, so after this message the window can only be
// closed and reopened.
void PasswordChangeWindow::cannotConfirm(const QString &text)
{
    m_ctx.dialogs->show(
        this, {text, DialogService::Icon::Information, QStringLiteral("对不起！"), DialogService::Buttons::Ok});
    m_ok->setEnabled(false);
}

void PasswordChangeWindow::load()
{
    Session &session = *m_ctx.session;
    RecordSet rows;
    Status s = session.openConnection();
    // A Status tests true on success. The query runs only on an open connection, and the first
    // failure of either step reaches the report below.
    if (s)
        s = users::loadAll(session.db(), &rows);
    if (!s)
        return cannotConfirm(s.message());
    // Tested before the login, so an empty user table leads to the advice to add users rather than
    // to log in again.
    if (rows.isEmpty())
        return cannotConfirm(QStringLiteral("目前还没有任何用户，请到用户管理中添加用户！"));
    if (session.userName().isEmpty())
        return cannotConfirm(QStringLiteral("请从重打开本软件，以一个用户名登陆本系统才能修改你的密码！"));
    if (Status found = users::loadByName(session.db(), session.userName(), &rows); !found)
        return cannotConfirm(found.message());
    // A session can outlive its row, for example when the account is deleted in the user
    // management window after login.
    if (rows.isEmpty())
        return cannotConfirm(QStringLiteral("在用户表中找不到用户“%1”，不能修改密码！").arg(session.userName()));
    m_user->setText(rows.text(0, QStringLiteral("用户名称")));
}

void PasswordChangeWindow::confirm()
{
    Session &session = *m_ctx.session;
    Status s = session.openConnection();
    if (s)
        s = users::changePassword(session.db(), session.userName(), m_old->text(), m_new->text(),
                                  m_confirmation->text());
    // The window stays open with the typed texts in place, so the user can correct them and
    // confirm again.
    if (!s) {
        m_ctx.dialogs->show(this, {s.message(), DialogService::Icon::Information, QStringLiteral("对不起！"),
                                   DialogService::Buttons::Ok});
        return;
    }
    m_ctx.dialogs->show(this, {QStringLiteral("密码修改成功！"), DialogService::Icon::Information,
                               QStringLiteral("恭喜！"), DialogService::Buttons::Ok});
    close();
}

namespace windows {

void openPasswordChange(const AppContext &ctx)
{
    // Keeps the window single. The name must match the objectName set in the constructor, or a
    // second window would open.
    if (raiseOpen(QStringLiteral("Form6")))
        return;
    auto *window = new PasswordChangeWindow(ctx);
    centreOnMainWindow(window);
    showTracked(window);
    // Runs after the window is shown, so that a message from load() appears over a visible window.
    window->load();
}

} // namespace windows
} // namespace tessarin
