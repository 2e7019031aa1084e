/*
 * Forms the hub of the program: a menu bar, a frame of picture tiles and the checks made before
 * another window opens. The constructor builds the menus, then the frame, and then switches off
 * menu items by user type. The enabled state of those items is the one record of the user's
 * rights, and tiles look it up by object name when clicked. Most slots only pass the shared
 * context on to a function in windows; those that need subjects, tables or rows test for them
 * first. Closing this window closes the tracked ones too.
 */
#include "app/gui/MainWindow.h"

#include "app/gui/AboutBox.h"
#include "app/gui/DemoOffer.h"
#include "exchange/OfficeVersion.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/HelpViewer.h"
#include "ui/MainMenuEntries.h"
#include "ui/Resources.h"
#include "ui/Windows.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>

#include <functional>

namespace tessarin {

namespace {

constexpr int FrameTop = 12; // Frame1 keeps this distance from the top edge

// A picture tile: shows its picture, a hand cursor and a tooltip, and acts on
// a click. It takes the click, so the frame behind it does not see it.
class Tile : public QLabel
{
  public:
    Tile(const QString &name, const QString &picture, const QString &tip, std::function<void()> action, QWidget *parent)
        : QLabel(parent)
        , m_action(std::move(action))
    {
        setObjectName(name);
        setPixmap(QPixmap(picture));
        setToolTip(tip);
        setCursor(Qt::PointingHandCursor);
        setAlignment(Qt::AlignCenter);
    }

  protected:
    // Accepting the press makes Qt send the matching release here as well, and keeps the press
    // from reaching the frame, where it could blank the welcome texts.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        // The action runs on release, and only while the pointer is still over the tile. As with a
        // normal button, a press can be taken back by sliding off before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action();
    }

  private:
    std::function<void()> m_action;
};

// The items of "手动导出统计结果到Excel", in menu order.
struct ExportItem
{
    // Becomes the object name of the menu item, and onExportItem hands it to the export as the key
    // of the table. Changing it changes what is exported, not just a label.
    const char *name;
    // Holds UTF-8 and is converted with fromUtf8 when the menu is built.
    const char *caption;
};
constexpr ExportItem ExportItems[] = {
    {"Kmsetuptoexcel", "导出科目设置表到Excel"}, {"Bjxxbtoexcel", "导出班级信息表到Excel"},
    {"Fszbtoexcel", "导出分数总表到Excel"},      {"Pllyftoexcel", "导出片两率一分"},
    {"Xllyftoexcel", "导出分校两率一分"},        {"Bllyftoexcel", "导出分班两率一分"},
    {"Jllyftoexcel", "导出分教师两率一分"},      {"Xzfsjfbtoexcel", "导出校总分生均分"},
    {"Bzfsjfbtoexcel", "导出班总分生均分"},      {"Zfmcbtoexcel", "导出总分排名"},
    {"Fdrsbtoexcel", "导出单科分数段人数"},      {"Dkpmtoexcel", "导出单科排名"},
    {"Bfdrsbtoexcel", "导出班总分分段人数表"},   {"Xzffdrstoexcel", "导出校总分分段人数表"},
};

} // namespace

// The order of the calls matters. applyRights needs the finished menus, and the demo offer needs
// both the frame as its parent and the state of Reset after the rights have been applied.
MainWindow::MainWindow(const AppContext &ctx, QWidget *parent)
    : QMainWindow(parent)
    , m_ctx(ctx)
{
    ensureResources();
    setObjectName(QStringLiteral("form1"));
    const Session &session = *ctx.session;
    setWindowTitle(QStringLiteral("Tessarin V3.0") + QStringLiteral("  当前用户：") + session.userName() +
                   QStringLiteral("  你的权限是：") + session.userType());
    buildMenus();
    buildFrame();
    applyRights(session.userType());
    // A newcomer's empty file: the demo is offered to whoever may re-initialise.
    m_demoOffer = new DemoOffer(ctx, menuItem(QStringLiteral("Reset"))->isEnabled(), m_frame);
    // Row 6 lies below the version line in row 5, the last one buildFrame uses.
    static_cast<QGridLayout *>(m_frame->layout())->addWidget(m_demoOffer, 6, 0, 1, m_frameColumns);
    // The size is fixed once the demo row is in. It then stays the same when a click blanks the
    // welcome texts, so the tiles do not jump.
    m_frame->setFixedSize(m_frame->sizeHint());
    m_version->setText(QStringLiteral("您目前安装的 Excel 版本是：") + GetInstalledOfficeVersion());
    // The window is 80 pixels wider than the frame, which leaves 40 on each side. In height it
    // adds the menu bar, the distance FrameTop above and below, and 20 more: 2 * 12 + 20 = 44.
    resize(m_frame->width() + 80, m_frame->height() + menuBar()->sizeHint().height() + 2 * FrameTop + 20);
}

