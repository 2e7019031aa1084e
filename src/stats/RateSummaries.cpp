/*
 * Turns one exam's class-and-subject base rows into the four summary tables. calcRates does the
 * whole job in one transaction: it stores the base table where needed, builds Groups, empties the
 * summary table and refills it through SummaryRows. Groups keeps its texts as pointers into the
 * base and into its own subject names, and SummaryRows refers to the Groups, so the base must
 * outlive both. The order of calls matters: ranks compare the computed values, and class lists
 * must be set before the rows are measured and inserted.
 */
#include "stats/RateSummaries.h"

#include "stats/BaseAggregates.h"
#include "stats/ExactDivision.h"
#include "stats/ExamImage.h"
#include "store/Database.h"
#include "store/ProvenChecks.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"
#include "store/TableLayout.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace tessarin {

namespace {

// The grouping decides which key texts are filled, which columns the table gets and whether ranks
// are taken within a subject or across the subjects.
enum class Grouping { Region, School, Class, Teacher };

struct Summary
{
    const char *table;
    Grouping grouping;
};

const Summary regionSummary{"Pllyfb", Grouping::Region};
const Summary schoolSummary{"Xllyfb", Grouping::School};
const Summary classSummary{"Bllyfb", Grouping::Class};
const Summary teacherSummary{"Jllyfb", Grouping::Teacher};

using Text = const std::string *; // null: missing

// The result points into the optional itself, so it is valid only while the base's record stays
// where it is.
Text textOf(const ClassSubjectBase::Text &text)
{
    return text ? &*text : nullptr;
}

// A sum of values that may be missing: missing while nothing was added.
struct OptionalSum
{
    qint64 value = 0;
    bool any = false;

    void add(const std::optional<qint64> &v)
    {
        if (v) {
            value += *v;
            any = true;
        }
    }
    void add(const OptionalSum &other)
    {
        // No test of other.any is needed: a sum to which nothing was added still holds 0.
        value += other.value;
        any = any || other.any;
    }
    std::optional<qint64> get() const { return any ? std::optional<qint64>(value) : std::nullopt; }
};

// 平均分, 优秀率, 及格率.
constexpr int kValues = 3;

// What a group is keyed by: the keys the grouping does not use stay missing.
// Each text also has its place in byte order, so that keys compare as numbers.
struct GroupKey
{
    Text school = nullptr;
    int subject = 0;
    Text cls = nullptr;
    Text teacher = nullptr;
    WideInt order = 0; // the places of 学校, 科目, 班级 and 任课教师, 32 bits each

    // 学校 sits in the highest 32 bits and the teacher in the lowest, so one integer comparison
    // orders by school first: places (1, 9, 0, 0) come before (2, 1, 0, 0).
    bool operator<(const GroupKey &other) const { return order < other.order; }
    bool operator==(const GroupKey &other) const { return order == other.order; }
};

// The place of every text in byte order, as the database compares them:
// equal texts share a place, a missing one is 0 (first), the rest count from 1.
class TextPlaces
{
  public:
    void add(Text text)
    {
        // The map keeps a view, not a copy, so the text must stay in place and unchanged until the
        // last place() call.
        if (text)
            m_places.try_emplace(std::string_view(*text), 0);
    }
    // Numbers the texts added; call once, after the last add().
    void settle()
    {
        std::vector<std::string_view> texts;
        texts.reserve(m_places.size());
        for (const auto &entry : m_places)
            texts.push_back(entry.first);
        // string_view compares characters as unsigned bytes, so UTF-8 texts beginning with a
        // Chinese character sort after those beginning with an ASCII one.
        std::sort(texts.begin(), texts.end());
        for (size_t i = 0; i < texts.size(); ++i)
            m_places[texts[i]] = int(i) + 1;
    }
    // The lookup is not checked: a text must have been added before settle(), or the iterator read
    // here is the end of the map.
    int place(Text text) const { return text ? m_places.find(std::string_view(*text))->second : 0; }

