#include "ExportData.h"
#include "GaokaoRegion.h"
#include "TestData.h"

#include "store/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The output of one of poppler's tools (poppler-utils) on a file.
QString poppler(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString()
                      << " failed (poppler-utils installed?): " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A demo region of three schools, analysed by the batch tool; its report is
// read back by pdftotext, pdfinfo and pdffonts.
class ReportPdf : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        const CliRun demo = runCli(dir->path(), {"demo", "--schools", "3", "--classes", "2", "--students", "180"});
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        session = std::make_unique<Session>(dir->path());
        ASSERT_TRUE(session->openConnection().ok());
    }
    QStringList column(const QString &sql) { return columnTexts(session->db(), sql); }

    static QTemporaryDir *dir;
    std::unique_ptr<Session> session;
};

QTemporaryDir *ReportPdf::dir = nullptr;

TEST_F(ReportPdf, RegionReportShowsEverySubjectSchoolAndRegionAverage)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the PDF is read back with poppler's tools, which are Linux programs";
#endif
    const QString pdf = dir->filePath("报告.pdf");
    const CliRun run = runCli(dir->path(), {"report", pdf, "--title", "2026年秋季期末联考质量分析"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Title, table of contents, the region's rates with the first subject
    // under them (that page would be less than a third full) running on to
    // the next, then a page per subject (its tables and both charts), the
    // total: its tables and three charts take two pages, the admission lines,
    // the paper analysis: its introduction, then a page per subject, and the
    // value-added evaluation: the schools with their ranking, then each
    // school's classes.
    const QStringList subjects = column("SELECT 科目名称 FROM Kmszb");
    ASSERT_EQ(subjects.size(), 9);
    const int expectedPages = 1 + 1 + 2 + (int(subjects.size()) - 1) + 2 + 1 + 1 + int(subjects.size()) + 2;
    EXPECT_TRUE(run.out.contains(QStringLiteral("：%1 页").arg(expectedPages))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("正在整理语文")) << "progress";
    EXPECT_TRUE(
        poppler("pdfinfo", {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(expectedPages))));

    const QString text = poppler("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains("2026年秋季期末联考质量分析"));
    EXPECT_FALSE(text.contains("新高考")) << "a chapter of a 新高考 exam only";
    EXPECT_TRUE(text.contains(QStringLiteral("第 %1 页 / 共 %1 页").arg(expectedPages)));
    // The table of contents points at the pages the chapters start on.
    EXPECT_TRUE(text.contains(QRegularExpression("目\\s+录")));
    EXPECT_TRUE(text.contains(QRegularExpression("一、全片各科两率一分\\s+3\\n")));
    EXPECT_TRUE(text.contains(QRegularExpression("1\\. 语文\\s+3\\n")));
    EXPECT_TRUE(text.contains(QRegularExpression("2\\. 数学\\s+5\\n")));
    const int valueAddedPages = 2;
    // The pages after the admission lines' one: the paper analysis and the value added.
    const int paperPages = 1 + int(subjects.size()) + valueAddedPages;
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("三、总分分析\\s+%1\\n").arg(expectedPages - paperPages - 2))));
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("四、上线与临界生\\s+%1\\n").arg(expectedPages - paperPages))));
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("五、试卷分析\\s+%1\\n").arg(expectedPages - paperPages + 1))));
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral("六、增值评价\\s+%1\\n").arg(expectedPages - valueAddedPages + 1))));
    // The region's quality indicators of every subject and of the total, as stored.
    const QStringList indicators = column("SELECT printf('%d %.2f %.2f %.2f %.2f', 实考人数, 实考平均分, 标准差, 难度, "
                                          "区分度) FROM Pzlfxb");
    ASSERT_EQ(indicators.size(), 10);
    for (const QString &line : indicators) {
        const QRegularExpression row(QStringLiteral("全片\\s+") +
                                     line.split(' ').join(QStringLiteral("\\s+")).replace('.', QStringLiteral("\\.")));
        EXPECT_TRUE(text.contains(row)) << line.toStdString();
    }
    // Each admission line with the region's and the schools' counts.
    const QStringList reached =
        column("SELECT 名称 || ' ' || 实考人数 || ' ' || 上线人数 FROM Sxtjb WHERE 学校 = '全片'");
    ASSERT_EQ(reached.size(), 2);
    for (const QString &line : reached) {
        const QStringList parts = line.split(' ');
        EXPECT_TRUE(text.contains(parts[0]));
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("全片\\s+%1\\s+%2\\s").arg(parts[1], parts[2]))))
            << line.toStdString();
    }
    for (const QString &subject : subjects)
        EXPECT_TRUE(text.contains(subject)) << subject.toStdString();
    const QStringList schools = column("SELECT DISTINCT 学校 FROM Bjxxb");
    ASSERT_EQ(schools.size(), 3);
    for (const QString &school : schools)
        EXPECT_TRUE(text.contains(school)) << school.toStdString();
    // The region's averages exactly as stored, each on its subject's line.
    const QStringList averages = column("SELECT 科目 || ' ' || printf('%.2f', 平均分) FROM Pllyfb");
    ASSERT_EQ(averages.size(), 9);
    for (const QString &line : averages) {
        const QStringList parts = line.split(' ');
        const QRegularExpression row(
            QStringLiteral("%1\\s+\\d+\\s+\\d+\\s+\\d+\\s+%2\\s")
                .arg(QRegularExpression::escape(parts[0]), QRegularExpression::escape(parts[1])));
        EXPECT_TRUE(text.contains(row)) << line.toStdString();
    }

    // Every font is embedded, the Chinese one among them.
    const QString fonts = poppler("pdffonts", {pdf});
    const QRegularExpression fontLine(QStringLiteral("^(\\S+).*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"),
                                      QRegularExpression::MultilineOption);
    int count = 0;
    for (auto it = fontLine.globalMatch(fonts); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        EXPECT_EQ(m.captured(2), "yes") << m.captured(1).toStdString();
        ++count;
    }
    EXPECT_GT(count, 0);
    EXPECT_TRUE(fonts.contains("WenQuanYi")) << fonts.toStdString();
}

