/*
 * Checks the editing of class records: adding, changing, deleting, renumbering, searching and
 * listing. Each test begins with no classes in Bjxxb, adds rows through addClass and reads them
 * back through a listing or plain SQL. Rows are addressed by rowid, which addClass hands out and a
 * listing returns beside its rows; 序号 is a running number that renumberClasses closes up after a
 * deletion.
 */
#include "EditingData.h"

#include "editing/ClassRecords.h"
#include "store/Database.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class ClassRecords : public ::testing::Test
{
  protected:
    void SetUp() override { setUpSubjects(store, threeSubjects()); }
    Database &db() { return store.db(); }
    const SubjectList &subjects() { return store.session().subjects(); }

    // A valid record that tests spoil or change in one field. The counts are text, since checking
    // and converting them is part of what addClass does.
    static ClassInput input(const QString &school, const QString &className)
    {
        return {school, className, "50", "48", "45", {"张", "李", "王"}, "赵"};
    }
    qint64 add(const ClassInput &in)
    {
        // -1 stays in place if addClass gives no id, so it cannot be taken for a real one, which
        // is above 0.
        qint64 rowId = -1;
        Status s = addClass(db(), subjects(), in, &rowId);
        EXPECT_TRUE(s.ok()) << s.message().toStdString();
        return rowId;
    }
    QStringList listed(const ListingQuery &query, int column)
    {
        Listing listing;
        Status s = runListing(db(), query, &listing);
        EXPECT_TRUE(s.ok()) << s.message().toStdString();
        // Ids and rows run side by side: entry i of rowIds belongs to row i. The tests that delete
        // a row picked from a listing rely on this.
        EXPECT_EQ(int(listing.rowIds.size()), listing.rows.rowCount());
        QStringList out;
        for (int i = 0; i < listing.rows.rowCount(); ++i)
            out << listing.rows.text(i, column);
        return out;
    }
    void addTwelve()
    {
        // Odd classes go to 一中 and even ones to 二中, so the schools alternate and a wrong grouping
        // by school would show in the order.
        for (int i = 1; i <= 12; ++i)
            add(input(i % 2 ? "一中" : "二中", QString::number(i)));
    }

    TempStore store;
};

} // namespace

TEST_F(ClassRecords, NumbersFollowTheGreatestAndListInNumericOrder)
{
    EXPECT_EQ(add(input("一中", "1")) > 0, true);
    EXPECT_EQ(scalar(db(), "SELECT 序号 FROM Bjxxb").toString(), "1");
    for (int i = 2; i <= 12; ++i)
        add(input("一中", QString::number(i)));
    add(input("二中", "1"));
    // Thirteen rows are enough to tell number order from text order, where 10 would come before 2.
    // The numbering runs on across schools: the one class of 二中 gets 13 and is listed last.
    const QStringList numbers = listed(allClassesQuery(), 0);
    QStringList expected;
    for (int i = 1; i <= 13; ++i)
        expected << QString::number(i);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(listed(allClassesQuery(), 1).last(), "二中");
}

TEST_F(ClassRecords, WrittenValuesAreTrimmedAndCut)
{
    // After trimming, the twelve characters of the school are cut to ten; 欧阳一二三四 is cut to four
    // and 10班 is kept as 10. The head teacher may be empty, unlike the teachers of the subjects.
    ClassInput in = input("  第一实验中学附属初级中学  ", "10班");
    in.teachers = {"欧阳一二三四", " 李 ", "王"};
    in.headTeacher = "";
    const qint64 id = add(in);
    Listing row;
    ASSERT_TRUE(runListing(db(), classRowQuery(id), &row).ok());
    ASSERT_EQ(row.rows.rowCount(), 1);
    EXPECT_EQ(row.rows.columns(), db().columnNames("Bjxxb"));
    EXPECT_EQ(row.rows.text(0, "学校"), "第一实验中学附属初级");
    EXPECT_EQ(row.rows.text(0, "班级"), "10");
    EXPECT_EQ(row.rows.value(0, "学生基数"), QVariant(qlonglong(50)));
    EXPECT_EQ(row.rows.text(0, "语文教师"), "欧阳一二");
    EXPECT_EQ(row.rows.text(0, "数学教师"), "李");
    EXPECT_EQ(row.rows.text(0, "班主任"), "");
}

