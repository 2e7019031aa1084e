#include "stats/AnalysisRun.h"

#include "stats/BandCounts.h"
#include "stats/BandSettings.h"
#include "stats/ExamImage.h"
#include "stats/RateSummaries.h"
#include "stats/RunItemCatalogue.h"
#include "stats/SubjectRanking.h"
#include "stats/TotalAverages.h"
#include "stats/TotalScores.h"
#include "store/Database.h"
#include "store/PageRelease.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tessarin {

namespace {

// Lines of one message are separated by an empty line, as every message box does.
QString joinMessageLines(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n\r\n"));
}

// True when some class has 0 in `column` (a missing value is no zero).
Status anyClassWithZero(Database &db, const QString &column, bool *found)
{
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT 1 FROM Bjxxb WHERE %1 = 0 LIMIT 1").arg(column), {}, &rows); !s)
        return s;
    *found = !rows.isEmpty();
    return Status::success();
}

// An item of the catalogue: the run's own, or one a subsystem above added.
struct CatalogueItem
{
    RunItem item;
    RunItemEntry entry;
    bool sharesCommit = false; // written in the shared transaction of the small tables
};

Status computeOwnItem(RunItem item, const RunItemTurn &turn)
{
    ExamSource &exam = turn.exam;
    const HeadCountBasis basis = turn.options.basis;
    QStringList *notices = turn.notices;
    switch (item) {
    case RunItem::Region:
        return calcRegionRatesFrom(exam, basis, notices);
    case RunItem::School:
        return calcSchoolRatesFrom(exam, basis, notices);
    case RunItem::Class:
        return calcClassRatesFrom(exam, basis, notices);
    case RunItem::Teacher:
        return calcTeacherRatesFrom(exam, basis, notices);
    case RunItem::SchoolTotal:
        return calcSchoolTotalAveragesFrom(exam, basis, notices);
    case RunItem::ClassTotal:
        return calcClassTotalAveragesFrom(exam, basis, notices);
    case RunItem::SubjectBands:
        return countSubjectBandsFrom(exam);
    case RunItem::TotalBands:
        // When the totals are ranked next, that item rebuilds Zfmcb anyway.
        return turn.options.items.contains(RunItem::TotalRank) ? countTotalScoreBandsBeforeRankingFrom(exam)
                                                               : countTotalScoreBandsFrom(exam);
    case RunItem::TotalRank:
        return computeTotalScoreRanksFrom(exam, turn.ahead);
    case RunItem::SubjectRank:
        return rankSubjectScoresFrom(exam);
    }
    return Status::failure(QStringLiteral("未知的分析项目！"));
}

struct OwnItemText
{
    RunItem item;
    const char *key;
    const char *caption;
    const char *progress;
};

const OwnItemText ownItemTexts[] = {
    {RunItem::Region, "region", "分片统计各科两率一分", "系统正统计整个片内各科两率一分，请稍候！......"},
    {RunItem::School, "school", "分校统计各科两率一分", "系统正在分学校统计各科两率一分，请稍候！......"},
    {RunItem::Class, "class", "分班统计各科两率一分", "系统正在分班统计各科两率一分，请稍候！......"},
    {RunItem::Teacher, "teacher", "分教师统计各科两率一分", "系统正在分教师统计各科两率一分，请稍候！......"},
    {RunItem::SchoolTotal, "school-total", "分校统计总分生均分", "系统正在分学校统计总分生均分，请稍候！......"},
    {RunItem::ClassTotal, "class-total", "分班统计总分生均分", "系统正在分班统计总分生均分，请稍候！......"},
    {RunItem::SubjectBands, "subject-bands", "分班统计单科各分数段内人数  ( 要在右侧设置分段系数 )",
     "系统正在分班统计各科各分数段人数，请稍候！......"},
    {RunItem::TotalBands, "total-bands", "分班分校统计总分各分数段人数  ( 要在右下角设置分段分数 )",
     "系统正在分班统计总分各分数段人数，请稍候！......"},
    {RunItem::TotalRank, "total-rank", "计算个人总分、班级名次、校内名次、片内名次",
     "系统正在统计分析个人总分和排名，这项分析比较费时，请稍候！......"},
    {RunItem::SubjectRank, "subject-rank", "学生单科分数班级名次、校内名次、片内名次",
     "系统正在分析单科排名，这项分析比较费时，要一科一科分析，请稍候！......"},
};

// The work an own item begins at the run's start: the ranking's rows, written
// on another core while the items before it write.
std::function<std::unique_ptr<RunItemAhead>(ExamSource &exam)> ownItemAhead(RunItem item)
{
    if (item == RunItem::TotalRank)
        return prepareTotalScoreRanks;
    return {};
}

// Registered items are numbered past the run's own.
constexpr int kFirstRegisteredItem = 100;

class Catalogue
{
  public:
    Catalogue()
    {
        int position = 0;
        for (const OwnItemText &t : ownItemTexts) {
            position += 10;
            const RunItem item = t.item;
            RunItemEntry entry{QString::fromUtf8(t.key),
                               QString::fromUtf8(t.caption),
                               QString::fromUtf8(t.progress),
                               position,
                               [item](const RunItemTurn &turn) { return computeOwnItem(item, turn); },
                               ownItemAhead(item)};
            // The student tables commit item by item (see SharedCommit).
            const bool shares = item != RunItem::TotalRank && item != RunItem::SubjectRank;
            m_items.push_back({item, std::move(entry), shares});
        }
        order();
    }