TEST_F(ReportPdf, SchoolReportShowsTheSchoolAgainstTheRegion)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the PDF is read back with poppler's tools, which are Linux programs";
#endif
    const QStringList schools = column("SELECT 学校 FROM Bjxxb GROUP BY 学校 ORDER BY min(rowid)");
    ASSERT_EQ(schools.size(), 3);
    const QString pdf = dir->filePath("school.pdf");
    const CliRun run = runCli(dir->path(), {"report", pdf, "--school", schools[1]});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = poppler("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains("联考质量分析报告"));
    EXPECT_TRUE(text.contains(schools[1]));
    EXPECT_FALSE(text.contains(schools[0]));
    EXPECT_FALSE(text.contains(schools[2]));
    // The school's and the region's average side by side for each subject.
    const QStringList rows =
        column(QStringLiteral("SELECT x.科目 || ' ' || printf('%.2f', x.平均分) || ' ' || printf('%.2f', p.平均分) "
                              "FROM Xllyfb x JOIN Pllyfb p ON p.科目 = x.科目 WHERE x.学校 = '%1'")
                   .arg(schools[1]));
    ASSERT_EQ(rows.size(), 9);
    for (const QString &line : rows) {
        const QStringList parts = line.split(' ');
        EXPECT_TRUE(
            text.contains(QRegularExpression(QStringLiteral("%1\\s+%2\\s+%3\\s").arg(parts[0], parts[1], parts[2]))))
            << line.toStdString();
    }
    for (const QString &className : column(QStringLiteral("SELECT 班级 FROM Bjxxb WHERE 学校 = '%1'").arg(schools[1])))
        EXPECT_TRUE(text.contains(className)) << className.toStdString();
}

