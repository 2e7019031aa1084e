/*
 * Checks the comparison of two exams, from the matching of students to the tables, the report
 * section, the chart, the archive and the command line. Most tests start from TwoExams, an earlier
 * and a current exam in separate files. compareWithEarlierExam matches students by a key and
 * writes four tables into the current exam's database: Grjtb for matched students, Wppb for
 * unmatched ones, Xjtb for schools and Bjtb for classes. The report, the chart and the query
 * command read these tables, so a comparison has to run before them.
 */
#include "TwoExams.h"

#include "compare/ComparisonTables.h"
#include "compare/ExamArchive.h"
#include "compare/ExamComparison.h"
#include "compare/ExamResults.h"
#include "compare/ProgressChart.h"
#include "compare/StandardScore.h"
#include "query/ReportPlan.h"
#include "store/BaseSchema.h"
#include "store/Database.h"
#include "store/Maintenance.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// For tables whose row order is not part of the expectation: both sides are sorted and then
// compared.
QStringList sorted(QStringList rows)
{
    rows.sort();
    return rows;
}

// The current exam is passed as an open session, the earlier one just as a path, because the
// comparison opens that file itself.
Status compare(TwoExams &exams, KeyChoice choice, ComparisonSummary *summary)
{
    return compareWithEarlierExam(exams.current().session(), exams.earlierPath(), choice, summary);
}

} // namespace

