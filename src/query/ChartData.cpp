/*
 * Turns score and statistics tables of the exam database into plain numbers and texts for three
 * kinds of chart: score distributions, comparisons of averages or rates, and counts per score
 * band. A request is checked first, then the table behind it must have rows, and only then are
 * rows read, grouped and titled. An empty subject in a request means the total, which has its own
 * tables and rules. Distributions go through DistributionScores, which a caller can load once and
 * hand to many calls; without it the one needed column is read on the spot. A loader that fails
 * may leave its output partly filled, so the returned Status has to be tested first. The two
 * choice loaders at the end list schools and classes from Bjxxb.
 */
#include "query/ChartData.h"

#include "query/ResultQueries.h"

#include "query/ResultTables.h"
#include "stats/AnalysisRun.h"
#include "stats/BandSettings.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessarin {

namespace {

// Marks an empty value in a list of doubles. It compares false with every number and with itself,
// so code that orders or tests values has to use std::isnan.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Not only a label: it is also bound as the 学校 value that marks the region's rows in Lbtjb, so
// changing the text would make those queries miss their rows.
const QString Region = QStringLiteral("全片");

// The pointer goes into the caller's list and is good only as long as that list lives unchanged;
// null when no subject has exactly this name.
const Subject *findSubject(const SubjectList &subjects, const QString &name)
{
    for (const Subject &s : subjects) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

Status unknownSubject(const QString &name)
{
    return Status::failure(QStringLiteral("没有“%1”这个科目！").arg(name));
}

// ---- distribution

void finishGroup(DistributionGroup *group, std::vector<double> &scores)
{
    // An empty group ends here with scored 0 and keeps the mean and median it came with, which
    // avoids a division by zero. The rest reorders `scores`, so a caller that needs the order must
    // pass a copy.
    group->scored = int(scores.size());
    if (scores.empty())
        return;
    double sum = 0;
    for (double s : scores)
        sum += s;
    group->mean = sum / double(scores.size());
    // For an odd count this is the middle place (5 scores: index 2); for an even count it is the
    // upper of the two middle places (4 scores: index 2, the third).
    const size_t mid = scores.size() / 2;
    std::nth_element(scores.begin(), scores.begin() + long(mid), scores.end());
    const double upper = scores[mid];
    if (scores.size() % 2 == 1) {
        group->median = upper;
    } else {
        // nth_element leaves nothing greater than `upper` before `mid`, so the largest there is
        // the lower middle score. For 4, 1, 3, 2 the upper is 3, the lower 2 and the median 2.5;
        // no full sort is needed.
        const double lower = *std::max_element(scores.begin(), scores.begin() + long(mid));
        group->median = (lower + upper) / 2;
    }
}

QString classKey(const QString &school, const QString &className)
{
    // The zero character keeps the two parts apart: without it, school "A" with class "BC" and
    // school "AB" with class "C" would share one key.
    return school + QChar(0) + className;
}

// A score as the distributions count it; false for a missing score, which
// counts for nobody.
bool scoreOf(const QVariant &value, double *score)
{
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return false;
    // Text that is no number also counts as missing. `*score` is written even then, so it may be
    // used only when the result is true.
    bool ok = false;
    *score = value.toDouble(&ok);
    return ok;
}

QString groupName(const QString &school, const QString &className)
{
    return className.isEmpty() ? school : school + QLatin1Char(' ') + className;
}

// ---- comparison

QString measureColumn(ComparisonMeasure measure)
{
    switch (measure) {
    case ComparisonMeasure::Average:
        return QStringLiteral("平均分");
    case ComparisonMeasure::ExcellentRate:
        return QStringLiteral("优秀率");
    case ComparisonMeasure::PassRate:
        return QStringLiteral("及格率");
    }
    return QStringLiteral("平均分");
}

QString measureName(ComparisonMeasure measure)
{
    // The percent sign belongs to the shown name only; measureColumn() must stay without it
    // because its text is put into the SQL as a column name.
    return measure == ComparisonMeasure::Average ? measureColumn(measure)
                                                 : measureColumn(measure) + QStringLiteral("(%)");
}

double numberOrNaN(const QVariant &v)
{
    // Null and unreadable values both become NaN rather than 0, so a group without a result is not
    // ranked or drawn as if it had scored zero.
    if (v.isNull())
        return NaN;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : NaN;
}

// Best first; equal values keep their table order; empty values go last.
void sortBestFirst(Comparison *c)
{
    // Sorts positions instead of values, so that names, values and ranks can be moved together
    // afterwards. The categories are not moved, so they may be filled in only after this.
    QList<int> order(c->names.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [c](int a, int b) {
        // NaN needs its own cases, since a bare `va > vb` would treat it as equal to every number
        // and break the ordering std::stable_sort requires. A number comes before NaN, and two
        // NaNs are equal: NaN, 70, 85 becomes 85, 70, NaN.
        const double va = c->values[a], vb = c->values[b];
        if (std::isnan(vb))
            return !std::isnan(va);
        if (std::isnan(va))
            return false;
        return va > vb;
    });
    Comparison sorted = *c;
    for (int i = 0; i < order.size(); ++i) {
        // Reads from the untouched `*c` and writes to the copy; moving the entries within one list
        // would overwrite some before they were read.
        sorted.names[i] = c->names[order[i]];
        sorted.values[i] = c->values[order[i]];
        sorted.ranks[i] = c->ranks[order[i]];
    }
    *c = std::move(sorted);
}

Status noRowsFor(const QString &what)
{
    return Status::failure(QStringLiteral("%1没有统计结果！").arg(what));
}

} // namespace

// ---------------------------------------------------------------- distribution

int distributionBin(double score, int binWidth, int binCount)
{
    // With width 10 and 10 bins, 73.5 gives bin 7. A score of 100 gives 10, which the clamp brings
    // back to 9, so full marks share the last bin; negative scores go to bin 0. Both binWidth and
    // binCount must be at least 1.
    const int bin = int(std::floor(score / binWidth));
    return std::clamp(bin, 0, binCount - 1);
}

Status DistributionScores::load(Database &db, const SubjectList &subjects)
{
    QStringList names;
    for (const Subject &s : subjects)
        names << s.name;
    // All subjects come from one pass over Fszb, so drawing many charts does not read the table
    // again for each.
    if (Status s = read(db, QStringLiteral("Fszb"), names); !s)
        return s;
    // An empty Zfmcb is no failure here: the subjects stay usable, and loadDistribution() reports
    // the missing totals when a total is asked for.
    if (tableHasRows(db, QStringLiteral("Zfmcb")))
        return read(db, QStringLiteral("Zfmcb"), {QStringLiteral("总分")});
    return Status::success();
}

const DistributionScores::Column *DistributionScores::column(const QString &subject) const
{
    // Totals are stored under 总分, the name of their column in Zfmcb. Null means the column was not
    // read, which is different from a column that was read and holds no scores.
    const auto found = m_columns.find(subject.isEmpty() ? QStringLiteral("总分") : subject);
    return found == m_columns.end() ? nullptr : &found->second;
}

// Reads the given columns of one table into m_columns. The class list is loaded on the first call
// and kept, so the group numbers mean the same class in the columns of both Fszb and Zfmcb.
Status DistributionScores::read(Database &db, const QString &table, const QStringList &columns)
{
    // As in every count table, a score row counts only under its class record.
    if (m_groups.isEmpty()) {
        RecordSet rows;
        if (Status s = db.query(QStringLiteral("SELECT DISTINCT 学校, 班级 FROM Bjxxb"), {}, &rows); !s)
            return s;
        for (int r = 0; r < rows.rowCount(); ++r) {
            // The number stored is the position the class is about to take in m_groups, so the
            // insert has to come before the append.
            m_groupIndex.insert(classKey(rows.text(r, 0), rows.text(r, 1)), int(m_groups.size()));
            m_groups.append({rows.text(r, 0), rows.text(r, 1)});
        }
    }
    // The totals of a 新高考 exam carry their 类别 (Zfmcb's last column).
    QString categorySelect;
    if (table == QStringLiteral("Zfmcb")) {
        // An empty list means the exam has no 类别. The extra column is then not selected, and the
        // categories of the column stay empty, which loadDistribution() takes as the sign of an
        // ordinary total.
        if (Status s = queryCategoryChoices(db, &m_categories); !s)
            return s;
        if (!m_categories.isEmpty())
            categorySelect = QStringLiteral(", 类别");
    }
    Status prepared;
    Statement rows = db.prepare(
        QStringLiteral("SELECT 学校, 班级, %1%2 FROM %3")
            .arg(quoteIdentifiers(columns).join(QStringLiteral(", ")), categorySelect, quoteIdentifier(table)),
        &prepared);
    if (!prepared)
        return prepared;
    std::vector<Column *> filled;
    for (const QString &name : columns) {
        Column &c = m_columns[name];
        // Cleared so that reading a column again replaces its scores instead of adding them a
        // second time. The pointer kept next relies on m_columns leaving its elements in place
        // while further names are inserted.
        c = Column();
        filled.push_back(&c);
    }
    // 学校 and 班级 take positions 0 and 1 and the requested columns follow, so with 总分 alone the 类别
    // is at position 3.
    const int categoryColumn = 2 + int(columns.size());
    while (rows.next()) {
        const auto group = m_groupIndex.constFind(classKey(rows.value(0).toString(), rows.value(1).toString()));
        if (group == m_groupIndex.constEnd())
            continue;
        // A 类别 that is not among the choices gives -1. Such a score still counts for the region
        // and the overlay, but for no category.
        const int category =
            categorySelect.isEmpty() ? -1 : int(m_categories.indexOf(rows.value(categoryColumn).toString()));
        for (size_t i = 0; i < filled.size(); ++i) {
            double score = 0;
            // Group, score and category are appended together, so one index fits all three lists
            // of a column. A missing score appends nothing, so different columns may have
            // different lengths and an index must not be carried from one to another.
            if (scoreOf(rows.value(int(i) + 2), &score)) {
                filled[i]->groups.push_back(*group);
                filled[i]->scores.push_back(score);
                if (!categorySelect.isEmpty())
                    filled[i]->categories.push_back(category);
            }
        }
    }
    return rows.status();
}

// First settles the axis, title and markers, then the column of scores, then counts the bins. The
// region always covers every counted score; a school or class in the request adds an overlay
// beside it. `scores` may be null or lack the subject, in which case the column is read here.
Status loadDistribution(Database &db, const SubjectList &subjects, const DistributionRequest &request,
                        Distribution *out, const DistributionScores *scores)
{
    *out = Distribution();
    const bool total = request.subject.isEmpty();
    if (total) {
        if (!tableHasRows(db, QStringLiteral("Zfmcb")))
            return missingResults(RunItem::TotalRank);
        // The full marks of all subjects added up; a total with 类别 replaces this further down.
        for (const Subject &s : subjects)
            out->fullMarks += s.full;
        // A width of zero or less selects the default, 50 for totals and 10 for a subject, so the
        // divisions by binWidth below are never by zero.
        out->binWidth = request.binWidth > 0 ? request.binWidth : 50;
        out->title = QStringLiteral("总分分布");
        QList<int> points;
        if (Status s = loadTotalBandPoints(db, &points); !s)
            return s;
        for (int p : points)
            out->markers.append({QStringLiteral("分段 %1").arg(p), double(p)});
    } else {
        const Subject *subject = findSubject(subjects, request.subject);
        if (!subject)
            return unknownSubject(request.subject);
        out->fullMarks = subject->full;
        out->binWidth = request.binWidth > 0 ? request.binWidth : 10;
        out->title = request.subject + QStringLiteral("成绩分布");
        out->markers.append({QStringLiteral("优秀 %1").arg(subject->excellent), subject->excellent});
        out->markers.append({QStringLiteral("及格 %1").arg(subject->pass), subject->pass});
    }

    // The scores read for this chart alone, unless the caller read them all once.
    DistributionScores own;
    const DistributionScores::Column *column = scores ? scores->column(request.subject) : nullptr;
    if (!column) {
        if (Status s = own.read(db, total ? QStringLiteral("Zfmcb") : QStringLiteral("Fszb"),
                                {total ? QStringLiteral("总分") : request.subject});
            !s)
            return s;
        // The group numbers in a column index the class list of the object that read it, so
        // `scores` and `column` have to change together. After a successful read the column exists
        // even if no row had a score.
        scores = &own;
        column = own.column(request.subject);
    }
    const bool byCategory = total && !column->categories.empty();
    if (byCategory) {
        // A 新高考 total is no sum of every subject: the axis ends at the highest.
        double highest = 0;
        for (const double score : column->scores)
            highest = std::max(highest, score);
        // Rounds up to whole bins: a highest total of 612.5 with width 50 gives 12.25, then 13
        // bins and an axis to 650. The lower limit of one bin width covers totals that are all
        // zero.
        out->fullMarks = std::max<double>(out->binWidth, std::ceil(highest / out->binWidth) * out->binWidth);
        out->title = QStringLiteral("新高考总分分布（按类别）");
    }

    // A last, narrower bin is kept: 75 marks in steps of 10 give 8 bins. At least one bin must
    // exist, because distributionBin() clamps to binCount - 1.
    const int bins = std::max(1, int(std::ceil(out->fullMarks / out->binWidth)));
    for (int k = 0; k < bins; ++k) {
        const int from = k * out->binWidth;
        // Ends the last label at the full marks, so 75 marks give "70-75" and not "70-80". The
        // `from + 1` keeps a label from ending where it starts: full marks of 0 give "0-1".
        const double to = std::min<double>(from + out->binWidth, std::max(out->fullMarks, double(from + 1)));
        out->binLabels << QStringLiteral("%1-%2").arg(from).arg(to);
    }
    const bool withOverlay = !request.school.isEmpty();
    // One flag for each class, worked out once, so the loop over the scores looks up a number
    // instead of comparing names. An empty class name in the request takes in the whole school.
    std::vector<char> inOverlay;
    for (const auto &[school, className] : scores->groups())
        inOverlay.push_back(withOverlay && school == request.school &&
                            (request.className.isEmpty() || className == request.className));

    out->region.name = Region;
    out->region.counts = QList<int>(bins, 0);
    DistributionGroup overlay;
    overlay.name = groupName(request.school, request.className);
    overlay.counts = QList<int>(bins, 0);
    // A copy, because finishGroup() reorders its scores. The column may be shared between charts,
    // and its scores must stay in step with its groups and categories, which are read again below.
    std::vector<double> regionScores = column->scores;
    std::vector<double> overlayScores;
    for (size_t i = 0; i < column->scores.size(); ++i) {
        const double score = column->scores[i];
        const int bin = distributionBin(score, out->binWidth, bins);
        ++out->region.counts[bin];
        if (inOverlay[size_t(column->groups[i])]) {
            ++overlay.counts[bin];
            overlayScores.push_back(score);
        }
    }
    finishGroup(&out->region, regionScores);
    if (withOverlay) {
        finishGroup(&overlay, overlayScores);
        out->overlay = overlay;
    }
    if (byCategory) {
        // With an overlay the categories split the chosen school or class, and their names say so;
        // without one they split the region.
        const QStringList &names = scores->categories();
        std::vector<std::vector<double>> categoryScores(size_t(names.size()));
        for (const QString &name : names) {
            DistributionGroup group;
            group.name = withOverlay ? overlay.name + name : name;
            group.counts = QList<int>(bins, 0);
            out->categories << group;
        }
        for (size_t i = 0; i < column->scores.size(); ++i) {
            const int category = column->categories[i];
            // The test for a negative category has to come before it is used as an index.
            if (category < 0 || (withOverlay && !inOverlay[size_t(column->groups[i])]))
                continue;
            ++out->categories[category].counts[distributionBin(column->scores[i], out->binWidth, bins)];
            categoryScores[size_t(category)].push_back(column->scores[i]);
        }
        for (qsizetype c = 0; c < out->categories.size(); ++c)
            finishGroup(&out->categories[c], categoryScores[size_t(c)]);
    }
    // Tested last, so the title, markers and empty bins are already in `out` when this failure is
    // returned.
    if (out->region.scored == 0)
        return Status::failure(total ? QStringLiteral("还没有任何学生有总分（缺考的学生没有总分）！")
                                     : QStringLiteral("“%1”还没有任何分数！").arg(request.subject));
    return Status::success();
}

// ---------------------------------------------------------------- comparison

// In a 新高考 exam the total's averages of each 类别, from Lbtjb, for the
// comparison's names (schools, or one school's classes).
Status addCategoryValues(Database &db, const ComparisonRequest &request, Comparison *out)
{
    QStringList categories;
    // Must run after sortBestFirst(), since the lists built here follow the order of out->names.
    if (Status s = queryCategoryChoices(db, &categories); !s)
        return s;
    // Leaves out->categories empty and still succeeds; loadComparison() then shows the reference
    // lines of the plain total.
    if (categories.isEmpty() || !tableHasRows(db, QStringLiteral("Lbtjb")))
        return Status::success();
    const bool classes = request.scope == ComparisonScope::ClassesOfSchool;
    for (const QString &category : categories) {
        RecordSet rows;
        // Rows with an empty 班级 are those of a whole school. The class query leaves them out,
        // while the school query takes only them and skips the region's own row.
        const Status s =
            classes ? db.query(QStringLiteral("SELECT 班级, 平均分, 名次 FROM Lbtjb WHERE 类别 = ? AND 学校 = ? AND "
                                              "班级 <> ''"),
                               {category, request.school}, &rows)
                    : db.query(QStringLiteral("SELECT 学校, 平均分, 名次 FROM Lbtjb WHERE 类别 = ? AND 学校 <> ? AND "
                                              "coalesce(班级, '') = ''"),
                               {category, Region}, &rows);
        if (!s)
            return s;
        // Every list gets the length of out->names from the start, so a school or class without a
        // row in this 类别 keeps NaN and rank 0 and the others do not shift.
        CategoryValues values{category, QList<double>(out->names.size(), NaN), QList<int>(out->names.size(), 0)};
        for (int r = 0; r < rows.rowCount(); ++r) {
            const qsizetype at = out->names.indexOf(rows.text(r, 0));
            if (at < 0)
                continue;
            values.values[at] = numberOrNaN(rows.value(r, 1));
            values.ranks[at] = rows.value(r, 2).toInt();
        }
        out->categories << values;
    }
    out->title += QStringLiteral("（按类别）");
    return Status::success();
}

// Picks table, columns and SQL from subject, scope and measure, reads and sorts the rows, then
// adds the reference lines. The values of a 类别 come between sorting and references, as they need
// the final order and decide which references apply.
Status loadComparison(Database &db, const SubjectList &subjects, const ComparisonRequest &request, Comparison *out)
{
    *out = Comparison();
    const bool total = request.subject.isEmpty();
    if (!total && !findSubject(subjects, request.subject))
        return unknownSubject(request.subject);
    // Refusing these two cases here lets the total's branch below choose between schools and
    // classes only, and always read the average.
    if (total && request.measure != ComparisonMeasure::Average)
        return Status::failure(QStringLiteral("总分只比较平均分！"));
    if (total && request.scope == ComparisonScope::Teachers)
        return Status::failure(QStringLiteral("教师只按单科比较，请选择一个科目！"));
    const bool classes = request.scope == ComparisonScope::ClassesOfSchool;
    if (classes && request.school.isEmpty())
        return Status::failure(QStringLiteral("请选择一所学校！"));

    // Both names come from fixed texts, so they can go into the SQL directly; the school and
    // subject of the request are bound as parameters instead.
    const QString column = total ? QStringLiteral("总分平均分") : measureColumn(request.measure);
    const QString rank = total ? QStringLiteral("平均分排名") : measureColumn(request.measure) + QStringLiteral("排名");
    QString table;
    QString sql;
    QVariantList params;
    // Kept in step with `table`: it names the run that missingResults() reports when that table is
    // empty.
    RunItem item = RunItem::School;
    if (total) {
        table = classes ? QStringLiteral("Bzfsjfb") : QStringLiteral("Xzfsjfb");
        item = classes ? RunItem::ClassTotal : RunItem::SchoolTotal;
        sql = classes ? QStringLiteral("SELECT 班级, %1, %2 FROM Bzfsjfb WHERE 学校 = ? ORDER BY rowid")
                      : QStringLiteral("SELECT 学校, %1, %2 FROM Xzfsjfb ORDER BY rowid");
        if (classes)
            params << request.school;
    } else if (request.scope == ComparisonScope::Teachers) {
        table = QStringLiteral("Jllyfb");
        item = RunItem::Teacher;
        // The school is put before the teacher so that equal names in two schools stay
        // distinguishable. nullif turns an empty teacher into null, which coalesce then replaces,
        // so empty and null read the same.
        sql = QStringLiteral("SELECT 学校 || '·' || coalesce(nullif(任课教师, ''), '（未填）'), %1, %2 FROM Jllyfb "
                             "WHERE 科目 = ? ORDER BY 序号");
        params << request.subject;
    } else {
        table = classes ? QStringLiteral("Bllyfb") : QStringLiteral("Xllyfb");
        item = classes ? RunItem::Class : RunItem::School;
        sql = classes ? QStringLiteral("SELECT 班级, %1, %2 FROM Bllyfb WHERE 科目 = ? AND 学校 = ? ORDER BY 序号")
                      : QStringLiteral("SELECT 学校, %1, %2 FROM Xllyfb WHERE 科目 = ? ORDER BY 序号");
        params << request.subject;
        if (classes)
            params << request.school;
    }
    if (!tableHasRows(db, table))
        return missingResults(item);
    RecordSet rows;
    if (Status s = db.query(sql.arg(column, rank), params, &rows); !s)
        return s;
    const QString scopeName = total ? QStringLiteral("总分") : request.subject;
    // The table has rows but none for this request, which calls for another message than a run
    // that was never made.
    if (rows.isEmpty())
        return noRowsFor(classes ? QStringLiteral("“%1”的%2").arg(request.school, scopeName)
                                 : QStringLiteral("“%1”").arg(scopeName));
    for (int r = 0; r < rows.rowCount(); ++r) {
        out->names << rows.text(r, 0);
        out->values << numberOrNaN(rows.value(r, 1));
        // The rank is the stored one and is not renumbered after sorting; an empty rank becomes 0.
        out->ranks << rows.value(r, 2).toInt();
    }
    sortBestFirst(out);

    out->measureName = total ? QStringLiteral("总分平均分") : measureName(request.measure);
    const QString whose = classes                                      ? request.school + QStringLiteral("各班")
                          : request.scope == ComparisonScope::Teachers ? QStringLiteral("各教师")
                                                                       : QStringLiteral("各校");
    // "各校总分平均分比较": the measure of the total already names it.
    out->title = QStringLiteral("%1%2%3比较").arg(whose, total ? QString() : scopeName, out->measureName);

    if (total) {
        if (Status s = addCategoryValues(db, request, out); !s)
            return s;
    }
    // The reference lines: the region's value and, for classes, their school's.
    if (total && !out->categories.isEmpty()) {
        // One line for each 类别 that has a regional average; an empty one is left out rather than
        // drawn at 0.
        for (const CategoryValues &c : out->categories) {
            RecordSet region;
            if (Status s = db.query(QStringLiteral("SELECT 平均分 FROM Lbtjb WHERE 类别 = ? AND 学校 = ? AND "
                                                   "coalesce(班级, '') = ''"),
                                    {c.category, Region}, &region);
                !s)
                return s;
            if (!region.isEmpty() && !region.value(0, 0).isNull())
                out->references.append({Region + c.category, region.value(0, 0).toDouble()});
        }
    } else if (total) {
        // The region has no total table of its own: its average total is the
        // sum of its subject averages (the same head-count basis divides each).
        RecordSet region;
        if (Status s = db.query(QStringLiteral("SELECT count(平均分), sum(平均分) FROM Pllyfb"), {}, &region); !s)
            return s;
        // count() skips null averages, so this asks that every subject has one. With 6 subjects
        // and only 5 averages the sum would be too low to compare with, and the line is left out.
        if (!region.isEmpty() && region.value(0, 0).toInt() == subjects.size() && !subjects.isEmpty())
            out->references.append({QStringLiteral("全片（各科平均分之和）"), region.value(0, 1).toDouble()});
        if (classes) {
            RecordSet school;
            if (Status s = db.query(QStringLiteral("SELECT 总分平均分 FROM Xzfsjfb WHERE 学校 = ?"), {request.school},
                                    &school);
                !s)
                return s;
            if (!school.isEmpty() && !school.value(0, 0).isNull())
                out->references.append({QStringLiteral("本校"), school.value(0, 0).toDouble()});
        }
    } else {
        RecordSet region;
        // Uses the same column name as the bars, so Pllyfb and Xllyfb must carry each measure
        // under the name measureColumn() gives.
        if (Status s = db.query(QStringLiteral("SELECT %1 FROM Pllyfb WHERE 科目 = ?").arg(column), {request.subject},
                                &region);
            !s)
            return s;
        if (!region.isEmpty() && !region.value(0, 0).isNull())
            out->references.append({Region, region.value(0, 0).toDouble()});
        if (classes) {
            RecordSet school;
            if (Status s = db.query(QStringLiteral("SELECT %1 FROM Xllyfb WHERE 科目 = ? AND 学校 = ?").arg(column),
                                    {request.subject, request.school}, &school);
                !s)
                return s;
            if (!school.isEmpty() && !school.value(0, 0).isNull())
                out->references.append({QStringLiteral("本校"), school.value(0, 0).toDouble()});
        }
    }
    return Status::success();
}

// ---------------------------------------------------------------- band structure

int BandStructure::total(int group) const
{
    // `group` is used as an index without a check, so it must be a valid position in `groups`.
    int sum = 0;
    for (int c : counts[group])
        sum += c;
    return sum;
}

// The bands are not known in advance: whatever columns follow 参考人数 in the table are taken as
// bands, in table order, with their column names as labels.
Status loadBandStructure(Database &db, const BandRequest &request, BandStructure *out)
{
    *out = BandStructure();
    const bool total = request.subject.isEmpty();
    const bool classes = request.scope == BandScope::ClassesOfSchool;
    if (classes && request.school.isEmpty())
        return Status::failure(QStringLiteral("请选择一所学校！"));
    QString table;
    if (total)
        table = classes ? QStringLiteral("Zffdfstjb") : QStringLiteral("XZffdfstjb");
    else
        table = subjectBandTableName(request.subject);
    const RunItem item = total ? RunItem::TotalBands : RunItem::SubjectBands;
    // A subject has a band table of its own, which may not exist yet, so this is tested before the
    // rows are.
    if (!db.tableExists(table) || !tableHasRows(db, table))
        return missingResults(item);

    RecordSet rows;
    const QString sql = classes ? QStringLiteral("SELECT * FROM %1 WHERE 学校 = ? ORDER BY rowid")
                                : QStringLiteral("SELECT * FROM %1 ORDER BY rowid");
    if (Status s =
            db.query(sql.arg(quoteIdentifier(table)), classes ? QVariantList{request.school} : QVariantList{}, &rows);
        !s)
        return s;
    // If 参考人数 is absent, an index of -1 becomes 0 here and is refused, as is a table that ends
    // with that column. Without the check, the columns before it could be added up as bands.
    const int firstBand = rows.columnIndex(QStringLiteral("参考人数")) + 1;
    if (firstBand <= 0 || firstBand >= rows.columnCount())
        return Status::failure(QStringLiteral("“%1”没有分段列，请重新设置分段并统计！").arg(table));
    out->bands = rows.columns().mid(firstBand);
    const QString scopeName = total ? QStringLiteral("总分") : request.subject;
    // Only a request for classes can get here without rows, since the table as a whole was found
    // to have some; that is why the message names the school.
    if (rows.isEmpty())
        return noRowsFor(QStringLiteral("“%1”的%2分段").arg(request.school, scopeName));

    const int nameColumn =
        classes ? rows.columnIndex(QStringLiteral("班级")) : rows.columnIndex(QStringLiteral("学校"));
    // A subject has class rows only: a school's counts are the sums of its
    // classes, as XZffdfstjb sums Zffdfstjb for the total.
    QHash<QString, int> groupIndex;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString name = rows.text(r, nameColumn);
        int g = int(out->groups.size());
        // Rows are merged by name only for schools. Two classes of one school with band counts 3,
        // 5 and 2, 4 give that school 5, 9; in the class view each row stays a group of its own.
        if (!classes && groupIndex.contains(name)) {
            g = groupIndex.value(name);
        } else {
            groupIndex.insert(name, g);
            out->groups << name;
            out->counts.append(QList<int>(out->bands.size(), 0));
        }
        // Adds instead of assigning, so that further rows of a school build up its sum. An empty
        // cell adds 0.
        for (int b = 0; b < out->bands.size(); ++b)
            out->counts[g][b] += rows.value(r, firstBand + b).toInt();
    }
    out->title = classes ? QStringLiteral("%1各班%2分段人数").arg(request.school, scopeName)
                         : QStringLiteral("各校%1分段人数").arg(scopeName);
    return Status::success();
}

