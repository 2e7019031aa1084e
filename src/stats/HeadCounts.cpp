/*
 * Replaces the stored 参考人数 with counts of named score rows, in one transaction. recount reads the
 * class records, sums counts per 序号, school and class, refills BBjxxb from the sums and then
 * updates the Bjxxb rows that differ. Its two callers differ in where the exam image comes from.
 * The last two functions supply SQL for finding classes whose head counts are out of order.
 */
#include "stats/HeadCounts.h"

#include "stats/ExamImage.h"
#include "stats/ScoreGroups.h"
#include "store/Database.h"
#include "store/RowStream.h"

#include <map>
#include <optional>
#include <tuple>

namespace tessarin {

namespace {

using Text = std::optional<std::string>;

// Keeps a missing value apart from an empty text; as part of a map key it sorts before every text.
Text textAt(const RowReader &row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    return std::string(row.utf8(column));
}

QVariant textValue(const Text &text)
{
    return text ? QVariant(QString::fromUtf8(text->data(), qsizetype(text->size()))) : QVariant();
}

struct ClassRow
{
    qint64 rowid = 0;
    Text number; // 序号
    Text school;
    Text cls;
    std::optional<qint64> sat; // 参考人数 as stored
};

Status readClassRows(Database &db, std::vector<ClassRow> *rows)
{
    Status status;
    RowReader read(db, QStringLiteral("SELECT rowid, 序号, 学校, 班级, 参考人数 FROM Bjxxb ORDER BY rowid"), &status);
    if (!status)
        return status;
    while (read.next()) {
        rows->push_back({read.integer(0), textAt(read, 1), textAt(read, 2), textAt(read, 3),
                         read.isNull(4) ? std::nullopt : std::optional<qint64>(read.integer(4))});
    }
    return read.status();
}

Status recount(Database &db, const ExamImage &image)
{
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    std::vector<ClassRow> rows;
    if (Status s = readClassRows(db, &rows); !s)
        return s;
    const std::vector<qint64> named = namedPerGroup(image);
    // BBjxxb: per 序号, school and class of the records with score rows, the
    // named rows of every such record (a record entered twice counts twice).
    using Key = std::tuple<Text, std::string, std::string>;
    std::map<Key, qint64> counts;
    for (const ClassRow &r : rows) {
        // A record without a school or class, or whose class has no score rows, gets no entry in
        // the counts.
        const int g = r.school && r.cls ? image.findGroup(*r.school, *r.cls) : -1;
        // With 40 named rows, two records that agree in all three keys give one entry of 80; with
        // different 序号 they give two entries of 40.
        if (g >= 0)
            counts[{r.number, *r.school, *r.cls}] += named[size_t(g)];
    }
    // Each class record takes the count of the first of them with its school and class.
    std::map<std::pair<std::string, std::string>, qint64> classCount;
    // The keys are sorted by 序号 first and try_emplace keeps the first entry, so the lowest 序号
    // wins. It is compared as text: "10" comes before "2".
    for (const auto &[key, count] : counts)
        classCount.try_emplace({std::get<1>(key), std::get<2>(key)}, count);

    if (Status s = db.exec(QStringLiteral("DELETE FROM BBjxxb")); !s)
        return s;
    Status status;
    Statement insert =
        db.prepare(QStringLiteral("INSERT INTO BBjxxb(序号, 学校, 班级, 参考人数) VALUES(?,?,?,?)"), &status);
    if (!status)
        return status;
    for (const auto &[key, count] : counts) {
        const auto &[number, school, cls] = key;
        if (Status s = insert.execute({textValue(number), textValue(school), textValue(cls), count}); !s)
            return s;
    }
    // Rows whose count is unchanged are left as they are.
    Statement update = db.prepare(QStringLiteral("UPDATE Bjxxb SET 参考人数 = ? WHERE rowid = ?"), &status);
    if (!status)
        return status;
    for (const ClassRow &r : rows) {
        std::optional<qint64> sat;
        if (r.school && r.cls) {
            const auto it = classCount.find({*r.school, *r.cls});
            if (it != classCount.end())
                sat = it->second;
        }
        // Two missing values are equal, so a record without a count and without score rows is
        // skipped. A stored count whose class has no score rows is set to null.
        if (sat == r.sat)
            continue;
        if (Status s = update.execute({sat ? QVariant(*sat) : QVariant(), r.rowid}); !s)
            return s;
    }
    return tx.commit();
}

} // namespace

Status recountActualCountsFrom(ExamSource &exam)
{
    const ExamImage *image = nullptr;
    if (exam.image(&image).ok())
        return recount(exam.db(), *image);
    // A score the run will refuse (and name) later leaves the names readable.
    std::unique_ptr<ExamImage> names;
    // An empty subject list selects no score columns, so no score can make this read fail. The
    // image lives only for this recount.
    if (Status s = ExamImage::read(exam.db(), SubjectList(), &names); !s)
        return s;
    return recount(exam.db(), *names);
}

Status recountActualCounts(Database &db)
{
    ExamSource exam(db, SubjectList());
    return recountActualCountsFrom(exam);
}

QString headCountBreachCondition()
{
    // The parentheses keep the OR together when a caller joins the condition with AND.
    return QStringLiteral("(参考人数 > 参评人数 OR 参评人数 > 学生基数)");
}

QString headCountBreachQuery()
{
    return QStringLiteral("SELECT * FROM Bjxxb WHERE ") + headCountBreachCondition() +
           QStringLiteral(" ORDER BY rowid");
}

} // namespace tessarin
