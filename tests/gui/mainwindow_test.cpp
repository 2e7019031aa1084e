/*
 * Checks the main window's menu tree and tiles, the rights of each user type, the data needed
 * before other windows open, and the about box, help and layout. A test opens the window for a
 * user type, triggers an action or clicks a tile, and then reads the recorded dialogs or looks for
 * the tracked window by name. The Excel version probe and the help opener are replaced in SetUp,
 * so results do not depend on the machine. Data conditions are set with SQL on the session's
 * database, in some tests while the window is already open, because the actions look at the tables
 * when they are triggered.
 */
#include "TestData.h"
#include "gui/MainWindowFixture.h"
#include "gui/ScriptedDialogs.h"

#include "app/gui/MainWindow.h"
#include "exchange/OfficeVersion.h"
#include "store/SubjectSchema.h"
#include "ui/HelpViewer.h"
#include "ui/Windows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// refused() looks for a message equal to this whole text, so a longer message that merely contains
// it does not count as a refusal.
const QString NoRight = QStringLiteral("没有操作权限！");

class MainWindowTest : public MainWindowFixture
{
  protected:
    void SetUp() override
    {
        // Has to be set before the window opens, because Label10 shows the version: 11.0 is
        // displayed as 2003.
        setOfficeVersionProbe([]() -> std::optional<QString> { return QStringLiteral("11.0"); });
        // Records the address and reports success, so no outside viewer is started.
        setHelpOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }

    // The type comes first because the tests vary it while the name mostly stays admin; openMain
    // takes them the other way round.
    void open(const QString &type, const QString &name = QStringLiteral("admin")) { openMain(name, type); }

    QAction *item(const QString &name) const
    {
        QAction *a = main->findChild<QAction *>(name);
        // ASSERT macros need a void function, so a missing action is recorded here and null is
        // returned. Callers that go on to use the result rely on the name being right.
        EXPECT_NE(a, nullptr) << name.toStdString();
        return a;
    }
    QLabel *label(const char *name) const
    {
        QLabel *l = main->findChild<QLabel *>(QLatin1String(name));
        EXPECT_NE(l, nullptr) << name;
        return l;
    }
    void clickTile(const char *name)
    {
        QWidget *tile = main->findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(tile, nullptr) << name;
        // Sends a real press and release to the middle of the tile. Tiles stay clickable without
        // the right and answer with a message, whereas menu items are disabled.
        QTest::mouseClick(tile, Qt::LeftButton);
    }
    bool refused() const { return dialogs.texts().contains(NoRight); }

    // Subjects and their tables; optionally a class and a score row.
    void addSubjects(bool withClass, bool withScore)
    {
        // The order matters. The subject rows go in first, loadSubjects() reads them into the
        // session, and buildSubjectTables() then makes the class and score tables from that list.
        // Only after this can rows go into Bjxxb and Fszb, whose score columns 语文 and 数学 carry the
        // subject names.
        Database &db = store.db();
        ASSERT_TRUE(
            db.exec(QStringLiteral("INSERT INTO Kmszb VALUES (1, '语文', 150, 120, 90), (2, '数学', 150, 120, 90)"))
                .ok());
        ASSERT_TRUE(store.session().loadSubjects().ok());
        ASSERT_TRUE(buildSubjectTables(db, store.session().subjects()).ok());
        if (withClass) {
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Bjxxb(序号, 学校, 班级) VALUES ('1', '一中', '1')")).ok());
        }
        if (withScore) {
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Fszb(学校, 班级, 考号, 姓名, 语文, 数学) "
                                               "VALUES ('一中', '1', '001', '张三', 90, 80)"))
                            .ok());
        }
    }

    bool subjectSetupOpened() const { return windows::findOpen(QStringLiteral("Form2")) != nullptr; }

    QList<QUrl> opened;
};

} // namespace

