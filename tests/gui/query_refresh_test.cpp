// An open query window shows the rows of the last analysis run, not the ones
// it read before the run.
#include "gui/WindowTest.h"

#include "app/DemoData.h"
#include "query/gui/QueryWindow.h"
#include "stats/gui/AnalysisWindow.h"
#include "ui/RecordSetModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class QueryRefreshTest : public WindowTest<QueryWindow>
{
  protected:
    void SetUp() override { ASSERT_TRUE(loadDemoData(db(), {2, 2, 80, 9}).ok()); }

    QString firstAverage()
    {
        const RecordSet &rows = window->shownRows();
        // An empty string stands for a grid without rows, so a caller can tell that apart from an
        // average of 0.
        return rows.isEmpty() ? QString() : rows.text(0, QStringLiteral("平均分"));
    }
    // Runs the region's and the schools' rates in the analysis window.
    void analyse()
    {
        windows::openAnalysis(ctx);
        auto *analysis = qobject_cast<AnalysisWindow *>(windows::findOpen("Form8"));
        ASSERT_NE(analysis, nullptr);
        for (const char *item : {"Check11", "Check1"})
            analysis->findChild<QCheckBox *>(item)->setChecked(true);
        analysis->findChild<QPushButton *>("Command4")->click(); // questions unanswered: No
        QElapsedTimer timer;
        timer.start();
        // qWait() handles events while it waits, so the window can go on working and clear
        // isRunning(); a plain sleep would block the event loop. After 120 seconds the loop gives
        // up and the assertion below reports it.
        while (analysis->isRunning() && timer.elapsed() < 120000)
            QTest::qWait(5);
        ASSERT_FALSE(analysis->isRunning());
    }
};

TEST_F(QueryRefreshTest, TheShownQueryIsReadAgainAfterARun)
{
    openWindow(windows::openQuery, "Form9");
    child<QComboBox>("Combo1")->setEditText("语文");
    child<QComboBox>("Combo4")->setEditText("学校两率一分");
    click("Command10");
    const QString before = firstAverage();
    ASSERT_FALSE(before.isEmpty());
    const QString caption = child<QLabel>("DataGrid1Caption")->text();

    // With every 语文 score at 0 the average must be 0 whichever school comes first, so the expected
    // text needs no knowledge of the demo figures.
    ASSERT_TRUE(db().exec("UPDATE Fszb SET 语文 = 0").ok());
    analyse();
    // Nothing clicks Command10 again after the run, so a 0 here can only come from the window
    // reading its rows anew.
    EXPECT_EQ(firstAverage(), "0") << "was " << before.toStdString();
    EXPECT_EQ(child<QLabel>("DataGrid1Caption")->text(), caption);
    EXPECT_EQ(window->shownRows().text(0, QStringLiteral("科目")), "语文");
}

} // namespace
