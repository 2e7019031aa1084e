#pragma once

#include "ui/AppContext.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tessarin {

// The catalogue of the main window's menu items that subsystems contribute
// (an item under 数据录入, a top-level item beside 质量分析), each with the
// rights that enable it and the window it opens, and optionally a picture
// tile beside the main window's own. The main window adds them after its own
// items, in the order they were registered; a tile acts through its item, so
// the rights apply to both.
//
// Registration happens once, at program start, before the main window is
// made: the desktop program calls registerSubsystems() (programs/Subsystems.h),
// which calls each subsystem's own registration of its windows.
struct MainMenuEntry
{
    QString objectName; // the item's QAction, found by it
    QString caption;
    // The objectName of the menu it goes into ("inputdata" is 数据录入,
    // "outputdata" 数据输出); empty: the menu bar itself.
    QString menu;
    // The objectName of the item or menu it follows ("qualityanalysis"); empty
    // or not in that menu: at the end of the menu, on the menu bar before 帮助.
    QString after;
    // The user types that may not use it ("admin", "user"); "sys" and any
    // other keep every right.
    QStringList deniedTo;
    // Opens the item's window; `mainWindow` is the parent for its questions.
    std::function<void(const AppContext &ctx, QWidget *mainWindow)> open;
    // Optional: a tile after the main window's five, with this picture (a
    // resource path) and caption.
    QString tilePicture;
    QString tileCaption;
};

// Adds an item. An objectName registered before keeps its first entry.
void registerMainMenuEntry(MainMenuEntry entry);

// The items added, in the order they were registered.
const QList<MainMenuEntry> &registeredMainMenuEntries();

} // namespace tessarin
