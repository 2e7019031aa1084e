/*
 * Shows real top-level widgets and compares where they land with the free area of the primary
 * screen or with an open main window. centreWhenFirstShown() is called before show(), as it acts
 * on the first showing. The last test counts how often followSession() calls back while the
 * session's database is replaced and then closed.
 */
#include "TestData.h"

#include "store/Session.h"
#include "ui/FollowSession.h"
#include "ui/WindowPlacement.h"
#include "ui/Windows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tessarin;

namespace {

// Centred up to the width of the window's frame.
void expectCentredOn(const QWidget &window, const QRect &area)
{
    // Adds up the horizontal and vertical distance of the two centres: 2 and 4 pixels give 6 and
    // pass, 3 and 4 give 7 and fail.
    const QPoint offset = window.geometry().center() - area.center();
    EXPECT_LE(offset.manhattanLength(), 6) << offset.x() << "," << offset.y();
}

TEST(WindowPlacement, CentresAWindowOnItsFirstShowOnly)
{
    QWidget window(nullptr, Qt::Window);
    window.resize(300, 200);
    centreWhenFirstShown(&window);
    window.show();
    expectCentredOn(window, QGuiApplication::primaryScreen()->availableGeometry());

    // Where the user put it, it stays.
    window.move(10, 20);
    // Hiding and showing again is a second show, which must leave the position alone.
    window.hide();
    window.show();
    EXPECT_EQ(window.pos(), QPoint(10, 20));
}

// A window larger than the screen's free area is made to fit it; one that
// cannot shrink that far keeps its minimum size with its title bar in view.
TEST(WindowPlacement, AWindowLargerThanTheScreenIsMadeToFitIt)
{
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window(nullptr, Qt::Window);
    // Too large in both directions, so width and height both have to shrink.
    window.resize(free.width() + 300, free.height() + 200);
    centreWhenFirstShown(&window);
    window.show();
    EXPECT_TRUE(free.contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    // Guards against shrinking too far; the 60 pixels leave room for the frame.
    EXPECT_GT(window.height(), free.height() - 60);

    QWidget rigid(nullptr, Qt::Window);
    // Fits in width but is 100 pixels too high even at its minimum, so only the vertical placement
    // has to give way.
    rigid.setMinimumSize(free.width() / 2, free.height() + 100);
    rigid.resize(rigid.minimumSize());
    centreWhenFirstShown(&rigid);
    rigid.show();
    EXPECT_EQ(rigid.height(), rigid.minimumHeight());
    EXPECT_EQ(rigid.frameGeometry().top(), free.top());
    // The area takes over the window's own top and height, which makes the vertical distance 0 and
    // leaves only the horizontal centring to be tested.
    expectCentredOn(rigid, QRect(free.left(), rigid.geometry().top(), free.width(), rigid.height()));
}

TEST(WindowPlacement, CentresOnTheMainWindowWhenItIsOpen)
{
    auto *main = new QWidget(nullptr, Qt::Window);
    main->setObjectName("form1");
    // Centred at about (389, 309), away from the middle of most screens; one of 800 by 800, for
    // instance, has its centre at (399, 399), too far off to pass.
    main->setGeometry(40, 60, 700, 500);
    windows::showTracked(main);

    QWidget window(nullptr, Qt::Window);
    window.resize(200, 100);
    centreWhenFirstShown(&window, CentreOn::MainWindowOrScreen);
    window.show();
    expectCentredOn(window, main->frameGeometry());
    // Closes the main window too, so that later tests do not find it open.
    windows::closeAllTracked();
}

TEST(FollowSession, ReloadsOnAReplacedFileAndClosesWithAClosedOne)
{
    test::TempStore store;
    QWidget window(nullptr, Qt::Window);
    int reloads = 0;
    // The callback counts: 1 on registering, 2 after the replacement, and still 2 once the
    // connection is closed.
    followSession(&window, &store.session(), [&] { ++reloads; });
    EXPECT_EQ(reloads, 1) << "loads once at once";
    window.show();

    store.session().notifyDatabaseReplaced();
    EXPECT_EQ(reloads, 2);
    EXPECT_TRUE(window.isVisible());

    // The same notification as before now meets a closed connection, and the window closes instead
    // of reloading.
    store.session().closeConnection();
    store.session().notifyDatabaseReplaced();
    EXPECT_EQ(reloads, 2) << "nothing to read from a closed file";
    EXPECT_FALSE(window.isVisible());
}

} // namespace