// ---------------------------------------------------------------- choices

Status loadChartSchools(Database &db, QStringList *schools)
{
    schools->clear();
    // A database without Bjxxb gives an empty list and success, so the caller has nothing to
    // choose from but no error to show.
    if (!db.tableExists(QStringLiteral("Bjxxb")))
        return Status::success();
    RecordSet rows;
    // Grouping removes the repeats, one for each class, and min(rowid) keeps the schools in the
    // order in which they first appear in the table.
    if (Status s = db.query(QStringLiteral("SELECT 学校 FROM Bjxxb GROUP BY 学校 ORDER BY min(rowid)"), {}, &rows); !s)
        return s;
    for (int r = 0; r < rows.rowCount(); ++r)
        *schools << rows.text(r, 0);
    return Status::success();
}

Status loadChartClasses(Database &db, const QString &school, QStringList *classes)
{
    classes->clear();
    if (!db.tableExists(QStringLiteral("Bjxxb")))
        return Status::success();
    RecordSet rows;
    // Table order again, but without grouping: one entry for each row of the school. An unknown
    // school gives an empty list and no failure.
    if (Status s = db.query(QStringLiteral("SELECT 班级 FROM Bjxxb WHERE 学校 = ? ORDER BY rowid"), {school}, &rows);
        !s)
        return s;
    for (int r = 0; r < rows.rowCount(); ++r)
        *classes << rows.text(r, 0);
    return Status::success();
}

} // namespace tessarin
