/*
 * Turns the stored result tables into the ordered blocks (headings, paragraphs, tables and charts)
 * of the report on the region or on one school. buildReportPlan() empties the plan and hands it to
 * a PlanBuilder, which checks that the needed results exist, fills in the title page and then
 * walks the chapter catalogue by position. The report's own chapters are chosen by number,
 * registered ones run through their write callback, and both append through one ReportSection, so
 * the order of calls is the reading order. The catalogue is shared by the whole process, so
 * registration has to be finished before a report is built. The first failure ends the build and
 * leaves the blocks written so far in the plan.
 */
#include "query/ReportPlan.h"

#include "query/ReportChapters.h"
#include "query/ResultQueries.h"
#include "query/ResultTables.h"
#include "store/Database.h"
#include "store/DeclaredTypes.h"

#include <algorithm>
#include <vector>

namespace tessarin {

namespace {

// Cells of a result row: counts and ranks as stored, decimals with the places
// of their column.
QString cell(const ReportRows &rows, int row, int column)
{
    // QStringList::value() yields an empty type for a column without an entry, where operator[]
    // would be out of range.
    return formatStoredNumber(rows.value(row, column), rows.types.value(column));
}

// The header is not checked against the rows, so its titles must stand in the order of the
// SELECT's columns. No rows gives a table with a header alone.
ReportTable tableOf(const ReportRows &rows, const QStringList &header)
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
ReportRows inSubjectOrder(const ReportRows &rows, const SubjectList &subjects)
{
    // The constructor takes only the column names, so the declared types are copied separately;
    // without them cell() would not know the decimals. A row whose subject is not in the list is
    // dropped, and several rows of one subject keep their stored order. With the list 语文, 数学 and
    // the rows 数学, 语文, the result is 语文, 数学.
    ReportRows ordered(rows.columns());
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
    // Works on a copy, since replace() changes the string in place. Only a double line break is
    // taken out: "A\r\n\r\nB" becomes "AB", while a single "\r\n" stays.
    QString text = status.message();
    return text.replace(QStringLiteral("\r\n\r\n"), QString());
}

// The first cell of the result, or a null QVariant when the query fails or finds no row; toInt()
// makes 0 of that. Each call overwrites the status, so a caller has to look at it before the next
// call or a failure is lost.
QVariant single(Database &db, const QString &sql, const QVariantList &params, Status *status)
{
    RecordSet rows;
    *status = db.query(sql, params, &rows);
    return status->ok() && !rows.isEmpty() ? rows.value(0, 0) : QVariant();
}

// "新高考（3+1+2）" or "新高考（3+3）" when Xkszb names 首选 or 选考 subjects;
// empty for an exam without 选科 settings.
QString gaokaoModeText(Database &db, Status *status)
{
    *status = Status::success();
    // Tested first because a SELECT on a table that does not exist would fail. The status is
    // already a success here, so an exam without the table simply has no mode.
    if (!db.tableExists(QStringLiteral("Xkszb")))
        return {};
    const auto has = [&](const QString &kind) {
        return single(db, QStringLiteral("SELECT count(*) FROM Xkszb WHERE 科目类别 = ?"), {kind}, status).toInt() > 0;
    };
    // 首选 is asked for first and decides alone: settings that hold both kinds give 3+1+2.
    if (has(QStringLiteral("首选")))
        return QStringLiteral("新高考（3+1+2）");
    // A failed first count also reads as 0. Without the ok() test the second query would overwrite
    // the status and could hide that failure.
    if (status->ok() && has(QStringLiteral("选考")))
        return QStringLiteral("新高考（3+3）");
    return {};
}

// The catalogue of chapters; the report's own are written by the builder.
struct CatalogueChapter
{
    ReportChapter chapter;
    int own = 0; // 1 rates, 2 subjects, 3 total; 0 for a registered chapter
};

// Kept sorted by position after each add(), so the builder can walk it as it stands.
class ChapterCatalogue
{
  public:
    ChapterCatalogue()
    {
        // The report's own entries have an empty write function, and calling one would throw
        // std::bad_function_call, so build() tests `own` first. The rates have no progress text
        // because the title page's step covers them, and the subjects have none because each
        // subject reports its own step.
        m_chapters.push_back({{QStringLiteral("rates"), 10, {}, {}, {}}, 1});
        m_chapters.push_back({{QStringLiteral("subjects"), 20, {}, {}, {}}, 2});
        m_chapters.push_back({{QStringLiteral("total"), 30, QStringLiteral("正在整理总分……"), {}, {}}, 3});
    }