  private:
    std::unordered_map<std::string_view, int> m_places;
};

// One row of a summary: the base rows of equal keys.
struct Group
{
    GroupKey key;
    OptionalSum enrolled;
    OptionalSum evaluated;
    // A plain count, unlike the two head counts above: with nobody named it is 0, not missing, and
    // is written as 0.
    qint64 named = 0;
    OptionalSum tenths;
    qint64 excellent = 0;
    qint64 passed = 0;
    // Index 0 is the average, 1 the excellent rate and 2 the pass rate, as whole hundredths: 85.37
    // is held as 8537. Whole numbers make the tie test in rank() exact.
    std::array<std::optional<qint64>, kValues> hundredths; // empty: no value
    std::array<qint64, kValues> ranks{};                   // 0: no rank
    std::string classList;                                 // Jllyfb only

    void add(const ClassSubjectBase::Row &row, const ClassSubjectBase::Record &record)
    {
        enrolled.add(row.enrolledOf(record));
        evaluated.add(row.evaluatedOf(record));
        named += row.named;
        tenths.add(row.tenths);
        excellent += row.excellent;
        passed += row.passed;
    }
};

class Groups
{
  public:
    Groups(const ClassSubjectBase &base, Grouping grouping);

    std::vector<Group> &rows() { return m_groups; }
    const std::vector<Group> &rows() const { return m_groups; }
    Grouping grouping() const { return m_grouping; }
    const std::string &subjectName(int j) const { return m_subjectNames[size_t(j)]; }

    void computeValues(HeadCountBasis basis);
    void rank();
    void addClassLists(const ClassSubjectBase &base);
    // The key texts in the table's column order (missing: null).
    std::vector<Text> tableKeys(const Group &g) const;

  private:
    Grouping m_grouping;
    std::vector<std::string> m_subjectNames;
    std::vector<Group> m_groups;
};

// Each base row gets a numeric key, a list of row indexes is sorted by it, and neighbours with
// equal keys are summed into one group. The groups therefore end up in key order, which also gives
// the rows their numbers.
Groups::Groups(const ClassSubjectBase &base, Grouping grouping)
    : m_grouping(grouping)
{
    // The names must all be in the vector before their addresses are taken below, because a
    // growing vector moves its strings and would leave the stored views dangling.
    for (const Subject &s : base.subjects())
        m_subjectNames.push_back(s.name.toStdString());
    const std::vector<ClassSubjectBase::Row> &rows = base.rows();
    std::vector<GroupKey> keys;
    keys.reserve(rows.size());
    TextPlaces places;
    for (const std::string &name : m_subjectNames)
        places.add(&name);
    for (const ClassSubjectBase::Row &row : rows) {
        const ClassSubjectBase::Record &record = base.records()[size_t(row.record)];
        GroupKey key;
        key.subject = row.subject;
        // Keys left out stay null and get place 0 in every row, so they never separate two rows:
        // for the region, all rows of a subject fall into one group.
        if (grouping != Grouping::Region)
            key.school = textOf(record.school);
        if (grouping == Grouping::Class)
            key.cls = textOf(record.cls);
        // The teacher is part of the class key too, so rows that differ only in the teacher form
        // separate groups.
        if (grouping == Grouping::Class || grouping == Grouping::Teacher)
            key.teacher = textOf(record.teachers[size_t(row.subject)]);
        for (Text text : {key.school, key.cls, key.teacher})
            places.add(text);
        keys.push_back(key);
    }
    // Until this call each added text still has the number 0, so keys built earlier would not tell
    // the texts apart.
    places.settle();
    // The order of GROUP BY 学校, 科目[, 班级][, 任课教师].
    for (GroupKey &key : keys) {
        // The order of this list is the order of significance, since each step pushes the earlier
        // places 32 bits up. The subject enters by the place of its name, not by its index, so
        // groups follow the names' byte order.
        for (const int place : {places.place(key.school), places.place(&m_subjectNames[size_t(key.subject)]),
                                places.place(key.cls), places.place(key.teacher)})
            key.order = (key.order << 32) | WideInt(place);
    }
    // The base rows in key order, then each run of equal keys summed into one group.
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort is not stable, but rows with equal keys are only added up, so their order among
    // themselves does not change the sums.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    // Runs are counted first so that the vector is sized once; the second pass uses the same
    // comparison and so never steps beyond groupCount.
    size_t groupCount = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || !(keys[size_t(order[i - 1])] == keys[size_t(order[i])]))
            ++groupCount;
    }
    m_groups.resize(groupCount);
    size_t g = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t r = size_t(order[i]);
        if (i > 0 && !(keys[size_t(order[i - 1])] == keys[r]))
            ++g;
        m_groups[g].key = keys[r];
        m_groups[g].add(rows[r], base.records()[size_t(rows[r].record)]);
    }
}

