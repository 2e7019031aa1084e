// Times the query window on a whole district: 个人总分名次 of every student
// (default 120 000), from the click on 查询 to the grid on screen, the same
// query again over the full grid, and a jump to the last row.
//
//   bench_gui_query_window [STUDENTS]
#include "support/WindowBench.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace tessarin;
using namespace tessarin::bench;

int main(int argc, char **argv)
{
    WindowBench bench(argc, argv);
    const AppContext &ctx = bench.ctx();
    windows::openQuery(ctx);
    QWidget *window = windows::findOpen(QStringLiteral("Form9"));
    window->findChild<QComboBox *>(QStringLiteral("Combo5"))->setEditText(QStringLiteral("个人总分名次"));
    QApplication::processEvents();
    // The first query fills an empty grid; the next ones replace a full one.
    for (const char *what : {"click to grid on screen", "again (grid replaced)", "again (grid replaced)"}) {
        Clock clock;
        window->findChild<QPushButton *>(QStringLiteral("Command4"))->click();
        window->repaint();
        QApplication::processEvents();
        clock.print(what);
    }
    {
        Clock clock;
        auto *grid = window->findChild<QTableView *>(QStringLiteral("DataGrid1"));
        grid->scrollToBottom();
        window->repaint();
        QApplication::processEvents();
        clock.print("scrolled to the last row");
    }
    std::printf("caption: %s\n", qPrintable(window->findChild<QLabel *>(QStringLiteral("DataGrid1Caption"))->text()));
    return 0;
}
