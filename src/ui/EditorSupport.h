#pragma once

#include "store/Status.h"
#include "ui/AppContext.h"
#include "ui/WorkingGrid.h"

#include <QString>

#include <functional>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tessarin {

// Small pieces the windows that list, find and edit rows share (the class and
// score editors, the query, quality and comparison windows).
namespace editor {

QPushButton *button(QWidget *parent, const char *name, const QString &text);
QComboBox *findBox(QWidget *parent, const char *name, const QString &initialText);
QGroupBox *frame(QWidget *parent, const char *name, const QString &title);
QLabel *label(QWidget *parent, const QString &name, const QString &text);
QLineEdit *textBox(QWidget *parent, const QString &name);

// Refills a find box's list, keeping what the box shows.
void refill(QComboBox *box, const QStringList &entries);

// The four edit buttons 新增, 添加, 删除, 修改 (Command10, Command3, Command4,
// Command5) in a frame of their own.
struct EditButtons
{
    QPushButton *create = nullptr;
    QPushButton *add = nullptr;
    QPushButton *remove = nullptr;
    QPushButton *modify = nullptr;
};
QGroupBox *editButtonsFrame(QWidget *parent, const char *name, const QString &title, EditButtons *buttons);
// The four moves 第一条 … 最后一条 (Command6 to Command9) in a frame of their
// own, for WorkingGrid::connectNavigation.
QGroupBox *navigationFrame(QWidget *parent, const char *name, const QString &title,
                           WorkingGrid::NavigationButtons *nav);

// A label above its edit box in `column` of an edit frame's grid layout.
struct LabelledBox
{
    QLabel *label = nullptr;
    QLineEdit *box = nullptr;
};
LabelledBox addLabelledBox(QGridLayout *layout, int column, const QString &labelName, const QString &labelText,
                           const QString &boxName);

// Runs a listing on the session's connection; a failure is refused in a
// message box and gives false.
bool listOrRefuse(const AppContext &ctx, QWidget *parent, const ListingQuery &query, Listing *listing);
// The same for a listing of any size, of which only the keys are read.
bool listOrRefuse(const AppContext &ctx, QWidget *parent, ListingSource source, KeyedRows *rows);
// Shows what a find found with its caption and fitted columns; when it found
// nothing the grid keeps its rows and the working set empties. True when found.
bool showFound(WorkingGrid *grid, Listing listing);
bool showFound(WorkingGrid *grid, Database &db, KeyedRows rows);

// Closes `window` and then opens another through `open` (the windows that
// hand over to the class, score or import window).
void closeAndOpen(QWidget *window, const AppContext &ctx, const std::function<void(const AppContext &)> &open);

// "提示！" notices with an OK button.
void notify(const AppContext &ctx, QWidget *parent, const QString &text);
// A refused input or a failed statement, titled "对不起！".
void refuse(const AppContext &ctx, QWidget *parent, const Status &status);
// "确实要删除这条记录吗?" - true on Yes.
bool confirmDelete(const AppContext &ctx, QWidget *parent);

// Opens the class or score window: raises the open one, or, when the class
// table exists, shows the window `make` builds; without it asks msgKmsz.
void openEditor(const AppContext &ctx, const QString &objectName, QWidget *(*make)(const AppContext &));

// "共有记录：n 条！" after a load, "共有记录：n条。" after a find.
QString loadCaption(int rows);
QString findCaption(int rows);

} // namespace editor
} // namespace tessarin