    RunItem add(RunItemEntry entry)
    {
        if (const CatalogueItem *known = byKey(entry.key))
            return known->item;
        const auto item = RunItem(kFirstRegisteredItem + int(m_items.size()));
        m_items.push_back({item, std::move(entry), false});
        order();
        return item;
    }

    const CatalogueItem *byKey(const QString &key) const
    {
        for (const CatalogueItem &c : m_items) {
            if (c.entry.key == key)
                return &c;
        }
        return nullptr;
    }

    const CatalogueItem &of(RunItem item) const
    {
        for (const CatalogueItem &c : m_items) {
            if (c.item == item)
                return c;
        }
        return m_items.front();
    }

    const QList<RunItem> &runOrder() const { return m_order; }

  private:
    // Run order: by position, an item registered later after an earlier one
    // on the same position.
    void order()
    {
        std::stable_sort(m_items.begin(), m_items.end(), [](const CatalogueItem &a, const CatalogueItem &b) {
            return a.entry.position < b.entry.position;
        });
        m_order.clear();
        for (const CatalogueItem &c : m_items)
            m_order << c.item;
    }

    std::vector<CatalogueItem> m_items;
    QList<RunItem> m_order;
};

Catalogue &catalogue()
{
    static Catalogue items;
    return items;
}

// The items before the student tables write small tables, and a commit costs
// a few milliseconds whatever it writes: they share one transaction. Each
// item remains a savepoint of its own, so a failure or a stop undoes only the
// item it met, and the items before it keep their results. The student tables
// commit item by item: pages one of them frees must not be written again in
// the same transaction (TableReplacement.h).
class SharedCommit
{
  public:
    explicit SharedCommit(Database &db)
        : m_db(db)
    {
    }
    // Before `item`: joins the shared transaction, or ends it before an item
    // that commits on its own.
    Status enter(const CatalogueItem &item)
    {
        if (!item.sharesCommit)
            return settle();
        if (!m_shared)
            m_shared.emplace(m_db);
        return m_shared->status();
    }
    // Commits what the items so far have written.
    Status settle()
    {
        if (!m_shared)
            return Status::success();
        const Status s = m_shared->commit();
        m_shared.reset();
        if (!s)
            return Status::failure(QStringLiteral("分析结果没有保存：") + s.message());
        return s;
    }

  private:
    Database &m_db;
    std::optional<Transaction> m_shared;
};

} // namespace

RunItem registerRunItem(RunItemEntry entry)
{
    return catalogue().add(std::move(entry));
}

std::optional<RunItem> findRunItem(const QString &key)
{
    if (const CatalogueItem *known = catalogue().byKey(key))
        return known->item;
    return std::nullopt;
}

