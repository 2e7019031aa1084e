/*
 * Computes the result tables of the 新高考 analysis from the run's students and replaces them in the
 * database in one transaction. TableBuilder fills seven small tables in memory by adding each
 * student to the slots of the region, school and class; the large table of score rows comes
 * straight from the students. A run may begin both parts early through prepareGaokaoAhead, on
 * other threads. computeGaokaoFrom later takes over that work if it still fits, does it itself
 * otherwise, and then writes everything. The students and their image must stay unchanged and
 * alive while the early work runs.
 */
#include "gaokao/GaokaoAnalysis.h"

#include "gaokao/GaokaoScoreRows.h"
#include "gaokao/GaokaoStudents.h"
#include "gaokao/GaokaoTables.h"
#include "gaokao/GaokaoTotals.h"
#include "gaokao/UnitFigures.h"
#include "platform/ThreadPriority.h"
#include "stats/ExamImage.h"
#include "stats/RunItemCatalogue.h"
#include "stats/UnitOrder.h"
#include "stats/WorkAside.h"
#include "store/AsideTable.h"
#include "store/Database.h"
#include "store/ResultRows.h"
#include "store/SqlIdentifier.h"
#include "store/TableReplacement.h"

#include <algorithm>
#include <numeric>

namespace tessarin {

namespace {

// The region and the units of UnitOrder in one numbering: slot 0 is the
// region, slot 1 + u the unit u.
class UnitSlots
{
  public:
    UnitSlots(const ExamImage &image, const UnitOrder &order)
        : m_image(image)
        , m_order(order)
    {
    }
    int count() const { return 1 + int(m_order.units().size()); }
    // The unitSlots a score row counts for: the region, its school, its class.
    template <typename F> void forRow(qint64 row, F &&f) const
    {
        // Calls f once for the region and once for each unit the row's group belongs to. School
        // unit 2 and class unit 5 give the slots 0, 3 and 6; a negative unit number means none and
        // is left out, so such a row still counts for the region.
        f(0);
        const int group = m_image.group(row);
        if (const int s = m_order.schoolUnitOf(group); s >= 0)
            f(1 + s);
        if (const int c = m_order.classUnitOf(group); c >= 0)
            f(1 + c);
    }
    // The 学校 of a slot (the region: `region`).
    std::string_view schoolText(int slot, std::string_view region) const
    {
        return slot == 0 ? region : m_image.text(m_order.units()[size_t(slot - 1)].school);
    }
    bool isClass(int slot) const { return slot > 0 && m_order.units()[size_t(slot - 1)].cls >= 0; }
    // 学校 and 班级 of a slot's rows (the region: 全片 and none).
    void unitTexts(int slot, std::string_view region, ResultRows &rows) const
    {
        if (slot == 0) {
            rows.text(region).null();
            return;
        }
        const UnitOrder::Unit &u = m_order.units()[size_t(slot - 1)];
        rows.text(m_image.text(u.school));
        if (u.cls >= 0)
            rows.text(m_image.text(u.cls));
        else
            rows.null();
    }