// A null parentMenu puts the menu on the bar.
QMenu *MainWindow::addMenu(QMenu *parentMenu, const char *name, const QString &caption)
{
    QMenu *menu = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    // menuItem searches for actions, so the action that stands for the menu carries the name too.
    // This is how a whole menu such as inputdata can be disabled by name.
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

// Without a menu the item sits directly on the bar and acts on a click, as 数据分析 and 退出 do.
QAction *MainWindow::addItem(QMenu *menu, const char *name, const QString &caption, void (MainWindow::*slot)())
{
    auto *action = new QAction(caption, menu ? static_cast<QObject *>(menu) : menuBar());
    action->setObjectName(QString::fromUtf8(name)); // some items are named in Chinese
    if (menu)
        menu->addAction(action);
    else
        menuBar()->addAction(action);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// The object names given here are keys for the rest of the class: applyRights, onTile and the
// placing of contributed items look them up as text. A renamed item has to be renamed there as
// well, since the compiler does not notice a mismatch.
void MainWindow::buildMenus()
{
    QMenu *setup = addMenu(nullptr, "setup", QStringLiteral("系统设置"));
    addItem(setup, "Reset", QStringLiteral("初始化"), &MainWindow::onReset);
    setup->addSeparator();
    addItem(setup, "usersetup", QStringLiteral("用户管理"), &MainWindow::onUserSetup);
    addItem(setup, "editpass", QStringLiteral("用户密码修改"), &MainWindow::onEditPassword);
    setup->addSeparator();
    addItem(setup, "copymdb", QStringLiteral("数据库备份"), &MainWindow::onBackup);
    addItem(setup, "bakcopymdb", QStringLiteral("数据库还原"), &MainWindow::onRestore);
    addItem(setup, "ysmdb", QStringLiteral("数据库压缩保存"), &MainWindow::onCompactCopy);
    addItem(setup, "存档本次考试", QStringLiteral("存档本次考试"), &MainWindow::onArchive);

    QMenu *input = addMenu(nullptr, "inputdata", QStringLiteral("数据录入"));
    QMenu *subjects = addMenu(input, "Kmsetup", QStringLiteral("科目设置"));
    addItem(subjects, "inputKmsetup", QStringLiteral("录入"), &MainWindow::onSubjectSetup);
    addItem(subjects, "fromexcelKmsetup", QStringLiteral("从Excel导入"), &MainWindow::onSubjectImport);
    addItem(input, "createexcel", QStringLiteral("生成空表"), &MainWindow::onBlankWorkbook);
    QMenu *classes = addMenu(input, "classinf", QStringLiteral("班级信息"));
    addItem(classes, "enter", QStringLiteral("录入\\修改"), &MainWindow::onClassEditor);
    addItem(classes, "cfromexcel", QStringLiteral("导入Excel数据"), &MainWindow::onClassImport);
    QMenu *scores = addMenu(input, "fenshu", QStringLiteral("考试成绩"));
    addItem(scores, "fenshuenter", QStringLiteral("录入\\修改"), &MainWindow::onScoreEditor);
    addItem(scores, "fromexcel", QStringLiteral("导入Excel数据"), &MainWindow::onScoreImport);

    addItem(nullptr, "dataanalysis", QStringLiteral("数据分析"), &MainWindow::onAnalysis);
    addItem(nullptr, "Dataquiry0", QStringLiteral("数据查询"), &MainWindow::onQuery);
    addItem(nullptr, "chartanalysis", QStringLiteral("图表分析"), &MainWindow::onCharts);
    QMenu *compare = addMenu(nullptr, "comparemenu", QStringLiteral("与往次考试比较"));
    addItem(compare, "与往次考试比较", QStringLiteral("与往次考试比较"), &MainWindow::onExamComparison);
    addItem(compare, "增值评价", QStringLiteral("增值评价"), &MainWindow::onValueAdded);
    addItem(nullptr, "qualityanalysis", QStringLiteral("质量分析"), &MainWindow::onQuality);

    QMenu *output = addMenu(nullptr, "outputdata", QStringLiteral("数据输出"));
    QMenu *manual = addMenu(output, "Tjjgtoexcel", QStringLiteral("手动导出统计结果到Excel"));
    // All these items share one slot, which tells them apart by object name.
    for (const ExportItem &item : ExportItems)
        addItem(manual, item.name, QString::fromUtf8(item.caption), &MainWindow::onExportItem);
    output->addSeparator();
    addItem(output, "Onekeyoutalltb", QStringLiteral("一键导出所有表"), &MainWindow::onExportAll);
    output->addSeparator();
    addItem(output, "qualityreport", QStringLiteral("生成质量分析报告"), &MainWindow::onReport);
    addItem(output, "schoolpackages", QStringLiteral("为各校生成成绩包"), &MainWindow::onSchoolPackages);

    QMenu *help = addMenu(nullptr, "help", QStringLiteral("帮助"));
    addItem(help, "usehelp", QStringLiteral("使用帮助"), &MainWindow::onHelp);
    addItem(help, "about", QStringLiteral("关于"), &MainWindow::onAbout);

    addItem(nullptr, "Exit", QStringLiteral("退出"), &MainWindow::onExit);
    // Comes last because contributed entries are placed relative to the items made above.
    addContributedItems();
}

// Adds the registered entries to the finished menus. An entry with an empty menu name goes on the
// bar, and one that names an unknown menu is skipped.
void MainWindow::addContributedItems()
{
    for (const MainMenuEntry &entry : registeredMainMenuEntries()) {
        QWidget *menu = entry.menu.isEmpty() ? static_cast<QWidget *>(menuBar()) : findChild<QMenu *>(entry.menu);
        if (!menu)
            continue;
        auto *action = new QAction(entry.caption, menu);
        action->setObjectName(entry.objectName);
        // Before the item after `after`; at the end of a menu, before 帮助 on the bar.
        const QList<QAction *> actions = menu->actions();
        QAction *before = nullptr;
        // For an entry on the bar with `after` set to "Dataquiry0" the loop stops at that item and
        // takes its successor, chartanalysis, as the place to insert before. If `after` names the
        // last item, or nothing matches in a menu, before stays or becomes null. Two entries with
        // the same `after` end up in reverse order, as the second goes in directly behind the
        // named item.
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (!entry.after.isEmpty() && actions[i]->objectName() == entry.after) {
                before = i + 1 < actions.size() ? actions[i + 1] : nullptr;
                break;
            }
            if (entry.menu.isEmpty() && actions[i]->objectName() == QLatin1String("help"))
                before = actions[i];
        }
        // With a null before, insertAction appends the action at the end.
        menu->insertAction(before, action);
        // The lambda holds its own copy of the function, so it does not refer to the loop's entry
        // when it runs later.
        const auto open = entry.open;
        connect(action, &QAction::triggered, this, [this, open] { open(m_ctx, this); });
    }
}

// Builds the white background and on it the line and the frame. The frame's grid has three rows of
// text, a row of captions, a row of tiles and the version line; the constructor adds the demo
// offer below.
void MainWindow::buildFrame()
{
    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->setAutoFillBackground(true);
    QPalette white = m_background->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_background->setPalette(white);
    setCentralWidget(m_background);
    // The filter lets eventFilter see the resizing of the background and the clicks on it without
    // a subclass.
    m_background->installEventFilter(this);

    m_line = new QFrame(m_background);
    m_line->setObjectName(QStringLiteral("Line1"));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);

    m_frame = new QFrame(m_background);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setFrameShape(QFrame::NoFrame);
    m_frame->installEventFilter(this);

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, m_frame);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_welcome = label("Label1", QStringLiteral("欢迎使用Tessarin！"));
    QFont big = m_welcome->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    m_welcome->setFont(big);
    m_welcome->setAlignment(Qt::AlignCenter);
    m_excelNote =
        label("Label3", QStringLiteral("注意：要想和EXCEL交换数据，请确保您的电脑上已安装EXCEL！最好是完整版的！"));
    m_firstUse = label("Label2", QStringLiteral("如果您是第一次使用，您可以先看一下帮助菜单中的帮助内容。"));
    // Stays empty here; the constructor fills in the text.
    m_version = label("Label10", QString());

    auto *grid = new QGridLayout(m_frame);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(10);
    // The five tiles, the subsystems' tiles, the exit tile and its label.
    m_frameColumns = 7;
    // Counts the tiles the second loop will add, so both must skip the same entries. With two such
    // entries there are 7 + 2 = 9 columns: the fixed tiles in 0 to 4, the subsystems in 5 and 6,
    // the exit tile in 7 and its label in 8.
    for (const MainMenuEntry &entry : registeredMainMenuEntries())
        m_frameColumns += entry.tilePicture.isEmpty() ? 0 : 1;
    grid->addWidget(m_welcome, 0, 0, 1, m_frameColumns);
    grid->addWidget(m_excelNote, 1, 0, 1, m_frameColumns);
    grid->addWidget(m_firstUse, 2, 0, 1, m_frameColumns);

    // One column of the grid: object name and text of the caption above, object name and image of
    // the tile below. The caption text is also the tile's tooltip.
    struct TileSpec
    {
        const char *label;
        const char *picture;
        const char *caption;
        const char *image;
    };
    const TileSpec tiles[] = {
        {"Label4", "Picture1", "1：系统初始化", ":/pictures/tile-reset.svg"},
        {"Label5", "Picture2", "2：考试科目设置", ":/pictures/tile-subjects.svg"},
        {"Label6", "Picture3", "3：班级信息录入", ":/pictures/tile-classes.svg"},
        {"Label7", "Picture4", "4：成绩录入", ":/pictures/tile-scores.svg"},
        {"Label8", "Picture5", "5：统计分析", ":/pictures/tile-analysis.svg"},
    };
    // The index starts at 0 but onTile counts from 1, hence i + 1. The order of the array
    // therefore decides what a tile does.
    for (int i = 0; i < 5; ++i) {
        const QString caption = QString::fromUtf8(tiles[i].caption);
        QLabel *above = label(tiles[i].label, caption);
        above->setAlignment(Qt::AlignCenter);
        grid->addWidget(above, 3, i);
        grid->addWidget(new Tile(
                            QLatin1String(tiles[i].picture), QLatin1String(tiles[i].image), caption,
                            [this, i] { onTile(i + 1); }, m_frame),
                        4, i);
    }
    // The subsystems' tiles act through their menu items, rights included.
    int column = 5;
    for (const MainMenuEntry &entry : registeredMainMenuEntries()) {
        if (entry.tilePicture.isEmpty())
            continue;
        QLabel *above = new QLabel(entry.tileCaption, m_frame);
        above->setObjectName(entry.objectName + QStringLiteral("Caption"));
        above->setAlignment(Qt::AlignCenter);
        grid->addWidget(above, 3, column);
        const QString item = entry.objectName;
        grid->addWidget(new Tile(
                            entry.objectName + QStringLiteral("Tile"), entry.tilePicture, entry.tileCaption,
                            [this, item] {
                                // The item is looked up at the click, so its present state counts.
                                // An entry whose menu was not found has no item, and its tile is
                                // refused like one without the right.
                                QAction *action = menuItem(item);
                                if (action && action->isEnabled())
                                    action->trigger();
                                else
                                    refuseMissingRight();
                            },
                            m_frame),
                        4, column);
        ++column;
    }
    // Leaving needs no right, so this tile calls onExit without asking a menu item.
    grid->addWidget(new Tile(
                        QStringLiteral("Picture7"), QStringLiteral(":/pictures/tile-exit.svg"), QStringLiteral("退出"),
                        [this] { onExit(); }, m_frame),
                    4, column, Qt::AlignBottom);
    grid->addWidget(label("Label9", QStringLiteral("退 出")), 4, column + 1, Qt::AlignBottom | Qt::AlignLeft);
    grid->addWidget(m_version, 5, 0, 1, m_frameColumns);
}

