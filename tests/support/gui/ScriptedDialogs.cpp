/*
 * Answers dialogs from queues that the test fills beforehand, and records each request so that the
 * test can check it afterwards. No window is shown and nothing waits for a user.
 */
#include "ScriptedDialogs.h"

namespace tessarin::test {

DialogService::Answer ScriptedDialogs::show(QWidget *, const Message &message)
{
    Answer a;
    if (!m_answers.empty()) {
        a = m_answers.front();
        m_answers.pop_front();
    } else {
        // With the script used up, a plain Ok message gets Ok, an OkCancel one Cancel, and other
        // button sets No.
        a = (message.buttons == Buttons::Ok) ? Answer::Ok
            : (message.buttons == Buttons::OkCancel) ? Answer::Cancel
                                                      : Answer::No;
    }
    messages.append({message, a});
    return a;
}

QString ScriptedDialogs::openFile(QWidget *, const FileRequest &request)
{
    // Recorded before the queue is looked at, so a cancelled request is listed too.
    fileRequests.append(request);
    if (m_files.empty())
        return {};
    QString f = m_files.front();
    m_files.pop_front();
    return f;
}

QString ScriptedDialogs::saveFile(QWidget *parent, const FileRequest &request)
{
    // Open and save share one queue and one request list, so paths must be scripted in the order
    // the dialogs come.
    return openFile(parent, request);
}

QString ScriptedDialogs::chooseFolder(QWidget *, const QString &title)
{
    folderRequests.append(title);
    if (m_folders.empty())
        return {};
    QString f = m_folders.front();
    m_folders.pop_front();
    return f;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown &s : messages)
        out << s.message.text;
    return out;
}

// Drops unused answers as well as the records, so leftovers cannot answer a later dialog.
void ScriptedDialogs::clear()
{
    messages.clear();
    fileRequests.clear();
    folderRequests.clear();
    m_answers.clear();
    m_files.clear();
    m_folders.clear();
}

} // namespace tessarin::test
