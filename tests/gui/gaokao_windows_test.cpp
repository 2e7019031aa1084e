// The 新高考 windows: the settings (frmXkSettings), the analysis tables
// (frmGaokao), their menu items and the chart kinds 赋分对照 and 类别总分分布.
#include "SampleRegion.h"
#include "TestData.h"
#include "gui/ChartTexts.h"
#include "gui/MainWindowFixture.h"
#include "gui/WindowTest.h"

#include "app/DemoData.h"
#include "exchange/Workbook.h"
#include "exchange/gui/GridExportAction.h"
#include "gaokao/GaokaoSettings.h"
#include "gaokao/gui/GaokaoWindow.h"
#include "gaokao/gui/GaokaoWindows.h"
#include "query/gui/ChartWindow.h"
#include "store/SqlIdentifier.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Works on a box of either window, the settings or the charts, so it takes the box itself and not
// its name.
void choose(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
}

// Turns a table into one text per row, with the columns joined by a bar, so whole tables compare
// in one line: a grade reads 1|A|15|100|86. A missing table gives a text of its own, which tells
// it from an empty one.
QStringList dump(Database &db, const QString &table)
{
    if (!db.tableExists(table))
        return {QStringLiteral("(no %1)").arg(table)};
    QStringList values;
    // Joining NULL with anything gives NULL in SQL and would blank the whole row, so an empty
    // value is written as a hyphen.
    for (const QString &column : db.columnNames(table))
        values << QStringLiteral("coalesce(%1,'-')").arg(quoteIdentifier(column));
    return columnTexts(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                               .arg(values.join(QStringLiteral("||'|'||")), quoteIdentifier(table)));
}

// Writes the rows as text cells, headings first. List index 2 is therefore row 3 of the sheet, the
// number the import names in its message. The file exists only after save().
void writeSelectionSheet(const QString &path, const QList<QStringList> &rows)
{
    auto writer = createWorkbookWriter(path, WorkbookFormat::Xlsx);
    ASSERT_TRUE(writer->addSheet("选科").ok());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            ASSERT_TRUE(writer->writeText(r, c, rows[r][c]).ok());
    }
    ASSERT_TRUE(writer->save().ok());
}

// A senior-high region of eight subjects, each student with scores in his
// chosen subjects only.
class GaokaoSettingsWindowTest : public WindowTest<QWidget>
{
  protected:
    void SetUp() override
    {
        region.setSubjects({subject("语文", 150, 120, 90), subject("数学", 150, 120, 90), subject("物理", 100, 80, 60),
                            subject("历史", 100, 80, 60), subject("化学", 100, 80, 60), subject("生物", 100, 80, 60),
                            subject("政治", 100, 80, 60), subject("地理", 100, 80, 60)});
        region.addClass("一中", "1班", 3, 3, 3);
        //                                   语文  数学  物理  历史  化学  生物  政治  地理
        region.addStudent("一中", "1班", "k01", "甲", {120, 110, 90, {}, 80, 70, {}, {}});
        region.addStudent("一中", "1班", "k02", "乙", {110, 100, {}, 85, {}, {}, 70, 75});
        region.addStudent("一中", "1班", "k03", "丙", {100, 90, 70, {}, 60, {}, {}, 65});
        // Comes after setSubjects(), so the session loads the eight subjects just stored.
        ASSERT_TRUE(store.session().loadSubjects().ok());
    }
    void open() { openWindow(windows::openGaokaoSettings, "frmXkSettings"); }
    // The old window must be really gone before the next one opens, so its deferred deletion is
    // delivered here. The new window shows what was saved and none of the edits left in the old
    // one.
    void reopen()
    {
        windows::closeAllTracked();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        open();
    }
    // The box of a subject is named after the subject, so the lookup needs no row number.
    QComboBox *kind(const QString &subjectName) { return child<QComboBox>("cboKind" + subjectName); }
    // Lists the kinds in the order of the subjects: 语文, 数学, 物理, 历史, 化学, 生物, 政治, 地理.
    QStringList kinds()
    {
        QStringList out;
        for (const Subject &s : region.subjects())
            out << kind(s.name)->currentText();
        return out;
    }
    // Replaces the cell with a new item. The grid takes it over and deletes the one that stood
    // there, so an item pointer kept from before is not valid afterwards.
    void type(const char *grid, int row, int column, const QString &text)
    {
        child<QTableWidget>(grid)->setItem(row, column, new QTableWidgetItem(text));
    }
    // The three tables of the setup in one list; equal lists before and after a refused save show
    // that none of them changed.
    QStringList settingsTables() { return dump(db(), "Xkszb") + dump(db(), "Ffszb") + dump(db(), "Lbfsxb"); }
    // Joins category, combination and number of students of each row, so one student with 物理, 化学
    // and 生物 reads 物理类物化生:1.
    QStringList combinations()
    {
        auto *grid = child<QTableWidget>("grdCombinations");
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r)
            rows << grid->item(r, 0)->text() + grid->item(r, 1)->text() + ":" + grid->item(r, 2)->text();
        return rows;
    }

    SampleRegion region{store.db()};
};

} // namespace