  private:
    // References only: the image and the order must outlive the slots.
    const ExamImage &m_image;
    const UnitOrder &m_order;
};

// 1 + the number of values above, among the same kind of unit.
std::vector<qint64> ranksAmong(const std::vector<qint64> &values)
{
    // Each strictly greater value adds one, so equal values share a rank and the next one is
    // skipped: 70, 70, 50 become 1, 1, 3.
    std::vector<qint64> ranks(values.size(), 1);
    for (size_t a = 0; a < values.size(); ++a) {
        for (size_t b = 0; b < values.size(); ++b)
            ranks[a] += values[b] > values[a];
    }
    return ranks;
}

// The row sets of the small tables together with the texts they are filled from. The texts are
// declared first and so destroyed last. Each row set is made for the column count of its layout,
// so the chained calls that fill a row must give one cell per column, in the layout's order.
struct Tables
{
    ResultTexts texts;
    ResultRows bands{int(gradeBandLayout().columns.size())};
    ResultRows categoryStats{int(categoryStatsLayout().columns.size())};
    ResultRows lineStats{int(categoryLineStatsLayout().columns.size())};
    ResultRows combinations{int(combinationStatsLayout().columns.size())};
    ResultRows subjectStats{int(convertedSubjectLayout().columns.size())};
    ResultRows gradeCounts{int(gradeCountLayout().columns.size())};
    ResultRows checks{int(selectionCheckLayout().columns.size())};
};

// Fills a Tables from the students. It keeps references to everything it is given, so it is meant
// to live only as long as one build. Students are addressed by their index s in the parallel
// vectors of GaokaoStudents; rows[s] leads from there to the score row in the image.
class TableBuilder
{
  public:
    TableBuilder(const GaokaoSettings &settings, const GaokaoStudents &students, const UnitSlots &unitSlots,
                 Tables &out)
        : m_settings(settings)
        , m_students(students)
        , m_image(*students.image)
        , m_slots(unitSlots)
        , m_out(out)
        , m_region(out.texts.keep(gaokaoRegionName()))
    {
    }

    void build()
    {
        // The steps do not depend on each other: each reads the students and appends to row sets
        // no other step touches.
        gradeBands();
        categoryTables();
        combinationTable();
        subjectTables();
        checks();
    }

  private:
    int categoryOf(qint64 student) const
    {
        // Two lookups: the student's 组合 by index, then the 类别 index stored with it, which counts
        // in m_students.categories.
        return m_students.combinations[size_t(m_students.combination[size_t(student)])].category;
    }

    void gradeBands()
    {
        for (size_t c = 0; c < m_students.convertedSubjects.size(); ++c) {
            const std::string_view subject = m_out.texts.keep(m_image.subjects()[m_students.convertedSubjects[c]].name);
            const qint64 n = m_students.takers[c];
            for (qsizetype g = 0; g < m_settings.grades.size(); ++g) {
                const GradeRule &rule = m_settings.grades[g];
                // takers and bands run parallel to convertedSubjects, and within one subject the
                // bands run parallel to the grades of the settings. Students computed with another
                // grade list would not fit here.
                const GradeBand &band = m_students.bands[c][size_t(g)];
                m_out.bands.text(subject).integer(g + 1).text(m_out.texts.keep(rule.grade));
                m_out.bands.hundredths(rule.percentHundredths).integer(band.count).hundredths(percentOf(band.count, n));
                // A grade nobody reached keeps its row with a count of 0, but has no highest or
                // lowest score to show.
                if (band.count > 0)
                    m_out.bands.tenths(band.highest).tenths(band.lowest);
                else
                    m_out.bands.null().null();
                m_out.bands.integer(rule.upper).integer(rule.lower);
            }
        }
    }