// Each value to six decimals first, then to the column's two.
void Groups::computeValues(HeadCountBasis basis)
{
    auto sixThenTwo = [](WideInt numerator, WideInt denominator, bool percent) {
        // Rounding twice is deliberate in the result: 85.3649996 becomes 85.365000 and then 85.37,
        // where one step would give 85.36. For a rate, 2 of 3 gives 666667 here, which is 66.6667
        // percent, and ends as 6667.
        const WideInt six = scaledQuotient(numerator, denominator, 6);
        // A six-decimal fraction is a percentage with four decimals.
        return qint64(scaledQuotient(six, percent ? 10000 : 1000000, 2));
    };
    for (Group &g : m_groups) {
        const std::optional<qint64> divisor = basis == HeadCountBasis::Enrolled    ? g.enrolled.get()
                                              : basis == HeadCountBasis::Evaluated ? g.evaluated.get()
                                                                                   : std::optional<qint64>(g.named);
        // A missing, zero or negative divisor leaves all three values empty; such a group then
        // gets no rank and is reported by emptyDivisorNotices.
        if (!divisor || *divisor <= 0)
            continue;
        // The average also needs at least one score. The sum is in tenths, so the divisor is taken
        // ten times: 2561 tenths over 3 heads is 2561 / 30, stored as 8537. Widening before the
        // multiplication keeps it from overflowing.
        if (g.tenths.any)
            g.hundredths[0] = sixThenTwo(g.tenths.value, WideInt(*divisor) * 10, false);
        g.hundredths[1] = sixThenTwo(g.excellent, *divisor, true);
        g.hundredths[2] = sixThenTwo(g.passed, *divisor, true);
    }
}

// The region's subjects are ranked against each other, every other group
// within its subject: 1 plus the groups of the scope with a greater value.
void Groups::rank()
{
    const bool perSubject = m_grouping != Grouping::Region;
    for (size_t v = 0; v < kValues; ++v) {
        std::vector<Group *> ranked;
        // Only groups with a value enter the list; the others keep rank 0, which is written as
        // NULL, and push nobody down.
        for (Group &g : m_groups) {
            if (g.hundredths[v])
                ranked.push_back(&g);
        }
        // Sorting by subject first makes each scope one unbroken run, and the descending value
        // within it lets a rank be read from the position. Groups with equal values may come in
        // either order because they share a rank.
        std::sort(ranked.begin(), ranked.end(), [&](const Group *a, const Group *b) {
            if (perSubject && a->key.subject != b->key.subject)
                return a->key.subject < b->key.subject;
            return *a->hundredths[v] > *b->hundredths[v];
        });
        size_t scopeStart = 0;
        for (size_t i = 0; i < ranked.size(); ++i) {
            Group &g = *ranked[i];
            if (i > 0 && perSubject && ranked[i - 1]->key.subject != g.key.subject)
                scopeStart = i;
            // The test against scopeStart keeps the first group of a subject from tying with the
            // last one of the subject before it.
            const bool tied = i > scopeStart && *ranked[i - 1]->hundredths[v] == *g.hundredths[v];
            // For a scope starting at index 5 with 9000, 8750, 8750 and 8000, the ranks are 1, 2,
            // 2 and 4: the last is 8 - 5 + 1. The values compared are already rounded, so averages
            // that differ only beyond the second decimal tie.
            g.ranks[v] = tied ? ranked[i - 1]->ranks[v] : qint64(i - scopeStart) + 1;
        }
    }
}