// Every table against rows computed by hand, for each key. By 考号 the renamed
// 006 and the repeated 007 find nobody; by (学校, 姓名) 周九 is found again; by
// (学校, 班级, 姓名) 王五, who changed class, is lost.
TEST(ExamComparison, EveryTableForEachKey)
{
    // Fields are joined with |. A personal row holds the student, both totals, and then the
    // earlier value, the current value and the change for 片名次, 校名次, the standard score and each
    // subject's rank. A change of rank is earlier minus current, so a rise is positive: 李四 goes
    // from 3 to 7 and gets -4. The standard score is taken the other way round, so a rise is
    // positive there too: 1.22 - 0.9 = 0.32.
    const struct
    {
        // A key that occurs twice in one exam is unmatched on both sides. By 考号, 007 belongs to 周九
        // and 吴十 in this exam, so the earlier 周九 is marked 重复 as well, although the number occurs
        // once there.
        const char *key;
        // School and class rows end with the students matched, risen and fallen and the share
        // risen: 一中 in 语文 has 3, 1 and 1, and 1 / 3 gives 33.33. With nobody matched the share is
        // empty, not 0. 三中 has no earlier figures, so these and the changes are empty too.
        // Students count in their class of this exam: 王五, who came from 2班, is one of the 3 in 1班.
        QStringList personal, unmatched, schools, classes;
    } cases[] = {
        {"考号",
         {
             "一中|1班|001|张三|240|180|2|1|1|2|1|1|0.9|1.22|0.32|1|1|0|3|3|0",
             "一中|1班|003|王五|210|175|3|3|0|3|2|1|0.14|1.03|0.89|5|4|1|1|1|0",
             "一中|1班|002|李四|210|130|3|7|-4|3|4|-1|0.14|-0.74|-0.88|3|5|-2|4|8|-4",
             "二中|1班|004|赵六|200|130|5|7|-2|1|3|-2|-0.11|-0.74|-0.63|6|8|-2|6|6|0",
         },
         {
             "本次|二中|1班|008|郑十一|无对应",
             "本次|一中|2班|006|孙捌|无对应",
             "本次|二中|1班|007|周九|重复",
             "本次|二中|1班|007|吴十|重复",
             "本次|三中|1班|009|冯十二|无对应",
             "上次|二中|1班|005|钱七|无对应",
             "上次|一中|2班|006|孙八|无对应",
             "上次|二中|1班|007|周九|重复",
         },
         {
             "一中|语文|81.25|82.5|111.52|111.82|0.3|1|1|0|3|1|1|33.33",
             "二中|语文|61.67|67|84.64|90.81|6.17|2|2|0|1|0|1|0",
             "三中|语文||66||89.46|||3||0|0|0|",
             "一中|数学|81.25|80|116.07|106.67|-9.4|1|1|0|3|0|1|0",
             "二中|数学|55|69.5|78.57|92.67|14.1|2|3|-1|1|0|0|0",
             "三中|数学||77||102.67|||2||0|0|0|",
             "一中|总分|228.75|162.5|111.97|109.22|-2.75|1|1|0|3|1|1|33.33",
             "二中|总分|171.67|136.5|84.03|91.75|7.72|2|3|-1|1|0|1|0",
             "三中|总分||143||96.12|||2||0|0|0|",
         },
         {
             "一中|1班|一甲|语文|85|81.67|116.66|110.69|-5.97|1|2|-1|3|1|1|33.33",
             "二中|1班|三甲|语文|61.67|67|84.64|90.81|6.17|3|3|0|1|0|1|0",
             "一中|2班|二甲|语文|77.5|85|106.37|115.21|8.84|2|1|1|0|0|0|",
             "三中|1班|四甲|语文||66||89.46|||4||0|0|0|",
             "一中|1班|一乙|数学|75|80|107.14|106.67|-0.47|2|1|1|3|0|1|0",
             "二中|1班|三乙|数学|55|69.5|78.57|92.67|14.1|3|4|-1|1|0|0|0",
             "一中|2班|二乙|数学|87.5|80|125|106.67|-18.33|1|1|0|0|0|0|",
             "三中|1班|四乙|数学||77||102.67|||3||0|0|0|",
             "一中|1班|一丙|总分|225|161.67|110.14|108.66|-1.48|2|2|0|3|1|1|33.33",
             "二中|1班|三丙|总分|171.67|136.5|84.03|91.75|7.72|3|4|-1|1|0|1|0",
             "一中|2班|二丙|总分|232.5|165|113.81|110.9|-2.91|1|1|0|0|0|0|",
             "三中|1班|四丙|总分||143||96.12|||3||0|0|0|",
         }},
        {"学校姓名",
         {
             "一中|1班|001|张三|240|180|2|1|1|2|1|1|0.9|1.22|0.32|1|1|0|3|3|0",
             "一中|1班|003|王五|210|175|3|3|0|3|2|1|0.14|1.03|0.89|5|4|1|1|1|0",
             "二中|1班|007|周九|195|140|6|6|0|2|2|0|-0.23|-0.34|-0.11|4|5|-1|5|6|-1",
             "一中|1班|002|李四|210|130|3|7|-4|3|4|-1|0.14|-0.74|-0.88|3|5|-2|4|8|-4",
             "二中|1班|004|赵六|200|130|5|7|-2|1|3|-2|-0.11|-0.74|-0.63|6|8|-2|6|6|0",
         },
         {
             "本次|二中|1班|008|郑十一|无对应",
             "本次|一中|2班|006|孙捌|无对应",
             "本次|二中|1班|007|吴十|无对应",
             "本次|三中|1班|009|冯十二|无对应",
             "上次|二中|1班|005|钱七|无对应",
             "上次|一中|2班|006|孙八|无对应",
         },
         {
             "一中|语文|81.25|82.5|111.52|111.82|0.3|1|1|0|3|1|1|33.33",
             "二中|语文|61.67|67|84.64|90.81|6.17|2|2|0|2|0|2|0",
             "三中|语文||66||89.46|||3||0|0|0|",
             "一中|数学|81.25|80|116.07|106.67|-9.4|1|1|0|3|0|1|0",
             "二中|数学|55|69.5|78.57|92.67|14.1|2|3|-1|2|0|1|0",
             "三中|数学||77||102.67|||2||0|0|0|",
             "一中|总分|228.75|162.5|111.97|109.22|-2.75|1|1|0|3|1|1|33.33",
             "二中|总分|171.67|136.5|84.03|91.75|7.72|2|3|-1|2|0|1|0",
             "三中|总分||143||96.12|||2||0|0|0|",
         },
         {
             "一中|1班|一甲|语文|85|81.67|116.66|110.69|-5.97|1|2|-1|3|1|1|33.33",
             "二中|1班|三甲|语文|61.67|67|84.64|90.81|6.17|3|3|0|2|0|2|0",
             "一中|2班|二甲|语文|77.5|85|106.37|115.21|8.84|2|1|1|0|0|0|",
             "三中|1班|四甲|语文||66||89.46|||4||0|0|0|",
             "一中|1班|一乙|数学|75|80|107.14|106.67|-0.47|2|1|1|3|0|1|0",
             "二中|1班|三乙|数学|55|69.5|78.57|92.67|14.1|3|4|-1|2|0|1|0",
             "一中|2班|二乙|数学|87.5|80|125|106.67|-18.33|1|1|0|0|0|0|",
             "三中|1班|四乙|数学||77||102.67|||3||0|0|0|",
             "一中|1班|一丙|总分|225|161.67|110.14|108.66|-1.48|2|2|0|3|1|1|33.33",
             "二中|1班|三丙|总分|171.67|136.5|84.03|91.75|7.72|3|4|-1|2|0|1|0",
             "一中|2班|二丙|总分|232.5|165|113.81|110.9|-2.91|1|1|0|0|0|0|",
             "三中|1班|四丙|总分||143||96.12|||3||0|0|0|",
         }},
        {"学校班级姓名",
         {
             "一中|1班|001|张三|240|180|2|1|1|2|1|1|0.9|1.22|0.32|1|1|0|3|3|0",
             "二中|1班|007|周九|195|140|6|6|0|2|2|0|-0.23|-0.34|-0.11|4|5|-1|5|6|-1",
             "一中|1班|002|李四|210|130|3|7|-4|3|4|-1|0.14|-0.74|-0.88|3|5|-2|4|8|-4",
             "二中|1班|004|赵六|200|130|5|7|-2|1|3|-2|-0.11|-0.74|-0.63|6|8|-2|6|6|0",
         },
         {
             "本次|一中|1班|003|王五|无对应",
             "本次|二中|1班|008|郑十一|无对应",
             "本次|一中|2班|006|孙捌|无对应",
             "本次|二中|1班|007|吴十|无对应",
             "本次|三中|1班|009|冯十二|无对应",
             "上次|一中|2班|003|王五|无对应",
             "上次|二中|1班|005|钱七|无对应",
             "上次|一中|2班|006|孙八|无对应",
         },
         {
             "一中|语文|81.25|82.5|111.52|111.82|0.3|1|1|0|2|0|1|0",
             "二中|语文|61.67|67|84.64|90.81|6.17|2|2|0|2|0|2|0",
             "三中|语文||66||89.46|||3||0|0|0|",
             "一中|数学|81.25|80|116.07|106.67|-9.4|1|1|0|2|0|1|0",
             "二中|数学|55|69.5|78.57|92.67|14.1|2|3|-1|2|0|1|0",
             "三中|数学||77||102.67|||2||0|0|0|",
             "一中|总分|228.75|162.5|111.97|109.22|-2.75|1|1|0|2|1|1|50",
             "二中|总分|171.67|136.5|84.03|91.75|7.72|2|3|-1|2|0|1|0",
             "三中|总分||143||96.12|||2||0|0|0|",
         },
         {
             "一中|1班|一甲|语文|85|81.67|116.66|110.69|-5.97|1|2|-1|2|0|1|0",
             "二中|1班|三甲|语文|61.67|67|84.64|90.81|6.17|3|3|0|2|0|2|0",
             "一中|2班|二甲|语文|77.5|85|106.37|115.21|8.84|2|1|1|0|0|0|",
             "三中|1班|四甲|语文||66||89.46|||4||0|0|0|",
             "一中|1班|一乙|数学|75|80|107.14|106.67|-0.47|2|1|1|2|0|1|0",
             "二中|1班|三乙|数学|55|69.5|78.57|92.67|14.1|3|4|-1|2|0|1|0",
             "一中|2班|二乙|数学|87.5|80|125|106.67|-18.33|1|1|0|0|0|0|",
             "三中|1班|四乙|数学||77||102.67|||3||0|0|0|",
             "一中|1班|一丙|总分|225|161.67|110.14|108.66|-1.48|2|2|0|2|1|1|50",
             "二中|1班|三丙|总分|171.67|136.5|84.03|91.75|7.72|3|4|-1|2|0|1|0",
             "一中|2班|二丙|总分|232.5|165|113.81|110.9|-2.91|1|1|0|0|0|0|",
             "三中|1班|四丙|总分||143||96.12|||3||0|0|0|",
         }},
    };
    TwoExams exams;
    Database &db = exams.current().db();
    // One pair of exams serves all three keys, so each comparison must replace the rows left by
    // the one before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        ComparisonSummary summary;
        const Status s = compare(exams, *keyChoiceNamed(QString::fromUtf8(c.key)), &summary);
        ASSERT_TRUE(s.ok()) << s.message().toStdString();
        EXPECT_EQ(keyName(summary.key), QString::fromUtf8(c.key));
        // One personal row for each matched student, and none for the others.
        EXPECT_EQ(summary.matched, c.personal.size());
        EXPECT_EQ(summary.compared, QStringList({"语文", "数学"}));
        // 物理 was held in the earlier exam alone. It is reported here and gets no columns or rows,
        // while the earlier totals shown, such as 240, are taken as they stand.
        EXPECT_EQ(summary.notCompared, QStringList({"物理"}));
        // Personal and unmatched rows are checked in the order they were written: matched students
        // by this exam's 片名次, unmatched ones of this exam before those of the earlier one. Rows of
        // schools and classes are sorted first, as their order is not checked here.
        EXPECT_EQ(rowTexts(db, "SELECT * FROM Grjtb ORDER BY rowid"), c.personal);
        EXPECT_EQ(rowTexts(db, "SELECT * FROM Wppb ORDER BY rowid"), c.unmatched);
        EXPECT_EQ(sorted(rowTexts(db, "SELECT * FROM Xjtb")), sorted(c.schools));
        EXPECT_EQ(sorted(rowTexts(db, "SELECT * FROM Bjtb")), sorted(c.classes));
    }
    // The 15 columns before these do not depend on the subjects. After them come three columns for
    // each subject compared, in subject order.
    EXPECT_EQ(db.columnNames("Grjtb").mid(15),
              QStringList({"语文上次名次", "语文本次名次", "语文进退", "数学上次名次", "数学本次名次", "数学进退"}));
    // Per subject the schools follow Xllyfb; 总分 comes last.
    EXPECT_EQ(columnTexts(db, "SELECT 科目 FROM Xjtb ORDER BY rowid").last(), "总分");
    EXPECT_EQ(columnTexts(db, "SELECT 科目 FROM Xjtb ORDER BY rowid").first(), "语文");
}