    // Lbtjb and Lbsxb: per 类别 the region, then each school and its classes.
    void categoryTables()
    {
        const int slotCount = m_slots.count();
        for (qsizetype k = 0; k < m_students.categories.size(); ++k) {
            std::vector<UnitFigures> figures(static_cast<size_t>(slotCount));
            for (size_t s = 0; s < m_students.rows.size(); ++s) {
                // Students without a total are left out of the figures, and so also out of the
                // head count that the line percentages below are based on.
                if (categoryOf(qint64(s)) != k || m_students.total[s] == kNoScore)
                    continue;
                m_slots.forRow(m_students.rows[s], [&](int slot) { figures[size_t(slot)].add(m_students.total[s]); });
            }
            std::vector<int> listed;
            std::vector<qint64> schoolAverages, classAverages;
            for (int slot = 0; slot < slotCount; ++slot) {
                if (figures[size_t(slot)].count == 0)
                    continue;
                listed.push_back(slot);
                // Schools and classes are collected apart because they are ranked apart. The
                // region gets no rank. Classes compete with all listed classes of the 类别, not just
                // those of their own school. Units with a count of 0 were skipped above, so
                // average() has a value to take here.
                if (slot > 0)
                    (m_slots.isClass(slot) ? classAverages : schoolAverages)
                        .push_back(*figures[size_t(slot)].average());
            }
            const std::vector<qint64> schoolRanks = ranksAmong(schoolAverages);
            const std::vector<qint64> classRanks = ranksAmong(classAverages);
            // Two cursors walk the rank lists in the order the averages were pushed. If the listed
            // slots are region, school, class, class, school, the class ranks 0 and 1 go to the
            // third and fourth, and school rank 1 to the last. Both loops must therefore go
            // through the slots in the same order.
            size_t schoolAt = 0, classAt = 0;
            const std::string_view category = m_out.texts.keep(m_students.categories[k]);
            for (const int slot : listed) {
                const UnitFigures &f = figures[size_t(slot)];
                ResultRows &rows = m_out.categoryStats;
                rows.text(category);
                m_slots.unitTexts(slot, m_region, rows);
                rows.integer(f.count)
                    .hundredths(f.average())
                    .tenths(f.highest)
                    .tenths(f.lowest)
                    .hundredths(f.deviation());
                if (slot == 0)
                    rows.null();
                else if (m_slots.isClass(slot))
                    rows.integer(classRanks[classAt++]);
                else
                    rows.integer(schoolRanks[schoolAt++]);
            }
            for (const CategoryLine &line : m_settings.lines) {
                if (line.category != m_students.categories[k])
                    continue;
                std::vector<qint64> above(size_t(slotCount), 0);
                // The students are counted anew for each line. A total equal to the line counts as
                // reaching it: with a line of 5000 tenths, 5000 is counted and 4995 is not.
                for (size_t s = 0; s < m_students.rows.size(); ++s) {
                    if (categoryOf(qint64(s)) == k && m_students.total[s] != kNoScore &&
                        m_students.total[s] >= line.tenths)
                        m_slots.forRow(m_students.rows[s], [&](int slot) { ++above[size_t(slot)]; });
                }
                const std::string_view name = m_out.texts.keep(line.name);
                // The same listed slots as above, so a unit where nobody reached the line still
                // has its row, with 0.
                for (const int slot : listed) {
                    const qint64 count = figures[size_t(slot)].count;
                    ResultRows &rows = m_out.lineStats;
                    rows.text(category).text(name).tenths(line.tenths);
                    m_slots.unitTexts(slot, m_region, rows);
                    rows.integer(count).integer(above[size_t(slot)]).hundredths(percentOf(above[size_t(slot)], count));
                }
            }
        }
    }

    // Zhtjb: the region, then each school; within one by 人数, then by the
    // 组合's subjects in subject order.
    void combinationTable()
    {
        const size_t combinations = m_students.combinations.size();
        std::vector<size_t> bySubjects(combinations);
        std::iota(bySubjects.begin(), bySubjects.end(), 0);
        // Sorts indexes, not the combinations themselves, since the students refer to those by
        // position.
        std::sort(bySubjects.begin(), bySubjects.end(), [&](size_t a, size_t b) {
            return m_students.combinations[a].chosen < m_students.combinations[b].chosen;
        });
        std::vector<std::string_view> texts, categories;
        for (const Combination &c : m_students.combinations) {
            texts.push_back(m_out.texts.keep(c.text));
            categories.push_back(m_out.texts.keep(m_students.categories[c.category]));
        }
        const int slotCount = m_slots.count();
        std::vector<qint64> students(size_t(slotCount), 0);
        // One flat array for all slots and 组合: with 3 combinations, slot 2 and combination 1 are
        // at 2 * 3 + 1 = 7.
        std::vector<qint64> counts(size_t(slotCount) * combinations, 0);
        std::vector<UnitFigures> totals(size_t(slotCount) * combinations);
        for (size_t s = 0; s < m_students.rows.size(); ++s) {
            const size_t c = size_t(m_students.combination[s]);
            m_slots.forRow(m_students.rows[s], [&](int slot) {
                if (m_slots.isClass(slot))
                    return;
                // The head counts include students without a total, while the average below takes
                // only those with one. The shares of a slot therefore refer to all its students in
                // the list, not just to those with a total.
                ++students[size_t(slot)];
                ++counts[size_t(slot) * combinations + c];
                if (m_students.total[s] != kNoScore)
                    totals[size_t(slot) * combinations + c].add(m_students.total[s]);
            });
        }
        for (int slot = 0; slot < slotCount; ++slot) {
            if (m_slots.isClass(slot) || students[size_t(slot)] == 0)
                continue;
            // Each slot starts again from the subject order, and the stable sort keeps that order
            // among equal counts. Counts of 12, 30 and 12 for a, b and c give b, a, c. Reusing the
            // previous slot's order would let its counts decide the ties.
            std::vector<size_t> order = bySubjects;
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return counts[size_t(slot) * combinations + a] > counts[size_t(slot) * combinations + b];
            });
            for (const size_t c : order) {
                const qint64 count = counts[size_t(slot) * combinations + c];
                if (count == 0)
                    continue;
                ResultRows &rows = m_out.combinations;
                rows.text(m_slots.schoolText(slot, m_region));
                rows.text(categories[c]).text(texts[c]).integer(count);
                rows.hundredths(percentOf(count, students[size_t(slot)]));
                rows.hundredths(totals[size_t(slot) * combinations + c].average());
            }
        }
    }