// Goes through the window as a user would: fill in a setup by mode and preset, save it, try one
// mistake at a time, and switch it off again.
TEST_F(GaokaoSettingsWindowTest, SavesA312SetupAndRefusesABadOneWritingNothing)
{
    open();
    EXPECT_EQ(window->windowTitle(), "新高考选科设置");
    EXPECT_EQ(child<QComboBox>("cboMode")->currentText(), "不分科");
    EXPECT_FALSE(kind("化学")->isEnabled());
    EXPECT_FALSE(child<QTableWidget>("grdGrades")->isEnabled());

    // 3+1+2 takes the usual subjects and the 3+1+2 grades.
    choose(child<QComboBox>("cboMode"), "3+1+2");
    EXPECT_EQ(kinds(), QStringList({"必考", "必考", "首选", "首选", "再选", "再选", "再选", "再选"}));
    auto *grades = child<QTableWidget>("grdGrades");
    ASSERT_EQ(grades->rowCount(), 5);
    // Reads three corners of the table in one text: grade A, its share of 15, and 30, the lowest
    // score of the last grade.
    EXPECT_EQ(grades->item(0, 0)->text() + grades->item(0, 1)->text() + grades->item(4, 3)->text(), "A1530");
    // Another preset fills the table, which stays editable.
    choose(child<QComboBox>("cboPreset"), "山东");
    // The preset is chosen first and then applied with the button, which puts eight grades in
    // place of the five.
    click("cmdApplyPreset");
    EXPECT_EQ(grades->rowCount(), 8);
    // 3+3 takes the 山东 grades in place of a preset left as it was.
    choose(child<QComboBox>("cboMode"), "3+3");
    EXPECT_EQ(kind("物理")->currentText(), "选考");
    EXPECT_EQ(child<QComboBox>("cboPreset")->currentText(), "山东");
    choose(child<QComboBox>("cboMode"), "3+1+2");
    // Going back to 3+1+2 brings its own five grades again, so the eight from the preset do not
    // stay behind.
    EXPECT_EQ(grades->rowCount(), 5);
    EXPECT_EQ(kinds(), QStringList({"必考", "必考", "首选", "首选", "再选", "再选", "再选", "再选"}));
    click("cmdAddLine");
    // A new line starts with 物理类 filled in, so the first line needs only a name and a score, while
    // the second has its category changed.
    ASSERT_EQ(child<QTableWidget>("grdLines")->item(0, 0)->text(), "物理类");
    type("grdLines", 0, 1, "本科线");
    type("grdLines", 0, 2, "430");
    click("cmdAddLine");
    type("grdLines", 1, 0, "历史类");
    type("grdLines", 1, 1, "本科线");
    type("grdLines", 1, 2, "450.5");
    click("cmdSave");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, "新高考选科设置已保存！请核对赋分等级是否符合本省现行规定。");
    EXPECT_TRUE(isGaokaoExam(db()));
    EXPECT_EQ(dump(db(), "Xkszb"), QStringList({"语文|必考", "数学|必考", "物理|首选", "历史|首选", "化学|再选",
                                                "生物|再选", "政治|再选", "地理|再选"}));
    // The columns are number, grade, share, upper and lower score. The shares add up as 15 + 35 +
    // 35 + 13 + 2 = 100, which the save insists on.
    EXPECT_EQ(dump(db(), "Ffszb"),
              QStringList({"1|A|15|100|86", "2|B|35|85|71", "3|C|35|70|56", "4|D|13|55|41", "5|E|2|40|30"}));
    EXPECT_EQ(dump(db(), "Lbfsxb"), QStringList({"物理类|本科线|430", "历史类|本科线|450.5"}));

    // Every refusal is the core's message, and nothing of the setup is written
    // (the case with a good change of kinds writes no kind either).
    const QStringList saved = settingsTables();
    // Each case makes one mistake in a window that shows the saved setup. Lowering the last share
    // from 2 to 1 gives 99; an upper score of 80 for grade A falls below its lower score of 86.
    const struct
    {
        const char *name;
        // Looks its controls up when it is called, not when the table is built, because the loop
        // opens a new window for each case.
        std::function<void()> edit;
        const char *message;
    } refused[] = {
        {"one 首选", [&] { kind("历史")->setCurrentText("再选"); },
         "3+1+2 模式必须恰好有两个首选科目（物理、历史），现在有1个！"},
        {"one 再选",
         [&] {
             // Three of the four 再选 subjects become 必考, which leaves 化学 alone where two are
             // needed.
             for (const char *name : {"生物", "政治", "地理"})
                 kind(QString::fromUtf8(name))->setCurrentText("必考");
         },
         "3+1+2 模式至少要有两个再选科目，现在只有1个！"},
        {"99 %", [&] { type("grdGrades", 4, 1, "1"); }, "各等级的比例之和应恰好为 100，现在是 99.00！"},
        {"percent", [&] { type("grdGrades", 0, 1, "十五"); },
         "赋分设置第1行的比例“十五”不对：应为 0 到 100 之间、最多两位小数的数！"},
        {"upper below lower", [&] { type("grdGrades", 0, 2, "80"); },
         "第1个等级“A”的赋分上限应不小于赋分下限，且在 0 到 1000 之间！"},
        {"a 类别 of 3+3",
         [&] {
             // This change is valid by itself. It must still not be saved, because the line typed
             // next is refused: a setup is written as a whole or not at all.
             kind("政治")->setCurrentText("必考");
             type("grdLines", 0, 0, "综合");
         },
         "分数线第1行：类别“综合”不对：本次考试的类别是物理类、历史类！"},
        {"line score", [&] { type("grdLines", 1, 2, "45a"); }, "分数线第2行：分数“45a”不对：应为最多一位小数的数！"},
        {"line twice", [&] { type("grdLines", 1, 0, "物理类"); }, "分数线第2行：物理类的“本科线”写了两次！"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        reopen();
        EXPECT_EQ(child<QComboBox>("cboMode")->currentText(), "3+1+2");
        // Emptied after reopening, so the one message counted below comes from this case's save.
        dialogs.clear();
        r.edit();
        click("cmdSave");
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(r.message));
        EXPECT_EQ(dialogs.last().title, "对不起！");
        // Compares the contents of the tables, so a part written before the refusal would show up
        // here.
        EXPECT_EQ(settingsTables(), saved);
    }

    // 不分科 asks first: No keeps the settings, Yes turns them off.
    reopen();
    dialogs.clear();
    choose(child<QComboBox>("cboMode"), "不分科");
    // The answer is set before the click, since the question is asked while the click is being
    // handled.
    dialogs.answer(DialogService::Answer::No);
    click("cmdSave");
    EXPECT_TRUE(isGaokaoExam(db()));
    // The No left 不分科 chosen in the window, so a second save is enough to be asked again.
    dialogs.answer(DialogService::Answer::Yes);
    click("cmdSave");
    EXPECT_EQ(dialogs.last().text, "已取消选科设置（不分科）。");
    EXPECT_FALSE(isGaokaoExam(db()));
    // Switching off ends the exam's 新高考 mode but keeps the score lines in their table.
    EXPECT_EQ(dump(db(), "Lbfsxb"), QStringList({"物理类|本科线|430", "历史类|本科线|450.5"}));
}

