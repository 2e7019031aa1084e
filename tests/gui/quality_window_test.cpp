/*
 * Checks the quality window: its tabs and filters, the export of what is shown, its state before
 * an analysis, and the two ways to open it. The fixture fills a region of two schools with four
 * pupils, and analyse() turns it into stored results, so it has to run before the window opens in
 * a test that expects rows. The helpers read the grid through its model, which gives the rows
 * after filtering.
 */
#include "SampleRegion.h"
#include "TestData.h"
#include "gui/ScriptedDialogs.h"
#include "gui/WindowTest.h"

#include "app/gui/MainWindow.h"
#include "exchange/OfficeVersion.h"
#include "exchange/gui/GridExportAction.h"
#include "quality/QualityAnalysis.h"
#include "quality/QualitySettings.h"
#include "quality/gui/QualityWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTabBar>
#include <QTableView>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class QualityWindowTest : public WindowTest<QualityWindow>
{
  protected:
    void SetUp() override
    {
        // Reports no installed Excel, so the export is tested without one.
        setOfficeVersionProbe([]() -> std::optional<QString> { return std::nullopt; });
        setGridExportOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        region.setSubjects({subject("语文", 100, 90, 60), subject("数学", 100, 90, 60)});
        region.addClass("一中", "1班", 5, 5, 2, {"张", "李"}, "王");
        region.addClass("二中", "1班", 5, 5, 2, {"赵", "钱"}, "孙");
        // Marks follow the order given to setSubjects(). The empty second mark of 丁 is an absence
        // and not a zero, so the 数学 mean of 二中 is 85 / 1.
        region.addStudent("一中", "1班", "1", "甲", {90, 80});
        region.addStudent("一中", "1班", "2", "乙", {70, 60});
        region.addStudent("二中", "1班", "3", "丙", {50, 85});
        region.addStudent("二中", "1班", "4", "丁", {60, {}});
    }
    void TearDown() override
    {
        // The base class cleans up first, then the exports are deleted. The whole folder around
        // each file is removed, so an export must have a folder of its own.
        WindowTest::TearDown();
        for (const QUrl &url : std::as_const(opened))
            QFileInfo(url.toLocalFile()).dir().removeRecursively();
    }
    void analyse()
    {
        // The cut line is stored before the computation that uses it. Only 甲 reaches 150, with 90
        // + 80 = 170; 乙 has 130 and 丙 135.
        ASSERT_TRUE(replaceCutLines(db(), {{"本科线", "150"}}).ok());
        ASSERT_TRUE(computeQuality(db(), region.subjects()).ok());
    }
    QStringList headers()
    {
        const QAbstractItemModel *model = child<QTableView>("DataGrid1")->model();
        QStringList out;
        for (int c = 0; c < model->columnCount(); ++c)
            out << model->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    QStringList column(int c)
    {
        const QAbstractItemModel *model = child<QTableView>("DataGrid1")->model();
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, c).data().toString();
        return out;
    }
    void tab(const QString &title)
    {
        QTabBar *tabs = child<QTabBar>("tabQuality");
        for (int i = 0; i < tabs->count(); ++i) {
            // An unknown title leaves the current tab as it is, so a typing error shows up only in
            // the checks that follow.
            if (tabs->tabText(i) == title)
                tabs->setCurrentIndex(i);
        }
    }

    // Uses the store inherited from WindowTest, which is constructed before this member.
    SampleRegion region{store.db()};
    QList<QUrl> opened;
};

} // namespace

TEST_F(QualityWindowTest, TabsAndFiltersShowEachTable)
{
    analyse();
    openWindow(windows::openQuality, "frmQuality");
    QTabBar *tabs = child<QTabBar>("tabQuality");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    EXPECT_EQ(titles, (QStringList{"全片", "学校", "班级", "上线统计", "临界生", "标准分"}));
    EXPECT_EQ(column(0), (QStringList{"语文", "数学", "总分"}));
    EXPECT_FALSE(child<QComboBox>("cboSchool")->isEnabled());
    // Three records: one for each of the two subjects and one for the total.
    EXPECT_EQ(child<QLabel>("DataGrid1Caption")->text(), "全片：共有记录：3条。");

    tab("学校");
    EXPECT_TRUE(child<QComboBox>("cboSchool")->isEnabled());
    child<QComboBox>("cboSubject")->setCurrentText("数学");
    // 二中 85 (one absent) before 一中 70: best mean first.
    EXPECT_EQ(column(0), (QStringList{"二中", "一中"}));
    child<QComboBox>("cboSchool")->setCurrentText("一中");
    EXPECT_EQ(column(0), (QStringList{"一中"}));
    EXPECT_EQ(column(1), (QStringList{"数学"}));

    tab("标准分");
    // The choices 数学 and 一中 made on the previous tab still apply, so one subject column and the
    // two pupils of 一中 remain.
    EXPECT_EQ(headers(), (QStringList{"学校", "班级", "考号", "姓名", "数学"}));
    EXPECT_EQ(column(2), (QStringList{"1", "2"}));

    tab("上线统计");
    EXPECT_FALSE(child<QComboBox>("cboSubject")->isEnabled());
    EXPECT_EQ(column(2), (QStringList{"一中", "一中"})); // the school and its class
    child<QComboBox>("cboSchool")->setCurrentText("全部");
    // Without the school filter there are five rows: the whole region, two schools and one class
    // in each.
    EXPECT_EQ(column(2), (QStringList{"全片", "一中", "二中", "一中", "二中"}));

    // What is shown goes to a workbook named after the tab.
    click("cmdExport");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0].toLocalFile()).completeBaseName(), "上线统计");
}

TEST_F(QualityWindowTest, BeforeAnyAnalysisTheWindowSaysWhatToDo)
{
    openWindow(windows::openQuality, "frmQuality");
    // The hint appears in the caption and not in a dialog, so opening the window early interrupts
    // nobody.
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(child<QLabel>("DataGrid1Caption")->text(),
              "还没有质量分析结果：请在“数据分析”中勾选“质量分析指标”后分析。");
    EXPECT_FALSE(child<QPushButton>("cmdExport")->isEnabled());
    EXPECT_EQ(child<QTableView>("DataGrid1")->model()->rowCount(), 0);
}

TEST_F(QualityWindowTest, OpenedFromTheMenuAndTheQueryWindow)
{
    setOfficeVersionProbe([]() -> std::optional<QString> { return QStringLiteral("11.0"); });
    // Even the restricted type user may open the quality window from the menu.
    store.session().setUser("u", "user");
    MainWindow main(ctx);
    QAction *action = main.findChild<QAction *>("qualityanalysis");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "质量分析");
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_NE(windows::findOpen("frmQuality"), nullptr);

    // Closes the window opened from the menu, so the last check can only be met by the button in
    // the query window.
    windows::closeAllTracked();
    windows::openQuery(ctx);
    QWidget *query = windows::findOpen("Form9");
    ASSERT_NE(query, nullptr);
    auto *button = query->findChild<QPushButton *>("cmdQuality");
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_NE(windows::findOpen("frmQuality"), nullptr);
}