// Every PDF the batch tool draws embeds the font the program carries and has
// text a reader can find: a PDF without a font prints every character as a box.
TEST_F(ReportPdf, ReportsAndSchoolPackagesEmbedTheCarriedFont)
{
    const QString pdf = dir->filePath("font.pdf");
    const QString packages = dir->filePath("packages");
    ASSERT_EQ(runCli(dir->path(), {"report", pdf}).exitCode, 0);
    // The font found in a folder named in Chinese with a blank, as the
    // program's folder may be: read there by its wide name.
    QTemporaryDir fonts;
    const QString named = fonts.filePath("字体 文件夹");
    ASSERT_TRUE(QDir().mkpath(named));
    ASSERT_TRUE(
        QFile::copy(QCoreApplication::applicationDirPath() + "/fonts/wqy-microhei.ttc", named + "/wqy-microhei.ttc"));
    const QString elsewhere = dir->filePath("elsewhere.pdf");
    const CliRun found = runCli(dir->path(), {"report", elsewhere}, {"TESSARIN_FONT_DIR=" + named});
    ASSERT_EQ(found.exitCode, 0) << found.err.toStdString();
    const CliRun run = runCli(dir->path(), {"school-packages", packages});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList files{pdf, elsewhere};
    for (const QString &school : QDir(packages).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &name : QDir(packages + "/" + school).entryList({"*.pdf"}))
            files << packages + "/" + school + "/" + name;
    ASSERT_EQ(files.size(), 5);
    for (const QString &file : files) {
        const QStringList fonts = embeddedPdfFonts(file);
        ASSERT_EQ(fonts.size(), 1) << file.toStdString();
        EXPECT_TRUE(fonts.first().endsWith("+WenQuanYiMicroHei")) << fonts.first().toStdString();
#ifndef Q_OS_WIN
        const QString text = poppler("pdftotext", {file, "-"});
        EXPECT_TRUE(text.contains("质量分析报告")) << file.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression("第\\s*\\d+\\s*页\\s*/\\s*共\\s*\\d+\\s*页")))
            << file.toStdString();
#endif
    }
}

// Without the font every drawing command says so and writes nothing: no
// report, no picture, no school folder. A file of the font's name that is no
// font counts as none.
TEST_F(ReportPdf, WithoutItsFontNothingIsDrawn)
{
    QTemporaryDir fonts;
    const QString empty = fonts.filePath("empty");
    const QString broken = fonts.filePath("broken");
    ASSERT_TRUE(QDir().mkpath(empty) && QDir().mkpath(broken));
    QFile notAFont(broken + "/wqy-microhei.ttc");
    ASSERT_TRUE(notAFont.open(QIODevice::WriteOnly));
    notAFont.write(QByteArray(4096, 'x'));
    notAFont.close();

    QTemporaryDir out;
    const QString pdf = out.filePath("报告.pdf");
    const QString packages = out.filePath("成绩包");
    ASSERT_TRUE(QDir().mkpath(out.filePath("pictures")));
    for (const QString &folder : {empty, broken}) {
        for (const QStringList &args :
             {QStringList{"report", pdf}, QStringList{"chart-pictures", out.filePath("pictures")},
              QStringList{"school-packages", packages}}) {
            const CliRun run = runCli(dir->path(), args, {"TESSARIN_FONT_DIR=" + folder});
            EXPECT_EQ(run.exitCode, 1) << args.first().toStdString();
            EXPECT_TRUE(run.err.startsWith("找不到报告和图表所用的字体“文泉驿微米黑”（wqy-microhei.ttc）"))
                << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QDir::toNativeSeparators(folder))) << run.err.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(packages));
    EXPECT_TRUE(QDir(out.filePath("pictures")).isEmpty());
}

