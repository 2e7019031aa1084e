// The grid model over a store listing against a plain read of the same
// statement: every row, in every order, after edits, scrolled to the end.
#include "TestData.h"

#include "store/Database.h"
#include "ui/DataGrid.h"
#include "ui/RecordSetModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTableView>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// More rows than the model keeps (16 chunks of 256), so that chunks are
// dropped and read again while the rows are walked.
constexpr int Rows = 5000;

class GridModel : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(db().exec(QStringLiteral("CREATE TABLE 名单 (学校 TEXT, 姓名 TEXT, 分数 NUMERIC)")).ok());
        Transaction tx(db());
        Status status;
        Statement insert = db().prepare(QStringLiteral("INSERT INTO 名单 VALUES (?,?,?)"), &status);
        ASSERT_TRUE(status.ok());
        for (int i = 0; i < Rows; ++i) {
            // Ties, missing scores, a text among the numbers, names that
            // sort differently as texts and as numbers.
            QVariant score = i % 97 == 0 ? QVariant() : QVariant(double(i * 37 % 151) / 2);
            if (i % 500 == 3)
                score = QStringLiteral("缺考");
            ASSERT_TRUE(
                insert.execute({QStringLiteral("第%1中学").arg(i % 7), QString::number(i * 7919 % 1000), score}).ok());
        }
        ASSERT_TRUE(tx.commit().ok());
    }

    Database &db() { return store.db(); }

    // The statement's rows as the engine lists them.
    RecordSet plainRead(const ListingSource &source)
    {
        RecordSet rows;
        EXPECT_TRUE(db().query(source.statement(false), source.params, &rows).ok());
        return rows;
    }

    // Shows `source` in `model`, as a window does.
    void list(RecordSetModel &model, const ListingSource &source)
    {
        KeyedRows rows;
        ASSERT_TRUE(KeyedRows::open(db(), source, &rows).ok());
        model.setKeyedRows(db(), std::move(rows));
    }

    static void expectSameRows(const RecordSetModel &model, const RecordSet &expected)
    {
        ASSERT_EQ(model.rowCount(), expected.rowCount());
        ASSERT_EQ(model.columns(), expected.columns());
        for (int row = 0; row < expected.rowCount(); ++row) {
            for (int column = 0; column < expected.columnCount(); ++column) {
                ASSERT_EQ(model.data(model.index(row, column)).toString(),
                          RecordSetModel::displayText(expected.value(row, column)))
                    << "row " << row << " column " << column;
            }
        }
    }

    TempStore store;
};

TEST_F(GridModel, EveryRowInEveryOrderAsThePlainStatementListsIt)
{
    const QString table = QStringLiteral("名单");
    const struct
    {
        const char *what;
        ListingSource source;
    } cases[] = {
        {"stored order", {table, "*", {}, {}, {}, false}},
        {"by score", {table, "*", {}, {}, "分数", false}},
        {"by score descending", {table, "*", {}, {}, "分数", true}},
        {"by score, missing last (a rank)", {table, "*", {}, {}, "分数", false, true}},
        {"by score descending, missing last", {table, "*", {}, {}, "分数", true, true}},
        {"by name (texts)", {table, "姓名, 分数", {}, {}, "姓名", false}},
        {"by school descending (texts alike in their first bytes)", {table, "*", {}, {}, "学校", true}},
        {"by an expression, one school",
         {table, "*, 分数 * 2 AS 双倍", " WHERE 学校 = ?", {"第3中学"}, "(分数 * 2)", true}},
        {"nothing found", {table, "*", " WHERE 学校 = ?", {"无此校"}, "分数", false}},
    };
    // Without an index the keys come in the stored order and are sorted;
    // from an index on the key they come in order already.
    for (const bool indexed : {false, true}) {
        if (indexed) {
            ASSERT_TRUE(db().execScript(QStringLiteral("CREATE INDEX 按分数 ON 名单 (分数);"
                                                       "CREATE INDEX 按学校 ON 名单 (学校);"
                                                       "CREATE INDEX 按姓名 ON 名单 (姓名);"))
                            .ok());
        }
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (indexed ? ", indexed" : ""));
            RecordSetModel model;
            list(model, c.source);
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
            const RecordSet expected = plainRead(c.source);
            expectSameRows(model, expected);
            // Walked backwards, every chunk is read again.
            for (int row = expected.rowCount() - 1; row >= 0; row -= 211)
                ASSERT_EQ(model.value(row, 1), expected.value(row, 1)) << row;
            EXPECT_EQ(model.recordSet().rowCount(), expected.rowCount());
        }
    }
}

