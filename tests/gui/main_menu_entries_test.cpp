// Items a subsystem above contributes to the main window's menu, as the item
// analysis would: where they stand, the rights that enable them, their tiles.
#include "gui/MainWindowFixture.h"

#include "ui/MainMenuEntries.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Records which entries were opened. The list is static because the entries are registered once
// and their callbacks outlive the single test object.
QStringList &opened()
{
    static QStringList names;
    return names;
}

// Adds two trial entries that differ in place, rights and tile, so the tests can compare them in
// the same main window.
class MainMenuEntriesTest : public MainWindowFixture
{
  protected:
    void SetUp() override
    {
        // SetUp runs before each test, but the static initializer runs only once in the process,
        // so the entries are not registered a second time.
        static const bool registered = [] {
            // Goes into the menu inputdata. The list with user names the type that is refused, not
            // the one that is allowed. The callback notes its parent's name, to show which window
            // it was given.
            registerMainMenuEntry({QStringLiteral("probeScores"),
                                   QStringLiteral("小题设置与小题分"),
                                   QStringLiteral("inputdata"),
                                   QString(),
                                   {QStringLiteral("user")},
                                   [](const AppContext &, QWidget *parent) {
                                       opened() << QStringLiteral("probeScores:") + parent->objectName();
                                   },
                                   QStringLiteral(":/pictures/tile-analysis.svg"),
                                   QStringLiteral("6：小题分")});
            // Names no menu but the item qualityanalysis, so it stands on the menu bar right after
            // that one. With an empty list no user type is refused.
            registerMainMenuEntry({QStringLiteral("probePaper"),
                                   QStringLiteral("试卷分析"),
                                   QString(),
                                   QStringLiteral("qualityanalysis"),
                                   {},
                                   [](const AppContext &, QWidget *) { opened() << QStringLiteral("probePaper"); },
                                   QString(),
                                   QString()});
            return true;
        }();
        (void)registered;
        opened().clear();
    }

    QStringList names(const QList<QAction *> &actions) const
    {
        QStringList list;
        for (const QAction *a : actions)
            list << a->objectName();
        return list;
    }
};

} // namespace

TEST_F(MainMenuEntriesTest, ItemsStandWhereTheirEntriesSay)
{
    openMain("admin", "sys");
    const QStringList bar = names(main->menuBar()->actions());
    const qsizetype quality = bar.indexOf("qualityanalysis");
    // Without this check a missing item would give -1, and the next line would compare the first
    // entry of the bar.
    ASSERT_GE(quality, 0);
    EXPECT_EQ(bar.value(quality + 1), "probePaper");
    auto *input = main->findChild<QMenu *>("inputdata");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(names(input->actions()).last(), "probeScores");
    EXPECT_EQ(input->actions().last()->text(), "小题设置与小题分");

    main->findChild<QAction *>("probePaper")->trigger();
    main->findChild<QAction *>("probeScores")->trigger();
    EXPECT_EQ(opened(), QStringList({"probePaper", "probeScores:form1"}));
}

TEST_F(MainMenuEntriesTest, RightsApplyToTheItemAndItsTile)
{
    // The user type decides, not the user name, which stays the same in all three cases.
    const struct
    {
        const char *type;
        bool enabled;
    } cases[] = {{"user", false}, {"admin", true}, {"sys", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        opened().clear();
        dialogs.clear();
        openMain("someone", c.type);
        EXPECT_EQ(main->findChild<QAction *>("probeScores")->isEnabled(), c.enabled);
        EXPECT_TRUE(main->findChild<QAction *>("probePaper")->isEnabled());
        QWidget *tile = main->findChild<QWidget *>("probeScoresTile");
        ASSERT_NE(tile, nullptr);
        // The tile takes clicks even when its menu item is disabled: it then shows the refusal and
        // opens nothing.
        QTest::mouseClick(tile, Qt::LeftButton);
        EXPECT_EQ(opened(), c.enabled ? QStringList{"probeScores:form1"} : QStringList{});
        EXPECT_EQ(dialogs.texts().contains("没有操作权限！"), !c.enabled);
        // Each user type gets a main window of its own, so this one goes before the next round.
        delete main;
    }
}
