/*
 * Drives the chart window and the report window through their own controls and compares what they
 * draw, say and write with the rows of a temporary store. The fixture fills a small region of 36
 * students; a test that needs results calls analyse() first and then open(), which leaves the
 * chart window in a shared pointer. From there choose() sets the combo boxes as a user would, and
 * barSets(), values() and categories() read the drawn chart back. File dialogs are answered from a
 * script, so a path is set before the button that asks for it is clicked.
 */
#include "SampleRegion.h"
#include "TestData.h"
#include "gui/ChartTexts.h"
#include "gui/ScriptedDialogs.h"

#include "app/gui/MainWindow.h"
#include "exchange/OfficeVersion.h"
#include "query/gui/ChartBuilder.h"
#include "query/gui/ChartWindow.h"
#include "stats/AnalysisRun.h"
#include "stats/BandSettings.h"
#include "stats/HeadCounts.h"
#include "ui/ReportFont.h"
#include "ui/Windows.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPercentBarSeries>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The store is a member, and GoogleTest builds a new fixture object for each test, so a test may
// delete rows or leave out the analysis without touching the next one.
class ChartWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        region.setSubjects({subject("语文", 100, 85, 60), subject("数学", 100, 80, 60)});
        const char *schools[] = {"一中", "二中", "三中"};
        // Runs on across schools and classes, from 1 to 36, so the number stored for a student is
        // unique in the region.
        int number = 0;
        for (int s = 0; s < 3; ++s) {
            for (int c = 1; c <= 2; ++c) {
                const QString className = QStringLiteral("%1班").arg(c);
                region.addClass(schools[s], className, 12, 10, 6, {QStringLiteral("师%1").arg(s), "王"}, "班主任");
                for (int i = 0; i < 6; ++i) {
                    ++number;
                    // 101 is prime and number stays below it, so no two students tie within a
                    // subject and no score is 0. Student 1 gets 41 and 29; student 4 gets 164 %
                    // 101 = 63 and 116 % 101 = 15. The third student of a class (i == 2) has an
                    // empty 数学 score, which leaves 5 of 6 in a class and 10 of 12 in a school.
                    region.addStudent(schools[s], className, QString::number(number), "生",
                                      {(number * 41) % 101, i == 2 ? QVariant() : QVariant((number * 29) % 101)});
                }
            }
        }
    }
    // Windows go before the store and the dialogs they were opened with, since the members are
    // destroyed after this. The test runs no event loop of its own, so pending deleteLater calls
    // are delivered by hand. Deleting main does nothing in the tests that never made a main
    // window.
    void TearDown() override
    {
        windows::closeAllTracked();
        delete main;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Writes the band settings before the tables generated from them and starts the run last, with
    // each item of runOrder() chosen. A failing ASSERT leaves only this helper, not the test, so
    // callers look at HasFatalFailure() before they go on.
    void analyse()
    {
        ASSERT_TRUE(replaceBandCoefficients(store.db(), {"100", "80", "60", "0"}).ok());
        ASSERT_TRUE(generateSubjectBandTables(store.db()).ok());
        // Four limits make three bands: 200 to 150, 150 to 120 and 120 to 0. The band chart test
        // counts on these numbers for its bar sets, labels and column names.
        ASSERT_TRUE(replaceTotalBandPoints(store.db(), {"200", "150", "120", "0"}).ok());
        ASSERT_TRUE(buildTotalBandCountTables(store.db()).ok());
        ASSERT_TRUE(recountActualCounts(store.db()).ok());
        RunOptions run;
        for (RunItem item : runOrder())
            run.items.insert(item);
        ASSERT_TRUE(runAnalysis(store.db(), region.subjects(), run, {}).ok());
    }

    // Opens the window the way the program does and finds it again by its object name. If
    // analyse() failed before, that failure is still recorded, so one HasFatalFailure() check
    // after open() covers both helpers.
    void open()
    {
        windows::openCharts(ctx);
        window = static_cast<ChartWindow *>(windows::findOpen("frmChart"));
        ASSERT_NE(window, nullptr);
    }
    // EXPECT is used because ASSERT can stand only in a function returning void. A wrong name or a
    // wrong widget type is reported here and gives a null pointer.
    template <class T = QWidget> T *child(const QString &name)
    {
        T *found = window->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Picks an entry by its visible text, so a reworded entry fails here with the text that was
    // looked for. Qt signals a change only when the index differs; choosing the entry already
    // shown causes no redraw.
    void choose(const QString &combo, const QString &text)
    {
        auto *box = child<QComboBox>(combo);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }
    // Collects the sets of the bar series in drawing order, plain and percent bars alike, and
    // passes over other series. Without a chart the list is empty, so a size check fails instead
    // of a null pointer being followed.
    QList<QBarSet *> barSets()
    {
        QList<QBarSet *> sets;
        if (!window->chart())
            return sets;
        for (QAbstractSeries *series : window->chart()->series()) {
            if (auto *bars = qobject_cast<QAbstractBarSeries *>(series))
                sets += bars->barSets();
        }
        return sets;
    }
    static QList<double> values(QBarSet *set)
    {
        QList<double> out;
        for (int i = 0; i < set->count(); ++i)
            out << set->at(i);
        return out;
    }
    // Gives the labels of the first category axis along the bottom. Unlike barSets() it needs a
    // chart to be there.
    QStringList categories()
    {
        for (QAbstractAxis *axis : window->chart()->axes(Qt::Horizontal)) {
            if (auto *c = qobject_cast<QBarCategoryAxis *>(axis))
                return c->categories();
        }
        return {};
    }

    TempStore store;
    // Built on the store's database, so it has to be declared after store; members are made in the
    // order they stand here.
    SampleRegion region{store.db()};
    ScriptedDialogs dialogs;
    // Holds the addresses of the session and the dialogs, so both must outlive each window opened
    // with it.
    AppContext ctx{&store.session(), &dialogs};
    // Set by open() and not owned here; TearDown closes the window through the window list.
    ChartWindow *window = nullptr;
    // Made by the menu test alone, and owned by the fixture, which deletes it in TearDown.
    MainWindow *main = nullptr;
};

// Takes three chart kinds in one window, one after the other, and holds each against the table or
// the data it is drawn from.
TEST_F(ChartWindowTest, EachChartKindDrawsTheStoredValues)
{
    analyse();
    open();
    ASSERT_FALSE(HasFatalFailure());

    // Comparison of schools by 及格率: the bars are Xllyfb's values, best first.
    choose("cboKind", "对比（平均分、优秀率、及格率）");
    choose("cboSubject", "数学");
    choose("cboScope", "各校");
    choose("cboMeasure", "及格率");
    ASSERT_EQ(barSets().size(), 1);
    const QStringList expectedSchools =
        columnTexts(store.db(), "SELECT 学校 FROM Xllyfb WHERE 科目 = '数学' ORDER BY 及格率 DESC, 序号");
    // The axis must follow the order of the query: highest 及格率 first, and schools with equal rates
    // by 序号.
    EXPECT_EQ(categories(), expectedSchools);
    // Reads the rates one school at a time in the order of the axis, so expected[i] belongs to bar
    // i. The comparison is exact: the bars must carry the stored number, not the two decimals
    // shown on hovering.
    QList<double> expected;
    for (const QString &school : expectedSchools)
        expected
            << scalar(store.db(), "SELECT 及格率 FROM Xllyfb WHERE 科目 = '数学' AND 学校 = ?", {school}).toDouble();
    EXPECT_EQ(values(barSets()[0]), expected);
    // Hovering a bar tells its exact value and rank.
    Q_EMIT barSets()[0]->hovered(true, 0);
    // The signal above was emitted by hand, so no mouse has to move: true means the pointer came
    // in and 0 is the first bar. The rank expected in the text is the stored one, not the position
    // of the bar.
    const QString rank =
        scalar(store.db(), "SELECT 及格率排名 FROM Xllyfb WHERE 科目 = '数学' AND 学校 = ?", {expectedSchools[0]})
            .toString();
    EXPECT_EQ(child<QLabel>("lblHover")->text(),
              QStringLiteral("%1 及格率(%)：%2（第 %3 名）")
                  .arg(expectedSchools[0], QString::number(expected[0], 'f', 2), rank));

    // Band structure of one school's classes, in counts and in shares.
    choose("cboKind", "分段结构");
    choose("cboSubject", "总分");
    choose("cboScope", "一所学校的各班");
    choose("cboSchool", "二中");
    const QList<QBarSet *> bands = barSets();
    // ASSERT, as the lines below index the list up to 2.
    ASSERT_EQ(bands.size(), 3);
    EXPECT_EQ(bands[0]->label(), "含200—150含");
    EXPECT_EQ(categories(), (QStringList{"1班", "2班"}));
    // The last band is compared with its own column, one value per class in axis order. The column
    // name starts with a digit, so SQL needs it in double quotes.
    EXPECT_EQ(
        values(bands[2]),
        (QList<double>{
            scalar(store.db(), "SELECT \"120—0含\" FROM Zffdfstjb WHERE 学校 = '二中' AND 班级 = '1班'").toDouble(),
            scalar(store.db(), "SELECT \"120—0含\" FROM Zffdfstjb WHERE 学校 = '二中' AND 班级 = '2班'").toDouble()}));
    // With shares switched on, the same choice must come back as a percent series, which Qt stacks
    // to 100.
    child<QCheckBox>("chkPercent")->setChecked(true);
    ASSERT_FALSE(window->chart()->series().isEmpty());
    EXPECT_NE(qobject_cast<QPercentBarSeries *>(window->chart()->series()[0]), nullptr);

    // Distribution of a subject with one class overlaid: shares of each group.
    choose("cboKind", "成绩分布");
    choose("cboSubject", "语文");
    choose("cboScope", "与一个班级对比");
    choose("cboSchool", "三中");
    choose("cboClass", "2班");
    // get_if gives null when the window holds another kind of data, so a wrong chart kind fails at
    // the ASSERT below. The pointer leads into the window's own data; dereferencing the optional
    // needs a chart to have been made.
    const auto *d = std::get_if<Distribution>(&*window->currentData());
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->overlay.has_value());
    EXPECT_EQ(d->overlay->name, "三中 2班");
    // The whole class of 6 counts, because the empty scores are in 数学 and not in 语文.
    EXPECT_EQ(d->overlay->scored, 6);
    const QList<QBarSet *> groups = barSets();
    // The first set is the whole group and the second the overlaid class, each with ten score
    // ranges.
    ASSERT_EQ(groups.size(), 2);
    for (int bin = 0; bin < 10; ++bin)
        EXPECT_DOUBLE_EQ(groups[1]->at(bin), d->overlay->percent(bin)) << bin;
    EXPECT_EQ(categories().size(), 10);
}