TEST_F(GaokaoSettingsWindowTest, ImportAndInferTheStudentsChoices)
{
    // Without a saved 新高考 setup the 选科 buttons are not offered.
    open();
    EXPECT_FALSE(child<QPushButton>("cmdImportSelections")->isEnabled());
    // The setup is written past the window, so it has to be opened anew to offer the buttons.
    ASSERT_TRUE(setGaokaoMode(db(), GaokaoMode::FirstAndSecond, {}, {}, {}).ok());
    reopen();
    EXPECT_TRUE(child<QPushButton>("cmdImportSelections")->isEnabled());
    EXPECT_EQ(combinations(), QStringList());
    EXPECT_EQ(child<QLabel>("lblSelections")->text(), "还没有学生的选科记录。");

    // A cancelled file dialog does nothing.
    dialogs.clear();
    // A null path stands for a cancelled dialog: the request is recorded, but no message follows.
    dialogs.chooseFile(QString());
    click("cmdImportSelections");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests.last().title, "选择学生选科工作簿");

    const QString bad = QDir(store.dir()).filePath("bad.xlsx");
    // The first student's choice is good and the second names 音, which is no subject here. The
    // heading is row 1, so the message speaks of row 3.
    writeSelectionSheet(bad, {{"考号", "选科"}, {"k01", "物化生"}, {"k02", "史政音"}});
    dialogs.chooseFile(bad);
    click("cmdImportSelections");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, "第3行“选科”列：“史政音”中有不认识的科目“音”！");
    // Not even the table was made, so the good row before the bad one was not stored either.
    EXPECT_EQ(dump(db(), "Xkb"), QStringList({"(no Xkb)"}));

    const QString good = QDir(store.dir()).filePath("good.xlsx");
    // The other heading and the full subject names with separators are accepted too; both ways of
    // writing end in the same short form, 物化生.
    writeSelectionSheet(good, {{"考号", "选科组合"}, {"k01", "物理、化学、生物"}, {"k02", "史政地"}});
    dialogs.chooseFile(good);
    click("cmdImportSelections");
    EXPECT_EQ(dialogs.last().text, "选科导入完毕，共2名学生。");
    EXPECT_EQ(combinations(), QStringList({"物理类物化生:1", "历史类史政地:1"}));

    // 丙 has 物理, 化学, 地理: placed from his scores, with the core's message.
    click("cmdInferSelections");
    // Only 丙 was left without a choice, so one student is placed; the two imported choices are
    // kept as they were.
    EXPECT_TRUE(dialogs.last().text.startsWith("已按有成绩的科目为1名学生推定了选科，0名学生无法推定"))
        << dialogs.last().text.toStdString();
    // The new combination comes in beside the other 物理类 one, before 历史类, and not at the end of the
    // list.
    EXPECT_EQ(combinations(), QStringList({"物理类物化生:1", "物理类物化地:1", "历史类史政地:1"}));
    EXPECT_EQ(child<QLabel>("lblSelections")->text(), "共有3名学生有选科记录，3种组合。");
}

