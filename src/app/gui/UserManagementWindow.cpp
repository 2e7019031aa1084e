/*
 * Lists the users in a grid and lets them be added or deleted. reload() is the one path from the
 * user table to the grid: it runs at construction, after each successful add, after each confirmed
 * delete and whenever the session reports a replaced database. Adding and deleting therefore
 * change only the database and leave the display to reload(). The grid's current row decides which
 * user is deleted, through the rowid kept in a hidden column.
 */
#include "app/gui/UserManagementWindow.h"

#include "app/Users.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/RecordSetModel.h"
#include "ui/WindowPlacement.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tessarin {

namespace {

// Columns the grid never shows: the row key, the running number, the password hash.
const QStringList HiddenColumns = {QStringLiteral("rowid"), QStringLiteral("用户ID"), QStringLiteral("用户密码")};

} // namespace

// With CustomizeWindowHint only the listed title bar parts are requested. The maximise button is
// left out, which suits the fixed size set below.
UserManagementWindow::UserManagementWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("用户管理"));

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    // The grid is the model's parent, so the model is destroyed together with it.
    m_rows = new RecordSetModel(m_grid);
    m_grid->setModel(m_rows);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtusername"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtuserpass"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("Combusertype"));
    // The offered types are suggestions: other text can be typed, and addUser() itself rejects
    // only an empty type.
    m_type->setEditable(true);
    m_type->addItems(users::offeredTypes());
    m_type->setCurrentText(QStringLiteral("user"));

    auto *add = new QPushButton(QStringLiteral("添 加"), this);
    add->setObjectName(QStringLiteral("comdadduser"));
    m_delete = new QPushButton(QStringLiteral("删 除"), this);
    m_delete->setObjectName(QStringLiteral("comddeluser"));
    auto *help = new QPushButton(QStringLiteral("帮助"), this);
    help->setObjectName(QStringLiteral("Command2"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("Command1"));

    auto *inputs = new QGridLayout;
    inputs->addWidget(label("Label1", QStringLiteral("用户名称：")), 0, 0);
    inputs->addWidget(m_name, 0, 1);
    inputs->addWidget(label("Label2", QStringLiteral("用户密码：")), 1, 0);
    inputs->addWidget(m_password, 1, 1);
    inputs->addWidget(label("Label3", QStringLiteral("用户类型：")), 2, 0);
    inputs->addWidget(m_type, 2, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {add, m_delete, help, ok})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(inputs);
    layout->addLayout(buttons);
    setFixedSize(460, 420);

    // Enter moves from name to password to type. qOverload<> picks the setFocus slot without
    // arguments, since QWidget also has one that takes a focus reason.
    connect(m_name, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, m_type, qOverload<>(&QWidget::setFocus));
    connect(add, &QPushButton::clicked, this, &UserManagementWindow::addUser);
    connect(m_delete, &QPushButton::clicked, this, &UserManagementWindow::deleteUser);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    // "帮助" has no action.
    connect(m_ctx.session, &Session::databaseReplaced, this, &UserManagementWindow::reload);

    // Must come before the button state below, which depends on the number of rows loaded.
    reload();
    // Deleting stays possible after the last row is gone; it then does nothing.
    m_delete->setEnabled(m_rows->rowCount() > 0);
}

void UserManagementWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_name->setFocus();
}

void UserManagementWindow::reload()
{
    // The row is remembered before the record set is replaced, so the selection can be put back
    // near the same place. Without a current row it falls back to the first.
    const int current = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
    RecordSet rows;
    Status s = m_ctx.session->openConnection();
    if (s)
        s = users::loadAll(m_ctx.session->db(), &rows);
    if (!s)
        m_ctx.dialogs->show(
            this, {s.message(), DialogService::Icon::Warning, QStringLiteral("对不起！"), DialogService::Buttons::Ok});
    // Also runs after an error. If the connection could not be opened, rows is still a fresh
    // RecordSet and takes the place of the earlier list.
    m_rows->setRecordSet(std::move(rows));
    // Columns are matched by name after each load, so hiding does not depend on their order in the
    // query. Hidden columns remain in the record set, where deleteUser() reads the rowid.
    for (int c = 0; c < m_rows->columnCount(); ++c)
        m_grid->setColumnHidden(c, HiddenColumns.contains(m_rows->recordSet().columns().at(c)));
    // Keeps the index within the new list. If row 4 of five is deleted, four rows remain and
    // qMin(4, 3) selects row 3, the new last one. An empty list is skipped, as there is no row to
    // select.
    if (m_rows->rowCount() > 0)
        m_grid->setCurrentIndex(m_rows->index(qMin(current, m_rows->rowCount() - 1), 0));
}

void UserManagementWindow::refused(const QString &text)
{
    m_ctx.dialogs->show(
        this, {text, DialogService::Icon::Information, QStringLiteral("对不起！"), DialogService::Buttons::Ok});
}

// Inputs are cleared only after a successful add, so a refused entry can be corrected. Focus
// returns to the name in every case, ready for the next user.
void UserManagementWindow::addUser()
{
    const QString name = m_name->text();
    const QString password = m_password->text();
    const QString type = m_type->currentText();
    if (name.isEmpty() || password.isEmpty() || type.isEmpty()) {
        refused(QStringLiteral("用户名，密码或用户类型不能为空！"));
    } else {
        Status s = m_ctx.session->openConnection();
        if (s)
            s = users::add(m_ctx.session->db(), name, password, type);
        if (!s) {
            // A name or type longer than its column: the message names the column.
            refused(s.message());
        } else {
            reload();
            // The constructor disables deletion when the table is empty; the first user added
            // makes it available.
            m_delete->setEnabled(true);
            m_name->clear();
            m_password->clear();
            // The preset type holds for the first add only. Afterwards the type must be chosen
            // again, or the empty check above refuses the entry.
            m_type->setCurrentText(QString());
        }
    }
    m_name->setFocus();
}

void UserManagementWindow::deleteUser()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || current.row() >= m_rows->rowCount())
        return; // nothing left to delete
    // Read before the question is asked, so the answer applies to the user who was current then,
    // even if the grid is reloaded while the dialog is open.
    const qint64 rowid = m_rows->recordSet().value(current.row(), QStringLiteral("rowid")).toLongLong();
    if (m_ctx.dialogs->show(this, {QStringLiteral("你确定要删除此用户吗？"), DialogService::Icon::Information,
                                   QStringLiteral("提示！"), DialogService::Buttons::YesNo}) !=
        DialogService::Answer::Yes)
        return;
    Status s = m_ctx.session->openConnection();
    if (s)
        s = users::remove(m_ctx.session->db(), rowid);
    if (!s)
        refused(s.message());
    // Runs after a failed delete too, so the grid is read again from the table instead of being
    // assumed unchanged.
    reload();
}

namespace windows {

void openUserManagement(const AppContext &ctx)
{
    if (raiseOpen(QStringLiteral("Form5")))
        return;
    // No separate load call is needed here, since the constructor already fills the grid.
    auto *window = new UserManagementWindow(ctx);
    centreOnMainWindow(window);
    showTracked(window);
}

} // namespace windows
} // namespace tessarin
