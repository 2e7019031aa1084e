#include "query/ReportPlan.h"

#include "query/ResultTables.h"
#include "store/Database.h"
#include "store/DeclaredTypes.h"

namespace tessarin {

namespace {

// Rows of the result tables with the types their columns are declared with,
// which tell how many decimals each column shows.
struct StoredRows : RecordSet
{
    using RecordSet::RecordSet;
    QStringList types;
};

// Cells of a result row: counts and ranks as stored, decimals with the places
// of their column.
QString cell(const StoredRows &rows, int row, int column)
{
    return formatStoredNumber(rows.value(row, column), rows.types.value(column));
}

ReportTable tableOf(const StoredRows &rows, const QStringList &header)
{
    ReportTable table;
    table.header = header;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList line;
        for (int c = 0; c < rows.columnCount(); ++c)
            line << cell(rows, r, c);
        table.rows << line;
    }
    return table;
}

// The rows of a per-subject table (subject in the first column) in the order
// of the subject list, not in the order the grouping stored them.
StoredRows inSubjectOrder(const StoredRows &rows, const SubjectList &subjects)
{
    StoredRows ordered(rows.columns());
    ordered.types = rows.types;
    for (const Subject &subject : subjects) {
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (rows.text(r, 0) == subject.name)
                ordered.appendRow(rows.row(r));
        }
    }
    return ordered;
}

// A refusal told in a paragraph of the report.
QString oneLine(const Status &status)
{
    QString text = status.message();
    return text.replace(QStringLiteral("\r\n\r\n"), QString());
}

QVariant single(Database &db, const QString &sql, const QVariantList &params, Status *status)
{
    RecordSet rows;
    *status = db.query(sql, params, &rows);
    return status->ok() && !rows.isEmpty() ? rows.value(0, 0) : QVariant();
}

// Builds the blocks of one report; each reader stops at the first failure.
class PlanBuilder
{
  public:
    PlanBuilder(Database &db, const SubjectList &subjects, const ReportOptions &options, ReportPlan *plan,
                const ReportProgress &progress)
        : m_db(db)
        , m_subjects(subjects)
        , m_school(options.school)
        , m_scores(options.scores)
        , m_plan(*plan)
        , m_progress(progress)
    {
    }

    Status build(const ReportOptions &options);

  private:
    void heading(int level, const QString &text)
    {
        m_plan.blocks.append({ReportBlock::Kind::Heading, level, text, {}, {}});
    }
    void paragraph(const QString &text) { m_plan.blocks.append({ReportBlock::Kind::Paragraph, 0, text, {}, {}}); }
    void table(ReportTable t) { m_plan.blocks.append({ReportBlock::Kind::Table, 0, {}, std::move(t), {}}); }
    void chart(ReportChart c) { m_plan.blocks.append({ReportBlock::Kind::Chart, 0, {}, {}, std::move(c)}); }
    Status query(const QString &sql, const QVariantList &params, StoredRows *rows)
    {
        if (Status s = declaredColumnTypes(m_db, sql, &rows->types); !s)
            return s;
        return m_db.query(sql, params, rows);
    }
    void step(const QString &text)
    {
        if (m_progress)
            m_progress(++m_step, int(m_subjects.size()) + 3, text);
    }

    Status titlePage(const ReportOptions &options);
    Status regionRates();
    Status schoolRates();
    Status subjectSection(const Subject &subject, int number);
    Status totalSection();
    Status comparisonSection();
    Status qualityIndicators(const QString &subject);
    Status linesSection();

    Database &m_db;
    const SubjectList &m_subjects;
    QString m_school;
    const DistributionScores *m_scores = nullptr;
    ReportPlan &m_plan;
    const ReportProgress &m_progress;
    int m_step = 0;
};

