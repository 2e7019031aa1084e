// A first start that teaches: while the data file has no subjects the main
// window says so and offers "载入演示数据" to whoever may re-initialise.
#include "gui/MainWindowFixture.h"

#include "app/gui/MainWindow.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The helpers look their widgets up on every call instead of keeping pointers, because a test may
// delete the main window and open another. The subjects are counted in the database itself, so a
// check does not depend on what the window shows.
class DemoOfferTest : public MainWindowFixture
{
  protected:
    QWidget *offer() { return main->findChild<QWidget *>(QStringLiteral("demoOffer")); }
    QPushButton *loadButton() { return main->findChild<QPushButton *>(QStringLiteral("cmdLoadDemo")); }
    int subjects() { return scalar(store.db(), "SELECT count(*) FROM Kmszb").toInt(); }
};

TEST_F(DemoOfferTest, AnEmptyFileOffersTheDemoAndLoadsItAfterYes)
{
    openMain("admin", "sys");
    ASSERT_NE(offer(), nullptr);
    EXPECT_TRUE(offer()->isVisible());
    EXPECT_EQ(main->findChild<QLabel *>(QStringLiteral("lblNoSubjects"))->text(), "这个数据文件中还没有任何科目。");
    ASSERT_TRUE(loadButton()->isVisible());
    EXPECT_EQ(loadButton()->text(), "载入演示数据");

    loadButton()->click(); // unanswered: No
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.last().text.contains("演示片区")) << dialogs.last().text.toStdString();
    EXPECT_TRUE(dialogs.last().text.endsWith("是否载入演示数据？"));
    EXPECT_EQ(dialogs.last().buttons, DialogService::Buttons::YesNo);
    // The default No must leave the file without subjects, not merely hide the message.
    EXPECT_EQ(subjects(), 0);

    dialogs.clear();
    dialogs.answer(DialogService::Answer::Yes);
    loadButton()->click();
    // Two messages since the clear: the question and then the confirmation.
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.last().text.startsWith("演示数据已经载入")) << dialogs.last().text.toStdString();
    EXPECT_EQ(subjects(), 9);
    EXPECT_GT(scalar(store.db(), "SELECT count(*) FROM Zfmcb").toInt(), 0) << "with its analysis";
    // The same window has to hide the offer by itself; it is not reopened after loading.
    EXPECT_FALSE(offer()->isVisible());

    // Re-initialising empties the file again, and the offer returns.
    dialogs.clear();
    // Answers the question that the reset asks before it empties the file.
    dialogs.answer(DialogService::Answer::Yes);
    main->findChild<QAction *>(QStringLiteral("Reset"))->trigger();
    EXPECT_EQ(dialogs.last().text, "系统初始化完成！");
    EXPECT_TRUE(offer()->isVisible());
}

TEST_F(DemoOfferTest, OnlyWhoMayReinitialiseGetsTheButtonAndScoresAreNeverOverwritten)
{
    openMain("admin", "admin");
    EXPECT_TRUE(offer()->isVisible()) << "the empty file is named to everyone";
    EXPECT_FALSE(loadButton()->isVisible());
    // The first window goes before the next one is opened for another type of user.
    delete main;

    // Scores without subjects (a subject list emptied by hand): refused.
    ASSERT_TRUE(store.db().exec("CREATE TABLE Fszb(考号 varchar(10))").ok());
    ASSERT_TRUE(store.db().exec("INSERT INTO Fszb VALUES ('1')").ok());
    openMain("sys", "sys");
    // With Yes queued, the refusal cannot be mistaken for the default No of an unanswered
    // question.
    dialogs.answer(DialogService::Answer::Yes);
    loadButton()->click();
    EXPECT_EQ(dialogs.last().text, "数据文件中已经有科目或成绩，演示数据不会覆盖它们！");
    // The row in Fszb alone is enough to stop the loading; no subject was added beside it.
    EXPECT_EQ(subjects(), 0);
}

} // namespace