// Run from a server or a scheduled task, without a desktop session, the
// drawing commands print only their own messages and leave nothing behind.
TEST_F(ReportPdf, OutsideADesktopSessionOnlyTheCommandsOwnMessages)
{
    QTemporaryDir temp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("TMPDIR", temp.path());
    QDir pictures(dir->filePath("pictures"));
    ASSERT_TRUE(pictures.mkpath("."));
    for (const QStringList &args :
         {QStringList{"report", dir->filePath("server.pdf")}, QStringList{"chart-pictures", pictures.path()}}) {
        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(qEnvironmentVariable("TESSARIN_CLI"), QStringList{"--data-dir", dir->path()} + args);
        ASSERT_TRUE(cli.waitForFinished(600000)) << args.first().toStdString();
        EXPECT_EQ(cli.exitCode(), 0) << args.first().toStdString();
        EXPECT_EQ(QString::fromUtf8(cli.readAllStandardError()), "") << args.first().toStdString();
        EXPECT_FALSE(cli.readAllStandardOutput().isEmpty()) << args.first().toStdString();
    }
    EXPECT_TRUE(QDir(temp.path()).entryList({"tessarin-runtime-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// A 3+1+2 demo region: the report gains the chapter 新高考分析 after the
// total's, with the stored figures of each 类别 and each converted subject.
class GaokaoReportPdf : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        const CliRun demo =
            runCli(dir->path(), {"demo", "--gaokao", "3+1+2", "--schools", "3", "--classes", "2", "--students", "240"});
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        session = std::make_unique<Session>(dir->path());
        ASSERT_TRUE(session->openConnection().ok());
    }
    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        return columnTexts(session->db(), sql, params);
    }
    // The report's text, or empty after a failure.
    QString report(const QString &name, const QStringList &options = {})
    {
        const QString pdf = dir->filePath(name);
        const CliRun run = runCli(dir->path(), QStringList{"report", pdf} + options);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.exitCode == 0 ? poppler("pdftotext", {"-layout", pdf, "-"}) : QString();
    }
    // Stored rows printed by `sql`, each found in `text` as one line of cells.
    void expectRows(const QString &text, const QString &sql, const QVariantList &params, int rows)
    {
        const QStringList lines = column(sql, params);
        EXPECT_EQ(lines.size(), rows) << sql.toStdString();
        for (const QString &line : lines) {
            QStringList cells;
            for (const QString &cell : line.split('|'))
                cells << QRegularExpression::escape(cell);
            EXPECT_TRUE(text.contains(QRegularExpression(cells.join(QStringLiteral("\\s+")) + QStringLiteral("\\s"))))
                << line.toStdString();
        }
    }

    static QTemporaryDir *dir;
    std::unique_ptr<Session> session;
};

QTemporaryDir *GaokaoReportPdf::dir = nullptr;

TEST_F(GaokaoReportPdf, RegionReportCarriesTheChapterWithTheStoredFigures)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the PDF is read back with poppler's tools, which are Linux programs";
#endif
    const QString text = report("新高考.pdf");
    ASSERT_FALSE(text.isEmpty());
    // In the contents after the chapters every report has: the total (with its
    // sections per 类别) and the lines keep their numbers; the paper analysis
    // comes between.
    EXPECT_TRUE(text.contains(
        QRegularExpression("三、总分分析\\s+\\d+\\n(?:\\s*\\S+类总分\\s+\\d+\\n)*四、上线与临界生\\s+\\d+\\n")));
    EXPECT_TRUE(text.contains(QRegularExpression("六、新高考分析\\s+\\d+\\n")));
    for (const char *heading : {"1. 物理类：总分与上线", "2. 物理类：选科组合", "3. 历史类：总分与上线",
                                "4. 历史类：选科组合", "5. 化学：赋分区间与等级人数", "8. 地理：赋分区间与等级人数"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;
    EXPECT_TRUE(text.contains("本次考试按新高考“3+1+2”计分"));
    // Each 类别: the region and every school, then the lines side by side.
    expectRows(text,
               "SELECT 学校||'|'||人数||'|'||printf('%.2f', 平均分)||'|'||coalesce(名次||'|', '')||printf('%.1f', "
               "最高分)||'|'||printf('%.1f', 最低分)||'|'||printf('%.2f', 标准差) FROM Lbtjb WHERE 班级 IS NULL",
               {}, 8);
    expectRows(text,
               "SELECT a.学校||'|'||a.人数||'|'||a.上线人数||'|'||printf('%.2f', a.上线率)||'|'||b.上线人数||'|'||"
               "printf('%.2f', b.上线率) FROM Lbsxb a JOIN Lbsxb b ON b.类别 = a.类别 AND b.学校 = a.学校 AND "
               "b.班级 IS NULL AND b.线名 = '本科线' WHERE a.班级 IS NULL AND a.线名 = '特控线'",
               {}, 8);
    EXPECT_TRUE(text.contains("特控线（520分）上线人数"));
    // The region's twelve 组合 and each 类别's chart.
    expectRows(text,
               "SELECT 组合||'|'||人数||'|'||printf('%.2f', 占比)||'|'||printf('%.2f', 总分平均分) FROM Zhtjb "
               "WHERE 学校 = '全片'",
               {}, 12);
    EXPECT_TRUE(text.contains("全片物理类各选科组合人数"));
    EXPECT_TRUE(text.contains("全片历史类各选科组合人数"));
    // Every grade of every converted subject, and the region's 等级人数.
    expectRows(text, "SELECT 等级||'|'||printf('%.2f', 规定比例)||'|'||人数||'|'||printf('%.2f', 实际比例) FROM Ffqjb",
               {}, 20);
    for (const QString &subject : {QStringLiteral("化学"), QStringLiteral("地理")}) {
        const QString counts = column("SELECT group_concat(人数, '|') FROM (SELECT 人数 FROM Djrsb WHERE 科目 = ? "
                                      "AND 学校 = '全片' ORDER BY rowid)",
                                      {subject})
                                   .value(0);
        expectRows(text, "SELECT '全片|'||实考人数||'|'||? FROM Ffkmtjb WHERE 科目 = ? AND 学校 = '全片'",
                   {counts, subject}, 1);
    }
}

TEST_F(GaokaoReportPdf, SchoolReportShowsItsClassesBesideTheRegion)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the PDF is read back with poppler's tools, which are Linux programs";
#endif
    const QStringList schools = column("SELECT 学校 FROM Bjxxb GROUP BY 学校 ORDER BY min(rowid)");
    ASSERT_EQ(schools.size(), 3);
    const QString text = report("本校新高考.pdf", {"--school", schools[2]});
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains("本章各表先列全片，再列本校和本校各班。"));
    EXPECT_FALSE(text.contains(schools[0]));
    EXPECT_FALSE(text.contains(schools[1]));
    // The region, the school and its classes in each 类别.
    expectRows(
        text,
        "SELECT coalesce(班级, 学校)||'|'||人数||'|'||printf('%.2f', 平均分) FROM Lbtjb WHERE 学校 IN ('全片', ?)",
        {schools[2]}, 8);
    // The school's 组合 beside the region's share.
    expectRows(text,
               "SELECT t.组合||'|'||t.人数||'|'||printf('%.2f', t.占比)||'|'||printf('%.2f', r.占比) FROM Zhtjb t "
               "JOIN Zhtjb r ON r.学校 = '全片' AND r.组合 = t.组合 WHERE t.学校 = ?",
               {schools[2]}, int(column("SELECT 组合 FROM Zhtjb WHERE 学校 = ?", {schools[2]}).size()));
    EXPECT_TRUE(text.contains(schools[2] + "物理类各选科组合人数"));
}