TEST_F(ChartWindowTest, ComparisonBarsCarryTheirValuesUnlessTurnedOff)
{
    analyse();
    open();
    ASSERT_FALSE(HasFatalFailure());
    choose("cboKind", "对比（平均分、优秀率、及格率）");
    choose("cboSubject", "总分");
    choose("cboScope", "各校");
    EXPECT_EQ(window->chart()->title(), "各校总分平均分比较");
    // Asks the window for its chart at each call, so it also holds after a redraw. value(0) gives
    // null for a chart without series, and the answer is then false.
    auto labelsShown = [this] {
        auto *bars = qobject_cast<QAbstractBarSeries *>(window->chart()->series().value(0));
        return bars && bars->isLabelsVisible();
    };
    auto *toggle = child<QCheckBox>("chkValueLabels");
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_TRUE(labelsShown());
    toggle->setChecked(false);
    EXPECT_FALSE(labelsShown());
    toggle->setChecked(true);
    EXPECT_TRUE(labelsShown());
    choose("cboKind", "分段结构");
    // The band chart does not offer value labels, so the box is greyed out instead of being
    // ignored.
    EXPECT_FALSE(toggle->isEnabled());
}

// analyse() is left out on purpose: the comparison has no table to draw from, and the message must
// name the item to tick.
TEST_F(ChartWindowTest, WithoutResultsTheWindowSaysWhatToRunFirst)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    choose("cboKind", "对比（平均分、优秀率、及格率）");
    EXPECT_EQ(window->chart(), nullptr);
    EXPECT_EQ(child<QLabel>("lblMessage")->text(),
              "还没有“分校统计各科两率一分”的统计结果！\n\n请先在“数据分析”中勾选“分校统计各科两率一分”并进行统计。");
    // With no chart there is nothing to save or copy, so the three buttons are off; they come back
    // with the first chart that can be drawn.
    for (const char *name : {"cmdSavePng", "cmdSaveSvg", "cmdCopy"})
        EXPECT_FALSE(child<QPushButton>(name)->isEnabled()) << name;
    // The subject distribution reads the scores and needs no analysis.
    choose("cboKind", "成绩分布");
    EXPECT_NE(window->chart(), nullptr);
    EXPECT_TRUE(child<QPushButton>("cmdSavePng")->isEnabled());
}

