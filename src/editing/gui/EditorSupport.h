#pragma once

#include "store/Status.h"
#include "ui/AppContext.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tessarin {

// Small pieces the class and score windows share.
namespace editor {

QPushButton *button(QWidget *parent, const char *name, const QString &text);
QComboBox *findBox(QWidget *parent, const char *name, const QString &initialText);
QGroupBox *frame(QWidget *parent, const char *name, const QString &title);
QLabel *label(QWidget *parent, const QString &name, const QString &text);
QLineEdit *textBox(QWidget *parent, const QString &name);

// Refills a find box's list, keeping what the box shows.
void refill(QComboBox *box, const QStringList &entries);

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
