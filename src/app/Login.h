#pragma once

#include "app/Startup.h"
#include "store/RecordSet.h"
#include "store/Status.h"

#include <QString>
#include <QStringList>

namespace tessarin {

class Session;

// The data folder must exist (it is made when missing) and be writable.
Status checkDataFolder(const QString &dataDir);

// The rules of the login window, without the window: which rows are searched,
// the remember-password flag, the attempt count and the check of a name and
// password against Yhb. Passwords are kept as hashes; a remembered password is
// stood for by a placeholder in the password box.
class Login
{
  public:
    static constexpr int MaxAttempts = 5;
    static constexpr int MaxUserNameLength = 6; // 用户名称 varchar(6)

    // What the password box shows for a remembered password: eight characters
    // that stand for the stored password as long as they are left untouched.
    static QString rememberedPlaceholder();

    explicit Login(Session &session);

    // Creates data.dat and the default account when needed, opens the
    // connection and reads every user row (the rows searched at first).
    Status start();
    const QString &hint() const { return m_startup.hint; }
    const QStringList &userNames() const { return m_startup.userNames; }
    const StartupResult &startup() const { return m_startup; }

    // A name chosen from the list: from now on only that name's rows are
    // searched. Returns whether its first row has the password remembered; the
    // window then shows rememberedPlaceholder() and checks "记住密码".
    struct Choice
    {
        bool remembered = false;
        QString passwordText; // the placeholder, or empty
    };
    Status chooseName(const QString &name, Choice *choice);

    // The password box was edited by the user: the placeholder no longer
    // stands for the stored password.
    void passwordEdited() { m_placeholderArmed = false; }

    enum class Outcome {
        Empty,       // name or password empty: nothing changes, no attempt counted
        NameTooLong, // longer than any stored name can be: refused, no attempt counted
        Failed,      // verified and wrong: one attempt counted
        LoggedIn,    // the session holds the user
        Exhausted,   // no attempts were left: the window closes
        StoreError,  // the remember flag could not be written: message holds why
    };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString message; // the text to show (empty for LoggedIn and Exhausted)
    };
    Result confirm(const QString &name, const QString &password, bool remember);

    int triesLeft() const { return m_triesLeft; }
    // The number shown after a failure: "4次！".
    QString triesLeftText() const;

    static QString emptyInputMessage() { return QStringLiteral("用户名或密码不能为空！"); }
    static QString wrongInputMessage() { return QStringLiteral("用户名或密码错！"); }
    static QString nameTooLongMessage();

  private:
    Status loadRows(const QString &sql, const QVariantList &params);
    int matchingRow(const QString &name, const QString &password) const;

    Session &m_session;
    StartupResult m_startup;
    RecordSet m_rows; // the rows the confirm button searches
    int m_triesLeft = MaxAttempts;
    QString m_chosenName;
    int m_rememberedRow = -1;
    bool m_placeholderArmed = false;
};

} // namespace tessarin