TEST_F(GridModel, KeysOfEveryKindOrderAsTheEngineOrdersThem)
{
    // Numbers of both kinds and both zeros, texts equal in their first eight
    // bytes, a text that begins another, characters whose UTF-16 order is not
    // their UTF-8 order, blobs, missing values; each twice, for the ties.
    ASSERT_TRUE(db().execScript(QStringLiteral("CREATE TABLE 键 (值);"
                                               "INSERT INTO 键 VALUES (3), ('＂'), (2.5), (NULL), ('第3中学乙'), "
                                               "(x'0001'), (-0.0), ('𠀀'), (0), ('第3中学甲'), (x'00'), ('第3中'), "
                                               "(-7), (1e300), ('');"
                                               "INSERT INTO 键 SELECT 值 FROM 键;"))
                    .ok());
    for (const bool indexed : {false, true}) {
        if (indexed) {
            ASSERT_TRUE(db().exec(QStringLiteral("CREATE INDEX 按值 ON 键 (值)")).ok());
        }
        for (const bool descending : {false, true}) {
            for (const bool missingLast : {false, true}) {
                SCOPED_TRACE(testing::Message() << "indexed " << indexed << ", descending " << descending
                                                << ", missing last " << missingLast);
                const ListingSource source{QStringLiteral("键"), "rowid AS 行", {}, {}, "值", descending, missingLast};
                KeyedRows rows;
                ASSERT_TRUE(KeyedRows::open(db(), source, &rows).ok());
                const RecordSet expected = plainRead(source);
                ASSERT_EQ(rows.rowCount(), expected.rowCount());
                for (int row = 0; row < expected.rowCount(); ++row)
                    EXPECT_EQ(rows.key(row), expected.value(row, 0).toLongLong()) << row;
            }
        }
    }
}

TEST_F(GridModel, EditsFollowTheRowsTheWindowChanged)
{
    const ListingSource source{QStringLiteral("名单"), "*", {}, {}, "分数", false};
    RecordSetModel model;
    list(model, source);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // A modified row: the store and the grid change together.
    const qint64 changed = model.rowId(300);
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 名单 SET 姓名 = '改' WHERE rowid = ?"), {changed}).ok());
    model.replaceRecord(300, {model.value(300, 0), QStringLiteral("改"), model.value(300, 2)});
    EXPECT_EQ(model.data(model.index(300, 1)).toString(), "改");

    // A deleted row: the later rows move up a place.
    const qint64 removed = model.rowId(10);
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 名单 WHERE rowid = ?"), {removed}).ok());
    model.removeRecord(10);

    // An added row joins at the end, whatever the order.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 名单 VALUES ('新校', '新', 0)")).ok());
    const qint64 added = db().lastInsertRowId();
    model.appendKeyedRecord(added, {QStringLiteral("新校"), QStringLiteral("新"), 0.0});

    RecordSet expected = plainRead(source);
    // The engine would place the new row first (score 0); the grid keeps it last.
    const int newAt = [&] {
        for (int row = 0; row < expected.rowCount(); ++row) {
            if (expected.text(row, 1) == "新")
                return row;
        }
        return -1;
    }();
    ASSERT_GE(newAt, 0);
    RecordSet shown(expected.columns());
    for (int row = 0; row < expected.rowCount(); ++row) {
        if (row != newAt)
            shown.appendRow(expected.row(row));
    }
    shown.appendRow(expected.row(newAt));
    expectSameRows(model, shown);
    EXPECT_EQ(model.rowId(model.rowCount() - 1), added);
    EXPECT_EQ(model.keyedRows()->rowOf(removed), -1);
}