QString runItemSkipNote(RunItem item, Database &db)
{
    const RunItemEntry &entry = catalogue().of(item).entry;
    return entry.skipNote ? entry.skipNote(db) : QString();
}

const QList<RunItem> &runOrder()
{
    return catalogue().runOrder();
}

QString itemKey(RunItem item)
{
    return catalogue().of(item).entry.key;
}

QString itemCaption(RunItem item)
{
    return catalogue().of(item).entry.caption;
}

QString itemName(RunItem item)
{
    const QString caption = itemCaption(item);
    const qsizetype hint = caption.indexOf(QStringLiteral("  ("));
    return hint >= 0 ? caption.left(hint) : caption;
}

QString progressText(RunItem item)
{
    return catalogue().of(item).entry.progress;
}

bool parseItems(const QString &list, QSet<RunItem> *items, QString *error)
{
    QSet<RunItem> parsed;
    const QStringList keys = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString key : keys) {
        key = key.trimmed();
        if (key == QLatin1String("all")) {
            for (RunItem item : runOrder())
                parsed.insert(item);
            continue;
        }
        bool known = false;
        for (RunItem item : runOrder()) {
            if (itemKey(item) == key) {
                parsed.insert(item);
                known = true;
            }
        }
        if (!known) {
            QStringList allKeys;
            for (RunItem item : runOrder())
                allKeys << itemKey(item);
            *error = QStringLiteral("未知的分析项目：%1（可选：%2 或 all）").arg(key, allKeys.join(QLatin1Char(',')));
            return false;
        }
    }
    *items = parsed;
    return true;
}

Status checkRun(Database &db, const RunOptions &options)
{
    const bool subjectBands = options.items.contains(RunItem::SubjectBands);
    if (subjectBands && !db.tableExists(QStringLiteral("Fdb")))
        return Status::failure(QStringLiteral("你没进行分段系数设置！"));
    if (options.items.isEmpty())
        return Status::failure(QStringLiteral("你没有选择任何分析统计的项目！"));

    bool zero = false;
    if (options.basis == HeadCountBasis::Enrolled) {
        if (Status s = anyClassWithZero(db, QStringLiteral("学生基数"), &zero); !s)
            return s;
        if (zero)
            return Status::failure(QStringLiteral("有班级的学生基数为0！请导出班级信息表查看并修改！"));
    }
    RecordSet breaches;
    if (Status s =
            db.query(QStringLiteral("SELECT 1 FROM Bjxxb WHERE 参考人数 > 参评人数 OR 参评人数 > 学生基数 LIMIT 1"), {},
                     &breaches);
        !s)
        return s;
    if (!breaches.isEmpty())
        return Status::failure(joinMessageLines({
            QStringLiteral("有班级的考考人数大于参评人数或参评人数大于学生基数！"),
            QStringLiteral("请导出班级信息表查看并修改然后再导入或在本软件中修改记录！"),
            QStringLiteral("如果参考人数大于参评人数，说明分数总表中该班实际参考人数多了！"),
            QStringLiteral("请修改参评人数，或删除分数总表中多余的学生！"),
        }));
    if (options.basis == HeadCountBasis::Evaluated) {
        if (Status s = anyClassWithZero(db, QStringLiteral("参评人数"), &zero); !s)
            return s;
        if (zero)
            return Status::failure(QStringLiteral("有班级的参评人数为0！请导出班级信息表查看并修改！"));
    }
    if (options.basis == HeadCountBasis::Sat) {
        if (Status s = anyClassWithZero(db, QStringLiteral("参考人数"), &zero); !s)
            return s;
        if (zero)
            return Status::failure(QStringLiteral("有班级的参考人数为0！请导出班级信息表查看并修改！"));
    }

    if (subjectBands) {
        // Coefficients added or deleted since the band scores were generated.
        BandTableState state;
        if (Status s = readBandTableState(db, &state); !s)
            return s;
        if (state.bandScoreTableExists && state.bandScoreColumnCount != state.coefficientCount &&
            state.coefficientCount != 0)
            return Status::failure(QStringLiteral("分段系数已改变请单击“确定”按钮以生成新的分段分数！"));
    }
    return Status::success();
}

