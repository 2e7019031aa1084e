/*
 * Fills and extends the combo box of earlier exams, where the text is for the reader and the
 * item's data is the file path that callers use.
 */
#include "compare/gui/ExamChoiceBox.h"

#include "compare/ExamArchive.h"
#include "ui/DialogService.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace tessarin {

void fillArchivedExams(QComboBox *box, Session &session)
{
    box->clear();
    const QList<ArchivedExam> archives = listArchives(session);
    // The latest archive is the likeliest "last exam".
    for (auto it = archives.crbegin(); it != archives.crend(); ++it)
        box->addItem(QStringLiteral("%1（%2）").arg(it->name, it->time.toString(QStringLiteral("yyyy-MM-dd hh:mm"))),
                     it->path);
}

void browseEarlierExam(QWidget *parent, DialogService &dialogs, QComboBox *box)
{
    const QString path = dialogs.openFile(parent, {QStringLiteral("请选择以前考试的数据库文件！"),
                                                   QStringLiteral("data.dat"), QStringLiteral("(data)*.dat|*.dat")});
    if (path.isEmpty())
        return;
    box->insertItem(0, QDir::toNativeSeparators(path), QFileInfo(path).absoluteFilePath());
    // Needed because inserting in front of existing items leaves the previously chosen one
    // current.
    box->setCurrentIndex(0);
}

} // namespace tessarin
