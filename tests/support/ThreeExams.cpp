/*
 * Fills three separate stores with the same three classes and archives the two earlier exams
 * through their own sessions. Each store is analysed by fillExam first, so the archives are taken
 * from exams whose results are already calculated. The current exam stays a live store, while the
 * earlier ones are handed out as paths of archived copies.
 */
#include "ThreeExams.h"

#include "SampleRegion.h"

#include "compare/ExamArchive.h"

#include <gtest/gtest.h>

namespace tessarin::test {

namespace {

QString archived(TempStore &store, const QString &name)
{
    const Status s = archiveExam(store.session(), name, false);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    return archivePath(store.session(), name);
}

} // namespace

ThreeExams::ThreeExams()
{
    const QList<ExamClass> classes{{"一中", "1班", {"甲", "乙", "丙"}, "丁"},
                                   {"一中", "2班", {"甲", "乙", "丙"}, "戊"},
                                   {"二中", "1班", {"己", "庚", "辛"}, "壬"}};
    // The totals of 001 run 240, 130 and 255 over the three exams; the middle one covers two
    // subjects only.
    fillExam(m_monthly.db(), {subject("语文", 100, 85, 60), subject("数学", 100, 85, 60), subject("物理", 100, 85, 60)},
             classes,
             {{"001", "张三", "一中", "1班", {90, 80, 70}},
              {"002", "李四", "一中", "1班", {80, 70, 60}},
              {"003", "王五", "一中", "2班", {70, 90, 50}},
              {"004", "赵六", "二中", "1班", {60, 60, 80}},
              {"005", "张三", "二中", "1班", {50, 50, 50}}});
    // The null 数学 score still leaves 王五 counted as present in 2班.
    fillExam(m_midterm.db(), {subject("语文", 100, 85, 60), subject("数学", 100, 85, 60)}, classes,
             {{"001", "张三", "一中", "1班", {70, 60}},
              {"003", "王五", "一中", "2班", {80, QVariant()}},
              {"004", "赵六", "二中", "1班", {90, 90}}});
    fillExam(m_current.db(), {subject("语文", 100, 85, 60), subject("数学", 100, 85, 60), subject("物理", 100, 85, 60)},
             classes,
             {{"001", "张三", "一中", "1班", {95, 85, 75}},
              {"002", "李四", "一中", "1班", {85, 95, 65}},
              {"003", "王五", "一中", "2班", {60, 70, 90}},
              {"004", "赵六", "二中", "1班", {75, 75, 75}},
              {"005", "张三", "二中", "1班", {50, 50, 50}}});
    // Must follow the fillExam calls, since archiving works on the store as it is now.
    m_monthlyPath = archived(m_monthly, QStringLiteral("月考"));
    m_midtermPath = archived(m_midterm, QStringLiteral("期中"));
}

} // namespace tessarin::test