TEST_F(GridModel, ScrollingToTheEndShowsTheLastRows)
{
    const ListingSource source{QStringLiteral("名单"), "*", {}, {}, "分数", true};
    const RecordSet expected = plainRead(source);
    RecordSetModel model;
    list(model, source);
    QWidget window;
    QTableView *view = createDataGrid(&window, &model);
    window.resize(600, 400);
    window.show();
    view->resize(600, 400);
    QApplication::processEvents();
    view->scrollToBottom();
    QApplication::processEvents();
    const QModelIndex last = model.index(Rows - 1, 1);
    EXPECT_TRUE(view->visualRect(last).intersects(view->viewport()->rect()));
    EXPECT_EQ(view->model()->data(last).toString(), RecordSetModel::displayText(expected.value(Rows - 1, 1)));
    // Back to the top: the first rows again.
    view->scrollToTop();
    QApplication::processEvents();
    EXPECT_EQ(view->rowAt(0), 0);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), RecordSetModel::displayText(expected.value(0, 2)));
}

TEST_F(GridModel, AnExportReadsEveryRowOnceFromTheStatementUnlessEdited)
{
    const ListingSource source{QStringLiteral("名单"), "*", " WHERE 学校 <> ?", {"第0中学"}, "姓名", true};
    RecordSetModel model;
    list(model, source);
    const RecordSet expected = plainRead(source);
    auto copyAll = [&](const std::function<QVariant(int, int)> &values) {
        RecordSet copy(model.columns());
        for (int row = 0; row < model.rowCount(); ++row) {
            std::vector<QVariant> out;
            for (int column = 0; column < model.columnCount(); ++column)
                out.push_back(values(row, column));
            copy.appendRow(std::move(out));
        }
        return copy;
    };
    auto status = std::make_shared<Status>();
    const RecordSet streamed = copyAll(model.valuesInRowOrder(status));
    EXPECT_TRUE(status->ok());
    ASSERT_EQ(streamed.rowCount(), expected.rowCount());
    for (int row = 0; row < expected.rowCount(); ++row)
        ASSERT_EQ(streamed.row(row), expected.row(row)) << row;

    // Once a row is gone from the grid, the export follows the grid.
    model.removeRecord(0);
    const RecordSet edited = copyAll(model.valuesInRowOrder(status));
    ASSERT_EQ(edited.rowCount(), expected.rowCount() - 1);
    EXPECT_EQ(edited.row(0), expected.row(1));
    EXPECT_EQ(edited.row(edited.rowCount() - 1), expected.row(expected.rowCount() - 1));
}

TEST_F(GridModel, ARebuiltTableIsListedAgainNotReadByOldKeys)
{
    const ListingSource source{QStringLiteral("名单"), "*", {}, {}, "分数", true};
    RecordSetModel model;
    list(model, source);
    QSignalSpy refreshed(&model, &RecordSetModel::listingRefreshed);
    ASSERT_FALSE(model.data(model.index(0, 1)).toString().isEmpty());

    // Replaced the way an analysis run replaces a result table.
    ASSERT_TRUE(db().execScript(QStringLiteral("ALTER TABLE 名单 RENAME TO 旧名单;"
                                               "CREATE TABLE 名单 (学校 TEXT, 姓名 TEXT, 分数 NUMERIC);"
                                               "INSERT INTO 名单 VALUES ('新校', '甲', 1), ('新校', '乙', 2);"
                                               "DROP TABLE 旧名单;"))
                    .ok());
    EXPECT_TRUE(model.data(model.index(4000, 1)).toString().isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(refreshed.size(), 1);
    EXPECT_EQ(refreshed.first().first().toInt(), 2);
    expectSameRows(model, plainRead(source));

    // A table dropped under a listing none of whose rows were read yet.
    RecordSetModel unread;
    list(unread, source);
    QSignalSpy emptied(&unread, &RecordSetModel::listingRefreshed);
    ASSERT_TRUE(db().exec(QStringLiteral("DROP TABLE 名单")).ok());
    EXPECT_TRUE(unread.data(unread.index(0, 0)).toString().isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(emptied.size(), 1);
    EXPECT_EQ(emptied.first().first().toInt(), -1);
    EXPECT_EQ(unread.rowCount(), 0);
}

TEST_F(GridModel, ASourceTheStoreRefusesIsAFailure)
{
    KeyedRows rows;
    EXPECT_FALSE(KeyedRows::open(db(), {QStringLiteral("无此表"), "*", {}, {}, {}, false}, &rows).ok());
    EXPECT_FALSE(KeyedRows::open(db(), {QStringLiteral("名单"), "*", {}, {}, "无此列", false}, &rows).ok());
}

} // namespace