namespace {

// The demo's senior-high region, analysed.
class GaokaoWindowTest : public WindowTest<GaokaoWindow>
{
  protected:
    // Loads a demo region with a 3+1+2 setup; the tests find the result tables filled without
    // running an analysis themselves.
    void SetUp() override
    {
        DemoRegionOptions options{3, 2, 300, 11};
        options.gaokao = QStringLiteral("3+1+2");
        const Status loaded = loadDemoData(store.session(), options);
        ASSERT_TRUE(loaded.ok()) << loaded.message().toStdString();
        ASSERT_TRUE(store.session().loadSubjects().ok());
        // Stands in for the program that would open an exported file. It notes the address and
        // reports success, so the test can read the file itself.
        setGridExportOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    // The base class closes the windows first. Then the whole folder around each exported file is
    // removed, not just the file, so an export must lie in a folder of its own.
    void TearDown() override
    {
        WindowTest::TearDown();
        for (const QUrl &url : std::as_const(opened))
            QFileInfo(url.toLocalFile()).dir().removeRecursively();
    }
    // When no window appears, the texts of the dialogs are printed with the failure, because a
    // refusal is given there.
    void open()
    {
        windows::openGaokao(ctx, nullptr);
        window = qobject_cast<GaokaoWindow *>(windows::findOpen("frmGaokao"));
        ASSERT_NE(window, nullptr) << dialogs.texts().join('|').toStdString();
    }
    // Goes by the caption, so tabs may be moved. If none has it, the current tab stays and the
    // check at the end fails.
    void tab(const QString &caption)
    {
        auto *tabs = child<QTabWidget>("tabResults");
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == caption)
                tabs->setCurrentIndex(i);
        }
        ASSERT_EQ(tabs->tabText(tabs->currentIndex()), caption);
    }
    // One column of what a tab's grid shows.
    QStringList shown(const QString &caption, const QString &column)
    {
        // A grid is named after the caption of its tab, so a renamed tab needs its grid renamed
        // with it for this lookup.
        auto *grid = child<QTableView>("grid" + caption);
        QAbstractItemModel *model = grid->model();
        // Finds the column by its heading. If there is no such heading, c ends one past the last
        // column.
        int c = 0;
        while (c < model->columnCount() && model->headerData(c, Qt::Horizontal).toString() != column)
            ++c;
        QStringList values;
        for (int r = 0; r < model->rowCount(); ++r)
            values << model->index(r, c).data().toString();
        return values;
    }
    // Counts what the grid shows after filtering, whether or not its tab is in front.
    int rows(const QString &caption) { return child<QTableView>("grid" + caption)->model()->rowCount(); }
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(db(), sql, params).toInt(); }
    // Gives null when no chart window is open.
    ChartWindow *charts() { return qobject_cast<ChartWindow *>(windows::findOpen("frmChart")); }

    // The files exported during a test, in order; TearDown clears their folders away.
    QList<QUrl> opened;
};

} // namespace

