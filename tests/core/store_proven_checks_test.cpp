// The values an insert may hand over without the engine's checks, and the
// proof that they meet them: the engine itself is asked about every count of
// tenths and hundredths the program can write, as the program makes them.
#include "TestData.h"

#include "store/Database.h"
#include "store/ProvenChecks.h"
#include "store/TableLayout.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// program_value(scale, k): the number the program stores for k tenths
// (scale 1) or k hundredths (scale 2), made by the program's own functions.
void programValue(sqlite3_context *context, int, sqlite3_value **argv)
{
    const qint64 k = sqlite3_value_int64(argv[1]);
    sqlite3_result_double(context, sqlite3_value_int(argv[0]) == 1 ? tenthsValue(k) : hundredthsValue(k));
}

// Per scale (tenths at one decimal, hundredths at two), how many k in
// −kProvenUnits … kProvenUnits give a value that fails its column's check,
// as TableLayout writes it, and how many were asked about.
struct Failures
{
    qint64 tenths = -1;
    qint64 hundredths = -1;
    qint64 asked = 0;
};

Failures countFailures(Database &db)
{
    EXPECT_EQ(sqlite3_create_function(db.handle(), "program_value", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      &programValue, nullptr, nullptr),
              SQLITE_OK);
    const QString sql =
        QStringLiteral("WITH RECURSIVE k(n) AS (SELECT -%1 UNION ALL SELECT n + 1 FROM k WHERE n < %1), "
                       "v(t, h) AS (SELECT program_value(1, n), program_value(2, n) FROM k) "
                       "SELECT sum(NOT (t = round(t, 1))), sum(NOT (h = round(h, 2))), count(*) FROM v")
            .arg(kProvenUnits);
    RecordSet rows;
    const Status s = db.query(sql, {}, &rows);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    if (!s)
        return {};
    return {rows.value(0, 0).toLongLong(), rows.value(0, 1).toLongLong(), rows.value(0, 2).toLongLong()};
}

TableLayout layout(const char *columns)
{
    return TableLayout::parse(QStringLiteral("t"), QString::fromUtf8(columns));
}

} // namespace

TEST(ProvenChecks, EveryCountOfTenthsAndHundredthsMeetsTheEnginesCheck)
{
    TempStore store;
    const Failures failures = countFailures(store.db());
    EXPECT_EQ(failures.asked, 2 * kProvenUnits + 1);
    EXPECT_EQ(failures.tenths, 0);
    EXPECT_EQ(failures.hundredths, 0);
    // A tenth is proven at two decimals as the same double as ten hundredths.
    for (qint64 k = -kProvenUnits / 10; k <= kProvenUnits / 10; ++k) {
        if (tenthsValue(k) != hundredthsValue(10 * k))
            FAIL() << k;
    }
}

TEST(ProvenChecks, ProvenOnlyWhenEveryColumnTakesWhatIsDeclared)
{
    const struct
    {
        const char *columns;
        QList<Written> written;
        RowChecks expected;
    } cases[] = {
        {"a varchar(5),b short,c NUMERIC(5,2),d decimal(4,1),e single,f text",
         {Written::text(5), Written::whole(), Written::hundredths(10000), Written::tenths(9999), Written::tenths(),
          Written::text(300)},
         RowChecks::Proven},
        {"a varchar(5)", {Written::text(6)}, RowChecks::ByEngine},
        {"a varchar(5)", {Written::whole()}, RowChecks::ByEngine},
        {"a short", {Written::hundredths()}, RowChecks::ByEngine},
        {"a short", {Written::text(1)}, RowChecks::ByEngine},
        {"a NUMERIC(5,1)", {Written::hundredths(1)}, RowChecks::ByEngine},
        {"a NUMERIC(5,2)", {Written::hundredths(kProvenUnits)}, RowChecks::Proven},
        {"a NUMERIC(5,2)", {Written::hundredths(kProvenUnits + 1)}, RowChecks::ByEngine},
        {"a NUMERIC(5,2)", {Written::tenths(kProvenUnits / 10)}, RowChecks::Proven},
        {"a NUMERIC(5,2)", {Written::tenths(kProvenUnits / 10 + 1)}, RowChecks::ByEngine},
        {"a NUMERIC(5,1)", {Written::tenths(kProvenUnits + 1)}, RowChecks::ByEngine},
        {"a NUMERIC(7,3)", {Written::hundredths(1)}, RowChecks::ByEngine},
        {"a NUMERIC(5,2)", {Written::text(1)}, RowChecks::ByEngine},
        {"a double", {Written::hundredths(kProvenUnits + 1)}, RowChecks::Proven},
        {"a double", {Written::text(1)}, RowChecks::ByEngine},
        {"a short", {Written::whole(), Written::whole()}, RowChecks::ByEngine},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.columns);
        SCOPED_TRACE(c.written.size());
        EXPECT_EQ(checksFor(layout(c.columns), c.written), c.expected);
    }
}

TEST(ProvenChecks, NamedColumnsAreFoundInAnyOrder)
{
    const TableLayout t = layout("a varchar(2),b NUMERIC(5,2)");
    EXPECT_EQ(checksFor(t, {"b", "a"}, {Written::hundredths(5), Written::text(2)}), RowChecks::Proven);
    EXPECT_EQ(checksFor(t, {"a", "b"}, {Written::hundredths(5), Written::text(2)}), RowChecks::ByEngine);
    EXPECT_EQ(checksFor(t, {"c"}, {Written::whole()}), RowChecks::ByEngine);
}

TEST(ProvenChecks, CoverWidensToTheLargestValue)
{
    Written text = Written::text();
    for (const char *utf8 : {"ab", "一二三", ""})
        text.cover(utf8);
    EXPECT_EQ(text.bound, 3);
    Written units = Written::hundredths();
    for (const qint64 k : {5LL, -12LL, 7LL})
        units.cover(k);
    EXPECT_EQ(units.bound, 12);
    units.cover(std::numeric_limits<qint64>::min());
    EXPECT_GT(units.bound, kProvenUnits);
}

TEST(ProvenChecks, ReadsTheLayoutTheDatabaseDeclares)
{
    TempStore store;
    TableLayout read;
    ASSERT_TRUE(readTableLayout(store.db(), QStringLiteral("Xzfsjfb"), &read).ok());
    EXPECT_EQ(read.columnNames(),
              QStringList({"学校", "学生基数", "参评人数", "参考人数", "总分平均分", "平均分排名"}));
    EXPECT_EQ(columnCheck(read.columns[0]).kind, ColumnCheck::MaxLength);
    EXPECT_EQ(columnCheck(read.columns[0]).limit, 10);
    EXPECT_EQ(columnCheck(read.columns[4]).kind, ColumnCheck::Scale);
    EXPECT_EQ(columnCheck(read.columns[4]).limit, 2);
    EXPECT_FALSE(readTableLayout(store.db(), QStringLiteral("NoSuchTable"), &read).ok());
}