TEST_F(ClassRecords, BadInputIsRefusedAndWritesNothing)
{
    struct Bad
    {
        ClassInput in;
        QString message;
    };
    ClassInput noTeacher = input("一中", "1");
    // Blanks alone count as empty, because the check looks at the trimmed text.
    noTeacher.teachers[2] = "  ";
    ClassInput noCount = input("一中", "1");
    noCount.sat = "";
    QList<Bad> cases = {{noTeacher, "有字段为空！"}, {noCount, "有字段为空！"}};
    // 32768 is one above the largest count allowed, and "4 5" has a blank inside that trimming
    // does not remove.
    for (const char *count : {"abc", "-1", "32768", "1.5", "4 5"}) {
        ClassInput in = input("一中", "1");
        in.evaluated = count;
        cases.append({in, "“参评人数”必须是 0 到 32767 之间的整数！"});
    }
    for (const Bad &bad : cases) {
        Status s = addClass(db(), subjects(), bad.in, nullptr);
        EXPECT_EQ(s.message(), bad.message);
    }
    // None of the seven refused inputs may leave a row behind.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Bjxxb").toInt(), 0);

    ClassInput largest = input("一中", "1");
    largest.enrolled = "32767";
    EXPECT_TRUE(addClass(db(), subjects(), largest, nullptr).ok());
    EXPECT_FALSE(hasEmptyRequiredField(largest, 3));
}

TEST_F(ClassRecords, DeleteAndRenumberLeaveNoGapAndKeepTheOrder)
{
    addTwelve();
    Listing all;
    ASSERT_TRUE(runListing(db(), allClassesQuery(), &all).ok());
    ASSERT_TRUE(deleteClass(db(), all.rowIds[4]).ok()); // class 5
    // Without this step the numbers would read 1 to 4 and 6 to 12. Class 6 now has number 5, and
    // the order of the classes is unchanged.
    ASSERT_TRUE(renumberClasses(db()).ok());
    QStringList expected;
    for (int i = 1; i <= 11; ++i)
        expected << QString::number(i);
    EXPECT_EQ(listed(allClassesQuery(), 0), expected);
    EXPECT_EQ(listed(allClassesQuery(), 2), (QStringList{"1", "2", "3", "4", "6", "7", "8", "9", "10", "11", "12"}));
}

TEST_F(ClassRecords, ModifyAndDeleteTouchOnlyTheChosenRow)
{
    const qint64 first = add(input("一中", "1"));
    const qint64 twin = add(input("一中", "1")); // same school and class
    ClassInput changed = input("一中", "1");
    changed.enrolled = "60";
    // Both rows have the same school and class, so nothing but the rowid tells them apart.
    ASSERT_TRUE(modifyClass(db(), subjects(), twin, changed).ok());
    EXPECT_EQ(columnTexts(db(), "SELECT 序号 || ':' || 学生基数 FROM Bjxxb ORDER BY rowid"),
              (QStringList{"1:50", "2:60"}));
    ASSERT_TRUE(deleteClass(db(), first).ok());
    EXPECT_EQ(columnTexts(db(), "SELECT 学生基数 FROM Bjxxb"), QStringList{"60"});
}

TEST_F(ClassRecords, FindsBySchoolAndClassAndQuotesAreData)
{
    add(input("O'Neil", "1"));
    add(input("O'Neil", "2"));
    add(input("一中", "1"));
    EXPECT_EQ(listed(findClassesQuery("O'Neil", "全部"), 2), (QStringList{"1", "2"}));
    EXPECT_EQ(listed(findClassesQuery("O'Neil", "2"), 0), QStringList{"2"});
    // Without a school the class is ignored too: all three rows come back, though just one of them
    // is class 2.
    EXPECT_EQ(listed(findClassesQuery("全部", "2"), 0).size(), 3);
    EXPECT_EQ(listed(findClassesQuery("", "2"), 0).size(), 3);
    EXPECT_TRUE(listed(findClassesQuery("三中", "1"), 0).isEmpty());

    QStringList schools, classes;
    ASSERT_TRUE(schoolNames(db(), &schools).ok());
    EXPECT_EQ(schools, (QStringList{"O'Neil", "一中"}));
    ASSERT_TRUE(classNamesOfSchool(db(), "O'Neil", &classes).ok());
    EXPECT_EQ(classes, (QStringList{"1", "2"}));
    // `classes` still holds two names from the call before, so the empty result also shows that
    // the list is cleared.
    ASSERT_TRUE(classNamesOfSchool(db(), "全部", &classes).ok());
    EXPECT_TRUE(classes.isEmpty());

    Listing quoted;
    ASSERT_TRUE(runListing(db(), findClassesQuery("O'Neil", "1"), &quoted).ok());
    ASSERT_TRUE(deleteClass(db(), quoted.rowIds.at(0)).ok());
    EXPECT_EQ(columnTexts(db(), "SELECT 学校 || 班级 FROM Bjxxb ORDER BY rowid"), (QStringList{"O'Neil2", "一中1"}));
}