TEST_F(MainWindowTest, MenuTreeCarriesTheNamesAndCaptions)
{
    open(QStringLiteral("sys"));
    // The object names on the left are the keys by which the tests find actions, so renaming one
    // breaks more than this table. The captions are what the user sees.
    const std::pair<const char *, const char *> items[] = {
        {"setup", "系统设置"},
        {"Reset", "初始化"},
        {"usersetup", "用户管理"},
        {"editpass", "用户密码修改"},
        {"copymdb", "数据库备份"},
        {"bakcopymdb", "数据库还原"},
        {"ysmdb", "数据库压缩保存"},
        {"inputdata", "数据录入"},
        {"Kmsetup", "科目设置"},
        {"inputKmsetup", "录入"},
        {"fromexcelKmsetup", "从Excel导入"},
        {"createexcel", "生成空表"},
        {"classinf", "班级信息"},
        {"enter", "录入\\修改"},
        {"cfromexcel", "导入Excel数据"},
        {"fenshu", "考试成绩"},
        {"fenshuenter", "录入\\修改"},
        {"fromexcel", "导入Excel数据"},
        {"dataanalysis", "数据分析"},
        {"Dataquiry0", "数据查询"},
        {"outputdata", "数据输出"},
        {"Tjjgtoexcel", "手动导出统计结果到Excel"},
        {"Kmsetuptoexcel", "导出科目设置表到Excel"},
        {"Bjxxbtoexcel", "导出班级信息表到Excel"},
        {"Fszbtoexcel", "导出分数总表到Excel"},
        {"Pllyftoexcel", "导出片两率一分"},
        {"Xllyftoexcel", "导出分校两率一分"},
        {"Bllyftoexcel", "导出分班两率一分"},
        {"Jllyftoexcel", "导出分教师两率一分"},
        {"Xzfsjfbtoexcel", "导出校总分生均分"},
        {"Bzfsjfbtoexcel", "导出班总分生均分"},
        {"Zfmcbtoexcel", "导出总分排名"},
        {"Fdrsbtoexcel", "导出单科分数段人数"},
        {"Dkpmtoexcel", "导出单科排名"},
        {"Bfdrsbtoexcel", "导出班总分分段人数表"},
        {"Xzffdrstoexcel", "导出校总分分段人数表"},
        {"Onekeyoutalltb", "一键导出所有表"},
        {"help", "帮助"},
        {"usehelp", "使用帮助"},
        {"about", "关于"},
        {"Exit", "退出"},
    };
    for (const auto &[name, caption] : items) {
        QAction *a = item(QLatin1String(name));
        // A missing action was already reported by item(); skipping it lets the rest of the table
        // still be checked.
        if (a) {
            EXPECT_EQ(a->text(), QString::fromUtf8(caption)) << name;
        }
    }
    EXPECT_EQ(main->objectName(), QStringLiteral("form1"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Tessarin V3.0  当前用户：admin  你的权限是：sys"));
    EXPECT_EQ(label("Label1")->text(), QStringLiteral("欢迎使用Tessarin！"));
    EXPECT_EQ(label("Label4")->text(), QStringLiteral("1：系统初始化"));
    EXPECT_EQ(label("Label8")->text(), QStringLiteral("5：统计分析"));
    // The label has a space between its two characters, while the tooltip of the same tile has
    // none.
    EXPECT_EQ(label("Label9")->text(), QStringLiteral("退 出"));
    EXPECT_EQ(main->findChild<QWidget *>(QStringLiteral("Picture3"))->toolTip(), QStringLiteral("3：班级信息录入"));
    EXPECT_EQ(main->findChild<QWidget *>(QStringLiteral("Picture7"))->toolTip(), QStringLiteral("退出"));
    EXPECT_EQ(label("Label10")->text(), QStringLiteral("您目前安装的 Excel 版本是：2003"));
}

TEST_F(MainWindowTest, RightsFollowTheExactUserType)
{
    // These are the items that type user loses. The loop below checks the same list for the other
    // types too, where most or all of them must stay enabled.
    const QStringList restricted = {"Reset",     "usersetup", "bakcopymdb",  "copymdb",     "ysmdb",
                                    "inputdata", "Kmsetup",   "createexcel", "dataanalysis"};
    // The comparison is exact and case-sensitive. Only the lower-case admin and user lose rights,
    // while Admin, USER and an unknown type such as 老师 keep them all. For admin, usersetup is in
    // the disabled list and must be off, but copymdb is not and must be on.
    const struct
    {
        const char *type;
        QStringList disabled;
        QStringList refusedTiles;
    } cases[] = {
        {"sys", {}, {}},
        {"Admin", {}, {}},
        {"USER", {}, {}},
        {"老师", {}, {}},
        {"admin", {"Reset", "usersetup", "bakcopymdb"}, {"Picture1"}},
        {"user", restricted, {"Picture1", "Picture2", "Picture3", "Picture4", "Picture5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        open(QString::fromUtf8(c.type));
        // The five added names must stay enabled for all the types tested, because they appear in
        // no disabled list.
        for (const QString &name : restricted + QStringList{"editpass", "Dataquiry0", "outputdata", "usehelp", "Exit"})
            EXPECT_EQ(item(name)->isEnabled(), !c.disabled.contains(name)) << name.toStdString();
        for (const char *tile : {"Picture1", "Picture2", "Picture3", "Picture4", "Picture5"}) {
            // Cleared for each tile, so refused() sees only the message of this click.
            dialogs.clear();
            clickTile(tile);
            // Without data an allowed tile may still show some other message, so only the
            // missing-right text is compared.
            EXPECT_EQ(refused(), c.refusedTiles.contains(QLatin1String(tile))) << tile;
            if (refused()) {
                EXPECT_EQ(dialogs.messages.size(), 1);
                EXPECT_EQ(dialogs.last().title, QStringLiteral("提示信息"));
                EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Question);
                EXPECT_EQ(dialogs.last().buttons, DialogService::Buttons::Ok);
            }
            // An allowed tile may have opened a window; closing it gives the next tile a fresh
            // start.
            windows::closeAllTracked();
        }
        // Each round opens its own main window for the next type, so the current one has to go
        // first.
        delete main;
    }
}

TEST_F(MainWindowTest, ExitTileWorksForEveryUser)
{
    open(QStringLiteral("user"));
    clickTile("Picture7");
    // The exit tile is checked with the most restricted type: it asks for no right and no
    // confirmation.
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(MainWindowTest, AnalysisNeedsSubjectsClassesAndScores)
{
    open(QStringLiteral("sys"));
    // The checks run in a fixed order, subjects, then classes, then scores, and the first one that
    // fails gives the only message. This test satisfies them one at a time with the window open.
    item("dataanalysis")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("目前没有任何科目！\r\n\r\n请先录入科目！")});

    // Subjects imported without the setup leave the class table unmade.
    ASSERT_TRUE(store.db().exec(QStringLiteral("INSERT INTO Kmszb VALUES (1, '语文', 150, 120, 90)")).ok());
    dialogs.clear();
    item("dataanalysis")->trigger();
    // A missing class table is treated like an empty one, with a message and not a database error.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("目前没有任何班级信息！\r\n\r\n请录入相关数据然后再分析！")});
    // Removes the row again because addSubjects() inserts subject 1 itself.
    ASSERT_TRUE(store.db().exec(QStringLiteral("DELETE FROM Kmszb")).ok());

    addSubjects(true, false);
    dialogs.clear();
    item("dataanalysis")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("目前没有任何分数！\r\n\r\n请录入分数，然后再分析！")});
    EXPECT_EQ(dialogs.last().title, QStringLiteral("提示！"));
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Information);

    // The row carries no marks, yet it satisfies the score check: a row in the table is enough.
    ASSERT_TRUE(store.db()
                    .exec(QStringLiteral("INSERT INTO Fszb(学校, 班级, 考号, 姓名) VALUES ('一中', '1', '1', '甲')"))
                    .ok());
    dialogs.clear();
    item("dataanalysis")->trigger();
    // Later steps may show messages of their own, so only the three with this opening are ruled
    // out.
    for (const QString &text : dialogs.texts())
        EXPECT_FALSE(text.startsWith(QStringLiteral("目前没有任何"))) << text.toStdString();
}

