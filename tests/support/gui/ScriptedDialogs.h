#pragma once

#include "ui/DialogService.h"

#include <QList>
#include <deque>

namespace tessarin::test {

// A dialog service for tests: records every message and file request and
// answers from a script. An unscripted question is answered No/Cancel and
// recorded, so a test that forgot an answer fails on its assertions.
class ScriptedDialogs : public DialogService
{
public:
    struct Shown
    {
        Message message;
        Answer answer;
    };

    Answer show(QWidget *parent, const Message &message) override;
    QString openFile(QWidget *parent, const FileRequest &request) override;
    QString saveFile(QWidget *parent, const FileRequest &request) override;
    QString chooseFolder(QWidget *parent, const QString &title) override;

    // Scripted answers, used in order.
    void answer(Answer a) { m_answers.push_back(a); }
    void chooseFile(const QString &path) { m_files.push_back(path); } // "" = cancel
    void chooseDirectory(const QString &path) { m_folders.push_back(path); }

    QList<Shown> messages;
    QList<FileRequest> fileRequests;
    QStringList folderRequests;

    const Message &last() const { return messages.last().message; }
    QStringList texts() const;
    void clear();

private:
    std::deque<Answer> m_answers;
    std::deque<QString> m_files;
    std::deque<QString> m_folders;
};

} // namespace tessarin::test
