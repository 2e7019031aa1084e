#include "ThreeExams.h"

#include "compare/ExamTrend.h"
#include "store/Session.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tessarin;
using namespace tessarin::test;

namespace {

const double Gap = std::nan("");

class ExamTrendTest : public ::testing::Test
{
  protected:
    // The exams are built once for the suite: no test writes them.
    static void SetUpTestSuite() { shared = new ThreeExams; }
    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }

    // 月考, 期中, then this exam, read as the window and the command line read them.
    void SetUp() override
    {
        for (const QString &path : {exams.monthlyPath(), exams.midtermPath()}) {
            auto exam = std::make_unique<TrendExam>();
            const Status s = readEarlierTrendExam(session(), path, exam.get());
            ASSERT_TRUE(s.ok()) << s.message().toStdString();
            read.push_back(std::move(exam));
        }
        auto current = std::make_unique<TrendExam>();
        const Status s = readCurrentTrendExam(session(), current.get());
        ASSERT_TRUE(s.ok()) << s.message().toStdString();
        read.push_back(std::move(current));
    }

    Session &session() { return exams.current().session(); }
    std::vector<const TrendExam *> all() const
    {
        std::vector<const TrendExam *> list;
        for (const auto &exam : read)
            list.push_back(exam.get());
        return list;
    }
    Status trend(const TrendRequest &request, Trend *out) const { return buildTrend(all(), request, out); }

    static inline ThreeExams *shared = nullptr;
    ThreeExams &exams = *shared;
    std::vector<std::unique_ptr<TrendExam>> read;
};

// The series as "name: v1 v2 v3", a gap as "-".
QStringList seriesTexts(const Trend &trend)
{
    QStringList texts;
    for (const TrendSeries &s : trend.series) {
        QStringList values;
        for (const double v : s.values)
            values << (std::isnan(v) ? QStringLiteral("-") : QString::number(v, 'g', 10));
        texts << s.name + QStringLiteral(": ") + values.join(QLatin1Char(' '));
    }
    return texts;
}

TrendRequest studentRequest(const char *student, TrendMeasure measure)
{
    TrendRequest r;
    r.target = TrendTarget::Student;
    r.student = QString::fromUtf8(student);
    r.measure = measure;
    return r;
}

TrendRequest groupRequest(const char *school, const char *cls, TrendMeasure measure)
{
    TrendRequest r;
    r.target = cls ? TrendTarget::Class : TrendTarget::School;
    r.school = QString::fromUtf8(school);
    r.className = QString::fromUtf8(cls ? cls : "");
    r.measure = measure;
    return r;
}

} // namespace

