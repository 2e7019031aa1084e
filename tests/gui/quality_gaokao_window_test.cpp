/*
 * Runs the quality and analysis windows on an exam whose score lines are set for each 类别, and
 * checks their grids and the store. The fixture prepares the region, the selections and one 物理类
 * line before a window opens, so both tests start with a single row in the line grid. They type
 * through enterLine() and read back through gridColumn(), while messages collect in `dialogs`. In
 * the first test each step builds on the rows left by the one before.
 */
#include "SampleRegion.h"
#include "SheetRows.h"
#include "TestData.h"
#include "gui/ScriptedDialogs.h"
#include "gui/WindowTest.h"

#include "gaokao/GaokaoSettings.h"
#include "gaokao/Selections.h"
#include "quality/CategoryLines.h"
#include "quality/QualityAnalysis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;
using Answer = DialogService::Answer;

namespace {

// A 3+1+2 region of three students: 甲 and 乙 物理类, 丙 历史类.
class GaokaoQualityWindows : public WindowTest<QWidget>
{
  protected:
    void SetUp() override
    {
        region.setSubjects({subject("语文", 150, 120, 90), subject("物理", 100, 80, 60), subject("历史", 100, 80, 60),
                            subject("化学", 100, 80, 60), subject("生物", 100, 80, 60), subject("地理", 100, 80, 60)});
        region.addClass("一中", "1班", 60, 55, 3);
        // The scores stand in the order given to setSubjects(), and an empty place is a subject
        // not taken: 甲 has none for 历史 and 地理, which agrees with the selection 物化生 imported below.
        region.addStudent("一中", "1班", "k1", "甲", {120, 90, {}, 80, 70, {}});
        region.addStudent("一中", "1班", "k2", "乙", {100, 60, {}, 60, 50, {}});
        region.addStudent("一中", "1班", "k3", "丙", {110, {}, 80, 70, {}, 60});
        ASSERT_TRUE(setGaokaoMode(db(), GaokaoMode::FirstAndSecond, {}, {}, {}).ok());
        int written = 0;
        ASSERT_TRUE(
            importSelectionSheet(
                db(), textSheet({{"考号", "选科"}, {"k1", "物化生"}, {"k2", "物化生"}, {"k3", "史化地"}}), &written)
                .ok());
        ASSERT_TRUE(setCategoryLine(db(), "物理类", "本科线", 3000).ok());
    }
    // Reads the model and not the painted view, so hidden columns count in `c` too.
    QStringList gridColumn(const QString &grid, int c)
    {
        const QAbstractItemModel *model = child<QTableView>(grid)->model();
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, c).data().toString();
        return out;
    }
    void enterLine(const QString &category, const QString &name, const QString &score)
    {
        child<QComboBox>("cboLineCategory")->setCurrentText(category);
        child<QLineEdit>("txtCategoryLineName")->setText(name);
        child<QLineEdit>("txtCategoryLineScore")->setText(score);
        click("cmdAddCategoryLine");
    }

    SampleRegion region{store.db()};
};

} // namespace

// The quality window shows and edits the 类别's lines and filters the lines'
// tables by 类别.
TEST_F(GaokaoQualityWindows, QualityWindowEditsTheLinesOfEachCategory)
{
    openWindow(windows::openQuality, "frmQuality");
    EXPECT_FALSE(child<QGroupBox>("groupCategoryLines")->isHidden());
    EXPECT_EQ(child<QLabel>("lblCategoryLines")->text(), categoryLinesNote());
    EXPECT_EQ(gridColumn("gridCategoryLines", 0), QStringList({"物理类"}));

    // The entries depend on their order: the first adds a second line, the three refused ones must
    // leave the store as it was, and the last meets the line from SetUp().
    const struct
    {
        const char *category, *name, *score;
        QString refusal; // empty: accepted
    } entries[] = {
        {"历史类", "本科线", "280.5", {}},
        {"物理类", "特控线", "4a0", "分数线只能是数字，最多一位小数！"},
        {"物理类", "特控线", "", "分数线不能为空！"},
        {"物理类", "特控线", "1200", "分数线必须大于0分，且不能大于1000分！"},
        {"物理类", "本科线", "310", {}}, // the same name: a new score
    };
    for (const auto &e : entries) {
        SCOPED_TRACE(e.score);
        dialogs.clear();
        enterLine(e.category, e.name, e.score);
        EXPECT_EQ(dialogs.texts(), e.refusal.isEmpty() ? QStringList() : QStringList{e.refusal});
    }
    // 物理类 still comes first by rowid, so a repeated name changes the score in its old row; a
    // delete and a new insert would have put it after 历史类.
    EXPECT_EQ(columnTexts(db(), "SELECT 类别||线名||分数 FROM Lbfsxb ORDER BY rowid"),
              QStringList({"物理类本科线310", "历史类本科线280.5"}));

    ASSERT_TRUE(computeQuality(db(), region.subjects()).ok());
    child<QTabBar>("tabQuality")->setCurrentIndex(3); // 上线统计
    // One line in each 类别 gives three rows, one for 全片 and two for 一中, so two 类别 make six and the
    // filter leaves three.
    EXPECT_EQ(gridColumn("DataGrid1", 0), QStringList({"物理类", "物理类", "物理类", "历史类", "历史类", "历史类"}));
    child<QComboBox>("cboCategory")->setCurrentText("历史类");
    EXPECT_EQ(gridColumn("DataGrid1", 3), QStringList({"全片", "一中", "一中"}));

    dialogs.clear();
    // The answer has to be waiting before the click that asks the question.
    dialogs.answer(Answer::Yes);
    click("cmdDeleteCategoryLine"); // the current line: the first
    EXPECT_EQ(dialogs.texts(), QStringList{"你确定要删除物理类的分数线“本科线”吗？"});
    EXPECT_EQ(gridColumn("gridCategoryLines", 1), QStringList({"本科线"}));
    EXPECT_EQ(gridColumn("gridCategoryLines", 0), QStringList({"历史类"}));
}

// The analysis window's quality settings show the 类别's lines in place of
// the single lines in a 新高考 exam, and the single lines otherwise.
TEST_F(GaokaoQualityWindows, AnalysisSettingsShowTheCategoryLinesInPlaceOfTheSingleLines)
{
    openWindow(windows::openAnalysis, "Form8");
    child<QCheckBox>("chkQuality")->setChecked(true);
    // isHidden() tells the frame's own state, whether or not its parents are on screen.
    EXPECT_TRUE(child<QWidget>("FrameSingleLines")->isHidden());
    EXPECT_FALSE(child<QWidget>("FrameCategoryLines")->isHidden());
    enterLine("历史类", "本科线", "300");
    EXPECT_EQ(gridColumn("gridCategoryLines", 0), QStringList({"物理类", "历史类"}));
    // The first window is closed before the mode changes, so the checks below look at one built
    // anew.
    windows::closeAllTracked();

    ASSERT_TRUE(switchGaokaoOff(db()).ok());
    openWindow(windows::openAnalysis, "Form8");
    EXPECT_FALSE(child<QWidget>("FrameSingleLines")->isHidden());
    EXPECT_TRUE(child<QWidget>("FrameCategoryLines")->isHidden());
}
