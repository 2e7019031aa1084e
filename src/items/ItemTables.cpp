/*
 * Defines the names and columns of the tables for items, scores, responses and analysis results.
 * Tables with fixed columns are parsed from a single column string, while the two tables kept per
 * subject are built from its item numbers and so change shape with the settings. The code only
 * describes tables and rates an item; it opens no database, and callers create the tables from the
 * layouts.
 */
#include "items/ItemTables.h"

namespace tessarin {

// The widths agree with the limits in parseEntry(): ten characters for a number, 9999.9 for a
// mark, fifty for the points. Change both sides together.
TableLayout itemSettingsLayout()
{
    return TableLayout::parse(
        QStringLiteral("Xtszb"),
        QStringLiteral("科目 varchar(10),序号 short,题号 varchar(10),满分 NUMERIC(5,1),"
                       "题型 varchar(4),答案 varchar(10),漏选分 NUMERIC(5,1),知识点 varchar(50)"));
}

// replaceItemSettings() drops the table by this name, so code that creates or reads it should take
// the name from here too.
QString itemScoreTableName(const QString &subject)
{
    return subject + QStringLiteral("小题分表");
}

TableLayout itemScoreLayout(const QString &subject, const QStringList &itemNumbers)
{
    // Each number is used as a column name unchanged, so the list must not contain 考号 or the same
    // number twice; parseItemSettings() refuses both.
    TableLayout layout{itemScoreTableName(subject), {{QStringLiteral("考号"), QStringLiteral("varchar(20)")}}};
    for (const QString &number : itemNumbers)
        layout.columns.append({number, QStringLiteral("NUMERIC(5,1)")});
    return layout;
}

QString responseTableName(const QString &subject)
{
    return subject + QStringLiteral("作答表");
}

TableLayout responseLayout(const QString &subject, const QStringList &itemNumbers)
{
    TableLayout layout{responseTableName(subject), {{QStringLiteral("考号"), QStringLiteral("varchar(20)")}}};
    // Eight characters are enough for a choice of all the letters A to H.
    for (const QString &number : itemNumbers)
        layout.columns.append({number, QStringLiteral("varchar(8)")});
    return layout;
}

const QList<ItemResultTable> &itemResultTables()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // table names are repeated in the layout functions below and must match them.
    static const QList<ItemResultTable> tables{
        {QStringLiteral("Sjfxb"), QStringLiteral("试卷"), QStringLiteral("试卷分析表")},
        {QStringLiteral("Xtfxb"), QStringLiteral("小题"), QStringLiteral("小题分析表")},
        {QStringLiteral("Xtdwb"), QStringLiteral("单位"), QStringLiteral("小题单位表")},
        {QStringLiteral("Xxfxb"), QStringLiteral("选项"), QStringLiteral("选项分析表")},
        {QStringLiteral("Zsdfxb"), QStringLiteral("知识点"), QStringLiteral("知识点分析表")},
        {QStringLiteral("Xtjcb"), QStringLiteral("核对"), QStringLiteral("小题核对表")},
    };
    return tables;
}

// Rates and means have two decimals and room for a region of any size; a
// difference between rates may fall below zero. Sums of 满分 keep one decimal.
TableLayout paperAnalysisLayout()
{
    return TableLayout::parse(
        QStringLiteral("Sjfxb"),
        QStringLiteral("科目 varchar(10),题数 integer,满分 NUMERIC(6,1),实考人数 integer,平均分 NUMERIC(7,2),"
                       "标准差 NUMERIC(7,2),难度 NUMERIC(5,2),区分度 NUMERIC(5,2),信度 NUMERIC(6,3),"
                       "标准误 NUMERIC(7,2),客观题得分率 NUMERIC(5,2),主观题得分率 NUMERIC(5,2),不符人数 integer"));
}

TableLayout itemAnalysisLayout()
{
    // 评价 takes the text of itemEvaluation(), whose longest result, 答案可能有误, fills its six
    // characters exactly.
    return TableLayout::parse(
        QStringLiteral("Xtfxb"),
        QStringLiteral("科目 varchar(10),序号 short,题号 varchar(10),题型 varchar(4),满分 NUMERIC(5,1),"
                       "知识点 varchar(50),实考人数 integer,平均分 NUMERIC(7,2),得分率 NUMERIC(5,2),"
                       "标准差 NUMERIC(7,2),满分率 NUMERIC(5,2),零分率 NUMERIC(5,2),难度 NUMERIC(5,2),"
                       "区分度 NUMERIC(5,2),相关区分度 NUMERIC(6,3),删除后信度 NUMERIC(6,3),评价 varchar(6)"));
}

TableLayout itemUnitLayout()
{
    // 得分率差 is one digit wider than 得分率 because it can be negative.
    return TableLayout::parse(QStringLiteral("Xtdwb"),
                              QStringLiteral("科目 varchar(10),学校 varchar(10),班级 varchar(5),题号 varchar(10),"
                                             "实考人数 integer,平均分 NUMERIC(7,2),得分率 NUMERIC(5,2),"
                                             "满分率 NUMERIC(5,2),零分率 NUMERIC(5,2),得分率差 NUMERIC(6,2)"));
}

TableLayout optionAnalysisLayout()
{
    return TableLayout::parse(QStringLiteral("Xxfxb"),
                              QStringLiteral("科目 varchar(10),题号 varchar(10),答案 varchar(10),选项 varchar(3),"
                                             "选择人数 integer,选择率 NUMERIC(5,2),高分组选择率 NUMERIC(5,2),"
                                             "低分组选择率 NUMERIC(5,2),平均卷面分 NUMERIC(7,2),是否答案 varchar(1)"));
}

TableLayout pointAnalysisLayout()
{
    return TableLayout::parse(QStringLiteral("Zsdfxb"),
                              QStringLiteral("科目 varchar(10),知识点 varchar(50),学校 varchar(10),班级 varchar(5),"
                                             "题数 integer,满分 NUMERIC(6,1),平均分 NUMERIC(7,2),"
                                             "得分率 NUMERIC(5,2),得分率差 NUMERIC(6,2)"));
}

TableLayout itemCheckLayout()
{
    // 卷面分 and 差值 have a digit more than 成绩, which leaves room for a sum of item marks above 9999.9
    // and for a minus sign.
    return TableLayout::parse(QStringLiteral("Xtjcb"),
                              QStringLiteral("科目 varchar(10),学校 varchar(10),班级 varchar(5),考号 varchar(10),"
                                             "姓名 varchar(6),成绩 NUMERIC(5,1),卷面分 NUMERIC(6,1),"
                                             "差值 NUMERIC(6,1)"));
}

QString itemEvaluation(qint64 discriminationHundredths, bool suspectKey)
{
    // Tested first, so a suspect key outweighs even a high value.
    if (suspectKey)
        return QStringLiteral("答案可能有误");
    // The limits run downwards and the first one reached wins: 40 is 优秀, 39 is 良好, 19 and negative
    // values are 较差. Whole hundredths keep a value right on a limit from being misjudged by
    // floating-point error.
    if (discriminationHundredths >= 40)
        return QStringLiteral("优秀");
    if (discriminationHundredths >= 30)
        return QStringLiteral("良好");
    if (discriminationHundredths >= 20)
        return QStringLiteral("尚可");
    return QStringLiteral("较差");
}

} // namespace tessarin
