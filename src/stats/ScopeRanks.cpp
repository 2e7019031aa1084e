/*
 * Ranks student rows in class, school and region with a single sort. storeScopeRanks reads the
 * rows, numbers their schools and classes, has rankInScopes rank them and saves the result by row
 * id in a scratch table. The vectors run in parallel: index i means the same row in ids, values,
 * scopes and ranks.
 */
#include "stats/ScopeRanks.h"

#include "stats/ExamImage.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tessarin {

namespace {

// A small number for each distinct key, in order of appearance.
template <typename Key> int keyOf(QHash<Key, int> &keys, const Key &key)
{
    auto it = keys.constFind(key);
    // The size is taken before the insertion, so numbers run from 0 without gaps and can index the
    // Places vectors.
    if (it == keys.constEnd())
        it = keys.insert(key, int(keys.size()));
    return it.value();
}

// The places handed out so far in one scope.
struct Places
{
    qint32 seen = 0;
    qint32 lastValue = 0;
    qint32 lastRank = 0;

    // Values must arrive in descending order: 955, 900, 900, 870 give 1, 2, 2, 4.
    qint32 next(qint32 value)
    {
        ++seen;
        // Without the test for the first row, a first value of 0 would equal the initial lastValue
        // and get rank 0, which means no rank.
        if (seen == 1 || value != lastValue) {
            lastRank = seen;
            lastValue = value;
        }
        return lastRank;
    }
};

// The ranks in a scratch table keyed by row id, for one set-based write.
Status storeRanks(Database &db, const std::vector<qint64> &ids, const ScopeRanks &ranks, const QString &table)
{
    const QString name = QStringLiteral("temp.") + quoteIdentifier(table);
    if (Status s = db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + name); !s)
        return s;
    if (Status s = db.exec(QStringLiteral("CREATE TABLE %1(id INTEGER PRIMARY KEY, class_rank, school_rank, "
                                          "region_rank)")
                               .arg(name));
        !s)
        return s;
    Status status;
    Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 VALUES(?, ?, ?, ?)").arg(name), &status);
    if (!status)
        return status;
    auto rank = [](qint32 r) { return r > 0 ? QVariant(r) : QVariant(); };
    for (size_t i = 0; i < ids.size(); ++i) {
        if (Status s =
                insert.execute({ids[i], rank(ranks.inClass[i]), rank(ranks.inSchool[i]), rank(ranks.inRegion[i])});
            !s)
            return s;
    }
    return Status::success();
}

} // namespace

void rankInScopes(const std::vector<qint32> &values, const RankScopes &scopes, ScopeRanks *out)
{
    const size_t n = values.size();
    out->inClass.assign(n, 0);
    out->inSchool.assign(n, 0);
    out->inRegion.assign(n, 0);
    // Higher values first: the key holds the value turned round and the row.
    std::vector<quint64> order;
    order.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // The value fills the high half, so 955 gives 2147482692 and sorts before 900 with
        // 2147482747. The 64-bit subtraction keeps negative values from overflowing; the row index
        // must fit the low 32 bits.
        if (scopes.takesPart[i] && values[i] != kNoScore)
            order.push_back((quint64(quint32(qint64(std::numeric_limits<qint32>::max()) - values[i])) << 32) | i);
    }
    std::sort(order.begin(), order.end());
    Places region;
    std::vector<Places> schools(size_t(scopes.schoolCount));
    std::vector<Places> classes(size_t(scopes.classCount));
    for (const quint64 key : order) {
        const size_t i = size_t(key & 0xffffffffu);
        const qint32 value = values[i];
        out->inRegion[i] = region.next(value);
        if (scopes.school[i] >= 0)
            out->inSchool[i] = schools[size_t(scopes.school[i])].next(value);
        if (scopes.cls[i] >= 0)
            out->inClass[i] = classes[size_t(scopes.cls[i])].next(value);
    }
}

Status storeScopeRanks(Database &db, const QString &selectSql, const QString &table)
{
    Status status;
    Statement read = db.prepare(selectSql, &status);
    if (!status)
        return status;
    std::vector<qint64> ids;
    std::vector<qint32> values;
    RankScopes scopes;
    QHash<QString, int> schools;
    QHash<QPair<QString, QString>, int> classes;
    while (read.next()) {
        ids.push_back(read.value(0).toLongLong());
        const QString school = read.value(1).toString();
        const QString cls = read.value(2).toString();
        // A row without 考号 is still kept, so it gets a scratch row with NULL ranks.
        scopes.takesPart.push_back(!read.value(3).toString().isEmpty());
        scopes.school.push_back(school.isEmpty() ? -1 : keyOf(schools, school));
        // The class is keyed together with its school, so 1班 in two schools makes two scopes.
        scopes.cls.push_back(school.isEmpty() || cls.isEmpty() ? -1 : keyOf(classes, qMakePair(school, cls)));
        const QVariant value = read.value(4);
        // Rounding matters because a decimal times 10 may land just below the whole number, which
        // truncation would lower by a tenth.
        values.push_back(value.isNull() ? kNoScore : qint32(std::lround(value.toDouble() * 10)));
    }
    // The loop also ends on a read error; without this check, ranks of an incomplete set would be
    // stored.
    if (!read.status())
        return read.status();
    scopes.schoolCount = int(schools.size());
    scopes.classCount = int(classes.size());
    ScopeRanks ranks;
    rankInScopes(values, scopes, &ranks);
    return storeRanks(db, ids, ranks, table);
}

} // namespace tessarin
