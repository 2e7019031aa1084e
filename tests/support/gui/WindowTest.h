// The fixture every window test starts from: a temporary store, the scripted
// dialog service, the window the test opened and its controls by objectName.
#pragma once

#include "TestData.h"
#include "gui/ScriptedDialogs.h"
#include "store/Database.h"
#include "ui/AppContext.h"
#include "ui/Windows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace tessarin::test {

template <class Window = QWidget> class WindowTest : public ::testing::Test
{
  protected:
    // Closes every window the test opened and lets them be deleted.
    void TearDown() override
    {
        windows::closeAllTracked();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens a window through its opener and finds it by its objectName.
    void openWindow(void (*opener)(const AppContext &), const char *objectName)
    {
        opener(ctx);
        window = qobject_cast<Window *>(windows::findOpen(objectName));
        ASSERT_NE(window, nullptr) << objectName;
    }
    template <class T = QWidget> T *child(const QString &name)
    {
        T *found = window->template findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void click(const QString &name) { child<QPushButton>(name)->click(); }
    Database &db() { return store.db(); }

    TempStore store;
    ScriptedDialogs dialogs;
    AppContext ctx{&store.session(), &dialogs};
    Window *window = nullptr;
};

} // namespace tessarin::test