    // Ffkmtjb and Djrsb: per converted subject the region, schools and
    // classes with students who chose it.
    void subjectTables()
    {
        const int slotCount = m_slots.count();
        const size_t gradeCount = size_t(m_settings.grades.size());
        std::vector<std::string_view> grades;
        for (const GradeRule &g : m_settings.grades)
            grades.push_back(m_out.texts.keep(g.grade));
        for (size_t c = 0; c < m_students.convertedSubjects.size(); ++c) {
            // Two numberings are in play: c counts the converted subjects and indexes grade and
            // converted, j is the subject's place in the image and indexes its scores and the
            // choices.
            const int j = m_students.convertedSubjects[c];
            const std::string_view subject = m_out.texts.keep(m_image.subjects()[j].name);
            std::vector<qint64> choosers(size_t(slotCount), 0);
            std::vector<UnitFigures> raw(static_cast<size_t>(slotCount));
            std::vector<UnitFigures> converted(static_cast<size_t>(slotCount));
            std::vector<qint64> perGrade(size_t(slotCount) * gradeCount, 0);
            for (size_t s = 0; s < m_students.rows.size(); ++s) {
                if (!m_students.chooses(qint64(s), j))
                    continue;
                const qint64 row = m_students.rows[s];
                const int grade = m_students.grade[c][s];
                m_slots.forRow(row, [&](int slot) {
                    ++choosers[size_t(slot)];
                    // A negative grade means the student chose the subject but has no converted
                    // score. Such a student counts as a chooser and nowhere else, so the two head
                    // counts in the row can differ.
                    if (grade < 0)
                        return;
                    raw[size_t(slot)].add(m_image.score(j, row));
                    // UnitFigures is fed in tenths, as for the raw scores, so a converted 86 goes
                    // in as 860. The highest and lowest are divided by 10 again when they are
                    // written.
                    converted[size_t(slot)].add(qint32(m_students.converted[c][s]) * 10);
                    ++perGrade[size_t(slot) * gradeCount + size_t(grade)];
                });
            }
            for (int slot = 0; slot < slotCount; ++slot) {
                // Decided by choosers, not by scores: a unit whose choosers all lack a converted
                // score still has its row, without highest and lowest.
                if (choosers[size_t(slot)] == 0)
                    continue;
                const UnitFigures &fu = converted[size_t(slot)];
                ResultRows &rows = m_out.subjectStats;
                rows.text(subject);
                m_slots.unitTexts(slot, m_region, rows);
                rows.integer(choosers[size_t(slot)]).integer(fu.count);
                rows.hundredths(raw[size_t(slot)].average()).hundredths(fu.average());
                if (fu.count > 0)
                    rows.integer(fu.highest / 10).integer(fu.lowest / 10);
                else
                    rows.null().null();
                // One row per grade, also for a count of 0. The percentage is of the students with
                // a converted score, not of all choosers.
                for (size_t g = 0; g < gradeCount; ++g) {
                    const qint64 count = perGrade[size_t(slot) * gradeCount + g];
                    ResultRows &counts = m_out.gradeCounts;
                    counts.text(subject);
                    m_slots.unitTexts(slot, m_region, counts);
                    counts.text(grades[g]).integer(count).hundredths(percentOf(count, fu.count));
                }
            }
        }
    }

