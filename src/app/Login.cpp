/*
 * Checks a name and password against the user rows of Yhb and hands the matching user to the
 * session. start() must run first: it prepares the store and loads all the rows, which
 * chooseName() then narrows to one name. confirm() searches those loaded rows rather than asking
 * the database again. m_rememberedRow is an index into them, so code that reloads the rows must
 * reset it and disarm the placeholder.
 */
#include "app/Login.h"

#include "store/DataFolder.h"
#include "store/PasswordHash.h"
#include "store/Session.h"

#include <QDir>
#include <QFileInfo>

namespace tessarin {

namespace {

const QString NameColumn = QStringLiteral("用户名称");
const QString PasswordColumn = QStringLiteral("用户密码");
const QString TypeColumn = QStringLiteral("用户类型");
const QString RememberColumn = QStringLiteral("密码保存");

// Characters rather than code units: the store counts them the same way.
int characterCount(const QString &text)
{
    return int(text.toUcs4().size());
}

} // namespace

Status checkDataFolder(const QString &dataDir)
{
    const QString shown = QDir::toNativeSeparators(dataDir);
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // ends here.
    if (!QDir().mkpath(dataDir))
        return Status::failure(
            QStringLiteral("数据文件夹“%1”不存在，也无法建立！请用 --data-dir 指定一个可以写入的文件夹。").arg(shown));
    // The store writes its journal next to data.dat, so the folder itself must
    // be writable even when the file exists.
    if (!folderTakesNewFiles(dataDir))
        return Status::failure(
            QStringLiteral("数据文件夹“%1”不能写入！请用 --data-dir 指定一个可以写入的文件夹。").arg(shown));
    return Status::success();
}

QString Login::rememberedPlaceholder()
{
    // Not typeable by accident; the box masks it anyway.
    return QString(8, QChar(0x25CF));
}

QString Login::nameTooLongMessage()
{
    return QStringLiteral("用户名不能超过%1个字符！").arg(MaxUserNameLength);
}

Login::Login(Session &session)
    : m_session(session)
{
}

Status Login::start()
{
    // Reset before anything can fail, so a second start() gives back all five attempts and forgets
    // the chosen name.
    m_triesLeft = MaxAttempts;
    m_chosenName.clear();
    m_rememberedRow = -1;
    m_placeholderArmed = false;
    if (Status s = checkDataFolder(m_session.dataDir()); !s)
        return s;
    if (Status s = prepareStore(m_session, &m_startup); !s)
        return s;
    return loadRows(QStringLiteral("SELECT * FROM Yhb ORDER BY rowid"), {});
}

Status Login::loadRows(const QString &sql, const QVariantList &params)
{
    if (Status s = m_session.openConnection(); !s)
        return s;
    // Read into a local first: when the query fails, m_rows still holds the earlier rows.
    RecordSet rows;
    if (Status s = m_session.db().query(sql, params, &rows); !s)
        return s;
    m_rows = std::move(rows);
    return Status::success();
}

Status Login::chooseName(const QString &name, Choice *choice)
{
    *choice = {};
    m_chosenName = name;
    m_rememberedRow = -1;
    m_placeholderArmed = false;
    if (Status s = loadRows(QStringLiteral("SELECT * FROM Yhb WHERE 用户名称 = ? ORDER BY rowid"), {name}); !s) {
        // loadRows() keeps the old rows on failure; emptying them stops confirm() from searching
        // rows that belong to an earlier choice.
        m_rows = RecordSet();
        return s;
    }
    // Only the first row by rowid decides, even when several rows share the name.
    if (!m_rows.isEmpty() && m_rows.text(0, RememberColumn) == QLatin1String("1")) {
        m_rememberedRow = 0;
        m_placeholderArmed = true;
        choice->remembered = true;
        choice->passwordText = rememberedPlaceholder();
    }
    return Status::success();
}

int Login::matchingRow(const QString &name, const QString &password) const
{
    // An untouched placeholder selects the remembered row without a hash check. The name must
    // still be the chosen one, or the placeholder would log in a different user than the one
    // typed. Once disarmed, the same eight characters are verified like any other password.
    if (m_placeholderArmed && m_rememberedRow >= 0 && name == m_chosenName && password == rememberedPlaceholder())
        return m_rememberedRow;
    // Rows may share a name, so a wrong password moves on to the next one; the first row where
    // both match wins.
    for (int i = 0; i < m_rows.rowCount(); ++i) {
        if (m_rows.text(i, NameColumn) == name && verifyPassword(password, m_rows.text(i, PasswordColumn)))
            return i;
    }
    return -1;
}

Login::Result Login::confirm(const QString &name, const QString &password, bool remember)
{
    // The fifth failure still returns Failed with no attempts left; the call after it ends here,
    // before the remember flag is written.
    if (m_triesLeft <= 0)
        return {Outcome::Exhausted, {}};
    if (name.isEmpty() || password.isEmpty())
        return {Outcome::Empty, emptyInputMessage()};
    // No stored name can be longer; refusing it here keeps the attempt.
    if (characterCount(name) > MaxUserNameLength)
        return {Outcome::NameTooLong, nameTooLongMessage()};

    // The flag is written before the check, for a failed attempt too.
    if (Status s = m_session.db().exec(QStringLiteral("UPDATE Yhb SET 密码保存 = ? WHERE 用户名称 = ?"),
                                       {remember ? QStringLiteral("1") : QStringLiteral("0"), name});
        !s)
        return {Outcome::StoreError, s.message()};

    // The loaded rows do not show the flag just written; chooseName() reads it afresh.
    const int row = matchingRow(name, password);
    if (row >= 0) {
        m_session.setUser(m_rows.text(row, NameColumn), m_rows.text(row, TypeColumn));
        return {Outcome::LoggedIn, {}};
    }
    --m_triesLeft;
    m_placeholderArmed = false; // the window empties the password box
    return {Outcome::Failed, wrongInputMessage()};
}

QString Login::triesLeftText() const
{
    return QString::number(m_triesLeft) + QStringLiteral("次！");
}

} // namespace tessarin