Status PlanBuilder::build(const ReportOptions &options)
{
    if (m_subjects.isEmpty())
        return Status::failure(QStringLiteral("还没有设置科目，不能生成质量分析报告！"));
    if (const QList<RunItem> missing = missingReportResults(m_db, !m_school.isEmpty()); !missing.isEmpty())
        return missingResults(missing.first());
    if (!m_school.isEmpty()) {
        QStringList schools;
        if (Status s = loadChartSchools(m_db, &schools); !s)
            return s;
        if (!schools.contains(m_school))
            return Status::failure(QStringLiteral("没有“%1”这所学校！").arg(m_school));
    }
    step(QStringLiteral("正在整理封面和两率一分……"));
    if (Status s = titlePage(options); !s)
        return s;
    if (Status s = m_school.isEmpty() ? regionRates() : schoolRates(); !s)
        return s;
    heading(1, QStringLiteral("二、各科成绩分析"));
    for (int i = 0; i < m_subjects.size(); ++i) {
        step(QStringLiteral("正在整理%1……").arg(m_subjects[i].name));
        if (Status s = subjectSection(m_subjects[i], i + 1); !s)
            return s;
    }
    step(QStringLiteral("正在整理总分……"));
    if (Status s = totalSection(); !s)
        return s;
    step(QStringLiteral("正在整理上线与临界生……"));
    if (Status s = linesSection(); !s)
        return s;
    return comparisonSection();
}

Status PlanBuilder::titlePage(const ReportOptions &options)
{
    m_plan.title = options.title.trimmed().isEmpty() ? defaultReportTitle() : options.title.trimmed();
    m_plan.subtitle = m_school.isEmpty() ? QStringLiteral("全片") : m_school;
    const QDate date = options.date.isValid() ? options.date : QDate::currentDate();
    m_plan.date = QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());

    Status s;
    const int classes =
        m_school.isEmpty()
            ? single(m_db, QStringLiteral("SELECT count(*) FROM Bjxxb"), {}, &s).toInt()
            : single(m_db, QStringLiteral("SELECT count(*) FROM Bjxxb WHERE 学校 = ?"), {m_school}, &s).toInt();
    if (!s)
        return s;
    // Every subject row of a group carries the group's 参考人数.
    const int students =
        m_school.isEmpty()
            ? single(m_db, QStringLiteral("SELECT max(参考人数) FROM Pllyfb"), {}, &s).toInt()
            : single(m_db, QStringLiteral("SELECT max(参考人数) FROM Xllyfb WHERE 学校 = ?"), {m_school}, &s).toInt();
    if (!s)
        return s;
    if (m_school.isEmpty()) {
        const int schools = single(m_db, QStringLiteral("SELECT count(DISTINCT 学校) FROM Xllyfb"), {}, &s).toInt();
        if (!s)
            return s;
        m_plan.facts << QStringLiteral("参加学校：%1 所").arg(schools);
    }
    m_plan.facts << QStringLiteral("班级：%1 个").arg(classes) << QStringLiteral("参考学生：%1 人").arg(students)
                 << QStringLiteral("考试科目：%1 科").arg(m_subjects.size());
    m_plan.subjects.header = {QStringLiteral("科目"), QStringLiteral("满分"), QStringLiteral("优秀分数"),
                              QStringLiteral("及格分数")};
    for (const Subject &subject : m_subjects)
        m_plan.subjects.rows << QStringList{subject.name, QString::number(subject.full),
                                            QString::number(subject.excellent), QString::number(subject.pass)};
    return Status::success();
}

Status PlanBuilder::regionRates()
{
    heading(1, QStringLiteral("一、全片各科两率一分"));
    StoredRows rows;
    if (Status s = query(QStringLiteral("SELECT 科目, 学生基数, 参评人数, 参考人数, 平均分, 优秀率, 及格率 "
                                        "FROM Pllyfb ORDER BY 序号"),
                         {}, &rows);
        !s)
        return s;
    table(tableOf(inSubjectOrder(rows, m_subjects),
                  {QStringLiteral("科目"), QStringLiteral("学生基数"), QStringLiteral("参评人数"),
                   QStringLiteral("参考人数"), QStringLiteral("平均分"), QStringLiteral("优秀率(%)"),
                   QStringLiteral("及格率(%)")}));
    return Status::success();
}