    void add(ReportChapter chapter)
    {
        // The own keys are entered by the constructor, so a registrant that uses rates, subjects
        // or total as its key is ignored, like any other repeated key.
        for (const CatalogueChapter &known : m_chapters) {
            if (known.chapter.key == chapter.key)
                return;
        }
        m_chapters.push_back({std::move(chapter), 0});
        // The stable sort keeps chapters on the same position in the order they were added. Adding
        // 25 to 10, 20, 30 gives 10, 20, 25, 30; a later chapter at 20 then lands between the
        // report's own 20 and the 25.
        std::stable_sort(m_chapters.begin(), m_chapters.end(),
                         [](const CatalogueChapter &a, const CatalogueChapter &b) {
                             return a.chapter.position < b.chapter.position;
                         });
    }

    // A reference to the live vector, which build() and subjectAdditions() iterate over while they
    // call chapters. A callback must not register another chapter, since add() may reallocate and
    // reorder the vector under those loops.
    const std::vector<CatalogueChapter> &chapters() const { return m_chapters; }

  private:
    std::vector<CatalogueChapter> m_chapters;
};

// The static is created at the first call, with the report's own chapters already in it, so
// registration works however early it happens. Its creation is thread-safe, but add() takes no
// lock, so registration must not overlap with a report being built on another thread.
ChapterCatalogue &chapterCatalogue()
{
    static ChapterCatalogue chapters;
    return chapters;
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
        , m_section(db, subjects, options.school, *plan)
        , m_progress(progress)
    {
        m_section.setMemo(options.memo);
        // Completes the step total, which has to agree with the calls of step() in build() and
        // subjectsChapter(). With 9 subjects and only the report's own chapters it is 1 for the
        // title page, 9 for the subjects and 1 for the total, 11 in all.
        for (const CatalogueChapter &c : chapterCatalogue().chapters()) {
            if (!c.chapter.progressText.isEmpty())
                ++m_steps;
        }
    }

    Status build(const ReportOptions &options);

  private:
    void heading(int level, const QString &text) { m_section.heading(level, text); }
    void paragraph(const QString &text) { m_section.paragraph(text); }
    void table(ReportTable t) { m_section.table(std::move(t)); }
    void chart(ReportChart c) { m_section.chart(std::move(c)); }
    Status query(const QString &sql, const QVariantList &params, ReportRows *rows)
    {
        return m_section.query(sql, params, rows);
    }
    // Called before the work it names, so the text tells what is under way. The count starts at 1
    // and advances only when a callback is set.
    void step(const QString &text)
    {
        if (m_progress)
            m_progress(++m_step, m_steps, text);
    }

    Status titlePage(const ReportOptions &options);
    Status ownChapter(int own);
    Status regionRates();
    Status schoolRates();
    Status subjectsChapter();
    Status subjectSection(const Subject &subject, int number);
    Status totalSection();
    // The totals of one 类别 of a 新高考 exam, from Lbtjb.
    Status categoryTotals(const QString &category);
    // What the registered chapters add to the section of a subject or the total.
    Status subjectAdditions(const QString &subject);

    Database &m_db;
    const SubjectList &m_subjects;
    QString m_school;
    // Null unless the caller shares one read of the scores among several reports;
    // loadDistribution() then reads what each chart needs.
    const DistributionScores *m_scores = nullptr;
    ReportPlan &m_plan;
    // One section serves the whole report because it counts the chapters; a second one would begin
    // again at 一.
    ReportSection m_section;
    // Held by reference, so the caller's callback must outlive the builder.
    const ReportProgress &m_progress;
    int m_step = 0;
    // The title page with the rates, every subject, and every chapter with a
    // step of its own.
    int m_steps = 1 + int(m_subjects.size());
};

// All refusals about missing settings, results or an unknown school come before the first block is
// written.
Status PlanBuilder::build(const ReportOptions &options)
{
    if (m_subjects.isEmpty())
        return Status::failure(QStringLiteral("还没有设置科目，不能生成质量分析报告！"));
    // Only the first gap is named, so the order of missingReportResults() decides which analysis
    // the user is told to run first.
    if (const QList<RunItem> missing = missingReportResults(m_db, !m_school.isEmpty()); !missing.isEmpty())
        return missingResults(missing.first());
    if (!m_school.isEmpty()) {
        QStringList schools;
        if (Status s = loadChartSchools(m_db, &schools); !s)
            return s;
        // Without this check a mistyped school would give a report of empty tables, because the
        // queries that filter by school would simply find no rows.
        if (!schools.contains(m_school))
            return Status::failure(QStringLiteral("没有“%1”这所学校！").arg(m_school));
    }
    step(QStringLiteral("正在整理封面和两率一分……"));
    if (Status s = titlePage(options); !s)
        return s;
    for (const CatalogueChapter &c : chapterCatalogue().chapters()) {
        if (!c.chapter.progressText.isEmpty())
            step(c.chapter.progressText);
        // A registered chapter has own == 0 and must supply write. Its failure ends the report
        // just as one of the built-in chapters' failures does.
        if (Status s = c.own ? ownChapter(c.own) : c.chapter.write(m_section); !s)
            return s;
    }
    return Status::success();
}

Status PlanBuilder::ownChapter(int own)
{
    // build() calls this only for a number other than 0, so the default branch stands for 3, the
    // total.
    switch (own) {
    case 1:
        return m_school.isEmpty() ? regionRates() : schoolRates();
    case 2:
        return subjectsChapter();
    default:
        return totalSection();
    }
}

Status PlanBuilder::subjectsChapter()
{
    m_section.chapter(QStringLiteral("各科成绩分析"));
    for (int i = 0; i < m_subjects.size(); ++i) {
        step(QStringLiteral("正在整理%1……").arg(m_subjects[i].name));
        if (Status s = subjectSection(m_subjects[i], i + 1); !s)
            return s;
    }
    return Status::success();
}

// Runs once per subject and once more with "总分", in catalogue order. A chapter's additions
// therefore appear in the subject sections even when the chapter itself stands later in the
// report.
Status PlanBuilder::subjectAdditions(const QString &subject)
{
    for (const CatalogueChapter &c : chapterCatalogue().chapters()) {
        if (!c.chapter.addToSubject)
            continue;
        if (Status s = c.chapter.addToSubject(m_section, subject); !s)
            return s;
    }
    return Status::success();
}

// Fills the plan's title fields and facts and writes no blocks. The student count is a maximum
// because the group's head count is repeated on each subject row: three rows of 500 mean 500
// students, where a sum would give 1500.
Status PlanBuilder::titlePage(const ReportOptions &options)
{
    // A title of nothing but spaces counts as none and gets the default.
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
        // DISTINCT because Xllyfb holds a row per school and subject. The number comes from the
        // results, whereas the classes above are counted from the class records.
        const int schools = single(m_db, QStringLiteral("SELECT count(DISTINCT 学校) FROM Xllyfb"), {}, &s).toInt();
        if (!s)
            return s;
        m_plan.facts << QStringLiteral("参加学校：%1 所").arg(schools);
    }
    m_plan.facts << QStringLiteral("班级：%1 个").arg(classes) << QStringLiteral("参考学生：%1 人").arg(students)
                 << QStringLiteral("考试科目：%1 科").arg(m_subjects.size());
    const QString mode = gaokaoModeText(m_db, &s);
    // An empty mode can mean an exam without 选科 settings or a failed query, so the status is
    // checked before the text.
    if (!s)
        return s;
    if (!mode.isEmpty())
        m_plan.facts << QStringLiteral("考试模式：%1").arg(mode);
    m_plan.subjects.header = {QStringLiteral("科目"), QStringLiteral("满分"), QStringLiteral("优秀分数"),
                              QStringLiteral("及格分数")};
    for (const Subject &subject : m_subjects)
        m_plan.subjects.rows << QStringList{subject.name, QString::number(subject.full),
                                            QString::number(subject.excellent), QString::number(subject.pass)};
    return Status::success();
}

Status PlanBuilder::regionRates()
{
    m_section.chapter(QStringLiteral("全片各科两率一分"));
    ReportRows rows;
    // inSubjectOrder() arranges the rows afterwards, so 序号 only settles the order of rows that
    // share a subject. It looks for the subject in the first column, which is why 科目 leads the
    // list.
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
    m_section.chapter(QStringLiteral("本校各科两率一分与全片对比"));
    paragraph(QStringLiteral("“校际排名”是本校在全片各校中的名次。"));
    ReportRows rows;
    // The LEFT JOIN keeps a subject of the school even when the region has no row for it; the
    // region's cells are then NULL. Several columns share a name, so they are told apart by
    // position alone.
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

// Writes the heading, a summary line, the table of schools or classes, the additions of registered
// chapters, and last the comparison and distribution charts.
Status PlanBuilder::subjectSection(const Subject &subject, int number)
{
    heading(2, QStringLiteral("%1. %2").arg(number).arg(subject.name));
    ReportRows region;
    if (Status s =
            query(QStringLiteral("SELECT 平均分, 优秀率, 及格率 FROM Pllyfb WHERE 科目 = ?"), {subject.name}, &region);
        !s)
        return s;
    QString summary = QStringLiteral("满分 %1 分，优秀分数 %2，及格分数 %3。")
                          .arg(subject.full)
                          .arg(subject.excellent)
                          .arg(subject.pass);
    // Without a region row the summary stops after the thresholds. The % after %2 and %3 is
    // printed as it is, since no digit follows it.
    if (!region.isEmpty())
        summary += QStringLiteral("全片平均分 %1，优秀率 %2%，及格率 %3%。")
                       .arg(cell(region, 0, 0), cell(region, 0, 1), cell(region, 0, 2));
    paragraph(summary);

    ReportRows rows;
    ComparisonRequest comparison;
    comparison.subject = subject.name;
    DistributionRequest distribution;
    distribution.subject = subject.name;
    if (m_school.isEmpty()) {
        // "IS NULL" is 0 for a ranked row and 1 for an unranked one, so the unranked go last;
        // SQLite would otherwise sort NULL first. Ranks 2, NULL, 1 come out as 1, 2, NULL, and
        // equal ranks follow 序号.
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
        // Only this school's classes are listed, but their stored ranks count all classes of the
        // region, so they may run 4, 17, 23. The paragraph before the table tells the reader so.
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
    // Stands before the test for empty rows, so registered chapters can add to a subject that has
    // no group.
    if (Status s = subjectAdditions(subject.name); !s)
        return s;
    if (rows.isEmpty())
        return Status::success(); // no group of this subject: the table says so by its emptiness
    Comparison bars;
    // A failure here ends the report, unlike the distribution below: the chart draws on the same
    // table that has just supplied rows.
    if (Status s = loadComparison(m_db, m_subjects, comparison, &bars); !s)
        return s;
    chart(bars);
    Distribution histogram;
    // The distribution needs the students' scores and not just the result tables, so a refusal
    // becomes a paragraph and the report goes on.
    if (Status s = loadDistribution(m_db, m_subjects, distribution, &histogram, m_scores); s)
        chart(histogram);
    else
        paragraph(oneLine(s));
    return Status::success();
}

Status PlanBuilder::totalSection()
{
    m_section.chapter(QStringLiteral("总分分析"));
    const bool region = m_school.isEmpty();
    QStringList categories;
    if (Status s = queryCategoryChoices(m_db, &categories); !s)
        return s;
    if (!categories.isEmpty())
        paragraph(QStringLiteral(
                      "本次是新高考考试：总分是新高考总分（语文、数学、外语和首选科目的原始分，加再选科目的赋分），"
                      "名次在%1内分别计算。下面先列出两类学生合在一起的总分生均分（这张表不分类别，"
                      "一所学校或一个班同时有两类学生时合在一起平均），再按类别分别分析。")
                      .arg(categories.join(QStringLiteral("、"))));
    const QString averages = region ? QStringLiteral("Xzfsjfb") : QStringLiteral("Bzfsjfb");
    // build() does not demand the total's tables. When they are empty, a paragraph names the
    // analysis to run and the section continues.
    if (!tableHasRows(m_db, averages)) {
        paragraph(oneLine(missingResults(region ? RunItem::SchoolTotal : RunItem::ClassTotal)));
    } else {
        ReportRows rows;
        if (region) {
            if (Status s = query(QStringLiteral("SELECT 学校, 学生基数, 参评人数, 参考人数, 总分平均分, 平均分排名 "
                                                "FROM Xzfsjfb ORDER BY 平均分排名 IS NULL, 平均分排名, rowid"),
                                 {}, &rows);
                !s)
                return s;
            table(tableOf(rows, {QStringLiteral("学校"), QStringLiteral("学生基数"), QStringLiteral("参评人数"),
                                 QStringLiteral("参考人数"), QStringLiteral("总分平均分"), QStringLiteral("排名")}));
        } else {
            ReportRows own;
            if (Status s = query(QStringLiteral("SELECT 总分平均分, 平均分排名 FROM Xzfsjfb WHERE 学校 = ?"),
                                 {m_school}, &own);
                !s)
                return s;
            // Only Bzfsjfb was checked for a school report, so Xzfsjfb may have no row for the
            // school; the sentence is then left out.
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
    // The subject stays empty, which asks for the total, and the measure stays at its default, the
    // average, the only one a total has. If the chart cannot be loaded it is left out, as the
    // table above already shows the figures.
    if (tableHasRows(m_db, averages)) {
        ComparisonRequest comparison;
        comparison.scope = region ? ComparisonScope::Schools : ComparisonScope::ClassesOfSchool;
        comparison.school = m_school;
        Comparison bars;
        if (Status s = loadComparison(m_db, m_subjects, comparison, &bars); s)
            chart(bars);
    }
    if (Status s = subjectAdditions(QStringLiteral("总分")); !s)
        return s;
    DistributionRequest distribution;
    distribution.school = m_school;
    Distribution histogram;
    // A refusal leaves this chart out without a word, while the band chart below puts its refusal
    // in a paragraph.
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
    // The list is empty for an exam that is not 新高考, and the section ends here.
    for (const QString &category : categories) {
        if (Status s = categoryTotals(category); !s)
            return s;
    }
    return Status::success();
}

Status PlanBuilder::categoryTotals(const QString &category)
{
    heading(2, QStringLiteral("%1总分").arg(category));
    // Not a failure: the heading stays, a paragraph says which analysis to run, and the rest of
    // the report is still built.
    if (!tableHasRows(m_db, QStringLiteral("Lbtjb"))) {
        paragraph(QStringLiteral("还没有类别统计表（Lbtjb），请先进行“新高考赋分与类别排名”的分析。"));
        return Status::success();
    }
    const bool region = m_school.isEmpty();
    ReportRows own;
    // Lbtjb holds three levels: the region under the school name 全片, each school with an empty 班级,
    // and the classes with 班级 filled in. coalesce() lets NULL and '' both count as empty, so this
    // picks the one summary row of the region or school.
    if (Status s = query(QStringLiteral("SELECT 人数, 平均分, 最高分, 最低分, 标准差, 名次 FROM Lbtjb "
                                        "WHERE 类别 = ? AND 学校 = ? AND coalesce(班级, '') = ''"),
                         {category, region ? QStringLiteral("全片") : m_school}, &own);
        !s)
        return s;
    if (own.isEmpty()) {
        paragraph(
            QStringLiteral("%1没有%2的学生。").arg(region ? QStringLiteral("全片") : QStringLiteral("本校"), category));
        return Status::success();
    }
    QString summary = QStringLiteral("%1%2 %3 人，平均分 %4，最高分 %5，最低分 %6，标准差 %7")
                          .arg(region ? QStringLiteral("全片") : QStringLiteral("本校"), category, cell(own, 0, 0),
                               cell(own, 0, 1), cell(own, 0, 2), cell(own, 0, 3), cell(own, 0, 4));
    // The place among schools makes sense only for a school, so the region's summary ends with the
    // standard deviation.
    if (!region)
        summary += QStringLiteral("，在全片各校的%1中排第 %2 名").arg(category, cell(own, 0, 5));
    paragraph(summary + QStringLiteral("。"));
    ReportRows rows;
    if (region) {
        // The region's own row also has an empty 班级, so it is excluded by name or it would be
        // listed as a school. In the class query below, 班级 <> '' drops NULL as well, because a
        // comparison with NULL is not true.
        if (Status s = query(QStringLiteral("SELECT 学校, 人数, 平均分, 最高分, 最低分, 标准差, 名次 FROM Lbtjb "
                                            "WHERE 类别 = ? AND 学校 <> ? AND coalesce(班级, '') = '' "
                                            "ORDER BY 名次 IS NULL, 名次, rowid"),
                             {category, QStringLiteral("全片")}, &rows);
            !s)
            return s;
    } else if (Status s = query(QStringLiteral("SELECT 班级, 人数, 平均分, 最高分, 最低分, 标准差, 名次 FROM Lbtjb "
                                               "WHERE 类别 = ? AND 学校 = ? AND 班级 <> '' "
                                               "ORDER BY 名次 IS NULL, 名次, rowid"),
                                {category, m_school}, &rows);
               !s) {
        return s;
    }
    if (!region)
        paragraph(QStringLiteral("各班的“名次”是在全片%1的所有班级中的名次。").arg(category));
    table(tableOf(rows, {region ? QStringLiteral("学校") : QStringLiteral("班级"), QStringLiteral("人数"),
                         QStringLiteral("平均分"), QStringLiteral("最高分"), QStringLiteral("最低分"),
                         QStringLiteral("标准差"), QStringLiteral("名次")}));
    return Status::success();
}

} // namespace

// Keeps references to the database, the subjects and the plan, which must outlive the section; the
// school's name is copied.
ReportSection::ReportSection(Database &db, const SubjectList &subjects, const QString &school, ReportPlan &plan)
    : m_db(db)
    , m_subjects(subjects)
    , m_school(school)
    , m_plan(plan)
{
}

// The memo outlives one report and is shared by all chapters, so a key must be unique among them,
// and a value that differs between schools needs the school in its key.
QVariant ReportSection::remembered(const QString &key, const std::function<QVariant()> &compute)
{
    if (!m_memo)
        return compute();
    // Looks for the key and not for a valid value, so a null result is remembered too and not
    // computed again.
    if (const auto known = m_memo->constFind(key); known != m_memo->constEnd())
        return *known;
    const QVariant value = compute();
    m_memo->insert(key, value);
    return value;
}

void ReportSection::chapter(const QString &title)
{
    static const char *const numerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    ++m_chapters;
    // The table reaches ten: the third chapter takes numerals[2], 三, and an eleventh is headed
    // "11、". The literals are read as UTF-8 bytes, hence fromUtf8().
    const QString number = m_chapters <= 10 ? QString::fromUtf8(numerals[m_chapters - 1]) : QString::number(m_chapters);
    heading(1, number + QStringLiteral("、") + title);
}

void ReportSection::heading(int level, const QString &text)
{
    // The values follow the member order of ReportBlock: kind, level, text, table, chart.
    // Reordering its members would break the four appends here and below.
    m_plan.blocks.append({ReportBlock::Kind::Heading, level, text, {}, {}});
}

void ReportSection::paragraph(const QString &text)
{
    m_plan.blocks.append({ReportBlock::Kind::Paragraph, 0, text, {}, {}});
}

void ReportSection::table(ReportTable t)
{
    m_plan.blocks.append({ReportBlock::Kind::Table, 0, {}, std::move(t), {}});
}

void ReportSection::chart(ReportChart c)
{
    m_plan.blocks.append({ReportBlock::Kind::Chart, 0, {}, {}, std::move(c)});
}

Status ReportSection::query(const QString &sql, const QVariantList &params, ReportRows *rows) const
{
    // Types and rows come from the same statement, so entry n of the types belongs to column n.
    // The query then fills only the RecordSet part of the rows and leaves the types set here
    // alone.
    if (Status s = declaredColumnTypes(m_db, sql, &rows->types); !s)
        return s;
    return m_db.query(sql, params, rows);
}

// This and the next two functions give registered chapters the same formatting as the report's own
// tables and paragraphs.
QString reportCell(const ReportRows &rows, int row, int column)
{
    return cell(rows, row, column);
}

ReportTable reportTable(const ReportRows &rows, const QStringList &header)
{
    return tableOf(rows, header);
}

QString reportParagraph(const Status &status)
{
    return oneLine(status);
}

void registerReportChapter(ReportChapter chapter)
{
    chapterCatalogue().add(std::move(chapter));
}

// Listed from the region down to the class, since build() names only the first. The class results
// matter only to a school's report, which lists its classes.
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
    // The plan was emptied just before, so one that is used again keeps no old blocks. The builder
    // holds references to the arguments and lives only for this call.
    PlanBuilder builder(db, subjects, options, plan, progress);
    return builder.build(options);
}

} // namespace tessarin