TEST(ExamComparison, AutoTakesTheExamNumberWhenNinetyPercentMatchByIt)
{
    TwoExams exams;
    ComparisonSummary summary;
    // 4 of 9 named students match by 考号: (学校, 姓名) is used.
    ASSERT_TRUE(compare(exams, KeyChoice::Auto, &summary).ok());
    // 4 of 9 is about 44 percent, far below the 90 needed to keep 考号, and so the automatic choice
    // moves on to the next key, which finds 周九 as well.
    EXPECT_EQ(summary.key, MatchKey::SchoolName);
    EXPECT_EQ(summary.matched, 5);
    EXPECT_TRUE(comparisonMessage(summary).contains("按学校姓名匹配了 5 名学生（本次考试有姓名的学生 9 名）"))
        << comparisonMessage(summary).toStdString();

    // The earlier exam against a copy of itself: every student by 考号, nothing moved.
    const QString copy = exams.current().dir() + "/copy.dat";
    ASSERT_TRUE(backupDatabase(exams.earlier().session(), copy).ok());
    // Here the earlier exam plays the part of the current one, so the results are written into its
    // own database. 物理 is in both files this time and gets its columns.
    ASSERT_TRUE(compareWithEarlierExam(exams.earlier().session(), copy, KeyChoice::Auto, &summary).ok());
    EXPECT_EQ(summary.key, MatchKey::ExamNumber);
    EXPECT_EQ(summary.matched, 7);
    Database &db = exams.earlier().db();
    EXPECT_EQ(columnTexts(db, "SELECT DISTINCT 片名次进退 || '|' || 校名次进退 || '|' || 标准分进退 || '|' || "
                              "物理进退 FROM Grjtb"),
              QStringList({"0|0|0|0"}));
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Wppb").toInt(), 0);
    // DISTINCT folds equal rows into one, so a single 0|0|0|0 shows that no class has any change
    // at all.
    EXPECT_EQ(columnTexts(db, "SELECT DISTINCT 比均率进退 || '|' || 排名进退 || '|' || 进步人数 || '|' || 退步人数 "
                              "FROM Bjtb"),
              QStringList({"0|0|0|0"}));
}

