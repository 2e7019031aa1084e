#include "stats/ScopeRanks.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace tessarin {

namespace {

// The three ranks of one row; 0 stands for no rank (a row without 考号).
struct Ranks
{
    qint64 id = 0;
    int inClass = 0;
    int inSchool = 0;
    int inRegion = 0;
};

// A small number for each distinct key, in order of appearance.
template <typename Key> int keyOf(QHash<Key, int> &keys, const Key &key)
{
    auto it = keys.constFind(key);
    if (it == keys.constEnd())
        it = keys.insert(key, int(keys.size()));
    return it.value();
}

Status rankRows(Database &db, const QString &sql, std::vector<Ranks> *out)
{
    Status status;
    Statement read = db.prepare(sql, &status);
    if (!status)
        return status;
    struct Entry
    {
        int school; // -1: missing
        int cls;    // -1: missing
        double total;
        qsizetype row;
    };
    std::vector<Ranks> ranks;
    std::vector<Entry> entries; // rows that take part, with a total
    QHash<QString, int> schools;
    QHash<QPair<QString, QString>, int> classes;
    while (read.next()) {
        Ranks r;
        r.id = read.value(0).toLongLong();
        const QVariant school = read.value(1);
        const QVariant cls = read.value(2);
        const bool examNumber = !read.value(3).toString().isEmpty();
        const QVariant total = read.value(4);
        if (examNumber) {
            r.inClass = r.inSchool = r.inRegion = 1;
            if (!total.isNull()) {
                const int schoolKey = school.isNull() ? -1 : keyOf(schools, school.toString());
                const int classKey = (school.isNull() || cls.isNull())
                                         ? -1
                                         : keyOf(classes, qMakePair(school.toString(), cls.toString()));
                entries.push_back({schoolKey, classKey, total.toDouble(), qsizetype(ranks.size())});
            }
        }
        ranks.push_back(r);
    }
    if (!read.status())
        return read.status();

    auto rankWithin = [&](auto scopeOf, int Ranks::*target) {
        std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
            const int sa = scopeOf(a), sb = scopeOf(b);
            return sa != sb ? sa < sb : a.total > b.total;
        });
        for (size_t i = 0, first = 0; i < entries.size(); ++i) {
            const int scope = scopeOf(entries[i]);
            if (i == 0 || scope != scopeOf(entries[i - 1]))
                first = i;
            // A missing scope is a scope of one.
            if (scope < 0)
                ranks[size_t(entries[i].row)].*target = 1;
            else if (i > first && entries[i].total == entries[i - 1].total)
                ranks[size_t(entries[i].row)].*target = ranks[size_t(entries[i - 1].row)].*target;
            else
                ranks[size_t(entries[i].row)].*target = int(i - first) + 1;
        }
    };
    rankWithin([](const Entry &e) { return e.cls; }, &Ranks::inClass);
    rankWithin([](const Entry &e) { return e.school; }, &Ranks::inSchool);
    rankWithin([](const Entry &) { return 0; }, &Ranks::inRegion);
    *out = std::move(ranks);
    return Status::success();
}

// The ranks in a scratch table keyed by row id, for one set-based write.
Status storeRanks(Database &db, const std::vector<Ranks> &ranks, const QString &table)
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
    auto rank = [](int r) { return r > 0 ? QVariant(r) : QVariant(); };
    for (const Ranks &r : ranks) {
        if (Status s = insert.execute({r.id, rank(r.inClass), rank(r.inSchool), rank(r.inRegion)}); !s)
            return s;
    }
    return Status::success();
}

} // namespace

Status storeScopeRanks(Database &db, const QString &selectSql, const QString &table)
{
    std::vector<Ranks> ranks;
    if (Status s = rankRows(db, selectSql, &ranks); !s)
        return s;
    return storeRanks(db, ranks, table);
}

} // namespace tessarin
