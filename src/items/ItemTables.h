#pragma once

#include "store/TableLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tessarin {

// The item settings of every subject (Xtszb): one row per item, in 序号 order
// within its subject.
TableLayout itemSettingsLayout();

// One subject's item scores: 考号, then one NUMERIC(5,1) column per item named
// by its 题号, in 序号 order.
QString itemScoreTableName(const QString &subject); // <科目>小题分表
TableLayout itemScoreLayout(const QString &subject, const QStringList &itemNumbers);
// One subject's letter responses: 考号, then one varchar(8) column per
// objective item whose letters were imported.
QString responseTableName(const QString &subject); // <科目>作答表
TableLayout responseLayout(const QString &subject, const QStringList &itemNumbers);

// The result tables of the paper analysis, in the order they are listed,
// exported and shown, each with its title (the tab of the window, the sheet
// of the export, the view of `query items`).
struct ItemResultTable
{
    QString name;    // Sjfxb, Xtfxb, Xtdwb, Xxfxb, Zsdfxb, Xtjcb
    QString title;   // 试卷, 小题, 单位, 选项, 知识点, 核对
    QString caption; // 试卷分析表, 小题分析表, …
};
const QList<ItemResultTable> &itemResultTables();

TableLayout paperAnalysisLayout();  // Sjfxb
TableLayout itemAnalysisLayout();   // Xtfxb
TableLayout itemUnitLayout();       // Xtdwb
TableLayout optionAnalysisLayout(); // Xxfxb
TableLayout pointAnalysisLayout();  // Zsdfxb
TableLayout itemCheckLayout();      // Xtjcb

// 评价 of an item (Xtfxb) by the common guideline on its stored 区分度 (in
// hundredths): 优秀 from 0.40, 良好 from 0.30, 尚可 from 0.20, else 较差; an
// objective item that correlates negatively with the rest of the paper
// (`suspectKey`) gets 答案可能有误 instead.
QString itemEvaluation(qint64 discriminationHundredths, bool suspectKey);

// The 学校 of the region's rows in Zsdfxb.
inline QString wholeRegionName()
{
    return QStringLiteral("全片");
}

} // namespace tessarin