TEST_F(MainWindowTest, AnalysisWithoutClassesSaysSo)
{
    // Here the class table exists but is empty, which must give the same text as the missing table
    // above, and the tile must behave like the menu item.
    addSubjects(false, false);
    open(QStringLiteral("sys"));
    clickTile("Picture5");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("目前没有任何班级信息！\r\n\r\n请录入相关数据然后再分析！")});
}

TEST_F(MainWindowTest, ClassAndScoreItemsAskForTheSubjectSetupFirst)
{
    // Only the exact name counts: a table "bjxxb" is not the class table.
    ASSERT_TRUE(store.db().exec(QStringLiteral("CREATE TABLE bjxxb(x)")).ok());
    // The score table is matched just as strictly, although SQLite itself ignores case in table
    // names.
    ASSERT_TRUE(store.db().exec(QStringLiteral("CREATE TABLE fszb(x)")).ok());
    open(QStringLiteral("sys"));
    for (const char *name : {"enter", "cfromexcel", "fenshuenter", "fromexcel"}) {
        SCOPED_TRACE(name);
        dialogs.clear();
        item(QLatin1String(name))->trigger(); // unscripted: answered No
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.last().text,
                  QStringLiteral("你还没有设置科目！\r\n\r\n是否打开科目设置窗口进一步查看并确定？"));
        EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Question);
        EXPECT_EQ(dialogs.last().buttons, DialogService::Buttons::YesNo);
        EXPECT_EQ(dialogs.last().title, QStringLiteral("提示！"));
        EXPECT_FALSE(subjectSetupOpened());
    }

    dialogs.clear();
    // With Yes the same question leads on to the subject setup, here reached from the tile.
    dialogs.answer(DialogService::Answer::Yes);
    clickTile("Picture3");
    EXPECT_TRUE(subjectSetupOpened());
}