TEST_F(GaokaoWindowTest, TabsShowTheTablesAndTheFiltersFilter)
{
    open();
    EXPECT_EQ(window->windowTitle(), "新高考分析");
    auto *tabs = child<QTabWidget>("tabResults");
    // The two lists run side by side: the caption at a position shows the table at the same
    // position in the next list.
    const QStringList captions{"成绩", "赋分区间", "类别统计", "上线", "组合", "赋分科目", "等级人数", "核对"};
    const QStringList tables{"Xkcjb", "Ffqjb", "Lbtjb", "Lbsxb", "Zhtjb", "Ffkmtjb", "Djrsb", "Xkjcb"};
    ASSERT_EQ(tabs->count(), captions.size());
    for (int i = 0; i < captions.size(); ++i) {
        SCOPED_TRACE(captions[i].toStdString());
        EXPECT_EQ(tabs->tabText(i), captions[i]);
        const int stored = count("SELECT count(*) FROM " + tables[i]);
        // Each table must hold rows, or an empty grid would match an empty table and prove
        // nothing.
        EXPECT_GT(stored, 0);
        EXPECT_EQ(rows(captions[i]), stored);
    }
    // isHidden() asks for the label's own state. isVisible() would also be false if just the
    // window around it were not shown.
    EXPECT_TRUE(child<QLabel>("lblNotice")->isHidden());
    EXPECT_EQ(shown("成绩", "考号").first(), columnTexts(db(), "SELECT 考号 FROM Xkcjb ORDER BY rowid").first());

    // 类别 narrows the tables with a 类别 and leaves the others whole.
    choose(child<QComboBox>("cboCategory"), "历史类");
    const int history = count("SELECT count(*) FROM Xkcjb WHERE 类别 = '历史类'");
    // Without any 历史类 student the filter checks below would hold for an empty grid.
    ASSERT_GT(history, 0);
    EXPECT_EQ(rows("成绩"), history);
    EXPECT_EQ(shown("成绩", "类别"), QStringList(history, "历史类"));
    EXPECT_EQ(rows("核对"), count("SELECT count(*) FROM Xkjcb"));
    tab("赋分区间");
    // Filters that mean nothing for the tab in front are greyed out: the score ranges of the
    // grades belong to a subject, not to a category or school.
    EXPECT_FALSE(child<QComboBox>("cboCategory")->isEnabled());
    EXPECT_FALSE(child<QComboBox>("cboSchool")->isEnabled());
    EXPECT_TRUE(child<QComboBox>("cboSubject")->isEnabled());
    choose(child<QComboBox>("cboSubject"), "化学");
    // One subject leaves one row per grade, in order. The 历史类 chosen before does not narrow this
    // table, which has no category.
    EXPECT_EQ(shown("赋分区间", "等级"), QStringList({"A", "B", "C", "D", "E"}));

    // A school, then one of its classes.
    tab("成绩");
    EXPECT_TRUE(child<QComboBox>("cboCategory")->isEnabled());
    // A class can be chosen only within a school, so the box waits for one.
    EXPECT_FALSE(child<QComboBox>("cboClass")->isEnabled());
    const QString school = columnTexts(db(), "SELECT 学校 FROM Bjxxb ORDER BY rowid").first();
    choose(child<QComboBox>("cboSchool"), school);
    // The filters add up: 历史类 was chosen further up and still holds beside the school.
    EXPECT_EQ(rows("成绩"), count("SELECT count(*) FROM Xkcjb WHERE 类别 = '历史类' AND 学校 = ?", {school}));
    EXPECT_EQ(shown("类别统计", "学校"), QStringList(rows("类别统计"), school));
    ASSERT_TRUE(child<QComboBox>("cboClass")->isEnabled());
    choose(child<QComboBox>("cboClass"), "2班");
    EXPECT_EQ(rows("成绩"),
              count("SELECT count(*) FROM Xkcjb WHERE 类别 = '历史类' AND 学校 = ? AND 班级 = '2班'", {school}));
    // Category, school and class together leave a single row of the statistics.
    EXPECT_EQ(shown("类别统计", "班级"), QStringList({"2班"}));
    EXPECT_EQ(child<QLabel>("lblRows")->text(), QStringLiteral("共有记录：%1 条").arg(rows("成绩")));

    // The export is what the tab shows.
    tab("上线");
    // Counted with the three filters still set, so the exported sheet has to hold the filtered
    // rows and not the whole table.
    const int lines = rows("上线");
    ASSERT_GT(lines, 0);
    click("cmdExport");
    ASSERT_EQ(opened.size(), 1);
    std::unique_ptr<WorkbookReader> reader;
    ASSERT_TRUE(openWorkbook(opened.first().toLocalFile(), &reader).ok());
    SheetData sheet;
    ASSERT_TRUE(reader->readSheet(0, &sheet).ok());
    // Row 0 holds the headings and is not counted as data, so the cells of row 1 are the first
    // exported record.
    EXPECT_EQ(sheet.dataRowCount(), lines);
    EXPECT_EQ(sheet.cell(0, 0).toText(), "类别");
    EXPECT_EQ(sheet.cell(1, 0).toText(), "历史类");
    EXPECT_EQ(sheet.cell(1, 4).toText(), "2班");
    EXPECT_TRUE(opened.first().toLocalFile().contains("新高考分析_上线"));
}