// No combo box is touched, so the pictures show the chart the window opens with: the distribution
// of 语文, the first subject. That is why the SVG is searched for that title.
TEST_F(ChartWindowTest, SavesPngAndSvgAndCopies)
{
    analyse();
    open();
    ASSERT_FALSE(HasFatalFailure());
    QTemporaryDir dir;
    const QString png = dir.filePath("图.png");
    const QString svg = dir.filePath("图.svg");
    dialogs.chooseFile(png);
    child<QPushButton>("cmdSavePng")->click();
    dialogs.chooseFile(svg);
    child<QPushButton>("cmdSaveSvg")->click();
    dialogs.chooseFile(""); // cancelled: nothing written, nothing said
    child<QPushButton>("cmdSavePng")->click();
    // The cancelled request counts as well, which shows that the third click did reach the dialog.
    ASSERT_EQ(dialogs.fileRequests.size(), 3);
    EXPECT_EQ(dialogs.fileRequests[0].filter, "(PNG 图片)*.png|*.png");
    // Covers the two saves and the cancelled one: a save that works says nothing either.
    EXPECT_TRUE(dialogs.messages.isEmpty());
    const QImage image(png);
    // The picture has a fixed size of 900 by 500, whatever size the window has in the test run.
    EXPECT_EQ(image.size(), QSize(900, 500));
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("<svg")) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("语文成绩分布"));

    // Emptied first, so an image left by an earlier copy cannot pass for this one.
    QApplication::clipboard()->clear();
    child<QPushButton>("cmdCopy")->click();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(900, 500));

    // A folder that does not exist: the failure is said, not swallowed.
    dialogs.chooseFile(dir.filePath("没有/图.png"));
    child<QPushButton>("cmdSavePng")->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith("图片“")) << dialogs.last().text.toStdString();
    EXPECT_EQ(dialogs.last().title, "对不起！");
}