// Takes rights away by disabling menu items; nothing is enabled again here. The window is built
// for one user and relies on the items being enabled when they are created.
void MainWindow::applyRights(const QString &userType)
{
    // Only these two exact texts are restricted; "sys" and any other text
    // (also "Admin") keep every right.
    QStringList disabled;
    // The comparison is exact, letter case included. "admin" loses user management,
    // re-initialisation and restore, while "user" also loses data entry, backup and analysis.
    if (userType == QLatin1String("admin"))
        disabled = {"usersetup", "Reset", "bakcopymdb"};
    else if (userType == QLatin1String("user"))
        disabled = {"usersetup", "Kmsetup",   "copymdb",      "bakcopymdb",   "ysmdb",          "createexcel",
                    "Reset",     "inputdata", "dataanalysis", "存档本次考试", "与往次考试比较", "增值评价"};
    // The result is used without a null test, so each name in the lists must exist in buildMenus.
    for (const QString &name : disabled)
        menuItem(name)->setEnabled(false);
    // Contributed entries carry their own list of denied user types. An entry that found no menu
    // has no item and is passed over.
    for (const MainMenuEntry &entry : registeredMainMenuEntries()) {
        QAction *item = menuItem(entry.objectName);
        if (item && entry.deniedTo.contains(userType))
            item->setEnabled(false);
    }
}

