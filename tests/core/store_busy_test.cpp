// Two programs on one data file: a connection waits while another one holds
// the file, and when the wait is over says so in plain words and changes
// nothing. Two connections of one process lock the file as two programs do.
#include "TestData.h"

#include "app/DemoData.h"
#include "stats/AnalysisRun.h"
#include "store/Database.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class BusyFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Status status;
        other = Database::open(store.session().databasePath(), store.session().settings().databaseKey, &status);
        ASSERT_TRUE(other) << status.message().toStdString();
    }
    Database &db() { return store.db(); }

    TempStore store;
    std::unique_ptr<Database> other; // "the other program"
};

TEST_F(BusyFile, AWriteWaitsForTheOtherProgramToFinish)
{
    ASSERT_TRUE(other->execScript("BEGIN IMMEDIATE; INSERT INTO Fdxsb VALUES (1, '0.9')").ok());
    std::thread finisher([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        (void)other->execScript("COMMIT");
    });
    QElapsedTimer waited;
    waited.start();
    const Status written = db().exec("INSERT INTO Fdxsb VALUES (2, '0.8')");
    finisher.join();
    EXPECT_TRUE(written.ok()) << written.message().toStdString();
    EXPECT_GE(waited.elapsed(), 300);
    EXPECT_EQ(columnTexts(db(), "SELECT 分段系数 FROM Fdxsb ORDER BY 分段号"), (QStringList{"0.9", "0.8"}));
}

TEST_F(BusyFile, GivingUpSaysSoWithoutEngineTextAndChangesNothing)
{
    db().setBusyTimeout(200);
    ASSERT_TRUE(other->execScript("BEGIN IMMEDIATE").ok());

    // A statement, and a unit of work that reads first and writes after.
    const Status single = db().exec("INSERT INTO Fdxsb VALUES (1, '0.9')");
    EXPECT_EQ(single.message(), "数据库正被另一个程序使用，请稍后再试。");
    {
        Transaction tx(db());
        EXPECT_EQ(tx.status().message(), Database::busyMessage());
    }
    (void)other->execScript("ROLLBACK");
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Fdxsb").toInt(), 0);
}

TEST_F(BusyFile, AnAnalysisRunThatCannotWriteKeepsTheResults)
{
    ASSERT_TRUE(loadDemoData(db(), {2, 2, 60, 5}).ok());
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(db(), &subjects).ok());
    const QStringList before = columnTexts(db(), "SELECT 科目 || ':' || 平均分 FROM Pllyfb ORDER BY rowid");
    ASSERT_TRUE(db().exec("UPDATE Fszb SET " + subjects.first().name + " = 0").ok());

    db().setBusyTimeout(200);
    ASSERT_TRUE(other->execScript("BEGIN IMMEDIATE").ok());
    RunOptions run;
    run.items = {RunItem::Region};
    const Status ran = runAnalysis(db(), subjects, run, {});
    (void)other->execScript("ROLLBACK");
    ASSERT_FALSE(ran.ok());
    EXPECT_TRUE(ran.message().endsWith("数据库正被另一个程序使用，请稍后再试。")) << ran.message().toStdString();
    EXPECT_FALSE(ran.message().contains("locked"));
    EXPECT_EQ(columnTexts(db(), "SELECT 科目 || ':' || 平均分 FROM Pllyfb ORDER BY rowid"), before);
}

TEST_F(BusyFile, OpeningWaitsAndThenSaysTheFileIsBusy)
{
    // The other program is committing: not even the schema can be read.
    ASSERT_TRUE(other->execScript("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE").ok());
    store.session().closeConnection();
    Status status;
    QElapsedTimer waited;
    waited.start();
    std::thread finisher([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(11000));
        (void)other->execScript("ROLLBACK");
    });
    const std::unique_ptr<Database> opened =
        Database::open(store.session().databasePath(), store.session().settings().databaseKey, &status);
    finisher.join();
    EXPECT_FALSE(opened);
    EXPECT_GE(waited.elapsed(), 9000);
    EXPECT_EQ(status.message(), Database::busyMessage()) << "not taken for a wrong key";
}

} // namespace
