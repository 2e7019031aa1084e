/*
 * Keeps the earlier exams a trend is drawn from, in the order the user gives them. Each exam is
 * read once, when it is added, and stays in memory. The visible list and m_exams run in parallel,
 * row for row, so adding, removing, moving and resetting each change both before changed() is
 * emitted, because a listener may call exams() straight away.
 */
#include "compare/gui/TrendExamList.h"

#include "compare/ExamArchive.h"
#include "store/Session.h"
#include "ui/DialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace tessarin {

namespace {

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TrendExamList::TrendExamList(const AppContext &ctx, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("pnlTrend"));
    m_archives = new QComboBox(this);
    m_archives->setObjectName(QStringLiteral("cboTrendArchive"));
    m_archives->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_add = button("cmdTrendAdd", QStringLiteral("添加"), this);
    m_browse = button("cmdTrendBrowse", QStringLiteral("浏览…"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstTrendExams"));
    m_list->setMaximumHeight(110);
    m_up = button("cmdTrendUp", QStringLiteral("上移"), this);
    m_down = button("cmdTrendDown", QStringLiteral("下移"), this);
    m_remove = button("cmdTrendRemove", QStringLiteral("移除"), this);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("往次考试："), this), 0, 0);
    layout->addWidget(m_archives, 0, 1);
    layout->addWidget(m_add, 0, 2);
    layout->addWidget(m_browse, 0, 3);
    layout->addWidget(m_list, 1, 0, 3, 4);
    layout->addWidget(m_up, 1, 4);
    layout->addWidget(m_down, 2, 4);
    layout->addWidget(m_remove, 3, 4);
    layout->addWidget(
        new QLabel(QStringLiteral("按从早到晚的顺序排列，最多 %1 次；本次考试排在最后。").arg(kMaxTrendExams), this), 4,
        0, 1, 5);
    layout->setColumnStretch(1, 1);

    connect(m_add, &QPushButton::clicked, this, [this] {
        // The index is -1 when there is no archive to choose.
        if (m_archives->currentIndex() >= 0)
            addExam(m_archives->currentData().toString());
    });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString path =
            m_ctx.dialogs->openFile(this, {QStringLiteral("请选择以前考试的数据库文件！"), QStringLiteral("data.dat"),
                                           QStringLiteral("(data)*.dat|*.dat")});
        if (!path.isEmpty())
            addExam(path);
    });
    connect(m_up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { move(1); });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        const int row = m_list->currentRow();
        if (row < 0)
            return;
        // takeItem() hands ownership to the caller, hence the delete. It may also change the
        // current row, so the erase below uses the row saved beforehand.
        delete m_list->takeItem(row);
        m_exams.erase(m_exams.begin() + row);
        // Called again although the row signal also leads here: the row number can stay the same
        // while the count changes, and the buttons depend on both.
        updateButtons();
        emit changed();
    });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    reloadArchives();
    updateButtons();
}

// The pointers stay good until their exam is removed or the list is reset. Moving an exam only
// swaps the owning pointers, not the exams themselves.
std::vector<const TrendExam *> TrendExamList::exams() const
{
    std::vector<const TrendExam *> chosen;
    for (const auto &exam : m_exams)
        chosen.push_back(exam.get());
    return chosen;
}

bool TrendExamList::addExam(const QString &path)
{
    if (int(m_exams.size()) >= kMaxTrendExams) {
        refuse(QStringLiteral("最多只能选择 %1 次往次考试！").arg(kMaxTrendExams));
        return false;
    }
    // Canonical paths make one file count as a duplicate even when it is reached through a link or
    // a different spelling of its path.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const auto &exam : m_exams) {
        if (QFileInfo(exam->path).canonicalFilePath() == canonical) {
            refuse(QStringLiteral("考试“%1”已经在列表中了！").arg(exam->label));
            return false;
        }
    }
    // Read into a separate object first, so a file that cannot be read leaves both lists
    // unchanged.
    auto exam = std::make_unique<TrendExam>();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Status read = readEarlierTrendExam(*m_ctx.session, path, exam.get());
    // Restored before the result is tested, so the error dialog does not appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!read) {
        refuse(read.message());
        return false;
    }
    // Giving m_list as parent appends the item at the end, which matches the push_back below.
    // Label and path are read before exam is moved from.
    auto *item = new QListWidgetItem(exam->label, m_list);
    item->setToolTip(QDir::toNativeSeparators(exam->path));
    m_exams.push_back(std::move(exam));
    m_list->setCurrentItem(item);
    updateButtons();
    emit changed();
    return true;
}

void TrendExamList::reset()
{
    m_list->clear();
    m_exams.clear();
    reloadArchives();
    updateButtons();
    // Sent even if the list was already empty.
    emit changed();
}

void TrendExamList::reloadArchives()
{
    m_archives->clear();
    for (const ArchivedExam &exam : listArchives(*m_ctx.session)) {
        // Archives with a reported problem are not offered here.
        if (exam.problem.isEmpty())
            m_archives->addItem(exam.name, exam.path);
    }
}

// Expects -1 or 1, because swapping two entries equals taking out and inserting only for
// neighbours. With A, B, C and row 2 moved by -1, the list becomes A, C, B and m_exams swaps 2 and
// 1. Row 0 moved up would go to -1 and is ignored.
void TrendExamList::move(int by)
{
    const int row = m_list->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= m_list->count())
        return;
    QListWidgetItem *item = m_list->takeItem(row);
    m_list->insertItem(to, item);
    std::swap(m_exams[size_t(row)], m_exams[size_t(to)]);
    // Taking the item out moved the selection elsewhere. Setting it back lets the user press the
    // same button repeatedly.
    m_list->setCurrentRow(to);
    updateButtons();
    emit changed();
}

// A single selected exam can be removed but not moved. Adding stays possible at the maximum, where
// addExam() explains the refusal.
void TrendExamList::updateButtons()
{
    const int row = m_list->currentRow();
    m_add->setEnabled(m_archives->count() > 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row + 1 < m_list->count());
    m_remove->setEnabled(row >= 0);
}

void TrendExamList::refuse(const QString &message)
{
    m_ctx.dialogs->show(
        this, {message, DialogService::Icon::Critical, QStringLiteral("对不起！"), DialogService::Buttons::Ok});
}

} // namespace tessarin