QList<SettingQuestion> missingBandSettings(Database &db, const RunOptions &options)
{
    QList<SettingQuestion> questions;
    if (options.items.contains(RunItem::SubjectBands)) {
        QStringList coefficients;
        if (loadBandCoefficients(db, &coefficients).ok() && coefficients.isEmpty())
            questions.append({RunItem::SubjectBands,
                              QStringLiteral("没有设置分段系数，不能进行各分数段人数统计！是否要设置分段系数？")});
    }
    if (options.items.contains(RunItem::TotalBands)) {
        QList<int> points;
        if (loadTotalBandPoints(db, &points).ok() && points.isEmpty())
            questions.append(
                {RunItem::TotalBands,
                 QStringLiteral("没有设置总分分段分数，不能进行总分各分数段人数统计！是否要设置总分分段分数？")});
    }
    return questions;
}

QString slowTotalRankQuestion()
{
    return QStringLiteral("计算总分和总分排名比较费时，如不需要可以不选，你要取消选择吗？");
}

QString slowSubjectRankQuestion()
{
    return QStringLiteral("计算每生单科排名比较费时，如不需要可以不选，你要取消选择吗？");
}

QString completionMessage()
{
    return joinMessageLines({QStringLiteral("已经按你设置的项目，所有分析统计全部完成！"),
                             QStringLiteral("你可以在数据查询中查看分析结果。"),
                             QStringLiteral("你也可以把所有统计结果导出到Excel表格中。 ")});
}

QString runStoppedMessage()
{
    return QStringLiteral("分析统计已按你的要求停止！已经完成的项目保留了结果，其余项目没有统计。");
}

Status runAnalysis(Database &db, const SubjectList &subjects, const RunOptions &options, const ProgressFn &progress,
                   QStringList *notices, const StopFn &stopRequested)
{
    // The scores are read once, on the first item that needs them, and every
    // item after it computes from the same image.
    ExamSource exam(db, subjects);
    return runAnalysis(exam, options, progress, notices, stopRequested);
}

Status runAnalysis(ExamSource &exam, const RunOptions &options, const ProgressFn &progress, QStringList *notices,
                   const StopFn &stopRequested)
{
    Database &db = exam.db();
    // The checks guard every division by a head count; never run without them.
    if (Status s = checkRun(db, options); !s)
        return s;
    // Result tables are replaced whole; their old pages are reused at once.
    FastPageRelease release(db);
    // Items with work to do ahead of their turn (the quality analysis,
    // computed from memory alone) begin it now, on another core, while the
    // items before them write. The work lives until the run ends.
    std::vector<std::pair<RunItem, std::unique_ptr<RunItemAhead>>> ahead;
    for (RunItem item : runOrder()) {
        const RunItemEntry &entry = catalogue().of(item).entry;
        if (options.items.contains(item) && entry.prepareAhead)
            ahead.emplace_back(item, entry.prepareAhead(exam));
    }
    const auto aheadOf = [&ahead](RunItem item) -> RunItemAhead * {
        for (const auto &[owner, work] : ahead) {
            if (owner == item)
                return work.get();
        }
        return nullptr;
    };
    SharedCommit commit(db);
    for (RunItem item : runOrder()) {
        if (!options.items.contains(item))
            continue;
        if (stopRequested && stopRequested()) {
            if (Status s = commit.settle(); !s)
                return s;
            return Status::failure(runStoppedMessage());
        }
        const CatalogueItem &entry = catalogue().of(item);
        if (entry.entry.skipNote && !entry.entry.skipNote(db).isEmpty())
            continue;
        if (Status s = commit.enter(entry); !s)
            return s;
        if (progress)
            progress(entry.entry.progress);
        if (Status s = entry.entry.compute({exam, options, notices, aheadOf(item)}); !s) {
            if (Status kept = commit.settle(); !kept)
                return kept;
            return Status::failure(
                QStringLiteral("“%1”没有完成，它的结果表保持原样：%2").arg(itemName(item), s.message()));
        }
    }
    return commit.settle();
}

} // namespace tessarin
