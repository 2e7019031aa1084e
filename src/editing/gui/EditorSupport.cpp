/*
 * Builds named controls for the editing windows, shows their standard messages and opens the
 * windows themselves. The builders hand each control to the given parent, which deletes it along
 * with itself, and leave placing it in a layout to the caller. The message functions go through
 * the dialog service in the context, and openEditor uses one of them when the connection fails.
 */
#include "editing/gui/EditorSupport.h"

#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessarin::editor {

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// An editable box, so a find can use text that is in no list; NoInsert keeps Enter from adding
// what was typed to the entries.
QComboBox *findBox(QWidget *parent, const char *name, const QString &initialText)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setEditText(initialText);
    box->setMinimumContentsLength(8);
    return box;
}

QGroupBox *frame(QWidget *parent, const char *name, const QString &title)
{
    auto *f = new QGroupBox(title, parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

QLabel *label(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit *textBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

void refill(QComboBox *box, const QStringList &entries)
{
    // Read before clear(), which empties the edit text; addItems on the emptied box then selects
    // its first entry. Writing the text back last undoes both, so even a text missing from the new
    // entries stays on show.
    const QString shown = box->currentText();
    box->clear();
    box->addItems(entries);
    box->setEditText(shown);
}

void notify(const AppContext &ctx, QWidget *parent, const QString &text)
{
    ctx.dialogs->show(parent, {text, DialogService::Icon::None, QStringLiteral("提示！"), DialogService::Buttons::Ok});
}

void refuse(const AppContext &ctx, QWidget *parent, const Status &status)
{
    ctx.dialogs->show(parent, {status.message(), DialogService::Icon::Warning, QStringLiteral("对不起！"),
                               DialogService::Buttons::Ok});
}

bool confirmDelete(const AppContext &ctx, QWidget *parent)
{
    return ctx.dialogs->show(parent, {QStringLiteral("确实要删除这条记录吗?"), DialogService::Icon::Question,
                                      QStringLiteral("温馨提示"), DialogService::Buttons::YesNo}) ==
           DialogService::Answer::Yes;
}

QString loadCaption(int rows)
{
    return QStringLiteral("共有记录：%1 条！").arg(rows);
}

QString findCaption(int rows)
{
    return QStringLiteral("共有记录：%1条。").arg(rows);
}

void openEditor(const AppContext &ctx, const QString &objectName, QWidget *(*make)(const AppContext &))
{
    if (windows::raiseOpen(objectName))
        return;
    // The connection comes before the table test, which needs an open database. The message gets
    // no parent, since the window is not built yet.
    if (Status s = ctx.session->openConnection(); !s) {
        refuse(ctx, nullptr, s);
        return;
    }
    // The class table stands for both subject tables, which are built together.
    if (!ctx.session->db().tableExists(QStringLiteral("Bjxxb"))) {
        windows::askOpenSubjectSetup(ctx, nullptr);
        return;
    }
    windows::showTracked(make(ctx));
}

} // namespace tessarin::editor