Status PlanBuilder::schoolRates()
{
    heading(1, QStringLiteral("一、本校各科两率一分与全片对比"));
    paragraph(QStringLiteral("“校际排名”是本校在全片各校中的名次。"));
    StoredRows rows;
    if (Status s = query(QStringLiteral("SELECT x.科目, x.平均分, p.平均分, x.平均分排名, x.优秀率, p.优秀率, "
                                        "x.优秀率排名, x.及格率, p.及格率, x.及格率排名 FROM Xllyfb x "
                                        "LEFT JOIN Pllyfb p ON p.科目 = x.科目 WHERE x.学校 = ? ORDER BY x.序号"),
                         {m_school}, &rows);
        !s)
        return s;
    table(tableOf(inSubjectOrder(rows, m_subjects),
                  {QStringLiteral("科目"), QStringLiteral("本校平均分"), QStringLiteral("全片平均分"),
                   QStringLiteral("校际排名"), QStringLiteral("本校优秀率(%)"), QStringLiteral("全片优秀率(%)"),
                   QStringLiteral("校际排名"), QStringLiteral("本校及格率(%)"), QStringLiteral("全片及格率(%)"),
                   QStringLiteral("校际排名")}));
    return Status::success();
}

Status PlanBuilder::subjectSection(const Subject &subject, int number)
{
    heading(2, QStringLiteral("%1. %2").arg(number).arg(subject.name));
    StoredRows region;
    if (Status s =
            query(QStringLiteral("SELECT 平均分, 优秀率, 及格率 FROM Pllyfb WHERE 科目 = ?"), {subject.name}, &region);
        !s)
        return s;
    QString summary = QStringLiteral("满分 %1 分，优秀分数 %2，及格分数 %3。")
                          .arg(subject.full)
                          .arg(subject.excellent)
                          .arg(subject.pass);
    if (!region.isEmpty())
        summary += QStringLiteral("全片平均分 %1，优秀率 %2%，及格率 %3%。")
                       .arg(cell(region, 0, 0), cell(region, 0, 1), cell(region, 0, 2));
    paragraph(summary);

    StoredRows rows;
    ComparisonRequest comparison;
    comparison.subject = subject.name;
    DistributionRequest distribution;
    distribution.subject = subject.name;
    if (m_school.isEmpty()) {
        if (Status s = query(
                QStringLiteral("SELECT 学校, 参考人数, 平均分, 平均分排名, 优秀率, 优秀率排名, 及格率, "
                               "及格率排名 FROM Xllyfb WHERE 科目 = ? ORDER BY 平均分排名 IS NULL, 平均分排名, 序号"),
                {subject.name}, &rows);
            !s)
            return s;
        table(tableOf(rows, {QStringLiteral("学校"), QStringLiteral("参考人数"), QStringLiteral("平均分"),
                             QStringLiteral("排名"), QStringLiteral("优秀率(%)"), QStringLiteral("排名"),
                             QStringLiteral("及格率(%)"), QStringLiteral("排名")}));
    } else {
        if (Status s = query(QStringLiteral("SELECT 班级, 任课教师, 参考人数, 平均分, 平均分排名, 优秀率, 优秀率排名, "
                                            "及格率, 及格率排名 FROM Bllyfb WHERE 科目 = ? AND 学校 = ? "
                                            "ORDER BY 平均分排名 IS NULL, 平均分排名, 序号"),
                             {subject.name, m_school}, &rows);
            !s)
            return s;
        paragraph(QStringLiteral("各班的“排名”是在全片所有班级中的名次。"));
        table(tableOf(rows, {QStringLiteral("班级"), QStringLiteral("任课教师"), QStringLiteral("参考人数"),
                             QStringLiteral("平均分"), QStringLiteral("排名"), QStringLiteral("优秀率(%)"),
                             QStringLiteral("排名"), QStringLiteral("及格率(%)"), QStringLiteral("排名")}));
        comparison.scope = ComparisonScope::ClassesOfSchool;
        comparison.school = m_school;
        distribution.school = m_school;
    }
    if (Status s = qualityIndicators(subject.name); !s)
        return s;
    if (rows.isEmpty())
        return Status::success(); // no group of this subject: the table says so by its emptiness
    Comparison bars;
    if (Status s = loadComparison(m_db, m_subjects, comparison, &bars); !s)
        return s;
    chart(bars);
    Distribution histogram;
    if (Status s = loadDistribution(m_db, m_subjects, distribution, &histogram, m_scores); s)
        chart(histogram);
    else
        paragraph(oneLine(s));
    return Status::success();
}