TEST_F(MainWindowTest, ClassWindowOpensOnceTheSubjectTablesExist)
{
    // Empty class and score tables are enough, since the question depends on the tables existing
    // and not on their rows.
    addSubjects(false, false);
    open(QStringLiteral("sys"));
    item("enter")->trigger();
    item("fromexcel")->trigger();
    // The list holds the messages of both triggers. Others are allowed, as long as neither item
    // asks for the subject setup.
    for (const QString &text : dialogs.texts())
        EXPECT_FALSE(text.startsWith(QStringLiteral("你还没有设置科目！"))) << text.toStdString();
}

TEST_F(MainWindowTest, QueryNeedsSubjects)
{
    // Type user keeps the right to query, so the message can only come from the lack of subjects.
    open(QStringLiteral("user"));
    item("Dataquiry0")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("没有数据可以查询！"));
    EXPECT_TRUE(dialogs.last().title.isEmpty()); // the application title
    EXPECT_EQ(dialogs.last().buttons, DialogService::Buttons::Ok);
}

TEST_F(MainWindowTest, ClosingTheMainWindowClosesEveryOtherWindow)
{
    open(QStringLiteral("sys"));
    item("about")->trigger();
    // A plain widget is enough here, because closing works on windows registered through
    // showTracked() and not on particular window classes.
    auto *other = new QWidget;
    other->setObjectName(QStringLiteral("Form9"));
    windows::showTracked(other);
    QPointer<QWidget> about = windows::findOpen(QStringLiteral("frmAbout"));
    ASSERT_NE(about, nullptr);
    ASSERT_NE(windows::findOpen(QStringLiteral("Form9")), nullptr);

    main->close();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(windows::findOpen(QStringLiteral("frmAbout")), nullptr);
    EXPECT_EQ(windows::findOpen(QStringLiteral("Form9")), nullptr);
}

TEST_F(MainWindowTest, ExitItemClosesEverything)
{
    open(QStringLiteral("user"));
    item("about")->trigger();
    item("Exit")->trigger();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(windows::findOpen(QStringLiteral("frmAbout")), nullptr);
}