// A ranking table whose rows are in another order than Zfmcb's (rewritten
// since the run) is read by key: the ranks land on the same students.
TEST(ExamComparison, SubjectRanksAreFoundByKeyWhateverTheRowOrder)
{
    TwoExams exams;
    ComparisonSummary summary;
    ASSERT_TRUE(compare(exams, KeyChoice::SchoolName, &summary).ok());
    // The result with the ranking table as the analysis left it, to compare with after its rows
    // have been moved.
    const QStringList before = rowTexts(exams.current().db(), "SELECT * FROM Grjtb ORDER BY rowid");
    Database &earlier = exams.earlier().db();
    // The temporary table lives as long as this connection, so its rows are still at hand for the
    // second insert further down.
    ASSERT_TRUE(
        earlier.exec("CREATE TEMP TABLE moved AS SELECT * FROM 语文单科排名表 WHERE 考号 IN ('001', '007')").ok());
    // Deleting the two rows and inserting them again in descending order changes their places in
    // the table but not their contents. Reading both tables row by row in step would now give
    // ranks to the wrong students.
    ASSERT_TRUE(earlier.exec("DELETE FROM 语文单科排名表 WHERE 考号 IN ('001', '007')").ok());
    ASSERT_TRUE(earlier.exec("INSERT INTO 语文单科排名表 SELECT * FROM temp.moved ORDER BY 考号 DESC").ok());
    ASSERT_TRUE(compare(exams, KeyChoice::SchoolName, &summary).ok());
    EXPECT_EQ(rowTexts(exams.current().db(), "SELECT * FROM Grjtb ORDER BY rowid"), before);

    // A subject rank whose key occurs twice in the ranking table is left empty.
    ASSERT_TRUE(earlier.exec("INSERT INTO 语文单科排名表 SELECT * FROM temp.moved WHERE 考号 = '001'").ok());
    // 001 is now in the earlier 语文 table twice, so neither row can be chosen. The earlier rank and
    // the change become NULL, shown as '-', while the 数学 rank of 3 comes from another table and
    // stays.
    ASSERT_TRUE(compare(exams, KeyChoice::SchoolName, &summary).ok());
    EXPECT_EQ(scalar(exams.current().db(), "SELECT coalesce(语文上次名次, '-') || '|' || coalesce(语文进退, '-') || "
                                           "'|' || 数学上次名次 FROM Grjtb WHERE 考号 = '001'")
                  .toString(),
              "-|-|3");
}

