// Times the score window on a whole district (default 120 000 students): the
// window opening with every student by exam number, the find of everyone by
// total (descending), and a jump to the last row.
//
//   bench_gui_score_window [STUDENTS]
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
    QWidget *window = nullptr;
    {
        Clock clock;
        windows::openScoreEditor(ctx);
        window = windows::findOpen(QStringLiteral("Form10"));
        window->repaint();
        QApplication::processEvents();
        clock.print("window open");
    }
    if (!window)
        return 1;
    std::printf("caption: %s\n", qPrintable(window->findChild<QLabel *>(QStringLiteral("DataGrid1Caption"))->text()));
    window->findChild<QComboBox *>(QStringLiteral("Combo5"))->setEditText(QStringLiteral("按总分降序"));
    for (const char *what : {"sorted by total", "sorted by total (again)"}) {
        Clock clock;
        window->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        window->repaint();
        QApplication::processEvents();
        clock.print(what);
    }
    {
        Clock clock;
        window->findChild<QTableView *>(QStringLiteral("DataGrid1"))->scrollToBottom();
        window->repaint();
        QApplication::processEvents();
        clock.print("scrolled to the last row");
    }
    std::printf("caption: %s\n", qPrintable(window->findChild<QLabel *>(QStringLiteral("DataGrid1Caption"))->text()));
    return 0;
}
