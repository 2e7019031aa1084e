// The fixture of the tests that drive the main window: a temporary store, the
// scripted dialog service and the main window opened for a user.
#pragma once

#include "TestData.h"
#include "gui/ScriptedDialogs.h"

#include "app/gui/MainWindow.h"
#include "ui/AppContext.h"
#include "ui/Windows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace tessarin::test {

class MainWindowFixture : public ::testing::Test
{
  protected:
    // Closes every window the test opened, the main window last.
    void TearDown() override
    {
        windows::closeAllTracked();
        delete main;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows the main window to the user `name` with the rights of `type`.
    void openMain(const QString &name, const QString &type)
    {
        store.session().setUser(name, type);
        main = new MainWindow(AppContext{&store.session(), &dialogs});
        main->show();
    }

    TempStore store;
    ScriptedDialogs dialogs;
    QPointer<MainWindow> main;
};

} // namespace tessarin::test