// The earlier file is read through a read-only connection: not a byte changes.
// Refused files leave this exam's tables as they were.
TEST(ExamComparison, EarlierFileUnchangedAndRefusalsWriteNothing)
{
    TwoExams exams;
    // Taken before the comparison, so that any write to the earlier file, even one that leaves its
    // rows equal, would show.
    const QByteArray earlierBytes = fileBytes(exams.earlierPath());
    ComparisonSummary summary;
    ASSERT_TRUE(compare(exams, KeyChoice::ExamNumber, &summary).ok());
    EXPECT_EQ(fileBytes(exams.earlierPath()), earlierBytes);
    Database &db = exams.current().db();
    // The rows of a comparison that succeeded. Each refusal below must leave exactly these.
    const QStringList kept = rowTexts(db, "SELECT * FROM Grjtb");

    const QString dir = exams.current().dir();
    QFile foreign(dir + "/foreign.dat");
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // Enough bytes to look like a file of some size, but no database under any key.
    foreign.write(QByteArray(40000, 'x'));
    foreign.close();

    const QString otherKey = dir + "/other-key";
    // A second folder with its own settings yields a genuine database under another key. It must
    // be refused with the same message as a file that is no database at all.
    QDir().mkpath(otherKey);
    {
        // The inner block closes the file, which writes it out before the Session below reads the
        // key from it.
        QFile ini(otherKey + "/tessarin.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[database]\nkey=another\n");
    }
    {
        Session session(otherKey);
        ASSERT_TRUE(createDatabase(session.databasePath(), session.settings().databaseKey).ok());
    }

    const QString unranked = dir + "/unranked.dat";
    ASSERT_TRUE(backupDatabase(exams.earlier().session(), unranked).ok());
    {
        // The block ends the connection to the copy, so the change is complete and the file is
        // free when the comparison opens it.
        Status opened;
        auto copy = Database::open(unranked, "quorvida", &opened);
        ASSERT_TRUE(copy);
        // The table of totals stays and just its ranks are emptied: having the table is not enough
        // to be compared.
        ASSERT_TRUE(copy->exec("UPDATE Zfmcb SET 片名次 = NULL").ok());
    }
    const QString noSubjects = dir + "/no-common.dat";
    ASSERT_TRUE(backupDatabase(exams.earlier().session(), noSubjects).ok());
    {
        Status opened;
        auto copy = Database::open(noSubjects, "quorvida", &opened);
        ASSERT_TRUE(copy);
        // Each subject name gets one more character, so that none is the same in both exams while
        // the scores remain.
        ASSERT_TRUE(copy->exec("UPDATE Kmszb SET 科目名称 = 科目名称 || '二'").ok());
    }

    const struct
    {
        QString file;
        const char *message;
    } refusals[] = {
        {foreign.fileName(), "不是本系统的数据库文件，或者数据库密码不正确"},
        {otherKey + "/data.dat", "不是本系统的数据库文件，或者数据库密码不正确"},
        {unranked, "上次考试还没有统计个人总分和排名！"},
        {noSubjects, "两次考试没有相同的科目，无法比较！"},
        {exams.current().session().databasePath(), "就是正在使用的本次考试"},
        {dir + "/missing.dat", "不存在"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.file.toStdString());
        // missing.dat does not exist and has no bytes to keep; an empty array skips the byte check
        // for it.
        const QByteArray bytes = QFileInfo::exists(r.file) ? fileBytes(r.file) : QByteArray();
        // The loop uses one session and one summary throughout, so a refusal must not disturb the
        // next call either.
        const Status s = compareWithEarlierExam(exams.current().session(), r.file, KeyChoice::Auto, &summary);
        ASSERT_FALSE(s.ok());
        EXPECT_TRUE(s.message().contains(QString::fromUtf8(r.message))) << s.message().toStdString();
        // The closing sentence tells the user that nothing was done, and it is the same for each
        // refusal, whatever the reason.
        EXPECT_TRUE(s.message().endsWith("没有进行比较。"));
        if (!bytes.isEmpty()) {
            EXPECT_EQ(fileBytes(r.file), bytes);
        }
        EXPECT_EQ(rowTexts(db, "SELECT * FROM Grjtb"), kept);
    }

    // This exam without ranked totals is refused as well.
    ASSERT_TRUE(db.exec("DROP TABLE Zfmcb").ok());
    const Status s = compare(exams, KeyChoice::Auto, &summary);
    EXPECT_EQ(s.message(), "本次考试还没有统计个人总分和排名！\r\n\r\n没有进行比较。");
}