TEST_F(GaokaoWindowTest, RefusedWithoutSettingsAndSaysWhenNotAnalysed)
{
    // A missing table is the mark of an exam not yet analysed. The window still opens, shows an
    // empty grid and tells it in the notice instead of a message box.
    ASSERT_TRUE(db().exec("DROP TABLE Xkcjb").ok());
    open();
    EXPECT_EQ(child<QLabel>("lblNotice")->text(), "还没有进行新高考分析（新高考成绩表 不存在），请先分析！");
    EXPECT_EQ(rows("成绩"), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    windows::closeAllTracked();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(switchGaokaoOff(db()).ok());
    // Called directly and not through open(), which would fail the test because no window is
    // expected here. The old one was closed and deleted above, so finding none means that the
    // opening was refused.
    windows::openGaokao(ctx, nullptr);
    EXPECT_EQ(windows::findOpen("frmGaokao"), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith("本次考试没有选科设置（不分科）")) << dialogs.last().text.toStdString();
}

// 赋分对照 and 类别总分分布, opened from the analysis window's buttons.
TEST_F(GaokaoWindowTest, TheChartKindsDrawFromTheTables)
{
    open();
    // The subject chosen in the analysis window must be carried over into the chart window by the
    // button.
    choose(child<QComboBox>("cboSubject"), "化学");
    click("cmdConversionChart");
    ChartWindow *chartWindow = charts();
    ASSERT_NE(chartWindow, nullptr);
    EXPECT_EQ(chartWindow->findChild<QComboBox *>("cboKind")->currentText(), "赋分对照");
    EXPECT_EQ(chartWindow->findChild<QComboBox *>("cboSubject")->currentText(), "化学");
    ASSERT_TRUE(chartWindow->currentData().has_value())
        << chartWindow->findChild<QLabel *>("lblMessage")->text().toStdString();
    const auto *curve = std::get_if<ConversionCurve>(&*chartWindow->currentData());
    ASSERT_NE(curve, nullptr);
    // One point per distinct raw score, each with the 赋分 of Xkcjb, rising.
    const QStringList stored = columnTexts(db(), "SELECT DISTINCT 化学||'→'||化学赋分 FROM Xkcjb WHERE 化学 IS NOT "
                                                 "NULL AND 化学赋分 IS NOT NULL ORDER BY 化学");
    QStringList drawn;
    // Writes each point as raw→converted, the form the query gives. If one raw score had two
    // converted ones, DISTINCT would return more rows than there are points.
    for (int i = 0; i < curve->points.size(); ++i) {
        drawn << QStringLiteral("%1→%2").arg(curve->points[i].raw).arg(curve->points[i].converted);
        if (i > 0) {
            // Equal values are allowed, as neighbouring raw scores can round to the same converted
            // score.
            EXPECT_GE(curve->points[i].converted, curve->points[i - 1].converted);
        }
    }
    EXPECT_EQ(drawn, stored);
    // A dashed border between every two grades that hold someone, their names above.
    QChart *chart = chartWindow->chart();
    ASSERT_NE(chart, nullptr);
    int borders = 0;
    for (QAbstractSeries *series : chart->series()) {
        auto *line = qobject_cast<QLineSeries *>(series);
        if (line && !qobject_cast<QScatterSeries *>(series) && line->pen().style() == Qt::DashLine)
            ++borders;
    }
    const int grades = count("SELECT count(*) FROM Ffqjb WHERE 科目 = '化学' AND 人数 > 0");
    // Borders stand between grades, so five grades with students need four lines. A grade without
    // students has no row counted here and gets no border.
    EXPECT_EQ(borders, grades - 1);
    QStringList names;
    // The names are loose items in the scene, marked by the text in their data slot 0. Graphics
    // items of this kind are no QObjects, so the cast is a dynamic_cast.
    for (const QGraphicsItem *item : chartWindow->findChild<QChartView *>("chartView")->scene()->items()) {
        if (item->data(0).toString() == "gradeLabel")
            names << dynamic_cast<const QGraphicsSimpleTextItem *>(item)->text();
    }
    // The scene lists its items by stacking, not from left to right, so the names are sorted
    // first.
    names.sort();
    // Takes as many letters as there are grades with students, counted from A: four of them would
    // be A to D.
    EXPECT_EQ(names, QStringList({"A", "B", "C", "D", "E"}).mid(0, grades));
    EXPECT_TRUE(chartTexts(*chartWindow->findChild<QChartView *>("chartView")->scene()).contains("化学赋分对照"));
    // A subject without 赋分 is refused in place of the chart.
    choose(chartWindow->findChild<QComboBox *>("cboSubject"), "语文");
    EXPECT_FALSE(chartWindow->currentData().has_value());
    EXPECT_EQ(chartWindow->findChild<QLabel *>("lblMessage")->text(),
              "赋分对照只用于赋分的科目，请选择化学、生物、政治、地理之一！");

    // 类别总分分布: a series per 类别 counting its students with a 总分.
    click("cmdTotalsChart");
    // The chart window already open is used again, so the pointer from above still serves; the
    // refused subject does not stand in the way.
    EXPECT_EQ(chartWindow->findChild<QComboBox *>("cboKind")->currentText(), "类别总分分布");
    ASSERT_TRUE(chartWindow->currentData().has_value())
        << chartWindow->findChild<QLabel *>("lblMessage")->text().toStdString();
    const auto *bars = std::get_if<GroupedBars>(&*chartWindow->currentData());
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->series.size(), 2);
    EXPECT_EQ(bars->categories.last(), "700-750");
    for (int c = 0; c < 2; ++c) {
        const QString category = c == 0 ? "物理类" : "历史类";
        const int students = count("SELECT count(*) FROM Xkcjb WHERE 类别 = ? AND 总分 IS NOT NULL", {category});
        EXPECT_EQ(bars->series[c].name, QStringLiteral("%1（%2 人）").arg(category).arg(students));
        double sum = 0;
        for (double v : bars->series[c].values)
            sum += v;
        // Sums of whole counts are exact in a double, so they are compared for equality. No
        // student with a 总分 may fall outside the score ranges, or the sum would be too small.
        EXPECT_EQ(sum, students);
    }
    auto *barSeries = qobject_cast<QBarSeries *>(chartWindow->chart()->series().value(0));
    ASSERT_NE(barSeries, nullptr);
    EXPECT_EQ(barSeries->count(), 2);
    // Shares of each 类别 add up to 100; a class narrows the students.
    choose(chartWindow->findChild<QComboBox *>("cboMeasure"), "占本类别人数(%)");
    // A new choice makes new data, so the bars are fetched again after each one.
    bars = std::get_if<GroupedBars>(&*chartWindow->currentData());
    ASSERT_NE(bars, nullptr);
    double share = 0;
    for (double v : bars->series[0].values)
        share += v;
    // Shares come from divisions and need not add up to 100 to the last digit, hence the small
    // tolerance.
    EXPECT_NEAR(share, 100, 1e-9);
    choose(chartWindow->findChild<QComboBox *>("cboScope"), "一个班级");
    bars = std::get_if<GroupedBars>(&*chartWindow->currentData());
    ASSERT_NE(bars, nullptr);
    const QString school = chartWindow->findChild<QComboBox *>("cboSchool")->currentText();
    const QString cls = chartWindow->findChild<QComboBox *>("cboClass")->currentText();
    EXPECT_EQ(bars->title, school + cls + "各类别总分分布");

    // With a school chosen the buttons draw that school's chart.
    const QString second = columnTexts(db(), "SELECT DISTINCT 学校 FROM Bjxxb ORDER BY rowid").value(1);
    // The chart window still stands on one class. The title expected below names the school alone,
    // so the button must set the scope back as well as the school.
    choose(child<QComboBox>("cboSchool"), second);
    click("cmdTotalsChart");
    bars = std::get_if<GroupedBars>(&*chartWindow->currentData());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->title, second + "各类别总分分布");
    click("cmdCombinationChart");
    EXPECT_EQ(chartWindow->findChild<QComboBox *>("cboKind")->currentText(), "组合人数");
    EXPECT_EQ(chartWindow->findChild<QComboBox *>("cboSchool")->currentText(), second);
    EXPECT_TRUE(chartWindow->currentData().has_value())
        << chartWindow->findChild<QLabel *>("lblMessage")->text().toStdString();
}

