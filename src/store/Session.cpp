/*
 * Holds the state the windows share around one database connection, which is opened on demand,
 * reused while its path matches, and announced by a signal after a reopen.
 */
#include "store/Session.h"

#include <QDir>

namespace tessarin {

// m_settings is loaded from m_dataDir, so m_dataDir must stay declared first.
Session::Session(QString dataDir, QObject *parent)
    : QObject(parent)
    , m_dataDir(QDir(dataDir).absolutePath())
    , m_settings(AppSettings::load(m_dataDir))
{
}

Session::~Session() = default;

QString Session::databasePath() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("data.dat"));
}

QString Session::helpPath(const QString &fileName) const
{
    return QDir(m_dataDir).filePath(fileName);
}

Status Session::openConnection()
{
    if (m_db && m_db->path() == databasePath())
        return Status::success();
    Status status;
    m_db = Database::open(databasePath(), m_settings.databaseKey, &status);
    return status;
}

Database &Session::db()
{
    Q_ASSERT(m_db);
    return *m_db;
}

void Session::closeConnection()
{
    m_db.reset();
}

Status Session::reopen()
{
    // Without this, openConnection() would see the same path and keep the old connection.
    closeConnection();
    Status s = openConnection();
    // Sent even when opening failed, so receivers cannot assume an open connection.
    Q_EMIT databaseReplaced();
    return s;
}

void Session::setUser(const QString &name, const QString &type)
{
    m_userName = name;
    m_userType = type;
}

Status Session::loadSubjects()
{
    if (Status s = openConnection(); !s) {
        m_subjects.clear();
        return s;
    }
    Status s = tessarin::loadSubjects(*m_db, &m_subjects);
    if (!s)
        m_subjects.clear();
    return s;
}

} // namespace tessarin