TEST_F(ChartWindowTest, MenuItemsOpenTheChartAndReportWindowsForEveryUser)
{
    // Answers the question for the Office version with a fixed value, so the test does not depend
    // on what is installed. It is set before the main window is made.
    setOfficeVersionProbe([]() -> std::optional<QString> { return QStringLiteral("11.0"); });
    store.session().setUser("u", "user");
    main = new MainWindow(ctx);
    // In this loop window is the object name from the tuple and hides the fixture's pointer of the
    // same name.
    for (const auto &[item, window, caption] : {std::tuple{"chartanalysis", "frmChart", "图表分析"},
                                                std::tuple{"qualityreport", "frmReport", "生成质量分析报告"}}) {
        QAction *action = main->findChild<QAction *>(item);
        ASSERT_NE(action, nullptr) << item;
        EXPECT_EQ(action->text(), QString::fromUtf8(caption));
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_NE(windows::findOpen(window), nullptr) << window;
    }
    // The query window's button opens the same chart window.
    windows::closeAllTracked();
    // The loop has opened frmChart already. Without the close above, the last check would find
    // that window even if the button did nothing.
    windows::openQuery(ctx);
    QWidget *query = windows::findOpen("Form9");
    ASSERT_NE(query, nullptr);
    auto *charts = query->findChild<QPushButton *>("cmdCharts");
    ASSERT_NE(charts, nullptr);
    EXPECT_EQ(charts->text(), "图表分析");
    charts->click();
    EXPECT_NE(windows::findOpen("frmChart"), nullptr);
}

