#include "TestData.h"

#include "app/DemoData.h"
#include "exchange/ExportAllCatalogue.h"
#include "items/ItemRegistration.h"
#include "stats/RunItemCatalogue.h"
#include "store/Subjects.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

// Registered, the paper analysis runs after quality with the demo's items,
// and export-all writes its workbook.
TEST(ItemsRegistration, RunExportAndDemo)
{
    registerItems();
    const std::optional<RunItem> item = findRunItem("items");
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(*item, itemsRunItem());
    EXPECT_EQ(itemCaption(*item), "小题与试卷分析（难度、区分度、信度、选项、知识点）");
    // Right after quality, the last of the items before it.
    const qsizetype at = runOrder().indexOf(*item);
    EXPECT_EQ(runOrder().at(at - 1), *findRunItem("quality"));

    TempStore store;
    ASSERT_TRUE(loadDemoData(store.db(), {2, 2, 300, 5}).ok());
    EXPECT_EQ(scalar(store.db(), "SELECT count(*) FROM Sjfxb").toInt(), 9);
    EXPECT_GT(scalar(store.db(), "SELECT count(*) FROM Xtjcb").toInt(), 0);

    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(store.db(), &subjects).ok());
    QStringList names;
    for (const WorkbookJob &job : exportAllJobs(store.db(), subjects, store.dir(), ".xlsx"))
        names << job.name;
    EXPECT_TRUE(names.contains("试卷分析表")) << names.join(",").toStdString();
}
