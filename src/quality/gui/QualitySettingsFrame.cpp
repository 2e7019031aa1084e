/*
 * Edits the three parameters of the quality analysis and its admission lines. The two are stored
 * at different moments: a line is written as soon as it is added or deleted, the parameters when
 * the owner calls storeParameters(). reset() must run before the frame is shown, because it loads
 * the values and decides which of the two line editors is visible, the single lines or those per
 * 类别. The entry rules live in the store functions, whose messages are shown here and steer the
 * focus.
 */
#include "quality/gui/QualitySettingsFrame.h"

#include "gaokao/GaokaoSettings.h"
#include "quality/QualitySettings.h"
#include "quality/gui/CategoryLinesFrame.h"
#include "store/Session.h"
#include "ui/DataGrid.h"
#include "ui/DialogService.h"
#include "ui/DigitBox.h"
#include "ui/GridColumnsView.h"
#include "ui/RecordSetModel.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace tessarin {

namespace {

QLineEdit *makeBox(QWidget *parent, const char *name, const QString &tooltip)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tooltip);
    return box;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Keeps Enter in one of the boxes from pressing the button when the frame sits in a dialog.
    b->setAutoDefault(false);
    return b;
}

} // namespace

QualitySettingsFrame::QualitySettingsFrame(const AppContext &ctx, QWidget *parent)
    : QGroupBox(QStringLiteral("质量分析设置"), parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrameQuality"));
    m_low = makeBox(this, "txtLowPercent", QStringLiteral("低于满分的这个百分比算低分，如 40。"));
    m_group =
        makeBox(this, "txtGroupPercent", QStringLiteral("区分度比较最高和最低的这个百分比的学生，如 27，最大 50。"));
    m_margin = makeBox(this, "txtMargin", QStringLiteral("总分低于分数线不到这么多分的学生是临界生，如 10。"));
    // The single lines of an ordinary exam; a 新高考 exam shows its 类别's lines instead.
    m_singleLines = new QWidget(this);
    m_singleLines->setObjectName(QStringLiteral("FrameSingleLines"));
    m_categoryLines = new CategoryLinesFrame(ctx, this);
    // The grid, boxes and buttons of the single lines are children of this widget, so hiding it in
    // reset() takes them all away at once.
    QWidget *single = m_singleLines;
    m_lines = new RecordSetModel(this);
    m_lineGrid = createDataGrid(single, m_lines);
    m_lineGrid->setObjectName(QStringLiteral("gridCutLines"));
    m_lineGrid->verticalHeader()->hide();
    m_lineGrid->setMinimumSize(200, 110);
    m_lineName = makeBox(single, "txtLineName", QStringLiteral("分数线的名称，如 重点线、本科线。"));
    m_lineName->setMaxLength(10);
    m_lineScore = makeBox(single, "txtLineScore", QStringLiteral("总分分数线，如 520。"));
    m_addLine = makeButton(single, "cmdAddLine", QStringLiteral("添加"));
    m_deleteLine = makeButton(single, "cmdDeleteLine", QStringLiteral("删除"));
    // Each call pairs a number box with the control that follows it in entry order: low, group,
    // margin, line name, and from the line score to the add button. The line name takes free text
    // and so has no call of its own.
    makeDigitBox(m_low, m_group);
    makeDigitBox(m_group, m_margin);
    makeDigitBox(m_margin, m_lineName);
    makeDigitBox(m_lineScore, m_addLine);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("低分比例%"), this), 0, 0);
    layout->addWidget(m_low, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("区分比例%"), this), 0, 2);
    layout->addWidget(m_group, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("临界分差"), this), 0, 4);
    layout->addWidget(m_margin, 0, 5);
    // Both line editors have a row of their own, but reset() leaves just one visible, and a hidden
    // widget takes no room in the layout.
    layout->addWidget(m_singleLines, 1, 0, 1, 6);
    layout->addWidget(m_categoryLines, 2, 0, 1, 6);
    auto *lines = new QGridLayout(single);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(m_lineGrid, 0, 0, 1, 6);
    lines->addWidget(new QLabel(QStringLiteral("名称"), single), 1, 0);
    lines->addWidget(m_lineName, 1, 1);
    lines->addWidget(new QLabel(QStringLiteral("分数线"), single), 1, 2);
    lines->addWidget(m_lineScore, 1, 3);
    lines->addWidget(m_addLine, 1, 4);
    lines->addWidget(m_deleteLine, 1, 5);

    connect(m_addLine, &QPushButton::clicked, this, &QualitySettingsFrame::addLine);
    connect(m_deleteLine, &QPushButton::clicked, this, &QualitySettingsFrame::deleteLine);
}