Status PlanBuilder::totalSection()
{
    heading(1, QStringLiteral("三、总分分析"));
    const bool region = m_school.isEmpty();
    const QString averages = region ? QStringLiteral("Xzfsjfb") : QStringLiteral("Bzfsjfb");
    if (!tableHasRows(m_db, averages)) {
        paragraph(oneLine(missingResults(region ? RunItem::SchoolTotal : RunItem::ClassTotal)));
    } else {
        StoredRows rows;
        if (region) {
            if (Status s = query(QStringLiteral("SELECT 学校, 学生基数, 参评人数, 参考人数, 总分平均分, 平均分排名 "
                                                "FROM Xzfsjfb ORDER BY 平均分排名 IS NULL, 平均分排名, rowid"),
                                 {}, &rows);
                !s)
                return s;
            table(tableOf(rows, {QStringLiteral("学校"), QStringLiteral("学生基数"), QStringLiteral("参评人数"),
                                 QStringLiteral("参考人数"), QStringLiteral("总分平均分"), QStringLiteral("排名")}));
        } else {
            StoredRows own;
            if (Status s = query(QStringLiteral("SELECT 总分平均分, 平均分排名 FROM Xzfsjfb WHERE 学校 = ?"),
                                 {m_school}, &own);
                !s)
                return s;
            if (!own.isEmpty())
                paragraph(QStringLiteral("本校总分平均分 %1，在全片各校中排第 %2 名。")
                              .arg(cell(own, 0, 0), cell(own, 0, 1)));
            if (Status s =
                    query(QStringLiteral(
                              "SELECT 班级, 班主任, 学生基数, 参评人数, 参考人数, 总分平均分, "
                              "平均分排名 FROM Bzfsjfb WHERE 学校 = ? ORDER BY 平均分排名 IS NULL, 平均分排名, rowid"),
                          {m_school}, &rows);
                !s)
                return s;
            paragraph(QStringLiteral("各班的“排名”是在全片所有班级中的名次。"));
            table(tableOf(rows, {QStringLiteral("班级"), QStringLiteral("班主任"), QStringLiteral("学生基数"),
                                 QStringLiteral("参评人数"), QStringLiteral("参考人数"), QStringLiteral("总分平均分"),
                                 QStringLiteral("排名")}));
        }
    }
    if (tableHasRows(m_db, averages)) {
        ComparisonRequest comparison;
        comparison.scope = region ? ComparisonScope::Schools : ComparisonScope::ClassesOfSchool;
        comparison.school = m_school;
        Comparison bars;
        if (Status s = loadComparison(m_db, m_subjects, comparison, &bars); s)
            chart(bars);
    }
    if (Status s = qualityIndicators(QStringLiteral("总分")); !s)
        return s;
    DistributionRequest distribution;
    distribution.school = m_school;
    Distribution histogram;
    if (Status s = loadDistribution(m_db, m_subjects, distribution, &histogram, m_scores); s)
        chart(histogram);
    BandRequest bands;
    bands.scope = region ? BandScope::Schools : BandScope::ClassesOfSchool;
    bands.school = m_school;
    BandStructure structure;
    if (Status s = loadBandStructure(m_db, bands, &structure); s)
        chart(structure);
    else
        paragraph(oneLine(s));
    return Status::success();
}

// The 进退 of every school (class) in every compared subject, one table per
// measure, the groups down and the subjects across, in the stored order.
QList<ReportTable> changeTables(const StoredRows &rows, const QString &groupColumn)
{
    QStringList groups, subjects;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (!groups.contains(rows.text(r, 0)))
            groups << rows.text(r, 0);
        if (!subjects.contains(rows.text(r, 1)))
            subjects << rows.text(r, 1);
    }
    QList<ReportTable> tables;
    for (int measure = 2; measure <= 3; ++measure) {
        ReportTable table;
        table.header = QStringList{groupColumn} + subjects;
        for (const QString &group : groups) {
            QStringList line{group};
            for (const QString &subject : subjects) {
                QString value;
                for (int r = 0; r < rows.rowCount(); ++r) {
                    if (rows.text(r, 0) == group && rows.text(r, 1) == subject)
                        value = cell(rows, r, measure);
                }
                line << value;
            }
            table.rows << line;
        }
        tables << table;
    }
    return tables;
}

