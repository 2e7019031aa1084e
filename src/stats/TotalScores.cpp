#include "stats/TotalScores.h"

#include "stats/ExamImage.h"
#include "stats/ExamTotals.h"
#include "stats/RunItemCatalogue.h"
#include "stats/ScopeRanks.h"
#include "stats/StudentRows.h"
#include "stats/TotalScoreColumns.h"

#include "store/AsideTable.h"
#include "store/Database.h"
#include "store/ListingIndexes.h"
#include "store/PageCache.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"
#include "store/Subjects.h"
#include "store/TableLayout.h"
#include "store/TableReplacement.h"

namespace tessarin {

namespace {

// The first class record of each school and class names its head teacher.
const QString kHeadTeachers = QStringLiteral("heads AS (SELECT 学校, 班级, 班主任 FROM Bjxxb "
                                             "WHERE rowid IN (SELECT min(rowid) FROM Bjxxb GROUP BY 学校, 班级))");

TableLayout totalScoreLayout(const SubjectList &subjects, bool withCategories)
{
    TableLayout layout = scoreTableLayout(subjects);
    layout.name = QStringLiteral("Zfmcb");
    // The total keeps its decimal: 585.5 stays 585.5.
    layout.columns.append(TableLayout::parse(QString(), QStringLiteral("总分 decimal(5,1),班名次 integer,"
                                                                       "校名次 integer,片名次 integer,"
                                                                       "班主任 varchar(6)"))
                              .columns);
    // Where totals are ranked within 类别, each row says its own.
    if (withCategories)
        layout.columns.append(TableLayout::parse(QString(), QStringLiteral("类别 varchar(10)")).columns);
    return layout;
}

// The ranked Zfmcb's rows of a run, written on another core from its start
// with the listing index, so that the item's turn copies whole records.
class TotalScoreAhead : public RunItemAhead
{
  public:
    TotalScoreAhead(const ExamImage &image, const ExamTotals &totals, const TableLayout &layout)
        : image(image)
        , totals(totals)
        , insert(totalScoreInsert(image, totals, true, layout))
        , table(layout, insert.columns, *insert.rows, insert.checks, AsideTable::Wanted::Soon,
                [name = layout.name](Database &memory) { return addListingIndex(memory, name); })
    {
    }
    const ExamImage &image;
    const ExamTotals &totals;
    const TotalScoreInsert insert;
    AsideTable table;
};

// Zfmcb from the exam image, with or without its ranks, in one transaction;
// with the rows a run began aside when they are of this image and these totals.
Status writeTotalScoreTable(ExamSource &source, bool ranked, RunItemAhead *ahead = nullptr)
{
    Database &db = source.db();
    if (Status s = checkScoreColumns(db, source.subjects()); !s)
        return s;
    const QString failed = ranked ? QStringLiteral("计算总分名次失败：") : QStringLiteral("计算个人总分失败：");
    const ExamImage *image = nullptr;
    if (Status s = ranked ? source.imageWithTeachers(&image) : source.image(&image); !s)
        return Status::failure(failed + s.message());
    const ExamTotals *totals = nullptr;
    if (Status s = source.examTotals(&totals); !s)
        return Status::failure(failed + s.message());
    const TableLayout layout = totalScoreLayout(image->subjects(), totals->hasCategories());
    auto *begun = dynamic_cast<TotalScoreAhead *>(ahead);
    AsideTable *aside = begun && ranked && &begun->image == image && &begun->totals == totals &&
                                begun->table.layout().createSql() == layout.createSql()
                            ? &begun->table
                            : nullptr;
    const auto write = [&] {
        Transaction tx(db);
        if (!tx.status())
            return tx.status();
        TableReplacement replacement(db);
        if (Status s = replacement.create(layout); !s)
            return Status::failure(QStringLiteral("建立总分表 Zfmcb 失败：") + s.message());
        if (Status s = addListingIndex(db, layout.name); !s)
            return Status::failure(failed + s.message());
        if (aside) {
            if (Status s = aside->copyInto(db); !s)
                return Status::failure(failed + s.message());
        } else {
            const LargerPageCache cache(db, listingIndexCacheKib(image->studentCount()));
            if (Status s = insertTotalScoreRows(db, *image, *totals, ranked, layout); !s)
                return Status::failure(failed + s.message());
        }
        if (Status s = replacement.finish(); !s)
            return s;
        return tx.commit();
    };
    return aside ? aside->attachedWhile(db, failed, write) : write();
}

Status withStoredSubjects(Database &db, bool ranked)
{
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    ExamSource source(db, subjects);
    return writeTotalScoreTable(source, ranked);
}

} // namespace

Status checkScoreColumns(Database &db, const SubjectList &subjects)
{
    const QStringList scoreColumns = db.columnNames(QStringLiteral("Fszb"));
    // Without this test a missing table would be reported as a missing column of the first
    // subject, and an empty subject list would pass.
    if (scoreColumns.isEmpty())
        return Status::failure(QStringLiteral("没有分数总表，请先设置考试科目并录入分数！"));
    for (const Subject &s : subjects) {
        if (!scoreColumns.contains(s.name))
            return Status::failure(QStringLiteral("分数总表中没有科目“%1”的分数列，请重新设置考试科目！").arg(s.name));
    }
    return Status::success();
}

Status buildTotalScoreTable(Database &db)
{
    return withStoredSubjects(db, false);
}

Status buildTotalScoreTableFrom(ExamSource &source)
{
    return writeTotalScoreTable(source, false);
}

// Works from the totals as stored in Zfmcb, so scores changed in Fszb since the build do not count
// until the table is built again.
Status rankTotalScores(Database &db)
{
    if (!db.tableExists(QStringLiteral("Zfmcb")))
        return Status::failure(QStringLiteral("还没有总分表 Zfmcb，请先计算个人总分！"));
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    // The ranks are complete in temp.total_ranks, with the row id as id, before the UPDATE touches
    // Zfmcb. A class without a record in Bjxxb gets a null 班主任.
    Status s = storeScopeRanks(db, QStringLiteral("SELECT rowid, 学校, 班级, 考号, 总分 FROM Zfmcb"),
                               QStringLiteral("total_ranks"));
    // Each row takes its ranks by its own row id, so rows sharing an exam
    // number still get their own ranks.
    if (s)
        s = db.exec(QStringLiteral("WITH %1 UPDATE Zfmcb SET 班名次 = r.class_rank, 校名次 = r.school_rank, "
                                   "片名次 = r.region_rank, 班主任 = (SELECT h.班主任 FROM heads h "
                                   "WHERE h.学校 = Zfmcb.学校 AND h.班级 = Zfmcb.班级) "
                                   "FROM temp.total_ranks r WHERE Zfmcb.rowid = r.id")
                        .arg(kHeadTeachers));
    (void)db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.total_ranks"));
    // Tested only after the temporary table is dropped, so success and failure both pass through
    // the drop.
    if (!s)
        return Status::failure(QStringLiteral("计算总分名次失败：") + s.message());
    return tx.commit();
}

Status computeTotalScoreRanks(Database &db)
{
    return withStoredSubjects(db, true);
}

Status computeTotalScoreRanksFrom(ExamSource &source, RunItemAhead *ahead)
{
    // Ranked in memory and written once: the same result as building the
    // table and then ranking it.
    return writeTotalScoreTable(source, true, ahead);
}

std::unique_ptr<RunItemAhead> prepareTotalScoreRanks(ExamSource &source)
{
    // The image takes its teachers now, before another core reads it.
    const ExamImage *image = nullptr;
    const ExamTotals *totals = nullptr;
    if (!checkScoreColumns(source.db(), source.subjects()) || !source.imageWithTeachers(&image) ||
        !source.examTotals(&totals))
        return nullptr;
    return std::make_unique<TotalScoreAhead>(*image, *totals,
                                             totalScoreLayout(image->subjects(), totals->hasCategories()));
}

} // namespace tessarin