// The report gains its section only once a comparison exists.
TEST(ExamComparison, ReportSectionFromTheComparison)
{
    TwoExams exams;
    Session &session = exams.current().session();
    ASSERT_TRUE(session.loadSubjects().ok());
    // Returns the blocks from the section's own level 1 heading up to the next heading of level 1;
    // deeper headings do not end it. An empty list means the report has no such section.
    auto sectionOf = [&](const QString &school) {
        ReportOptions options;
        options.school = school;
        ReportPlan plan;
        const Status s = buildReportPlan(exams.current().db(), session.subjects(), options, &plan);
        EXPECT_TRUE(s.ok()) << s.message().toStdString();
        QList<ReportBlock> section;
        bool inside = false;
        for (const ReportBlock &block : plan.blocks) {
            if (block.kind == ReportBlock::Kind::Heading && block.level == 1)
                inside = block.text == "五、与上次考试比较";
            if (inside)
                section << block;
        }
        return section;
    };
    EXPECT_TRUE(sectionOf({}).isEmpty());

    ComparisonSummary summary;
    ASSERT_TRUE(compare(exams, KeyChoice::SchoolName, &summary).ok());
    QList<ReportTable> tables;
    for (const ReportBlock &block : sectionOf({})) {
        if (block.kind == ReportBlock::Kind::Table)
            tables << block.table;
    }
    // In order: the change of rank, the change of 比均率, and the students who rose.
    ASSERT_EQ(tables.size(), 3);
    EXPECT_EQ(tables[0].header, QStringList({"学校", "语文", "数学", "总分"}));
    // 0 and an empty cell differ: 一中 kept its ranks, while 三中 has no earlier rank to compare with.
    EXPECT_EQ(tables[0].rows,
              QList<QStringList>({{"一中", "0", "0", "0"}, {"三中", "", "", ""}, {"二中", "0", "-1", "-1"}}));
    // Stored values are printed with two decimals, so 0.3 becomes 0.30 and -9.4 becomes -9.40.
    EXPECT_EQ(tables[1].rows[0], QStringList({"一中", "0.30", "-9.40", "-2.75"}));
    // Only 张三 rose in 片名次 (2 -> 1).
    EXPECT_EQ(tables[2].rows, QList<QStringList>({{"一中", "1班", "001", "张三", "2", "1", "1"}}));

    tables.clear();
    for (const ReportBlock &block : sectionOf("二中")) {
        if (block.kind == ReportBlock::Kind::Table)
            tables << block.table;
    }
    // A table without rows is left out altogether, so two are expected here and not three.
    ASSERT_EQ(tables.size(), 2); // no student of 二中 rose
    // In the report of one school the rows are its classes, where the region's report has schools.
    EXPECT_EQ(tables[0].header, QStringList({"班级", "语文", "数学", "总分"}));
}

// The chart kind 进退步: the schools' (classes') change, best first, empty last.
TEST(ExamComparison, ProgressChartBestFirst)
{
    TwoExams exams;
    Comparison chart;
    EXPECT_TRUE(loadProgressChart(exams.current().db(), {}, &chart).message().contains("请先在“与往次考试比较”中比较"));
    ComparisonSummary summary;
    ASSERT_TRUE(compare(exams, KeyChoice::ExamNumber, &summary).ok());

    // The `false` asks for schools; `true`, further down, asks for the classes of the school named
    // after it.
    ASSERT_TRUE(
        loadProgressChart(exams.current().db(), {"数学", false, {}, ProgressMeasure::RatioChange}, &chart).ok());
    EXPECT_EQ(chart.names, QStringList({"二中", "一中", "三中"}));
    ASSERT_EQ(chart.values.size(), 3);
    EXPECT_DOUBLE_EQ(chart.values[0], 14.1);
    EXPECT_DOUBLE_EQ(chart.values[1], -9.4);
    // NaN marks a school without a change. It is equal to nothing, itself included, so isnan has
    // to be used here.
    EXPECT_TRUE(std::isnan(chart.values[2]));
    EXPECT_EQ(chart.ranks, QList<int>({3, 1, 2})); // this exam's ranks
    EXPECT_EQ(chart.measureName, "比均率进退");

    // An empty subject stands for the total. 1班 stays at rank 2 and 2班 at rank 1, so both changes
    // are 0 and the sort must not swap equal entries.
    ASSERT_TRUE(loadProgressChart(exams.current().db(), {{}, true, "一中", ProgressMeasure::RankChange}, &chart).ok());
    EXPECT_EQ(chart.names, QStringList({"1班", "2班"})); // both kept their place: table order
    EXPECT_EQ(chart.title, "一中各班总分排名进退（与上次考试比较）");
}

TEST(ExamComparison, StandardScoresOverThePresentValues)
{
    const double none = std::nan("");
    // A missing value keeps its place in the list but is left out of the mean and the spread. The
    // nine others have a mean of 1339 / 9 = 148.78 and a standard deviation of 25.52 when divided
    // by n, so 180 gives 31.22 / 25.52 = 1.22. Dividing by n - 1 would give 1.15. Results are
    // rounded to two decimals.
    const std::vector<double> z = standardScores({180, 130, none, 175, 130, 176, 165, 140, 100, 143});
    const std::vector<double> expected = {1.22, -0.74, none, 1.03, -0.74, 1.07, 0.64, -0.34, -1.91, -0.23};
    ASSERT_EQ(z.size(), expected.size());
    for (size_t i = 0; i < z.size(); ++i) {
        SCOPED_TRACE(i);
        // Checked apart from the value, since an equality check would fail for two NaN.
        EXPECT_EQ(std::isnan(z[i]), std::isnan(expected[i]));
        if (!std::isnan(expected[i])) {
            EXPECT_DOUBLE_EQ(z[i], expected[i]);
        }
    }
    // No spread, one value, nothing: no standard score at all.
    for (const std::vector<double> &values : {std::vector<double>{90, 90}, {90}, {}}) {
        // Two equal values or a single one have a spread of 0, by which nothing can be divided, so
        // NaN says that there is no score. A result of 0 would wrongly read as average.
        for (const double v : standardScores(values))
            EXPECT_TRUE(std::isnan(v));
    }
}