TEST_F(ChartWindowTest, ReportWindowWritesTheChosenReport)
{
    analyse();
    windows::openReport(ctx);
    QWidget *report = windows::findOpen("frmReport");
    ASSERT_NE(report, nullptr);
    auto *school = report->findChild<QComboBox *>("cboReportSchool");
    ASSERT_NE(school, nullptr);
    // Three schools and one entry more.
    EXPECT_EQ(school->count(), 4);
    // Finds the school by the data behind the entry, so the wording shown in the list does not
    // matter.
    school->setCurrentIndex(school->findData("二中"));
    report->findChild<QLineEdit *>("txtTitle")->setText("期末联考");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("报告.pdf");
    dialogs.chooseFile(pdf);
    report->findChild<QPushButton *>("cmdGenerate")->click();
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    // The suggested name is made of the title and the chosen school, joined by a hyphen.
    EXPECT_EQ(dialogs.fileRequests[0].fileName, "期末联考-二中.pdf");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith("质量分析报告已生成：")) << dialogs.last().text.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    // Drawn in the font the program carries, embedded: not a page of boxes.
    const QStringList fonts = embeddedPdfFonts(pdf);
    // A font embedded in part carries a tag and a plus sign before its name in a PDF, so only the
    // end of the name is compared.
    ASSERT_EQ(fonts.size(), 1);
    EXPECT_TRUE(fonts.first().endsWith("+WenQuanYiMicroHei")) << fonts.first().toStdString();
    // The Windows smoke run compares the report this window wrote under Wine
    // with the one it wrote on Linux, page by page and word by word.
    const QString kept = qEnvironmentVariable("TESSARIN_KEEP_WINDOW_REPORT");
    // Runs only when the variable is set. QFile::copy does not overwrite, so a copy from an
    // earlier run is removed first.
    if (!kept.isEmpty()) {
        QFile::remove(kept);
        EXPECT_TRUE(QFile::copy(pdf, kept)) << kept.toStdString();
    }

    // Without results the report is refused, and no file appears.
    ASSERT_TRUE(store.db().exec("DELETE FROM Bllyfb").ok());
    // The table is still there but empty, and that must count as not analysed too.
    const QString refused = dir.filePath("没有.pdf");
    dialogs.chooseFile(refused);
    report->findChild<QPushButton *>("cmdGenerate")->click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.last().text.startsWith("还没有“分班统计各科两率一分”的统计结果！"));
    EXPECT_FALSE(QFile::exists(refused));
}

} // namespace

// Under a grid on a 1366×768 screen a chart gets about 300 pixels: the axes
// keep whole labels (thinning their ticks), and the labels of points at one
// spot stand apart.
TEST(ChartLayout, ASqueezedScatterKeepsItsLabelsWholeAndApart)
{
    // The first two points share one spot and the third lies 0.01 beside them, so their labels
    // would cover each other if each were put at the same offset. The fourth stands alone.
    Scatter data;
    data.title = "数学 各题难度与区分度";
    data.xName = "难度";
    data.yName = "区分度";
    data.yLow = -0.2;
    data.yHigh = 1.0;
    data.xGuides = {0.3, 0.7};
    data.yGuides = {0.2, 0.3, 0.4};
    data.points = {{"17(1)", 0.62, 0.35}, {"18(2)", 0.62, 0.35}, {"19", 0.63, 0.36}, {"20", 0.2, 0.9}};
    QChartView view(charts::buildScatterChart(data));
    for (const QSize size : {QSize(1300, 300), QSize(600, 260), QSize(1300, 700)}) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString());
        view.resize(size);
        view.show();
        // A resize is worked off through posted events, and these can post more; several rounds
        // let the layout settle before the texts are measured.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(cutChartTexts(*view.scene()), QStringList());
        const QStringList texts = chartTexts(*view.scene());
        for (const char *label : {"0.0", "1.0"})
            EXPECT_TRUE(texts.contains(label)) << label << " in " << texts.join('|').toStdString();
        const QList<QRectF> labels = pointLabelBoxes(*view.scene());
        ASSERT_EQ(labels.size(), 4);
        for (int a = 0; a < labels.size(); ++a) {
            // b starts after a, so the four labels give six pairs, each tested once.
            for (int b = a + 1; b < labels.size(); ++b)
                EXPECT_FALSE(labels[a].intersects(labels[b])) << a << " covers " << b;
        }
    }
}