Status PlanBuilder::comparisonSection()
{
    // The tables of the last comparison with an earlier exam (Xjtb, Bjtb, Grjtb).
    const bool region = m_school.isEmpty();
    const QString groups = region ? QStringLiteral("Xjtb") : QStringLiteral("Bjtb");
    if (!tableHasRows(m_db, groups))
        return Status::success();
    heading(1, QStringLiteral("五、与上次考试比较"));
    paragraph(QStringLiteral("进退为正表示进步：排名进退 = 上次排名 − 本次排名；比均率 = 平均分 ÷ 全片平均分 × 100，"
                             "比均率进退 = 本次比均率 − 上次比均率。空白表示上次考试没有可比的数据。"));
    StoredRows rows;
    const QString sql = region ? QStringLiteral("SELECT 学校, 科目, 排名进退, 比均率进退 FROM Xjtb ORDER BY rowid")
                               : QStringLiteral("SELECT 班级, 科目, 排名进退, 比均率进退 FROM Bjtb WHERE 学校 = ? "
                                                "ORDER BY rowid");
    if (Status s = query(sql, region ? QVariantList{} : QVariantList{m_school}, &rows); !s)
        return s;
    const QString groupColumn = region ? QStringLiteral("学校") : QStringLiteral("班级");
    const QList<ReportTable> tables = changeTables(rows, groupColumn);
    paragraph(QStringLiteral("各%1排名进退：").arg(groupColumn));
    table(tables[0]);
    paragraph(QStringLiteral("各%1比均率进退：").arg(groupColumn));
    table(tables[1]);

    if (!tableHasRows(m_db, QStringLiteral("Grjtb")))
        return Status::success();
    StoredRows students;
    if (Status s = query(QStringLiteral("SELECT 学校, 班级, 考号, 姓名, 上次片名次, 本次片名次, 片名次进退 FROM Grjtb "
                                        "WHERE 片名次进退 > 0 AND (? = '' OR 学校 = ?) "
                                        "ORDER BY 片名次进退 DESC, rowid LIMIT 10"),
                         {m_school, m_school}, &students);
        !s)
        return s;
    paragraph(QStringLiteral("片名次进步最多的十名学生："));
    if (students.isEmpty())
        paragraph(QStringLiteral("没有片名次进步的学生。"));
    else
        table(tableOf(students,
                      {QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"), QStringLiteral("姓名"),
                       QStringLiteral("上次片名次"), QStringLiteral("本次片名次"), QStringLiteral("进步名次")}));
    return Status::success();
}

// The spread and difficulty of one subject (or 总分) beside the region: the
// region and every school, or for a school's report the school and its classes.
Status PlanBuilder::qualityIndicators(const QString &subject)
{
    if (!tableHasRows(m_db, QStringLiteral("Pzlfxb")))
        return Status::success(); // the lines section says what to run
    const QString values = QStringLiteral("实考人数, 实考平均分, %1, 标准差, 难度, 区分度, 低分率");
    StoredRows region;
    if (Status s = query(QStringLiteral("SELECT '全片', ") + values.arg(QStringLiteral("NULL")) +
                             QStringLiteral(" FROM Pzlfxb WHERE 科目 = ?"),
                         {subject}, &region);
        !s)
        return s;
    StoredRows units;
    if (m_school.isEmpty()) {
        if (Status s = query(QStringLiteral("SELECT 学校, ") + values.arg(QStringLiteral("超均率")) +
                                 QStringLiteral(" FROM Xzlfxb WHERE 科目 = ? ORDER BY rowid"),
                             {subject}, &units);
            !s)
            return s;
    } else {
        if (Status s = query(QStringLiteral("SELECT 学校, ") + values.arg(QStringLiteral("超均率")) +
                                 QStringLiteral(" FROM Xzlfxb WHERE 科目 = ? AND 学校 = ? UNION ALL "
                                                "SELECT * FROM (SELECT 班级, ") +
                                 values.arg(QStringLiteral("超均率")) +
                                 QStringLiteral(" FROM Bzlfxb WHERE 科目 = ? AND 学校 = ? ORDER BY rowid)"),
                             {subject, m_school, subject, m_school}, &units);
            !s)
            return s;
    }
    // The region's row first, under the columns of the schools' rows: its own
    // query has no 超均率 to tell that column's decimals.
    StoredRows rows(units.columns());
    rows.types = units.types;
    for (int r = 0; r < region.rowCount(); ++r)
        rows.appendRow(region.row(r));
    for (int r = 0; r < units.rowCount(); ++r)
        rows.appendRow(units.row(r));
    paragraph(QStringLiteral("质量指标（难度＝实考平均分÷满分，区分度＝高、低分组平均分之差÷满分，"
                             "超均率＝与全片实考平均分之差÷全片实考平均分）："));
    table(tableOf(rows, {m_school.isEmpty() ? QStringLiteral("学校") : QStringLiteral("学校/班级"),
                         QStringLiteral("实考人数"), QStringLiteral("实考平均分"), QStringLiteral("超均率(%)"),
                         QStringLiteral("标准差"), QStringLiteral("难度"), QStringLiteral("区分度"),
                         QStringLiteral("低分率(%)")}));
    return Status::success();
}