// 比均率 is the exact quotient of two stored values rounded at two decimals:
// exact halves go up even where the binary quotient falls just below one.
TEST(ExamComparison, RatioToRegionIsTheExactQuotientRounded)
{
    // 50.01 / 40.00 is exactly 125.025 percent and must give 125.03, not 125.02. The quotients
    // 13.75 and -6.25 come out even and must not be moved by the rounding.
    const struct
    {
        double value, region, ratio;
    } cases[] = {
        {50.01, 40.00, 125.03}, {80.00, 64.00, 125.00},  {2.00, 3.00, 66.67}, {1.00, 3.00, 33.33},
        {1.1, 8.00, 13.75},     {655.5, 600.12, 109.23}, {0, 72.5, 0},        {-3.75, 60.00, -6.25},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ratioToRegion(c.value, c.region), c.ratio) << c.value << " / " << c.region;
    // Without a region's value above zero to divide by, or with either value missing, there is no
    // ratio; NaN is passed on rather than 0.
    EXPECT_TRUE(std::isnan(ratioToRegion(72.5, 0)));
    EXPECT_TRUE(std::isnan(ratioToRegion(std::nan(""), 72.5)));
    EXPECT_TRUE(std::isnan(ratioToRegion(72.5, std::nan(""))));
}

TEST(ExamArchive, NamesThatCannotBeFileNamesAreRefused)
{
    // Separators and the names . and .. would lead to another folder. CON, nul and com1 are device
    // names on Windows, in any case and even with an extension. A dot at the end, a blank at the
    // start and a tab are refused as well.
    for (const char *name :
         {"", "  ", "a/b", "a\\b", "..", ".", "CON", "nul.txt", "com1", "a:b", "a*", "期中.", " 期中", "x\ty"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(checkArchiveName(QString::fromUtf8(name)).ok());
    }
    // CONSOLE merely begins with a device name. Inner blanks, brackets and Chinese characters are
    // allowed.
    for (const char *name : {"2026年秋季期中考试", "期中 (一)", "CONSOLE", "第1次"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(checkArchiveName(QString::fromUtf8(name)).ok());
    }
    // Each of these 51 characters would be fine alone; the name is refused for its length.
    EXPECT_FALSE(checkArchiveName(QString(51, QChar(u'考'))).ok());
}

// An archive is a copy under the same key with its name and time inside; an
// existing name is replaced only when asked.
TEST(ExamArchive, ArchiveListAndResolve)
{
    TwoExams exams;
    Session &session = exams.current().session();
    // A fixed time, so that the label can be compared exactly and the order of the list is known.
    const QDateTime first(QDate(2026, 4, 20), QTime(9, 30, 0));
    ASSERT_TRUE(archiveExam(session, "期中", false, first).ok());
    const QString path = archivePath(session, "期中");
    EXPECT_TRUE(path.endsWith("/历次考试/期中.dat"));
    {
        Status opened;
        auto copy = Database::open(path, "quorvida", &opened, Database::OpenMode::ReadOnly);
        ASSERT_TRUE(copy) << opened.message().toStdString();
        const ExamLabel label = readExamLabel(*copy, path);
        EXPECT_EQ(label.name, "期中");
        EXPECT_EQ(label.time, first);
        EXPECT_EQ(scalar(*copy, "SELECT count(*) FROM Zfmcb").toInt(), 9);
    }
    EXPECT_FALSE(exams.current().db().tableExists("Kscdb")); // the label is in the copy only

    const QByteArray bytes = fileBytes(path);
    // No time is passed here; the call must be refused before anything is written, which the
    // unchanged bytes confirm.
    Status again = archiveExam(session, "期中", false);
    EXPECT_EQ(again.message(), archiveExistsMessage("期中"));
    EXPECT_EQ(fileBytes(path), bytes);
    ASSERT_TRUE(archiveExam(session, "期末", false, first.addDays(60)).ok());
    // Replacing gives 期中 a new time, 21 March instead of 20 April, and so the file must differ. It
    // still comes before 期末, which is dated 19 June.
    ASSERT_TRUE(archiveExam(session, "期中", true, first.addDays(-30)).ok());
    EXPECT_NE(fileBytes(path), bytes);

    // A backup dropped into the folder by hand lists with its file's time.
    ASSERT_TRUE(backupDatabase(exams.earlier().session(), archiveFolder(session) + "/上学期.dat").ok());
    QFile junk(archiveFolder(session) + "/坏文件.dat");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();

    const QList<ArchivedExam> list = listArchives(session);
    ASSERT_EQ(list.size(), 4);
    QStringList lines;
    for (const ArchivedExam &exam : list)
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(exam.name)
                     .arg(exam.students)
                     .arg(exam.subjects)
                     .arg(exam.problem.isEmpty() ? "" : "!");
    // Just these two have fixed places, the older one first. The backup copied in by hand takes
    // its file's time, which depends on when the test runs, so the other entries are searched for
    // anywhere in the list.
    EXPECT_EQ(lines.mid(0, 2), QStringList({"期中|9|2|", "期末|9|2|"}));
    EXPECT_TRUE(lines.contains("上学期|7|3|"));
    // A file that cannot be read is listed with -1 for both counts and a problem text, instead of
    // being dropped or failing the whole list.
    EXPECT_TRUE(lines.contains("坏文件|-1|-1|!"));

    QString resolved;
    // A name leads to the archive's path, while the path of an existing file is returned as it is.
    // Anything else is an error.
    ASSERT_TRUE(resolveExam(session, "期末", &resolved).ok());
    EXPECT_EQ(resolved, archivePath(session, "期末"));
    ASSERT_TRUE(resolveExam(session, exams.earlierPath(), &resolved).ok());
    EXPECT_EQ(resolved, exams.earlierPath());
    EXPECT_FALSE(resolveExam(session, "期初", &resolved).ok());
}

TEST(CompareCommands, ArchiveArchivesAndCompare)
{
    TwoExams exams;
    const QString dir = exams.current().dir();
    // The commands build on each other in one folder, so their order matters. Before any
    // comparison the query has no table to show and must fail.
    CliRun run = runCli(dir, {"query", "compare", "个人"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("没有数据！"));
    run = runCli(dir, {"archive", "期中"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = runCli(dir, {"archive", "期中"});
    EXPECT_EQ(run.exitCode, 1);
    // The refusal names the option that allows replacing, which the next call uses.
    EXPECT_TRUE(run.err.contains("--force"));
    run = runCli(dir, {"archive", "期中", "--force"});
    EXPECT_EQ(run.exitCode, 0);
    run = runCli(dir, {"archive", "a/b"});
    EXPECT_EQ(run.exitCode, 1);

    run = runCli(dir, {"archives"});
    ASSERT_EQ(run.exitCode, 0);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // The header and one archive: the forced run replaced the file and did not add a second.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "名称\t存档时间\t学生数\t科目数");
    EXPECT_TRUE(lines[1].startsWith("期中\t"));
    EXPECT_TRUE(lines[1].endsWith("\t9\t2"));

    run = runCli(dir, {"compare", exams.earlierPath(), "--by", "学校班级姓名"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // 4 is also the number of personal rows expected for this key in the table test above.
    EXPECT_TRUE(run.out.contains("按学校班级姓名匹配了 4 名学生")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("只有一次考试有的科目没有比较：物理。"));
    run = runCli(dir, {"query", "compare", "未匹配", "--school", "一中"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Carriage returns are removed, so the check holds for either kind of line end. Of the
    // unmatched students, the four of 一中 remain, two from each exam, in their stored order.
    EXPECT_EQ(
        QString(run.out).remove(QLatin1Char('\r')).split('\n', Qt::SkipEmptyParts),
        QStringList({"考试,学校,班级,考号,姓名,原因", "本次,一中,1班,003,王五,无对应", "本次,一中,2班,006,孙捌,无对应",
                     "上次,一中,2班,003,王五,无对应", "上次,一中,2班,006,孙八,无对应"}));
    run = runCli(dir, {"query", "compare", "个人"});
    ASSERT_EQ(run.exitCode, 0);
    // The header and the 4 matched students.
    EXPECT_EQ(run.out.split('\n', Qt::SkipEmptyParts).size(), 5);
    // 全体 is not one of the tables that can be queried.
    EXPECT_EQ(runCli(dir, {"query", "compare", "全体"}).exitCode, 1);

    const QString out = dir + "/导出";
    QDir().mkpath(out);
    run = runCli(dir, {"export-all", out});
    EXPECT_TRUE(run.out.contains("进退步分析表")) << run.out.toStdString() << run.err.toStdString();
    // The pattern leaves the extension open, as just the workbook's name matters here.
    const QStringList workbooks = QDir(out).entryList({"进退步分析表.*"});
    ASSERT_EQ(workbooks.size(), 1);
    EXPECT_EQ(sheetNamesOf(out + "/" + workbooks[0]),
              QStringList({"个人进退步", "学校进退步", "班级进退步", "未匹配学生"}));

    // The archive is a file of its own and may be compared, while the database in use itself is
    // refused.
    run = runCli(dir, {"compare", "期中"}); // this exam against its own archive
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("与“期中”的比较完成！"));
    run = runCli(dir, {"compare", "期初"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("没有名为“期初”的存档考试"));
    // 姓名 alone is not one of the three keys, so the command answers with its usage text.
    run = runCli(dir, {"compare", "期中", "--by", "姓名"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("用法"));
}
