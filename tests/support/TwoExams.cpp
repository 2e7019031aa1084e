/*
 * Turns short literal tables of classes and students into analysed exams. fillExam writes the
 * subjects, then the class records with counted heads, then the score rows, and finally runs the
 * analysis over them. TwoExams does this for two independent stores, and rowTexts flattens query
 * results into strings that a test can compare in one go.
 */
#include "TwoExams.h"

#include "SampleRegion.h"

#include "stats/AnalysisRun.h"

#include <gtest/gtest.h>

namespace tessarin::test {

// Returns void because the ASSERT macros need it. A failed assertion leaves only this function, so
// the calling constructor continues with an unfinished exam.
void fillExam(Database &db, const SubjectList &subjects, const QList<ExamClass> &classes,
              const QList<ExamStudent> &students)
{
    SampleRegion region(db);
    // Comes before any rows, because setting the subjects rebuilds the tables that hold them.
    region.setSubjects(subjects);
    for (const ExamClass &c : classes) {
        int present = 0;
        // School and class must both match, since 1班 occurs in more than one school. Rows are
        // counted, not distinct numbers: 二中 1班 of the current exam has 4 with 007 twice, so its 语文
        // average is (60+88+70+50)/4 = 67.
        for (const ExamStudent &s : students)
            present += QString::fromUtf8(s.school) == QString::fromUtf8(c.school) &&
                       QString::fromUtf8(s.cls) == QString::fromUtf8(c.cls);
        // The same count serves as enrolled, evaluated and sat, so the basis chosen below does not
        // change the divisor.
        region.addClass(c.school, c.cls, present, present, present, c.teachers, c.head);
    }
    for (const ExamStudent &s : students)
        region.addStudent(s.school, s.cls, s.number, s.name, s.scores);
    RunOptions options;
    options.basis = HeadCountBasis::Sat;
    options.items = {RunItem::Region,     RunItem::School,    RunItem::Class,      RunItem::SchoolTotal,
                     RunItem::ClassTotal, RunItem::TotalRank, RunItem::SubjectRank};
    ASSERT_TRUE(checkRun(db, options).ok());
    const Status s = runAnalysis(db, subjects, options, {});
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
}

TwoExams::TwoExams()
{
    fillExam(m_earlier.db(), {subject("语文", 100, 85, 60), subject("数学", 100, 85, 60), subject("物理", 100, 85, 60)},
             {{"一中", "1班", {"甲", "乙", "丙"}, "丁"},
              {"一中", "2班", {"甲", "乙", "丙"}, "戊"},
              {"二中", "1班", {"己", "庚", "辛"}, "壬"}},
             {{"001", "张三", "一中", "1班", {90, 80, 70}},
              {"002", "李四", "一中", "1班", {80, 70, 60}},
              {"003", "王五", "一中", "2班", {70, 90, 50}},
              {"004", "赵六", "二中", "1班", {60, 60, 80}},
              {"005", "钱七", "二中", "1班", {50, 40, 30}},
              {"006", "孙八", "一中", "2班", {85, 85, 85}},
              {"007", "周九", "二中", "1班", {75, 65, 55}}});
    // The teachers differ in every class from the earlier exam, so a test can tell which exam a
    // name came from.
    fillExam(m_current.db(), {subject("语文", 100, 85, 60), subject("数学", 100, 85, 60)},
             {{"一中", "1班", {"一甲", "一乙"}, "一丙"},
              {"一中", "2班", {"二甲", "二乙"}, "二丙"},
              {"二中", "1班", {"三甲", "三乙"}, "三丙"},
              {"三中", "1班", {"四甲", "四乙"}, "四丙"}},
             {{"001", "张三", "一中", "1班", {95, 85}},
              {"002", "李四", "一中", "1班", {70, 60}},
              {"003", "王五", "一中", "1班", {80, 95}},
              {"004", "赵六", "二中", "1班", {60, 70}},
              {"008", "郑十一", "二中", "1班", {88, 88}},
              {"006", "孙捌", "一中", "2班", {85, 80}},
              {"007", "周九", "二中", "1班", {70, 70}},
              {"007", "吴十", "二中", "1班", {50, 50}},
              {"009", "冯十二", "三中", "1班", {66, 77}}});
}

QStringList rowTexts(Database &db, const QString &sql)
{
    RecordSet rows;
    const Status s = db.query(sql, {}, &rows);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList values;
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QVariant &v = rows.value(r, c);
            // Tested first, because a null value can still carry a number type and would otherwise
            // print as 0.
            if (v.isNull())
                values << QString();
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
                values << QString::number(v.toDouble(), 'g', 10);
            else
                values << v.toString();
        }
        // A null keeps its place: 67, null and "A" give "67||A".
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace tessarin::test