    void checks()
    {
        for (const GaokaoStudents::Problem &p : m_students.problems) {
            int size = 0;
            // The image returns a pointer and sets the length; a null pointer means there is no
            // such text. Whatever is missing goes in as an empty text, so a record to be checked
            // is listed even without number, name, school or class.
            const char *number = m_image.examNumber(p.row, &size);
            m_out.checks.text(number ? std::string_view(number, size_t(size)) : std::string_view());
            const char *name = m_image.name(p.row, &size);
            m_out.checks.text(name ? std::string_view(name, size_t(size)) : std::string_view());
            const int school = m_image.school(p.row), cls = m_image.className(p.row);
            m_out.checks.text(school >= 0 ? m_image.text(school) : std::string_view());
            m_out.checks.text(cls >= 0 ? m_image.text(cls) : std::string_view());
            m_out.checks.text(m_out.texts.keep(p.text));
        }
    }

    const GaokaoSettings &m_settings;
    const GaokaoStudents &m_students;
    const ExamImage &m_image;
    const UnitSlots &m_slots;
    Tables &m_out;
    std::string_view m_region;
};

// Each table is replaced aside (store/TableReplacement.h), so that its rows
// go to free pages instead of the ones the old table leaves.
Status writeTable(TableReplacement &replacement, Database &db, const TableLayout &layout, const RowSource &rows,
                  RowChecks checks)
{
    if (Status s = replacement.create(layout); !s)
        return Status::failure(QStringLiteral("建立表 %1 失败：%2").arg(layout.name, s.message()));
    // The table is created before this test, so a result without rows still replaces the old table
    // with an empty one.
    if (rows.rowCount() == 0)
        return Status::success();
    if (Status s = insertRows(db, quoteIdentifier(layout.name), quoteIdentifiers(layout.columnNames()), rows, checks);
        !s)
        return Status::failure(QStringLiteral("写入表 %1 失败：%2").arg(layout.name, s.message()));
    return Status::success();
}

// The seven small tables of the students, computed from memory alone.
std::unique_ptr<Tables> buildTables(const GaokaoSettings &settings, const GaokaoStudents &students,
                                    const std::vector<std::pair<std::string, std::string>> &classRecords)
{
    const UnitOrder order(*students.image, classRecords);
    const UnitSlots unitSlots(*students.image, order);
    auto tables = std::make_unique<Tables>();
    // The slots refer to the order, and both end with this function; the builder, which holds
    // references to them, is a temporary that is gone before that. No database is used, which lets
    // GaokaoAhead run this on another thread.
    TableBuilder(settings, students, unitSlots, *tables).build();
    return tables;
}

