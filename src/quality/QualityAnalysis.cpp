/*
 * Runs the quality analysis and replaces its tables. The work has three steps: readInputs takes
 * everything needed from the database, compute works in memory alone, and QualityWriter stores the
 * results. QualityAhead does the first step at once and starts the second aside;
 * computeQualityFrom later takes over that work, or does both steps itself when there is none, and
 * then writes in one transaction. The two threads share the Work object, so it must not be written
 * from or freed before the computation has ended.
 */
#include "quality/QualityAnalysis.h"
#include "platform/ThreadPriority.h"

#include "quality/GaokaoBasis.h"
#include "quality/QualityComputation.h"
#include "quality/QualitySettings.h"
#include "quality/QualityTables.h"
#include "stats/ExamImage.h"
#include "stats/StudentRows.h"
#include "stats/WorkAside.h"
#include "store/Database.h"
#include "store/ProvenChecks.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"
#include "store/TableLayout.h"
#include "store/TableReplacement.h"

#include <future>

namespace tessarin {

namespace {

// Every student's standard scores, read by the database row by row.
class StandardScoreRows : public RowSource
{
  public:
    StandardScoreRows(const ExamImage &image, const std::vector<StandardScoreColumn> &columns)
        : m_image(image)
        , m_columns(columns)
    {
    }
    qint64 rowCount() const override { return m_image.studentCount(); }
    void value(qint64 row, int column, Cell &cell) const override
    {
        // Columns 0 to 3 are school, class, exam number and name; the standard scores follow in
        // the order of m_columns. With three subjects, 4 to 6 are theirs and 7 is the total.
        if (column >= 4) {
            const std::optional<qint64> z = m_columns[size_t(column - 4)].shown(row);
            return z ? cell.setReal(hundredthsValue(*z)) : cell.setNull();
        }
        int size = 0;
        const char *bytes = nullptr;
        if (column < 2) {
            const int id = column == 0 ? m_image.school(row) : m_image.className(row);
            // A negative id marks a missing text, which must not be looked up in the image.
            if (id < 0)
                return cell.setNull();
            return cell.setText(m_image.text(id));
        }
        bytes = column == 2 ? m_image.examNumber(row, &size) : m_image.name(row, &size);
        if (!bytes)
            return cell.setNull();
        cell.setText(std::string_view(bytes, size_t(size)));
    }

  private:
    const ExamImage &m_image;
    const std::vector<StandardScoreColumn> &m_columns; // the subjects, then the total
};

// Writes one set of results inside the caller's transaction. It keeps references to the image and
// the results, so both must outlive it.
class QualityWriter
{
  public:
    QualityWriter(Database &db, const ExamImage &image, const QualityResults &results, bool byCategory)
        : m_db(db)
        , m_image(image)
        , m_results(results)
        , m_byCategory(byCategory)
    {
    }

    Status write();

  private:
    Status writeSmallTable(const TableLayout &layout, const ResultRows &rows);
    Status writeStandardScores();

    Database &m_db;
    const ExamImage &m_image;
    const QualityResults &m_results;
    const bool m_byCategory; // a 新高考 exam: the line tables begin with 类别
    TableReplacement m_replacement{m_db};
};

// The small tables are dropped and made anew; moving a table aside costs more
// than its few pages.
Status QualityWriter::writeSmallTable(const TableLayout &layout, const ResultRows &rows)
{
    if (Status s = recreateTable(m_db, layout); !s)
        return Status::failure(QStringLiteral("建立表 %1 失败：%2").arg(layout.name, s.message()));
    // The table stays, empty: without admission lines the two line tables exist but hold no rows.
    if (rows.rowCount() == 0)
        return Status::success();
    return insertRows(m_db, quoteIdentifier(layout.name), quoteIdentifiers(layout.columnNames()), rows,
                      rows.checksFor(layout));
}

// The student table goes aside (see TableReplacement).
Status QualityWriter::writeStandardScores()
{
    const TableLayout layout = standardScoreLayout(m_image.subjects());
    if (Status s = m_replacement.create(layout); !s)
        return Status::failure(QStringLiteral("建立表 %1 失败：%2").arg(layout.name, s.message()));
    // Texts of the score table and whole hundredths: shown to fit, the engine
    // need not check 1.7 million values.
    QList<Written> written = leadingValues(m_image);
    // One entry per column, in the layout's order after the leading texts. The largest value
    // stands for the whole column, so it has to cover all of the column's strata.
    for (const StandardScoreColumn &column : m_results.standardScores)
        written << Written::hundredths(column.largest());
    return insertRows(m_db, quoteIdentifier(layout.name), quoteIdentifiers(layout.columnNames()),
                      StandardScoreRows(m_image, m_results.standardScores), checksFor(layout, written));
}

Status QualityWriter::write()
{
    // Each layout must have the width its rows were built with. For the two line tables that
    // depends on m_byCategory, which has to agree with the flag given to QualityResults.
    const struct
    {
        TableLayout layout;
        const ResultRows &rows;
    } smallTables[] = {
        {regionQualityLayout(), m_results.region},           {schoolQualityLayout(), m_results.schools},
        {classQualityLayout(), m_results.classes},           {lineCountLayout(m_byCategory), m_results.lineCounts},
        {nearLineLayout(m_byCategory), m_results.nearLines},
    };
    for (const auto &table : smallTables) {
        if (Status s = writeSmallTable(table.layout, table.rows); !s)
            return s;
    }
    if (Status s = writeStandardScores(); !s)
        return s;
    // Its status is passed on, so that a failure here also keeps the caller from committing.
    return m_replacement.finish();
}

} // namespace

// The inputs and results of one analysis. image, ranks and gaokaoTotals are borrowed and must stay
// valid until the results are written, as the writer still reads the image.
struct QualityAhead::Work
{
    QualitySettings settings;
    const ExamImage *image = nullptr;
    const ScopeRanks *ranks = nullptr;
    const GaokaoTotals *gaokaoTotals = nullptr; // a 新高考 exam's, the run's own
    std::unique_ptr<GaokaoBasis> gaokao;
    std::unique_ptr<QualityResults> results;
    std::atomic<bool> stop{false};
    std::future<void> done;