TEST_F(MainWindowTest, AboutBoxShowsTitleAndVersionAndClosesOnOk)
{
    open(QStringLiteral("sys"));
    item("about")->trigger();
    QWidget *about = windows::findOpen(QStringLiteral("frmAbout"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("关于本应用程序"));
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->findChild<QLabel *>(QStringLiteral("lblTitle"))->text(),
              QStringLiteral("应用程序标题：Tessarin V3.0"));
    EXPECT_EQ(about->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("版本：V3.0"));
    // Where the data lie and where the licence texts are.
    EXPECT_EQ(about->findChild<QLabel *>(QStringLiteral("lblDataFolder"))->text(),
              QStringLiteral("数据文件夹：") + QDir::toNativeSeparators(store.dir()));
    // Built from the folder of the running program, so the expected path is right wherever the
    // tests are installed.
    const QString licenses =
        QDir::toNativeSeparators(QDir(QCoreApplication::applicationDirPath()).filePath("licenses"));
    EXPECT_TRUE(about->findChild<QLabel *>(QStringLiteral("lblLicenses"))->text().contains(licenses));
    auto *ok = about->findChild<QPushButton *>(QStringLiteral("cmdOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));
    EXPECT_TRUE(ok->isDefault());
    // The key goes to the box itself and not to the button, so this checks Escape separately from
    // the click on OK below.
    QTest::keyClick(about, Qt::Key_Escape);
    EXPECT_EQ(windows::findOpen(QStringLiteral("frmAbout")), nullptr);

    item("about")->trigger();
    // Looked up again because the first box was closed and the old pointer may no longer be valid.
    about = windows::findOpen(QStringLiteral("frmAbout"));
    ASSERT_NE(about, nullptr);
    QTest::mouseClick(about->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    EXPECT_EQ(windows::findOpen(QStringLiteral("frmAbout")), nullptr);
}

TEST_F(MainWindowTest, HelpOpensTheChmWhenPresentAndSaysNothingOtherwise)
{
    open(QStringLiteral("user"));
    item("usehelp")->trigger();
    EXPECT_TRUE(opened.isEmpty()); // the test programs have no guide next to them
    // An empty file in the data folder is enough, since only its presence decides whether help is
    // opened.
    QFile chm(store.dir() + QStringLiteral("/help.chm"));
    ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
    chm.close();
    item("usehelp")->trigger();
    // The list has exactly one entry, so the first attempt, made without the file, opened nothing.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(chm.fileName())});
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(MainWindowTest, BackgroundClicksEmptyTheLabels)
{
    open(QStringLiteral("sys"));
    main->resize(1000, 700);
    // Lets the layout settle at the new size, so the click positions below are measured against
    // final geometry.
    QCoreApplication::processEvents();
    auto *frame = main->findChild<QFrame *>(QStringLiteral("Frame1"));
    ASSERT_NE(frame, nullptr);

    // One pixel inside the corner hits the frame itself and not one of its labels or tiles.
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(label("Label1")->text().isEmpty());
    EXPECT_TRUE(label("Label2")->text().isEmpty());
    EXPECT_TRUE(label("Label3")->text().isEmpty());
    // The frame clears only its three heading labels. Label10 is cleared by the window background
    // instead, and the tile captions stay.
    EXPECT_FALSE(label("Label10")->text().isEmpty());
    EXPECT_FALSE(label("Label4")->text().isEmpty());

    QWidget *background = main->centralWidget();
    // The bottom left corner lies outside the centred frame, so the central widget receives this
    // click.
    QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(2, background->height() - 2));
    EXPECT_TRUE(label("Label10")->text().isEmpty());
}

TEST_F(MainWindowTest, FrameStaysCentredAndTheLineSpansTheWidth)
{
    open(QStringLiteral("sys"));
    auto *frame = main->findChild<QFrame *>(QStringLiteral("Frame1"));
    auto *line = main->findChild<QFrame *>(QStringLiteral("Line1"));
    ASSERT_TRUE(frame && line);
    // Taken before the first resize, as the value the vertical position must keep at both sizes.
    const int top = frame->y();
    EXPECT_GT(top, 0);
    for (const QSize size : {QSize(1200, 800), QSize(1500, 900)}) {
        main->resize(size);
        QCoreApplication::processEvents();
        const int width = main->centralWidget()->width();
        EXPECT_EQ(line->width(), width);
        // Both halves are rounded down separately. With a width of 1200 and a frame of 401 this
        // gives 600 - 200 = 400, where (1200 - 401) / 2 would give 399.
        EXPECT_EQ(frame->x(), width / 2 - frame->width() / 2);
        EXPECT_EQ(frame->y(), top); // a fixed distance below the top
    }
}
