/*
 * Lists the quality analysis's result tables with their titles and builds the column layouts they
 * are written with. Fixed columns are spelled as declaration text, joined from pieces and handed
 * to TableLayout::parse. The per-student tables instead take their leading columns ready-made from
 * the score table's layout and append to that list. The pieces of text must fit together: one that
 * another follows has to end in a comma.
 */
#include "quality/QualityTables.h"

#include "store/SubjectSchema.h"

namespace tessarin {

namespace {

// The columns every row of the quality tables carries from 实考人数 on;
// 均分差 and 超均率 compare a school or class with the region.
QString valueColumns(bool comparedWithRegion)
{
    // This piece closes a declaration, so its last column has no comma while the optional middle
    // part brings its own. The region has nothing to be compared with, hence no 均分差 and 超均率 there.
    return QStringLiteral("实考人数 integer,缺考人数 integer,实考平均分 NUMERIC(7,2),") +
           (comparedWithRegion ? QStringLiteral("均分差 NUMERIC(7,2),超均率 NUMERIC(7,2),") : QString()) +
           QStringLiteral("标准差 NUMERIC(7,2),最高分 NUMERIC(6,1),最低分 NUMERIC(6,1),中位数 NUMERIC(7,2),"
                          "低分人数 integer,低分率 NUMERIC(5,2),难度 NUMERIC(5,2),区分度 NUMERIC(5,2),"
                          "全科及格率 NUMERIC(5,2),全科优秀率 NUMERIC(5,2)");
}

// 学校, 班级, 考号, 姓名 as the score table has them.
QList<ColumnLayout> studentColumns()
{
    return scoreTableLayout({}).columns;
}

// 类别 as Lbfsxb has it, first.
QString categoryColumn(bool byCategory)
{
    // The comma belongs to the optional piece: without a 类别 the text simply begins at 名称.
    return byCategory ? QStringLiteral("类别 varchar(10),") : QString();
}

} // namespace

const QList<QualityTable> &qualityTables()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<QualityTable> tables{
        {QStringLiteral("Pzlfxb"), QStringLiteral("全片")}, {QStringLiteral("Xzlfxb"), QStringLiteral("学校")},
        {QStringLiteral("Bzlfxb"), QStringLiteral("班级")}, {QStringLiteral("Sxtjb"), QStringLiteral("上线统计")},
        {QStringLiteral("Ljsb"), QStringLiteral("临界生")}, {QStringLiteral("Bzfb"), QStringLiteral("标准分")},
    };
    return tables;
}

TableLayout regionQualityLayout()
{
    return TableLayout::parse(QStringLiteral("Pzlfxb"),
                              QStringLiteral("科目 varchar(10),满分 integer,") + valueColumns(false));
}

TableLayout schoolQualityLayout()
{
    return TableLayout::parse(QStringLiteral("Xzlfxb"),
                              QStringLiteral("学校 varchar(10),科目 varchar(10),") + valueColumns(true));
}

TableLayout classQualityLayout()
{
    return TableLayout::parse(QStringLiteral("Bzlfxb"),
                              QStringLiteral("学校 varchar(10),班级 varchar(5),教师 varchar(6),科目 varchar(10),") +
                                  valueColumns(true));
}

TableLayout standardScoreLayout(const SubjectList &subjects)
{
    // Subject columns are appended as values rather than parsed from text, since their names and
    // number come from the exam. Three subjects give the student columns, three score columns and
    // 总分.
    TableLayout layout;
    layout.name = QStringLiteral("Bzfb");
    layout.columns = studentColumns();
    for (const Subject &s : subjects)
        layout.columns.append({s.name, QStringLiteral("NUMERIC(5,2)")});
    layout.columns.append({totalName(), QStringLiteral("NUMERIC(5,2)")});
    return layout;
}

TableLayout lineCountLayout(bool byCategory)
{
    return TableLayout::parse(
        QStringLiteral("Sxtjb"),
        categoryColumn(byCategory) +
            QStringLiteral("名称 varchar(10),分数线 numeric,学校 varchar(10),班级 varchar(5),"
                           "实考人数 integer,上线人数 integer,上线率 NUMERIC(5,2),临界人数 integer"));
}

TableLayout nearLineLayout(bool byCategory)
{
    TableLayout layout = TableLayout::parse(
        QStringLiteral("Ljsb"), categoryColumn(byCategory) + QStringLiteral("名称 varchar(10),分数线 numeric"));
    layout.columns.append(studentColumns());
    // Parsed under an empty name because just the columns are taken from it.
    layout.columns.append(TableLayout::parse(QString(), QStringLiteral("总分 NUMERIC(6,1),差距 NUMERIC(6,1),"
                                                                       "片名次 integer,最弱学科 varchar(10)"))
                              .columns);
    return layout;
}

} // namespace tessarin