    // What the computation needs, read from the database.
    Status readInputs(ExamSource &source);
    void compute(const std::atomic<bool> *stopWhen = nullptr)
    {
        // Built here and not in readInputs, since it needs no database and so can run aside with
        // the rest.
        if (gaokaoTotals)
            gaokao = makeGaokaoBasis(*gaokaoTotals, *image);
        computeQualityResults(*image, settings, ranks, gaokao.get(), results.get(), stopWhen);
    }
};

Status QualityAhead::Work::readInputs(ExamSource &source)
{
    if (source.subjects().isEmpty())
        return Status::failure(QStringLiteral("没有任何科目，不能进行此项统计分析！"));
    if (Status s = loadQualitySettings(source.db(), &settings); !s)
        return s;
    if (Status s = source.imageWithTeachers(&image); !s)
        return s;
    if (Status s = findGaokaoTotals(source, &gaokaoTotals); !s)
        return s;
    // Whether the line tables begin with 类别 is settled here; computeQualityFrom gives the writer
    // the same test.
    results = std::make_unique<QualityResults>(gaokaoTotals != nullptr);
    // 片名次 of the students near a line (a 新高考 exam's come with its totals).
    if (!gaokaoTotals && !settings.lines.isEmpty())
        return source.totalRanks(&ranks);
    // ranks stays null on this path. The computation reads it only for an ordinary exam with
    // lines; a 新高考 exam uses the ranks in its basis.
    return Status::success();
}

QualityAhead::QualityAhead(ExamSource &source)
{
    auto work = std::make_unique<Work>();
    if (!work->readInputs(source))
        return;
    // Stays valid when `work` is moved into m_work below: only the pointer changes hands, not the
    // object.
    Work *w = work.get();
    // Wanted last of the run's items: the work begun ahead for the ones
    // before it goes first where cores are few.
    w->done = startAside([w] {
        platform::giveWayToOtherThreads();
        w->compute(&w->stop);
    });
    m_work = std::move(work);
}

QualityAhead::~QualityAhead()
{
    if (m_work && m_work->done.valid()) {
        // The flag is looked at between columns and between lines, so the wait can last until the
        // current one is done. Without the wait the task would go on using a Work already freed.
        m_work->stop = true;
        m_work->done.wait();
    }
}

Status computeQualityFrom(ExamSource &source, QualityAhead *ahead)
{
    Database &db = source.db();
    std::unique_ptr<QualityAhead::Work> work;
    if (ahead && ahead->m_work) {
        // Taking the work out leaves m_work null, so the destructor neither stops nor waits for
        // it. The stop flag thus stays false and the results are complete.
        work = std::move(ahead->m_work);
        // Waits for the task to end, and rethrows here an exception that ended it.
        if (work->done.valid())
            work->done.get();
    } else {
        work = std::make_unique<QualityAhead::Work>();
        if (Status s = work->readInputs(source); !s)
            return s;
        work->compute();
    }
    // Opened only after the computation, so that the transaction spans the writing alone.
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    // The settings the tables were computed with stay beside them.
    if (Status s = ensureQualitySettingsTables(db); !s)
        return s;
    QualityWriter writer(db, *work->image, *work->results, work->gaokaoTotals != nullptr);
    if (Status s = writer.write(); !s)
        return s;
    return tx.commit();
}

Status computeQuality(Database &db, const SubjectList &subjects)
{
    ExamSource source(db, subjects);
    return computeQualityFrom(source);
}

} // namespace tessarin