// Length in characters, as the column's check counts it.
qsizetype characters(const std::string &utf8)
{
    // Counts the bytes that are not UTF-8 continuation bytes, which have the form 10xxxxxx: "[1班]"
    // has six bytes but four characters.
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// "[1班][3班]…", cut after the last whole "[…]" within `limit` characters.
std::string classList(const std::vector<Text> &classes, qsizetype limit)
{
    std::string list;
    qsizetype length = 0;
    for (Text c : classes) {
        // A missing class still yields "[]" and uses two characters of the limit.
        const std::string item = '[' + (c ? *c : std::string()) + ']';
        const qsizetype itemLength = characters(item);
        // Stopping, rather than skipping the item, keeps the list an unbroken beginning of the
        // classes. Twelve items of four characters make 48; a thirteenth would make 52, so with a
        // limit of 50 the list ends there.
        if (length + itemLength > limit)
            break;
        list += item;
        length += itemLength;
    }
    return list;
}

// The classes are collected from the base's records rather than its rows, then looked up by each
// group's key. Groups without a school or with a missing or empty teacher keep an empty list.
void Groups::addClassLists(const ClassSubjectBase &base)
{
    constexpr qsizetype listLimit = 50; // Jllyfb.班级 varchar(50)
    auto named = [](Text t) { return t && !t->empty(); };
    // Per subject, school and teacher: every class of the class table.
    std::map<std::tuple<int, std::string, std::string>, std::vector<Text>> classes;
    for (const ClassSubjectBase::Record &r : base.records()) {
        for (size_t j = 0; j < r.teachers.size(); ++j) {
            // The position in teachers is the subject index, the same index the constructor uses,
            // so j matches key.subject in the lookup below.
            if (r.school && named(textOf(r.teachers[j])))
                classes[{int(j), *r.school, *r.teachers[j]}].push_back(textOf(r.cls));
        }
    }
    for (Group &g : m_groups) {
        const GroupKey &key = g.key;
        if (!key.school || !named(key.teacher))
            continue;
        const auto it = classes.find({key.subject, *key.school, *key.teacher});
        if (it != classes.end())
            g.classList = classList(it->second, listLimit);
    }
}

// The column order differs from the sort order: the teacher stands before the class here, while
// the groups are sorted by class first. The subject pointer is valid only as long as this Groups
// object.
std::vector<Text> Groups::tableKeys(const Group &g) const
{
    const GroupKey &key = g.key;
    const Text subject = &m_subjectNames[size_t(key.subject)];
    switch (m_grouping) {
    case Grouping::Region:
        return {subject};
    case Grouping::School:
        return {key.school, subject};
    case Grouping::Class:
        return {key.school, subject, key.teacher, key.cls};
    case Grouping::Teacher:
        break;
    }
    return {key.school, subject, key.teacher};
}

// Must equal the number of texts tableKeys returns for the grouping, because SummaryRows uses it
// as the row width of its flat key array.
int keyCount(Grouping grouping)
{
    switch (grouping) {
    case Grouping::Region:
        return 1;
    case Grouping::School:
        return 2;
    case Grouping::Class:
        return 4;
    case Grouping::Teacher:
        break;
    }
    return 3;
}

// The order of these names must match the column numbers in SummaryRows::value and the list from
// SummaryRows::written, which are paired with them by position.
QStringList tableColumns(const Summary &summary)
{
    static const QStringList keys{QStringLiteral("学校"), QStringLiteral("科目"), QStringLiteral("任课教师"),
                                  QStringLiteral("班级")};
    QStringList columns{QStringLiteral("序号")};
    if (summary.grouping == Grouping::Region)
        columns << QStringLiteral("科目");
    else
        columns << keys.mid(0, keyCount(summary.grouping));
    // For teachers the three keys end before 班级, so the column added here holds the class list and
    // not a key.
    if (summary.grouping == Grouping::Teacher)
        columns << QStringLiteral("班级");
    columns << QStringLiteral("学生基数") << QStringLiteral("参评人数") << QStringLiteral("参考人数")
            << QStringLiteral("平均分") << QStringLiteral("优秀率") << QStringLiteral("及格率")
            << QStringLiteral("平均分排名") << QStringLiteral("优秀率排名") << QStringLiteral("及格率排名");
    return columns;
}

// The rows of a summary table in the order of their numbers.
class SummaryRows : public RowSource
{
  public:
    explicit SummaryRows(const Groups &groups)
        : m_groups(groups)
    {
        m_keyCount = keyCount(groups.grouping());
        m_withList = groups.grouping() == Grouping::Teacher;
        // The keys are laid out once, row after row, so that value() can index them instead of
        // building a vector for each cell.
        m_keys.reserve(groups.rows().size() * size_t(m_keyCount));
        for (const Group &g : groups.rows()) {
            for (Text key : groups.tableKeys(g))
                m_keys.push_back(key);
        }
    }
    qint64 rowCount() const override { return qint64(m_groups.rows().size()); }
    void value(qint64 row, int column, Cell &cell) const override
    {
        const Group &g = m_groups.rows()[size_t(row)];
        if (column == 0)
            return cell.setInteger(row + 1);
        // The column number is reduced block by block until it counts from the head counts on. In
        // Jllyfb column 5 becomes 4, then 1 after three keys, then 0 after the class list, which
        // is 学生基数.
        column -= 1;
        if (column < m_keyCount) {
            const Text key = m_keys[size_t(row) * size_t(m_keyCount) + size_t(column)];
            return key ? cell.setText(*key) : cell.setNull();
        }
        column -= m_keyCount;
        if (m_withList) {
            if (column == 0)
                return cell.setText(g.classList);
            column -= 1;
        }
        switch (column) {
        case 0:
            return cell.setIntegerOrNull(g.enrolled.get());
        case 1:
            return cell.setIntegerOrNull(g.evaluated.get());
        case 2:
            return cell.setInteger(g.named);
        case 3:
        case 4:
        case 5: {
            const std::optional<qint64> &v = g.hundredths[size_t(column - 3)];
            return v ? cell.setReal(hundredthsValue(*v)) : cell.setNull();
        }
        default: {
            const qint64 rank = g.ranks[size_t(column - 6)];
            return rank > 0 ? cell.setInteger(rank) : cell.setNull();
        }
        }
    }
    // What each column takes, measured on the rows: 序号, the keys, the class
    // list, three head counts, three values in hundredths and their ranks.
    QList<Written> written() const
    {
        QList<Written> keys(m_keyCount, Written::text());
        for (size_t i = 0; i < m_keys.size(); ++i) {
            // The remainder gives the key's column within its row. Missing keys are skipped, as
            // they hold no text to measure.
            if (m_keys[i])
                keys[qsizetype(i % size_t(m_keyCount))].cover(*m_keys[i]);
        }
        Written list = Written::text();
        // One measure serves all three value columns, so it covers the averages and both rates
        // together.
        Written values = Written::hundredths();
        for (const Group &g : m_groups.rows()) {
            list.cover(g.classList);
            for (const std::optional<qint64> &v : g.hundredths)
                values.cover(v);
        }
        QList<Written> columns{Written::whole()};
        columns << keys;
        if (m_withList)
            columns << list;
        columns << Written::whole() << Written::whole() << Written::whole() << values << values << values
                << Written::whole() << Written::whole() << Written::whole();
        return columns;
    }

  private:
    const Groups &m_groups;
    std::vector<Text> m_keys; // keyCount per row
    int m_keyCount = 0;
    bool m_withList = false;
};

// Groups whose divisor is 0 or empty keep empty values; say which they are.
QStringList emptyDivisorNotices(const Groups &groups, HeadCountBasis basis)
{
    QStringList found;
    for (const Group &g : groups.rows()) {
        // The excellent rate is set exactly when the divisor was positive, so it marks the groups
        // to report. The average would not do: it is also empty when a group has heads but no
        // scores.
        if (g.hundredths[1])
            continue;
        QStringList key;
        for (Text t : groups.tableKeys(g))
            key << (t ? QString::fromStdString(*t) : QString());
        found << QStringLiteral("%1：%2之和为0，平均分、优秀率和及格率无法计算，已留空！")
                     .arg(key.join(QLatin1Char(' ')), basisColumn(basis));
    }
    return found;
}

// Each early return comes before the commit, so a failure at any step keeps the new base rows and
// the emptied summary table from being committed.
Status calcRates(ExamSource &source, const Summary &summary, HeadCountBasis basis, QStringList *notices)
{
    Database &db = source.db();
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    ClassSubjectBase *base = nullptr;
    if (Status s = source.classSubjectBase(&base); !s)
        return s;
    const bool teacher = summary.grouping == Grouping::Teacher;
    // The region, school and class summaries share one base table, so it is written only if this
    // base has not stored it yet. The teacher table is rewritten on each teacher calculation.
    const bool writeClassTable = !teacher && !base->classTableWritten();
    if (writeClassTable) {
        if (Status s = base->writeClassTable(db); !s)
            return s;
    }
    if (teacher) {
        if (Status s = base->writeTeacherTable(db); !s)
            return s;
    }
    Groups groups(*base, summary.grouping);
    groups.computeValues(basis);
    groups.rank();
    if (teacher)
        groups.addClassLists(*base);
    const QString table = QString::fromLatin1(summary.table);
    if (Status s = db.exec(QStringLiteral("DELETE FROM ") + table); !s)
        return s;
    TableLayout layout;
    if (Status s = readTableLayout(db, table, &layout); !s)
        return s;
    const SummaryRows rows(groups);
    const QStringList columns = tableColumns(summary);
    if (Status s = insertRows(db, table, quoteIdentifiers(columns), rows, checksFor(layout, columns, rows.written()));
        !s)
        return s;
    // The notes are gathered here but handed over only after the commit, so a failed calculation
    // adds none to the caller's list.
    const QStringList found = notices ? emptyDivisorNotices(groups, basis) : QStringList();
    if (Status s = tx.commit(); !s)
        return s;
    // Set only once the commit has succeeded; set earlier, a failed commit would make the next
    // summary skip a table that was never stored.
    if (writeClassTable)
        base->setClassTableWritten();
    if (notices)
        notices->append(found);
    return Status::success();
}

} // namespace

Status calcRegionRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices)
{
    return calcRates(source, regionSummary, basis, notices);
}

Status calcSchoolRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices)
{
    return calcRates(source, schoolSummary, basis, notices);
}

Status calcClassRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices)
{
    return calcRates(source, classSummary, basis, notices);
}

Status calcTeacherRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices)
{
    return calcRates(source, teacherSummary, basis, notices);
}

// The source lives for this one call, so its base is not shared with other summaries; a run that
// computes several passes one source to the From functions instead.
Status calcRegionRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices)
{
    ExamSource source(db, subjects);
    return calcRegionRatesFrom(source, basis, notices);
}

Status calcSchoolRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices)
{
    ExamSource source(db, subjects);
    return calcSchoolRatesFrom(source, basis, notices);
}

Status calcClassRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices)
{
    ExamSource source(db, subjects);
    return calcClassRatesFrom(source, basis, notices);
}

Status calcTeacherRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices)
{
    ExamSource source(db, subjects);
    return calcTeacherRatesFrom(source, basis, notices);
}

} // namespace tessarin