// The font looked for in a folder without it, for one test.
class FontFolder
{
  public:
    // The variable is set before forgetReportFont(), so a lookup made after that goes by the new
    // folder.
    explicit FontFolder(const QString &folder)
    {
        qputenv(ReportFontFolderVariable, folder.toUtf8());
        forgetReportFont();
    }
    // Undoes the change in the same order, also when an ASSERT leaves the test early, so later
    // tests find the font again.
    ~FontFolder()
    {
        qunsetenv(ReportFontFolderVariable);
        forgetReportFont();
    }
};

// The analysis is run first so that the report is not refused for want of results instead of the
// font.
TEST_F(ChartWindowTest, WithoutItsFontNoReportOrPictureIsWritten)
{
    analyse();
    QTemporaryDir dir;
    // The empty folder serves twice: as the place without the font and as the target of the files.
    // It is declared after dir, so the variable is reset before the folder goes.
    FontFolder fonts(dir.path());
    const QString refusal = "找不到报告和图表所用的字体“文泉驿微米黑”";

    windows::openReport(ctx);
    QWidget *report = windows::findOpen("frmReport");
    ASSERT_NE(report, nullptr);
    const QString pdf = dir.filePath("报告.pdf");
    dialogs.chooseFile(pdf);
    report->findChild<QPushButton *>("cmdGenerate")->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith(refusal)) << dialogs.last().text.toStdString();

    // The window itself must still open without the font; the refusal comes with saving.
    open();
    ASSERT_FALSE(HasFatalFailure());
    const QString png = dir.filePath("图.png");
    const QString svg = dir.filePath("图.svg");
    dialogs.chooseFile(png);
    child<QPushButton>("cmdSavePng")->click();
    dialogs.chooseFile(svg);
    child<QPushButton>("cmdSaveSvg")->click();
    ASSERT_EQ(dialogs.messages.size(), 3);
    EXPECT_TRUE(dialogs.messages[1].message.text.startsWith(refusal)) << dialogs.messages[1].message.text.toStdString();
    EXPECT_TRUE(dialogs.messages[2].message.text.startsWith(refusal)) << dialogs.messages[2].message.text.toStdString();
    // The folder must still be empty, so a refused picture or report leaves no half-written file
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(ChartWindowTest, BoxPlotShowsEachSchoolsOrClassesSpread)
{
    open(); // a box plot needs the scores only, no analysis
    choose("cboKind", "箱线图（分数的离散程度）");
    choose("cboSubject", "数学");
    ASSERT_TRUE(window->chart());
    const auto *plot = std::get_if<BoxPlot>(&*window->currentData());
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->title, "各校数学成绩箱线图");
    QStringList names;
    for (QAbstractSeries *series : window->chart()->series()) {
        if (auto *boxes = qobject_cast<QBoxPlotSeries *>(series)) {
            for (QBoxSet *set : boxes->boxSets())
                names << set->label();
        }
    }
    EXPECT_EQ(names, (QStringList{"一中", "二中", "三中"}));
    // Each box holds the school's present scores: 12 rows, 2 of them empty.
    for (const ScoreBox &box : plot->boxes)
        EXPECT_EQ(box.count, 10) << box.name.toStdString();

    choose("cboScope", "一所学校的各班");
    choose("cboSchool", "二中");
    // Asked for again after the choices, since the earlier pointer belongs to the chart of the
    // schools.
    plot = std::get_if<BoxPlot>(&*window->currentData());
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->title, "二中各班数学成绩箱线图");
    ASSERT_EQ(plot->boxes.size(), 2);
    EXPECT_EQ(plot->boxes[0].name, "1班");
}