namespace {

// Adds nothing to the fixture; it gives the menu tests of these windows a suite name of their own.
class GaokaoMenuTest : public MainWindowFixture
{
};

} // namespace

// 新高考选科设置 is data entry (denied to "user" like the rest of 数据录入);
// 新高考分析 is open to every user and stands after 质量分析.
TEST_F(GaokaoMenuTest, ItemsAndRights)
{
    // The rights are tried for the two kinds of user in turn, each with a main window opened for
    // that user.
    openMain("u", "user");
    auto *settings = main->findChild<QAction *>("gaokaosettings");
    auto *analysis = main->findChild<QAction *>("gaokaoanalysis");
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(settings->text(), "新高考选科设置");
    EXPECT_EQ(analysis->text(), "新高考分析");
    EXPECT_TRUE(main->findChild<QMenu *>("inputdata")->actions().contains(settings));
    // The item stays visible in its menu and is only disabled, so a user without the right can
    // still see that it exists.
    EXPECT_FALSE(settings->isEnabled());
    EXPECT_TRUE(analysis->isEnabled());
    // Without 选科 settings the analysis item says what to do first.
    analysis->trigger();
    EXPECT_EQ(windows::findOpen("frmGaokao"), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith("本次考试没有选科设置"));
    // The first main window goes before the second is opened, so the two are not mixed up.
    delete main;

    openMain("a", "admin");
    // The actions belonged to the deleted window, so the item is looked up again; analysis must
    // not be used after this point.
    settings = main->findChild<QAction *>("gaokaosettings");
    EXPECT_TRUE(settings->isEnabled());
}