void QualitySettingsFrame::reset()
{
    // Nothing in this class enables the frame again; that is left to its owner.
    setEnabled(false);
    m_lineName->clear();
    m_lineScore->clear();
    QualitySettings settings;
    if (Status s = loadQualitySettings(m_ctx.session->db(), &settings); !s)
        sorry(s.message()); // the defaults are shown instead
    m_low->setText(QString::number(settings.lowPercent));
    m_group->setText(QString::number(settings.groupPercent));
    m_margin->setText(QString::number(settings.margin));
    // Asked on every reset, so the visible editor follows the exam the session has open at that
    // moment. The editor that stays hidden is not reloaded.
    const bool gaokao = isGaokaoExam(m_ctx.session->db());
    m_singleLines->setVisible(!gaokao);
    m_categoryLines->setVisible(gaokao);
    if (gaokao)
        m_categoryLines->reset();
    else
        showLines();
}

bool QualitySettingsFrame::storeParameters()
{
    // The texts are passed on as typed, without conversion, so that an empty or malformed entry is
    // refused by the same rules as one out of range.
    if (Status s = storeQualityParameters(m_ctx.session->db(), m_low->text(), m_group->text(), m_margin->text()); !s) {
        sorry(s.message());
        for (QLineEdit *box : {m_low, m_group, m_margin}) {
            // A refusal of an entry begins with the parameter's name, which tells the box:
            // "低分比例不能为空！" starts with 低分比例, so the focus goes to m_low. A message that begins with
            // none of the three names, such as a database error, leaves the focus where it was.
            const QString label = box == m_low ? lowPercentName() : box == m_group ? groupPercentName() : marginName();
            if (s.message().startsWith(label))
                box->setFocus();
        }
        return false;
    }
    return true;
}

void QualitySettingsFrame::showLines()
{
    RecordSet rows;
    if (Status s = listCutLines(m_ctx.session->db(), &rows); !s)
        sorry(s.message());
    // The model takes over the rows, so they are not to be read from `rows` afterwards; the row
    // count below comes from the model.
    m_lines->setRecordSet(std::move(rows));
    fitGridColumns(m_lineGrid, *m_lines);
    if (m_lines->rowCount() > 0)
        m_lineGrid->setCurrentIndex(m_lines->index(0, 0));
}

void QualitySettingsFrame::addLine()
{
    // The line is stored at once. The boxes are cleared only after success, so a refused entry can
    // be corrected in place.
    if (Status s = addCutLine(m_ctx.session->db(), m_lineName->text(), m_lineScore->text()); !s) {
        sorry(s.message());
        (m_lineName->text().trimmed().isEmpty() ? m_lineName : m_lineScore)->setFocus();
        return;
    }
    showLines();
    m_lineName->clear();
    m_lineScore->clear();
    m_lineName->setFocus();
}

void QualitySettingsFrame::deleteLine()
{
    const RecordSet &rows = m_lines->recordSet();
    if (rows.isEmpty())
        return;
    const QModelIndex current = m_lineGrid->currentIndex();
    // With no current cell the first row is meant, which the check for an empty list makes certain
    // to exist.
    const int row = current.isValid() ? current.row() : 0;
    const QString question = QStringLiteral("你确定要删除分数线“%1”吗？").arg(rows.text(row, 1));
    if (m_ctx.dialogs->show(this, {question, DialogService::Icon::Question, QStringLiteral("温馨提示"),
                                   DialogService::Buttons::YesNo}) != DialogService::Answer::Yes)
        return;
    // The line is identified by its 序号 in column 0, not by its place in the grid. Deleting 2 out
    // of 1, 2, 3 turns the old 3 into 2, so the numbers shown are stale until showLines() has read
    // them again.
    if (Status s = deleteCutLine(m_ctx.session->db(), rows.value(row, 0).toInt()); !s)
        sorry(s.message());
    showLines();
}

void QualitySettingsFrame::sorry(const QString &message)
{
    m_ctx.dialogs->show(
        this, {message, DialogService::Icon::Information, QStringLiteral("对不起！"), DialogService::Buttons::Ok});
}

} // namespace tessarin