Status PlanBuilder::linesSection()
{
    heading(1, QStringLiteral("四、上线与临界生"));
    if (!m_db.tableExists(QStringLiteral("Sxtjb"))) {
        paragraph(oneLine(missingResults(RunItem::Quality)));
        return Status::success();
    }
    StoredRows lines;
    if (Status s = query(QStringLiteral("SELECT 名称, 分数线 FROM Sxtjb GROUP BY 名称, 分数线 ORDER BY min(rowid)"), {},
                         &lines);
        !s)
        return s;
    if (lines.isEmpty()) {
        paragraph(QStringLiteral("没有设置上线分数线：可在“数据分析”的“质量分析设置”中添加分数线（如 本科线 520），"
                                 "再勾选“质量分析指标”进行统计。"));
        return Status::success();
    }
    paragraph(QStringLiteral("上线人数是总分达到分数线的学生；临界生是总分低于分数线、但差距不超过临界分差的学生，"
                             "“最弱学科”是他标准分最低的学科。"));
    for (int i = 0; i < lines.rowCount(); ++i) {
        const QString name = lines.text(i, 0);
        paragraph(QStringLiteral("%1（%2 分）").arg(name, cell(lines, i, 1)));
        StoredRows rows;
        const QString counts = QStringLiteral("实考人数, 上线人数, 上线率, 临界人数 FROM Sxtjb WHERE 名称 = ? ");
        const Status read =
            m_school.isEmpty()
                ? query(QStringLiteral("SELECT 学校, ") + counts + QStringLiteral("AND 班级 IS NULL ORDER BY rowid"),
                        {name}, &rows)
                : query(QStringLiteral("SELECT coalesce(班级, 学校), ") + counts +
                            QStringLiteral("AND 学校 = ? ORDER BY rowid"),
                        {name, m_school}, &rows);
        if (!read)
            return read;
        table(tableOf(rows, {m_school.isEmpty() ? QStringLiteral("学校") : QStringLiteral("学校/班级"),
                             QStringLiteral("实考人数"), QStringLiteral("上线人数"), QStringLiteral("上线率(%)"),
                             QStringLiteral("临界人数")}));
        if (!m_school.isEmpty()) {
            // A school's own students near the line, by name.
            StoredRows near;
            if (Status s = query(QStringLiteral("SELECT 班级, 考号, 姓名, 总分, 差距, 片名次, 最弱学科 FROM Ljsb "
                                                "WHERE 名称 = ? AND 学校 = ? ORDER BY rowid"),
                                 {name, m_school}, &near);
                !s)
                return s;
            if (!near.isEmpty())
                table(tableOf(near, {QStringLiteral("班级"), QStringLiteral("考号"), QStringLiteral("姓名"),
                                     QStringLiteral("总分"), QStringLiteral("差距"), QStringLiteral("片名次"),
                                     QStringLiteral("最弱学科")}));
        }
    }
    return Status::success();
}

} // namespace

QList<RunItem> missingReportResults(Database &db, bool schoolReport)
{
    QList<RunItem> missing;
    if (!tableHasRows(db, QStringLiteral("Pllyfb")))
        missing << RunItem::Region;
    if (!tableHasRows(db, QStringLiteral("Xllyfb")))
        missing << RunItem::School;
    if (schoolReport && !tableHasRows(db, QStringLiteral("Bllyfb")))
        missing << RunItem::Class;
    return missing;
}

QString defaultReportTitle()
{
    return QStringLiteral("联考质量分析报告");
}

Status buildReportPlan(Database &db, const SubjectList &subjects, const ReportOptions &options, ReportPlan *plan,
                       const ReportProgress &progress)
{
    *plan = ReportPlan();
    PlanBuilder builder(db, subjects, options, plan, progress);
    return builder.build(options);
}

} // namespace tessarin
