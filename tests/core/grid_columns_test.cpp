/*
 * Checks how wide grid columns are made, in twips, from the caption, the texts in the column and
 * the value in the current row. The expected widths follow one sum: 300 per character, or 150 for
 * the values when the current row holds a number or plain Latin text, and at least the caption at
 * 300 per character. One table of single-column cases covers the rule, and a second test covers an
 * empty listing and several columns at once.
 */
#include "TestData.h"

#include "store/GridColumns.h"

#include <gtest/gtest.h>

using namespace tessarin;

namespace {

RecordSet oneColumn(const QString &caption, const QVariantList &values)
{
    RecordSet rows(QStringList{caption});
    for (const QVariant &v : values)
        rows.appendRow({v});
    return rows;
}

// One single-column listing and its expected width; a currentRow of -1 means that no row is
// current.
struct WidthCase
{
    const char *what;
    QString caption;
    QVariantList values;
    int currentRow;
    int twips;
};

} // namespace

TEST(GridColumns, WidthsFollowTheLongestTextHalvedForNumbersAndLatin)
{
    const QVariant missing;
    // The current value alone decides the halving for the whole column. With 12.5 current, the
    // five-character 长长长长长 counts 5 × 150 = 750; with a missing value current, 100 counts 3 × 300
    // = 900.
    const QList<WidthCase> cases = {
        {"four Chinese characters", "学校", {"一中", "第一中学", "二中"}, 0, 1200},
        {"seven-digit exam numbers as text", "考号", {"2024001", "2024002"}, 1, 1050},
        {"scores up to 95.5 keep the caption width", "语文", {88.0, 95.5, 100.0}, 0, 600},
        {"integers measured in their text form", "数", {qlonglong(100), qlonglong(7)}, 0, 450},
        {"all values missing keep the caption", "科目代码", {missing, missing}, 0, 1200},
        {"missing current value is not halved", "分", {missing, qlonglong(100)}, 0, 900},
        {"empty current text is not halved", "分", {QString(), QStringLiteral("123")}, 0, 900},
        {"no current row halves nothing", "分", {qlonglong(123)}, -1, 900},
        {"numeric text counts as a number", "名称", {QStringLiteral("12.5"), QStringLiteral("长长长长长")}, 0, 750},
        {"lower-case Latin text", "名", {QStringLiteral("abc"), QStringLiteral("abcd")}, 0, 600},
        {"text sorting after z is not Latin", "名", {QStringLiteral("zz")}, 0, 600},
        {"upper-case word after Z is not Latin", "名", {QStringLiteral("Zebra")}, 0, 1500},
        {"upper-case Latin text", "名", {QStringLiteral("ABC")}, 0, 450},
        {"Chinese current value is not Latin", "名", {QStringLiteral("张三")}, 0, 600},
        {"a halved column is as wide as its caption", "平均分排名", {qlonglong(1), qlonglong(12)}, 0, 1500},
        {"a long Latin text beside a short caption", "ID", {QStringLiteral("abcdefgh")}, 0, 1200},
    };
    for (const WidthCase &c : cases) {
        const QList<int> widths = fitGridColumnTwips(oneColumn(c.caption, c.values), c.currentRow);
        ASSERT_EQ(widths.size(), 1) << c.what;
        EXPECT_EQ(widths.first(), c.twips) << c.what;
    }
}

TEST(GridColumns, EmptyListingChangesNothingAndColumnsAreIndependent)
{
    // Without rows the result is an empty list, not a list of caption widths.
    EXPECT_TRUE(fitGridColumnTwips(RecordSet(QStringList{"学校", "班级"}), 0).isEmpty());

    RecordSet rows(QStringList{"学校", "考号", "语文", "总分"});
    rows.appendRow({QStringLiteral("第一中学"), QStringLiteral("2024001"), 95.5, QVariant()});
    rows.appendRow({QStringLiteral("二中"), QStringLiteral("2024002"), 100.0, 180.5});
    // Moving the current row changes 总分 alone: its value is missing in row 0, so 180.5 takes 5 ×
    // 300 = 1500, while in row 1 it is a number and takes 750.
    EXPECT_EQ(fitGridColumnTwips(rows, 0), (QList<int>{1200, 1050, 600, 1500}));
    EXPECT_EQ(fitGridColumnTwips(rows, 1), (QList<int>{1200, 1050, 600, 750}));
}