// What a run begins at its start for the item: Xkcjb's rows of the run's
// students, written on another core, and the small tables, computed on a
// third while the items before this one write.
class GaokaoAhead : public RunItemAhead
{
  public:
    // The parameters settings and classRecords hide the members of the same name and are empty
    // shells once moved from. The later initialisers and the task therefore go through this->.
    GaokaoAhead(const GaokaoStudents &students, GaokaoSettings settings, const TableLayout &layout,
                std::vector<std::pair<std::string, std::string>> classRecords)
        : students(students)
        , settings(std::move(settings))
        , classRecords(std::move(classRecords))
        , rows(students, this->settings.grades)
        , table(layout, quoteIdentifiers(layout.columnNames()), rows, rows.checksFor(layout), AsideTable::Wanted::Last)
        , m_built(startAside([this] {
            platform::giveWayToOtherThreads(); // wanted last
            m_tables = buildTables(this->settings, this->students, this->classRecords);
        }))
    {
    }
    ~GaokaoAhead() override
    {
        // The task reads and writes members of this object, so they must not be destroyed while it
        // runs. wait() is used because get() would rethrow an exception of the task inside a
        // destructor.
        if (m_built.valid())
            m_built.wait();
    }
    std::unique_ptr<Tables> takeTables()
    {
        // Blocks until the task is done and rethrows what it threw. get() also leaves the future
        // invalid, so a second call returns a null pointer instead of waiting on it again.
        if (m_built.valid())
            m_built.get();
        return std::move(m_tables);
    }

    // The order of these members matters, as they are initialised in it: rows is built from the
    // students and the settings, and table from rows. The students are only referred to and belong
    // to the run.
    const GaokaoStudents &students;
    const GaokaoSettings settings;
    const std::vector<std::pair<std::string, std::string>> classRecords;
    const GaokaoScoreRows rows;
    AsideTable table;

  private:
    // Must stay ahead of m_built. The task starts while m_built is initialised and assigns
    // m_tables, which has to exist by then.
    std::unique_ptr<Tables> m_tables;
    std::future<void> m_built;
};

// The settings of an exam the item computes (a 新高考 exam with valid
// grades); *skipped where it has none.
Status loadComputedSettings(Database &db, GaokaoSettings *settings, bool *skipped)
{
    if (Status s = loadGaokaoSettings(db, settings); !s)
        return s;
    *skipped = settings->mode == GaokaoMode::Off;
    // Mode Off is settled first, so an exam without 选科 settings is skipped and cannot fail on its
    // grades. When loading fails, *skipped is not set, so callers look at the status before it.
    return *skipped ? Status::success() : checkGaokaoGrades(*settings);
}

} // namespace

QString gaokaoSkippedNotice()
{
    return QStringLiteral("本次考试没有选科设置（不分科），未作新高考赋分与类别排名。");
}

// Returns a null pointer wherever the early work cannot begin, and reports nothing.
// computeGaokaoFrom works without it and returns its own errors.
std::unique_ptr<RunItemAhead> prepareGaokaoAhead(ExamSource &source)
{
    GaokaoSettings settings;
    bool skipped = false;
    if (!isGaokaoExam(source.db()) || !loadComputedSettings(source.db(), &settings, &skipped) || skipped)
        return nullptr;
    // The image takes its teachers now, before other cores read it: the
    // ranking asks for them later, and the image must not change meanwhile.
    const ExamImage *image = nullptr;
    if (!source.imageWithTeachers(&image))
        return nullptr;
    const GaokaoTotals *totals = nullptr;
    if (!runGaokaoTotals(source, &totals) || !totals)
        return nullptr;
    std::vector<std::pair<std::string, std::string>> classRecords;
    if (!readClassRecords(source.db(), &classRecords))
        return nullptr;
    // The layout needs the converted subjects, so it is made before the settings are moved away in
    // the next statement.
    const TableLayout layout = gaokaoScoreLayout(totals->students.image->subjects(), settings.convertedSubjects());
    return std::make_unique<GaokaoAhead>(totals->students, std::move(settings), layout, std::move(classRecords));
}

