#pragma once

#include "store/Database.h"
#include "store/Settings.h"
#include "store/Subjects.h"

#include <QObject>

#include <memory>

namespace tessarin {

// What the whole program shares: the data folder and its settings, the one
// connection to data.dat, the logged-in user and the subject list. Windows are
// given the session; nothing of it lives in globals.
class Session : public QObject
{
    Q_OBJECT
  public:
    explicit Session(QString dataDir, QObject *parent = nullptr);
    ~Session() override;

    const QString &dataDir() const { return m_dataDir; }
    QString databasePath() const;
    QString helpPath(const QString &fileName) const;
    const AppSettings &settings() const { return m_settings; }

    // After it the connection is open on the current data.dat; an open
    // connection is kept rather than reopened.
    Status openConnection();
    bool isOpen() const { return m_db != nullptr; }
    // The open connection. Call openConnection() first.
    Database &db();
    // Closes the connection (before the file is replaced or removed).
    void closeConnection();
    // Closes and opens again, then tells every window the database changed.
    Status reopen();

    // The logged-in user (set once, at login).
    const QString &userName() const { return m_userName; }
    const QString &userType() const { return m_userType; }
    void setUser(const QString &name, const QString &type);

    // Reloads the subject list from Kmszb (an empty list on failure).
    Status loadSubjects();
    const SubjectList &subjects() const { return m_subjects; }

  Q_SIGNALS:
    // data.dat was re-created, restored or its subject tables rebuilt: windows
    // holding rows reload them or close.
    void databaseReplaced();

    // An analysis run has replaced result tables: windows showing results
    // read them again.
    void resultsChanged();

  public:
    void notifyDatabaseReplaced() { Q_EMIT databaseReplaced(); }
    void notifyResultsChanged() { Q_EMIT resultsChanged(); }

  private:
    QString m_dataDir;
    AppSettings m_settings;
    std::unique_ptr<Database> m_db;
    QString m_userName;
    QString m_userType;
    SubjectList m_subjects;
};

} // namespace tessarin
