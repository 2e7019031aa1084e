/*
 * Supplies the pieces that editor windows are assembled from: named widgets and button frames,
 * running a listing and showing its rows, standard messages, and the checks before a window opens.
 * Failures go through refuse(), which shows the Status text as a warning, and the helper then
 * returns without doing the rest. The functions keep no state of their own and work on the
 * context, parent and grid they are given.
 */
#include "ui/EditorSupport.h"

#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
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

QComboBox *findBox(QWidget *parent, const char *name, const QString &initialText)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // The box must be editable before setEditText() has any effect. NoInsert keeps typed text from
    // being added to the list when Enter is pressed.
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
    // Clearing and filling the box changes its edit text, so the text is saved first and put back
    // last. It is kept even if the new entries do not contain it.
    const QString shown = box->currentText();
    box->clear();
    box->addItems(entries);
    box->setEditText(shown);
}

// The frame owns the four buttons; the pointers stored in *buttons are valid only as long as it
// lives.
QGroupBox *editButtonsFrame(QWidget *parent, const char *name, const QString &title, EditButtons *buttons)
{
    QGroupBox *f = frame(parent, name, title);
    *buttons = {button(f, "Command10", QStringLiteral("新增")), button(f, "Command3", QStringLiteral("添加")),
                button(f, "Command4", QStringLiteral("删除")), button(f, "Command5", QStringLiteral("修改"))};
    auto *layout = new QHBoxLayout(f);
    // This list sets the order on screen, while the Tab order follows the order of creation above.
    // Change both together.
    for (QPushButton *b : {buttons->create, buttons->add, buttons->remove, buttons->modify})
        layout->addWidget(b);
    return f;
}

QGroupBox *navigationFrame(QWidget *parent, const char *name, const QString &title, WorkingGrid::NavigationButtons *nav)
{
    QGroupBox *f = frame(parent, name, title);
    *nav = {button(f, "Command6", QStringLiteral("第一条")), button(f, "Command7", QStringLiteral("上一条")),
            button(f, "Command8", QStringLiteral("下一条")), button(f, "Command9", QStringLiteral("最后一条"))};
    auto *layout = new QHBoxLayout(f);
    for (QPushButton *b : {nav->first, nav->previous, nav->next, nav->last})
        layout->addWidget(b);
    return f;
}

LabelledBox addLabelledBox(QGridLayout *layout, int column, const QString &labelName, const QString &labelText,
                           const QString &boxName)
{
    // The layout must already be installed on a widget, otherwise this is null and the label and
    // box start without a parent. Each call fills one grid column, the label in row 0 and the box
    // beneath it in row 1.
    QWidget *parent = layout->parentWidget();
    const LabelledBox added{label(parent, labelName, labelText), textBox(parent, boxName)};
    layout->addWidget(added.label, 0, column);
    layout->addWidget(added.box, 1, column);
    return added;
}

// When this returns false the user has already seen the message, so the caller only has to stop.
bool listOrRefuse(const AppContext &ctx, QWidget *parent, const ListingQuery &query, Listing *listing)
{
    if (Status s = runListing(ctx.session->db(), query, listing); !s) {
        refuse(ctx, parent, s);
        return false;
    }
    return true;
}

bool listOrRefuse(const AppContext &ctx, QWidget *parent, ListingSource source, KeyedRows *rows)
{
    if (Status s = KeyedRows::open(ctx.session->db(), std::move(source), rows); !s) {
        refuse(ctx, parent, s);
        return false;
    }
    return true;
}

namespace {

// Shows `rows` found rows through `show`, or detaches the grid when there are none.
bool showFoundRows(WorkingGrid *grid, int rows, const std::function<void()> &show)
{
    // An empty result is not announced here: the caller learns of it from the false and can tell
    // the user.
    if (rows == 0) {
        grid->detach();
        return false;
    }
    // Called at most once, which both overloads of showFound() rely on, since their callbacks move
    // the rows away.
    show();
    grid->fitColumns();
    grid->setCaptionText(findCaption(rows));
    return true;
}

} // namespace

bool showFound(WorkingGrid *grid, Listing listing)
{
    // Counted before the callback moves the listing into the grid.
    const int rows = listing.rows.rowCount();
    return showFoundRows(grid, rows, [&] { grid->show(std::move(listing)); });
}

bool showFound(WorkingGrid *grid, Database &db, KeyedRows rows)
{
    const int count = rows.rowCount();
    return showFoundRows(grid, count, [&] { grid->show(db, std::move(rows)); });
}

void closeAndOpen(QWidget *window, const AppContext &ctx, const std::function<void(const AppContext &)> &open)
{
    // The context is copied first: closing deletes the window that holds it.
    const AppContext copy = ctx;
    window->close();
    // Only the context is copied. The callback itself must not live in the closed window or refer
    // to anything deleted with it.
    open(copy);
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

// Only an explicit Yes confirms; No or a dismissed box leaves the record alone.
bool confirmDelete(const AppContext &ctx, QWidget *parent)
{
    return ctx.dialogs->show(parent, {QStringLiteral("确实要删除这条记录吗?"), DialogService::Icon::Question,
                                      QStringLiteral("温馨提示"), DialogService::Buttons::YesNo}) ==
           DialogService::Answer::Yes;
}

// Differs from findCaption() in spacing and punctuation: 5 rows give "共有记录：5 条！" here and
// "共有记录：5条。" there.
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
    // When this reports true, the work ends before a connection is opened or a second window is
    // made.
    if (windows::raiseOpen(objectName))
        return;
    // The connection has to be open before the table test below can use db().
    if (Status s = ctx.session->openConnection(); !s) {
        refuse(ctx, nullptr, s);
        return;
    }
    // The class table stands for both subject tables, which are built together.
    if (!ctx.session->db().tableExists(QStringLiteral("Bjxxb"))) {
        windows::askOpenSubjectSetup(ctx, nullptr);
        return;
    }
    // make() runs last, so an editor is constructed only with an open connection and an existing
    // class table.
    windows::showTracked(make(ctx));
}

} // namespace tessarin::editor