Status computeGaokaoFrom(ExamSource &source, QStringList *notices, RunItemAhead *ahead)
{
    Database &db = source.db();
    GaokaoSettings settings;
    bool skipped = false;
    if (Status s = loadComputedSettings(db, &settings, &skipped); !s)
        return s;
    if (skipped) {
        if (notices)
            *notices << gaokaoSkippedNotice();
        return Status::success();
    }
    const ExamImage *image = nullptr;
    if (Status s = source.image(&image); !s)
        return s;
    // The students the run's totals came from (Zfmcb's), computed once a run.
    const GaokaoStudents *computed = nullptr;
    // Holds the students if they had to be computed just for this call. computed may point into
    // it, so it has to stay in scope until the rows are written.
    std::unique_ptr<GaokaoStudents> kept;
    if (Status s = runGaokaoStudents(source, settings, &computed, &kept); !s)
        return s;
    const GaokaoStudents &students = *computed;
    const QStringList converted = settings.convertedSubjects();
    const TableLayout scoreLayout = gaokaoScoreLayout(image->subjects(), converted);
    // What the run began ahead, when it is of these students and layout.
    auto *begun = dynamic_cast<GaokaoAhead *>(ahead);
    // The early work is used only if it was begun for the same students object, compared by
    // address, and for a score table with the same columns. Otherwise both the aside table and the
    // small tables are given up together, and this call makes its own.
    if (begun && (&begun->students != &students || begun->table.layout().createSql() != scoreLayout.createSql()))
        begun = nullptr;
    AsideTable *aside = begun ? &begun->table : nullptr;
    // Waits here if the other thread is still computing.
    std::unique_ptr<Tables> built = begun ? begun->takeTables() : nullptr;
    if (!built) {
        std::vector<std::pair<std::string, std::string>> classRecords;
        if (Status s = readClassRecords(db, &classRecords); !s)
            return s;
        built = buildTables(settings, students, classRecords);
    }
    const Tables &tables = *built;
    if (notices && !students.problems.empty())
        *notices << QStringLiteral("选科核对表（Xkjcb）中有%1条需要核对的记录。").arg(students.problems.size());

    const GaokaoScoreRows scoreRows(students, settings.grades);
    // All eight tables are written within one transaction. Each failure returns before finish()
    // and commit(), so a part of the new tables is never committed beside old ones.
    const auto write = [&] {
        Transaction tx(db);
        if (!tx.status())
            return tx.status();
        TableReplacement replacement(db);
        if (aside) {
            // The new table has to exist before the rows written ahead are copied into it. Without
            // an aside table the rows are inserted straight from the students.
            if (Status s = replacement.create(scoreLayout); !s)
                return Status::failure(QStringLiteral("建立表 %1 失败：%2").arg(scoreLayout.name, s.message()));
            if (Status s = aside->copyInto(db); !s)
                return Status::failure(QStringLiteral("写入表 %1 失败：%2").arg(scoreLayout.name, s.message()));
        } else if (Status s = writeTable(replacement, db, scoreLayout, scoreRows, scoreRows.checksFor(scoreLayout));
                   !s) {
            return s;
        }
        // Pairs each layout with the row set built for it. The rows are references into the tables
        // held above, which outlive this block.
        const struct
        {
            TableLayout layout;
            const ResultRows &rows;
        } small[] = {
            {gradeBandLayout(), tables.bands},
            {categoryStatsLayout(), tables.categoryStats},
            {categoryLineStatsLayout(), tables.lineStats},
            {combinationStatsLayout(), tables.combinations},
            {convertedSubjectLayout(), tables.subjectStats},
            {gradeCountLayout(), tables.gradeCounts},
            {selectionCheckLayout(), tables.checks},
        };
        for (const auto &table : small) {
            if (Status s = writeTable(replacement, db, table.layout, table.rows, table.rows.checksFor(table.layout));
                !s)
                return s;
        }
        // finish() completes the replacements and must come before the commit, once all tables
        // have been created and filled.
        if (Status s = replacement.finish(); !s)
            return s;
        return tx.commit();
    };
    // With an aside table the whole write, its transaction included, runs inside attachedWhile, so
    // the transaction begins and ends within that call.
    return aside ? aside->attachedWhile(db, QStringLiteral("写入表 %1 失败：").arg(scoreLayout.name), write) : write();
}

Status computeGaokao(Database &db, QStringList *notices)
{
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    // A source of its own with nothing begun ahead: the students and all tables are computed
    // within this call.
    ExamSource source(db, subjects);
    return computeGaokaoFrom(source, notices);
}

} // namespace tessarin
