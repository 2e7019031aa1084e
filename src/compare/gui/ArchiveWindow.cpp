/*
 * Lets the user store the current exam under a name and shows the exams already stored. The
 * constructor fills the list once. archive() then checks the name, asks before an existing file is
 * replaced, and only then has archiveExam() do the copying. A refusal or a No leaves the window
 * open with the typed name intact, while success closes it. openArchive() opens the session's
 * connection before it builds the window.
 */
#include "compare/gui/ArchiveWindow.h"

#include "compare/ExamArchive.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/EditorSupport.h"
#include "ui/Windows.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessarin {

using namespace editor;

namespace {

// Serves as object name, as title and as the argument of raiseOpen(), so the three cannot drift
// apart.
const QString kWindowName = QStringLiteral("存档本次考试");

} // namespace

ArchiveWindow::ArchiveWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(kWindowName);
    setWindowTitle(kWindowName);
    m_name = textBox(this, QStringLiteral("txtName"));
    // The single M writes the month without a leading zero: March gives 3月, not 03月. The
    // suggestion is selected below, so typing replaces it at once.
    m_name->setText(QDate::currentDate().toString(QStringLiteral("yyyy年M月考试")));
    m_name->selectAll();
    m_archives = new QListWidget(this);
    m_archives->setObjectName(QStringLiteral("lstArchives"));
    // Filled only here. A successful archive closes the window, so the list never has to show an
    // exam added by this same window.
    for (const ArchivedExam &exam : listArchives(*ctx.session))
        m_archives->addItem(
            QStringLiteral("%1（%2）").arg(exam.name, exam.time.toString(QStringLiteral("yyyy-MM-dd hh:mm"))));
    auto *archiveButton = button(this, "cmdArchive", QStringLiteral("存 档"));
    auto *cancel = button(this, "cmdCancel", QStringLiteral("取 消"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(archiveButton);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label(this, QStringLiteral("Label1"), QStringLiteral("考试名称：")));
    layout->addWidget(m_name);
    layout->addWidget(
        label(this, QStringLiteral("Label2"), QStringLiteral("已经存档的考试（保存在数据文件夹的“历次考试”中）：")));
    layout->addWidget(m_archives, 1);
    layout->addLayout(buttons);
    resize(420, 320);

    connect(archiveButton, &QPushButton::clicked, this, &ArchiveWindow::archive);
    connect(m_name, &QLineEdit::returnPressed, this, &ArchiveWindow::archive);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void ArchiveWindow::archive()
{
    // The trimmed text is the name from here on: the check, the path, the copy and the final
    // message all use it.
    const QString name = m_name->text().trimmed();
    if (Status s = checkArchiveName(name); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    // Stays false unless the file exists and the user said Yes, so archiveExam() is not told to
    // replace anything without that consent.
    bool replace = false;
    if (QFileInfo::exists(archivePath(*m_ctx.session, name))) {
        // Whatever answer is not Yes ends the attempt before anything is written, and the user can
        // type another name.
        if (m_ctx.dialogs->show(this, {archiveExistsMessage(name), DialogService::Icon::Question,
                                       QStringLiteral("温馨提示"), DialogService::Buttons::YesNo}) !=
            DialogService::Answer::Yes)
            return;
        replace = true;
    }
    if (Status s = archiveExam(*m_ctx.session, name, replace); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    // Both values go into one arg() call, so a name that itself contains %2 is not taken for the
    // placeholder of the path.
    notify(m_ctx, this,
           QStringLiteral("本次考试已存档为“%1”！\r\n\r\n文件：%2")
               .arg(name, QDir::toNativeSeparators(archivePath(*m_ctx.session, name))));
    close();
}

namespace windows {

void openArchive(const AppContext &ctx)
{
    if (raiseOpen(kWindowName))
        return;
    // There is no window yet to own the message, hence the null parent. The constructor reads from
    // the session, so a failure here has to stop before it.
    if (Status s = ctx.session->openConnection(); !s) {
        editor::refuse(ctx, nullptr, s);
        return;
    }
    showTracked(new ArchiveWindow(ctx), true);
}

} // namespace windows
} // namespace tessarin