// Each school's package: its report carries the chapter with its own
// figures, its workbook the 新高考 sheets.
TEST_F(GaokaoReportPdf, SchoolPackagesCarryTheChapter)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the PDF is read back with poppler's tools, which are Linux programs";
#endif
    const QString out = dir->filePath("成绩包");
    const CliRun run = runCli(dir->path(), {"school-packages", out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList schools = column("SELECT 学校 FROM Bjxxb GROUP BY 学校 ORDER BY min(rowid)");
    ASSERT_EQ(schools.size(), 3);
    for (const QString &school : schools) {
        SCOPED_TRACE(school.toStdString());
        const QString folder = QDir(out).filePath(school);
        const QString text = poppler("pdftotext", {"-layout", folder + "/" + school + "质量分析报告.pdf", "-"});
        EXPECT_TRUE(text.contains(QRegularExpression("六、新高考分析\\s+\\d+\\n")));
        EXPECT_TRUE(text.contains(school + "物理类各选科组合人数"));
        expectRows(text,
                   "SELECT coalesce(班级, 学校)||'|'||人数||'|'||printf('%.2f', 平均分) FROM Lbtjb WHERE 学校 = ?",
                   {school}, 6);
        EXPECT_TRUE(sheetNamesOf(folder + "/" + school + "成绩统计表.xlsx").contains("新高考成绩表"));
    }
}

TEST_F(ReportPdf, RefusalsWriteNoFile)
{
    const QString pdf = dir->filePath("none.pdf");
    const struct
    {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"report", pdf, "--school", "无此校"}, "没有“无此校”这所学校！"},
        {{"report", pdf, "--colour", "red"}, "用法: report FILE.pdf [--title TEXT] [--school NAME]"},
        {{"report"}, "用法: report FILE.pdf [--title TEXT] [--school NAME]"},
        {{"report", dir->filePath("没有的文件夹/r.pdf")}, "报告文件“"},
    };
    for (const auto &c : cases) {
        const CliRun run = runCli(dir->path(), c.args);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace

// A 新高考 exam's report: the cover names the mode, and 三、总分分析 goes on
// 类别 by 类别 from Lbtjb, for the region and for one school.
TEST(ReportPdfGaokao, TheTotalChapterSpeaksOfEachCategory)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the PDF is read back with poppler's tools, which are Linux programs";
#endif
    TempStore store;
    fillGaokaoRegion(store.db());
    const QString pdf = store.dir() + "/报告.pdf";
    const CliRun region = runCli(store.dir(), {"report", pdf});
    ASSERT_EQ(region.exitCode, 0) << region.err.toStdString();
    QString text = poppler("pdftotext", {pdf, "-"});
    text.remove(QRegularExpression("\\s"));
    EXPECT_TRUE(text.contains("考试模式：新高考（3+1+2）"));
    // After the chapter's own tables: 物理类 410, 410, 230, then 历史类 415, 270.
    const qsizetype total = text.lastIndexOf("三、总分分析本次是新高考考试");
    ASSERT_GE(total, 0);
    const qsizetype physics =
        text.indexOf("物理类总分全片物理类3人，平均分350.00，最高分410.0，最低分230.0，标准差84.85。", total);
    const qsizetype history =
        text.indexOf("历史类总分全片历史类2人，平均分342.50，最高分415.0，最低分270.0，标准差72.50。", total);
    EXPECT_GT(physics, total);
    EXPECT_GT(history, physics);
    // 物理类's schools by their 名次: 二中 (410) before 一中 (320).
    EXPECT_TRUE(text.mid(physics, history - physics).contains("二中1410.00410.0410.00.001一中2320.00410.0230.090.002"))
        << text.mid(physics, history - physics).toStdString();

    const CliRun school = runCli(store.dir(), {"report", pdf, "--school", "一中"});
    ASSERT_EQ(school.exitCode, 0) << school.err.toStdString();
    text = poppler("pdftotext", {pdf, "-"});
    text.remove(QRegularExpression("\\s"));
    EXPECT_TRUE(text.contains(
        "本校物理类2人，平均分320.00，最高分410.0，最低分230.0，标准差90.00，在全片各校的物理类中排第2名。"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("本校历史类1人，平均分415.00"));
}