// Searches all levels below the window and also finds the actions that stand for menus. The result
// is null for an unknown name.
QAction *MainWindow::menuItem(const QString &name) const
{
    return findChild<QAction *>(name);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Centred on the first showing only, so a window the user has moved stays where it was put
    // when it is shown again.
    if (!m_centred) {
        m_centred = true;
        // Shifts the window by the distance between the two centres. With the screen's centre at
        // (960, 520), the frame's at (500, 400) and the position (100, 50), it moves to (560,
        // 170).
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - frameGeometry().center() + pos());
    }
    placeFrame();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Subjects set or imported in another window end the offer of the demo.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_demoOffer->refresh();
}

// Stretches the line over the full width and centres the frame below it. A background of 1000 and
// a frame of 800 give x = 500 - 400 = 100.
void MainWindow::placeFrame()
{
    const int width = m_background->width();
    m_line->setGeometry(0, 0, width, 2);
    m_frame->move(width / 2 - m_frame->width() / 2, FrameTop);
}

// Only watches: the event goes on to the base class, so the watched widgets still handle it
// themselves.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_background && event->type() == QEvent::Resize)
        placeFrame();
    if (event->type() == QEvent::MouseButtonPress) {
        // buildFrame installs the filter on m_background and m_frame, both widgets, so the cast
        // holds.
        auto *widget = static_cast<QWidget *>(watched);
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        // Only a click on the bare background counts, not one on a label.
        if (widget->childAt(at) == nullptr) {
            // A click beside the frame also clears the version line, one on the frame leaves it. A
            // press the frame does not accept goes on to the background, but there childAt finds
            // the frame, so this branch is not taken as well.
            if (watched == m_background) {
                m_welcome->clear();
                m_firstUse->clear();
                m_excelNote->clear();
                m_version->clear();
            } else if (watched == m_frame) {
                m_welcome->clear();
                m_firstUse->clear();
                m_excelNote->clear();
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing the hub closes every window; the program then ends.
    windows::closeAllTracked();
    event->accept();
}

void MainWindow::msgKmsz()
{
    windows::askOpenSubjectSetup(m_ctx, this);
}

// Reports a failure itself, so callers only have to stop when it returns false.
bool MainWindow::ensureConnection()
{
    if (Status s = m_ctx.session->openConnection(); !s) {
        m_ctx.dialogs->show(
            this, {s.message(), DialogService::Icon::Critical, QStringLiteral("对不起！"), DialogService::Buttons::Ok});
        return false;
    }
    return true;
}

// False covers a missing table as well as a failed connection, which has already been reported by
// then.
bool MainWindow::subjectTablesExist(const QString &table)
{
    return ensureConnection() && m_ctx.session->db().tableExists(table);
}

// The return value alone is ambiguous, so *ok separates the cases: false with *ok true means that
// there are no rows, and false with *ok false means that an error has been shown to the user.
bool MainWindow::hasRows(const QString &table, bool *ok)
{
    *ok = false;
    if (!ensureConnection())
        return false;
    Database &db = m_ctx.session->db();
    *ok = true;
    // A missing table holds no rows (subjects imported without confirming the
    // setup leave the class and score tables unmade).
    if (!db.tableExists(table))
        return false;
    RecordSet rows;
    // One row is enough to answer the question, so a large table is not read. A table name cannot
    // be bound as a parameter and is put into the text; the callers here pass fixed names.
    if (Status s = db.query(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table), {}, &rows); !s) {
        *ok = false;
        m_ctx.dialogs->show(
            this, {s.message(), DialogService::Icon::Critical, QStringLiteral("对不起！"), DialogService::Buttons::Ok});
        return false;
    }
    return !rows.isEmpty();
}

// ---- 系统设置

void MainWindow::onReset()
{
    windows::runReinitialize(m_ctx, this);
}

void MainWindow::onUserSetup()
{
    windows::openUserManagement(m_ctx);
}

void MainWindow::onEditPassword()
{
    windows::openPasswordChange(m_ctx);
}

void MainWindow::onBackup()
{
    windows::runBackup(m_ctx, this);
}

void MainWindow::onRestore()
{
    windows::runRestore(m_ctx, this);
}

void MainWindow::onCompactCopy()
{
    windows::runCompactCopy(m_ctx, this);
}

// ---- 数据录入

void MainWindow::onSubjectSetup()
{
    windows::openSubjectSetup(m_ctx, true);
}

void MainWindow::onSubjectImport()
{
    windows::openImport(m_ctx, windows::ImportTarget::Subjects);
}

void MainWindow::onBlankWorkbook()
{
    windows::runCreateBlankWorkbook(m_ctx, this);
}

// The class table stands for both subject-dependent tables: the subject setup
// always makes them together.
void MainWindow::onClassEditor()
{
    if (subjectTablesExist(QStringLiteral("Bjxxb")))
        windows::openClassEditor(m_ctx);
    else
        msgKmsz();
}

void MainWindow::onClassImport()
{
    if (subjectTablesExist(QStringLiteral("Bjxxb")))
        windows::openImport(m_ctx, windows::ImportTarget::Classes);
    else
        msgKmsz();
}

void MainWindow::onScoreEditor()
{
    if (subjectTablesExist(QStringLiteral("Bjxxb")))
        windows::openScoreEditor(m_ctx);
    else
        msgKmsz();
}

void MainWindow::onScoreImport()
{
    // Asks for Fszb, where the editors and the class import ask for Bjxxb.
    if (subjectTablesExist(QStringLiteral("Fszb")))
        windows::openImport(m_ctx, windows::ImportTarget::Scores);
    else
        msgKmsz();
}

// ---- 数据分析, 数据查询

void MainWindow::onAnalysis()
{
    // The checks follow the order in which data is entered: subjects, then classes, then scores.
    // The first one missing is named and ends the call, so the user is sent to the earliest open
    // step.
    auto tell = [this](const QString &first, const QString &second) {
        m_ctx.dialogs->show(this, {DialogService::joinLines({first, second}), DialogService::Icon::Information,
                                   QStringLiteral("提示！"), DialogService::Buttons::Ok});
    };
    (void)m_ctx.session->loadSubjects();
    if (m_ctx.session->subjects().empty()) {
        tell(QStringLiteral("目前没有任何科目！"), QStringLiteral("请先录入科目！"));
        return;
    }
    bool ok = false;
    if (!hasRows(QStringLiteral("Bjxxb"), &ok)) {
        // With ok false, hasRows has already shown the error, and a second message about missing
        // data would be misleading.
        if (ok)
            tell(QStringLiteral("目前没有任何班级信息！"), QStringLiteral("请录入相关数据然后再分析！"));
        return;
    }
    if (!hasRows(QStringLiteral("Fszb"), &ok)) {
        if (ok)
            tell(QStringLiteral("目前没有任何分数！"), QStringLiteral("请录入分数，然后再分析！"));
        return;
    }
    windows::openAnalysis(m_ctx);
}

void MainWindow::onQuery()
{
    (void)m_ctx.session->loadSubjects();
    if (!m_ctx.session->subjects().empty()) {
        windows::openQuery(m_ctx);
        return;
    }
    m_ctx.dialogs->show(
        this, {QStringLiteral("没有数据可以查询！"), DialogService::Icon::None, QString(), DialogService::Buttons::Ok});
}

// ---- 图表分析 and the report read the results as the query does.

void MainWindow::onCharts()
{
    if (querySubjectsExist())
        windows::openCharts(m_ctx);
}

void MainWindow::onArchive()
{
    // Opens without the test for subjects that the neighbouring slots make.
    windows::openArchive(m_ctx);
}

void MainWindow::onExamComparison()
{
    if (querySubjectsExist())
        windows::openExamComparison(m_ctx);
}

void MainWindow::onValueAdded()
{
    if (querySubjectsExist())
        windows::openValueAdded(m_ctx);
}

void MainWindow::onQuality()
{
    if (querySubjectsExist())
        windows::openQuality(m_ctx);
}

void MainWindow::onReport()
{
    if (querySubjectsExist())
        windows::openReport(m_ctx);
}

// The guard shared by the windows that read results. It loads the subjects afresh on each call, so
// subjects entered or removed since the last one count, and it shows the message itself.
bool MainWindow::querySubjectsExist()
{
    (void)m_ctx.session->loadSubjects();
    if (!m_ctx.session->subjects().empty())
        return true;
    m_ctx.dialogs->show(
        this, {QStringLiteral("没有数据可以查询！"), DialogService::Icon::None, QString(), DialogService::Buttons::Ok});
    return false;
}

// ---- 数据输出

void MainWindow::onExportItem()
{
    // sender() is the item that was clicked, and its object name selects the table. Called
    // directly instead of through a signal, the slot has no sender and does nothing.
    if (const auto *item = qobject_cast<const QAction *>(sender()))
        windows::runTableExport(m_ctx, this, item->objectName());
}

void MainWindow::onExportAll()
{
    windows::runExportAll(m_ctx, this);
}

void MainWindow::onSchoolPackages()
{
    windows::runSchoolPackages(m_ctx, this);
}

// ---- 帮助, 退出

void MainWindow::onHelp()
{
    openHelp(*m_ctx.session);
}

void MainWindow::onAbout()
{
    // This window is passed as the parent, which the box uses to centre itself.
    windows::showTracked(new AboutBox(m_ctx.session->dataDir(), QCoreApplication::applicationDirPath(), this));
}

void MainWindow::onExit()
{
    // Goes through closeEvent like the close button of the window, so the other windows are closed
    // on this way too.
    close();
}

// ---- Tiles: each consults the menu items, so the rights apply to them too.

void MainWindow::refuseMissingRight()
{
    m_ctx.dialogs->show(this, {QStringLiteral("没有操作权限！"), DialogService::Icon::Question,
                               QStringLiteral("提示信息"), DialogService::Buttons::Ok});
}

void MainWindow::onTile(int tile)
{
    // Tiles 2 to 4 need both the subject setup and the data entry menu. For "user" both are
    // disabled and the tiles are refused; "admin" keeps both and is refused only at tile 1.
    const bool dataEntry =
        menuItem(QStringLiteral("Kmsetup"))->isEnabled() && menuItem(QStringLiteral("inputdata"))->isEnabled();
    switch (tile) {
    case 1:
        if (menuItem(QStringLiteral("Reset"))->isEnabled())
            onReset();
        else
            refuseMissingRight();
        break;
    case 2:
    case 3:
    case 4:
        // The right comes first. The slots called after it make their own checks, so a class or
        // score tile may still lead to the question about the subject setup.
        if (!dataEntry)
            refuseMissingRight();
        else if (tile == 2)
            onSubjectSetup();
        else if (tile == 3)
            onClassEditor();
        else
            onScoreEditor();
        break;
    case 5:
        if (menuItem(QStringLiteral("dataanalysis"))->isEnabled())
            onAnalysis();
        else
            refuseMissingRight();
        break;
    }
}

} // namespace tessarin
