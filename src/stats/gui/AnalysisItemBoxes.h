#pragma once

#include "ui/AppContext.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace tessarin {

class Database;

// The catalogue of the check boxes that subsystems above stats add to the
// analysis window ("数据分析设置") for the items they added to the run
// (stats/RunItemCatalogue.h), each with the frame of its settings if it has
// one (quality: chkQuality with FrameQuality). The window lists the boxes with
// its own in run order; "以上项目全选" ticks and unticks them after its own,
// in the order they were registered; their frames stand under the band
// frames, each enabled while its box is ticked.
//
// Registration happens once, at program start, before the window first opens:
// the desktop program calls registerSubsystems() (programs/Subsystems.h),
// which calls each subsystem's own registration of its windows.

// The settings frame of an item: made by the window, which owns it.
struct AnalysisSettings
{
    QWidget *frame = nullptr;
    // When the window opens and after its file is replaced: the stored
    // settings shown afresh.
    std::function<void()> reset;
    // Before a run that includes the item: stores what was typed; false (the
    // frame has said why) stops the run before it begins. Null: nothing to store.
    std::function<bool()> store;
};

// What a registrant supplies.
struct AnalysisItemBox
{
    QString runItemKey; // the key under which the item joined the run
    QString objectName; // chkQuality
    QString toolTip;
    // Optional: makes the item's settings frame with `window` as its parent.
    std::function<AnalysisSettings(const AppContext &ctx, QWidget *window)> makeSettings;
    // Optional: what the window says of this exam on its account (a 新高考
    // exam: that it is one and which items it changes), read whenever the
    // window loads; an empty text says nothing. The window shows the texts of
    // every box in one notice (lblExamNotice) above the items.
    std::function<QString(Database &db)> examNotice = {};
};

// Adds a box. An item given a box before keeps its first.
void registerAnalysisItemBox(AnalysisItemBox box);

// The boxes added, in the order they were registered.
const QList<AnalysisItemBox> &registeredAnalysisItemBoxes();

} // namespace tessarin