// Every series against values worked out by hand from the three exams' scores.
// A student absent from an exam, a subject an exam lacks and an empty rank all
// leave gaps, never zeros; 比均率 is the score (平均分) / the region's 平均分 × 100,
// 总分 against the sum of the region's subject averages. In 期中 王五 sat 数学
// without a score: the region's 数学 average is 150 / 3 = 50, the 总分 average
// 80 + 50 = 130, and 王五 (like 一中 2班, his only class) has no total rank.
TEST_F(ExamTrendTest, SeriesAgainstHandComputedValues)
{
    const struct
    {
        const char *what;
        TrendRequest request;
        QString title;
        QStringList series;
    } cases[] = {
        {"张三 by 考号, ranks",
         studentRequest("001", TrendMeasure::Rank),
         "张三（一中 1班，考号 001）历次片名次",
         {"总分: 1 2 1", "语文: 1 3 1", "数学: 2 2 2", "物理: 2 - 2"}},
        {"张三 by 考号, ratios",
         studentRequest("001", TrendMeasure::Ratio),
         "张三（一中 1班，考号 001）历次比均率",
         {"总分: 118.81 100 116.44", "语文: 128.57 87.5 130.14", "数学: 114.29 120 113.33", "物理: 112.9 - 105.63"}},
        {"李四, absent from 期中, found by 姓名",
         studentRequest("李四", TrendMeasure::Rank),
         "李四（一中 1班，考号 002）历次片名次",
         {"总分: 2 - 2", "语文: 2 - 2", "数学: 3 - 1", "物理: 3 - 4"}},
        {"王五, no 数学 score in 期中",
         studentRequest("003", TrendMeasure::Rank),
         "王五（一中 2班，考号 003）历次片名次",
         {"总分: 2 - 4", "语文: 3 2 4", "数学: 1 - 4", "物理: 4 - 1"}},
        {"一中 ranks among the schools",
         groupRequest("一中", nullptr, TrendMeasure::Rank),
         "一中历次排名",
         {"总分: 1 2 1", "语文: 1 2 1", "数学: 1 2 1", "物理: 2 - 1"}},
        {"一中 ratios",
         groupRequest("一中", nullptr, TrendMeasure::Ratio),
         "一中历次比均率",
         {"总分: 108.91 80.77 109.59", "语文: 114.29 93.75 109.59", "数学: 114.29 60 111.11", "物理: 96.77 - 107.99"}},
        {"一中 2班 ranks among the classes",
         groupRequest("一中", "2班", TrendMeasure::Rank),
         "一中 2班历次排名",
         {"总分: 2 - 2", "语文: 2 2 3", "数学: 1 - 2", "物理: 3 - 1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Trend t;
        const Status s = trend(c.request, &t);
        ASSERT_TRUE(s.ok()) << s.message().toStdString();
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.exams, QStringList({"月考", "期中", "本次考试"}));
        EXPECT_EQ(seriesTexts(t), c.series);
        EXPECT_EQ(t.lowerIsBetter, c.request.measure == TrendMeasure::Rank);
    }
}

// Auto matching finds every student of this exam by 考号 in 月考 but only three
// of five in 期中, where it falls back to (学校, 姓名); the chart says so.
TEST_F(ExamTrendTest, SaysWhichKeyMatchedEachExam)
{
    Trend t;
    ASSERT_TRUE(trend(studentRequest("002", TrendMeasure::Rank), &t).ok());
    EXPECT_EQ(t.note, QStringLiteral("学生的匹配：月考按考号；期中按学校姓名（未找到）"));
    ASSERT_TRUE(trend(groupRequest("二中", nullptr, TrendMeasure::Rank), &t).ok());
    EXPECT_TRUE(t.note.isEmpty());
}

TEST_F(ExamTrendTest, RefusesWhatItCannotDraw)
{
    const struct
    {
        const char *what;
        TrendRequest request;
        const char *message;
    } cases[] = {
        {"a name two students share", studentRequest("张三", TrendMeasure::Rank),
         "本次考试有 2 名学生的姓名是“张三”：张三（一中 1班，考号 001）；张三（二中 1班，考号 005）。\r\n\r\n"
         "请输入其中一名学生的考号！"},
        {"nobody", studentRequest("999", TrendMeasure::Rank), "本次考试没有考号或姓名为“999”的学生！"},
        {"no text", studentRequest(" ", TrendMeasure::Rank), "请输入学生的考号或姓名！"},
        {"no such school", groupRequest("九中", nullptr, TrendMeasure::Rank), "本次考试没有“九中”这所学校！"},
        {"no such class", groupRequest("二中", "2班", TrendMeasure::Ratio), "本次考试的“二中”没有“2班”这个班级！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Trend t;
        const Status s = trend(c.request, &t);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.message(), QString::fromUtf8(c.message));
    }

    // More than ten earlier exams, and one exam chosen twice.
    std::vector<const TrendExam *> eleven(11, read[0].get());
    eleven.push_back(read[2].get());
    Trend t;
    EXPECT_EQ(buildTrend(eleven, studentRequest("001", TrendMeasure::Rank), &t).message(),
              QStringLiteral("最多只能选择 10 次往次考试（选了 11 次）！"));
    EXPECT_EQ(buildTrend({read[1].get(), read[1].get(), read[2].get()}, studentRequest("001", TrendMeasure::Rank), &t)
                  .message(),
              QStringLiteral("考试“期中”选了两次！"));
}

// An earlier exam is refused as the comparison refuses it, and never written.
TEST_F(ExamTrendTest, EarlierExamsAreReadOnlyAndCheckedLikeTheComparison)
{
    QFile file(exams.midtermPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    Trend t;
    ASSERT_TRUE(trend(studentRequest("001", TrendMeasure::Ratio), &t).ok());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    TrendExam exam;
    EXPECT_FALSE(readEarlierTrendExam(session(), session().databasePath(), &exam).ok()); // data.dat itself
    const QString foreign = exams.current().dir() + QStringLiteral("/foreign.dat");
    QFile text(foreign);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    const Status s = readEarlierTrendExam(session(), foreign, &exam);
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(s.message().isEmpty());
}

// tessarin-cli trend draws the chart as a PNG, earlier exams in the order
// given, and writes nothing when it refuses.
TEST_F(ExamTrendTest, CommandLineWritesAPngOrNothing)
{
    const QString dir = exams.current().dir();
    const QString png = dir + QStringLiteral("/趋势.png");
    CliRun run = runCli(dir, {"trend", "--student", "001", exams.monthlyPath(), exams.midtermPath(), "--png", png,
                              "--measure", "比均率"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("张三（一中 1班，考号 001）历次比均率")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("月考按考号")));
    QFile picture(png);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    const QByteArray bytes = picture.readAll();
    picture.close();
    // A whole PNG: the signature, an image header of a chart's size, the end chunk.
    ASSERT_GT(bytes.size(), 1000);
    EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(bytes.mid(12, 4), QByteArray("IHDR"));
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData() + 16), 900u);
    EXPECT_EQ(bytes.right(8).left(4), QByteArray("IEND"));
    QFile::remove(png);

    QStringList eleven{"trend", "--school", "一中", "--png", png};
    for (int i = 0; i < 11; ++i)
        eleven << exams.monthlyPath();
    const struct
    {
        const char *what;
        QStringList args;
        const char *message;
    } refusals[] = {
        {"a missing student",
         {"trend", "--student", "999", exams.monthlyPath(), "--png", png},
         "没有考号或姓名为“999”"},
        {"a missing class",
         {"trend", "--school", "一中", "--class", "9班", exams.monthlyPath(), "--png", png},
         "没有“9班”这个班级"},
        {"a bad exam", {"trend", "--school", "一中", "无此考试", "--png", png}, "无此考试"},
        {"more than ten exams", eleven, "最多只能选择 10 次往次考试"},
        {"no exam", {"trend", "--school", "一中", "--png", png}, "用法"},
        {"a student and a school", {"trend", "--student", "001", "--school", "一中", "月考", "--png", png}, "用法"},
        {"a bad measure", {"trend", "--school", "一中", "月考", "--png", png, "--measure", "分数"}, "用法"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.what);
        run = runCli(dir, r.args);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.message))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(png));
    }
}
