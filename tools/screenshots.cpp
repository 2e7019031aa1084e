// Takes the README's pictures of the real windows on a data folder the demo
// filled: the main window, the query window with a school's ranking, the
// paper analysis with its 难度–区分度 chart and the value added of the
// schools; with a second folder of a 新高考 demo, the 新高考 window's figures
// per 类别. Each at a size that fits a 1366×768 screen. Messages are printed
// instead of shown.
//
//   tessarin-screenshots DATA_DIR OUT_DIR [GAOKAO_DATA_DIR]
#include "app/gui/MainWindow.h"
#include "gaokao/gui/GaokaoWindows.h"
#include "items/gui/ItemWindows.h"
#include "programs/Subsystems.h"
#include "store/Session.h"
#include "ui/ChineseFont.h"
#include "ui/DialogService.h"
#include "ui/Resources.h"
#include "ui/Translations.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <cstdio>

using namespace tessarin;

namespace {

// Stands in for the modal dialogs, so that a run never waits for a user. Windows reach it through
// the pointer in AppContext, so it has to outlive them.
class PrintedDialogs : public DialogService
{
  public:
    // The answer is Ok whatever the message asks.
    Answer show(QWidget *, const Message &message) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
        return Answer::Ok;
    }
    // An empty path means the choice was cancelled, here and in the two requests below.
    QString openFile(QWidget *, const FileRequest &) override { return {}; }
    QString saveFile(QWidget *, const FileRequest &) override { return {}; }
    QString chooseFolder(QWidget *, const QString &) override { return {}; }
};

// main never enters exec(), so layout and paint events are handled only when pumped. Handling one
// event can post others, hence several passes; the fixed count keeps the loop finite.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A window of the given size, drawn; saved with a palette of 256 colours,
// which keeps the file small and the text sharp.
bool save(QWidget *window, QSize size, const QString &path)
{
    window->resize(size);
    window->show();
    window->raise();
    settle();
    // grab() renders the widget itself, so other windows on the screen do not show in the picture.
    // ThresholdDither takes the closest palette colour instead of scattering dots around the
    // letters.
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    // For PNG the quality changes only the compression: a low value gives a smaller file with the
    // same pixels. Saving fails if the output folder does not exist, as it is not created here.
    if (!image.save(path, "PNG", 9)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return true;
}

// Both the type and the object name must match. A miss returns null after a message; callers then
// skip that step and still take the picture.
template <class T> T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        std::fprintf(stderr, "no control %s\n", name);
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    registerSubsystems();
    QApplication app(argc, argv);
    installChineseTranslations(app);
    ensureResources();
    QApplication::setApplicationName(QStringLiteral("Tessarin"));
    QApplication::setFont(chineseFont(QApplication::font()));
    // QApplication has already removed the options it knows, such as -platform, so after the
    // program name only the folders are counted.
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2 && args.size() != 3) {
        std::fprintf(stderr, "usage: tessarin-screenshots DATA_DIR OUT_DIR [GAOKAO_DATA_DIR]\n");
        return 2;
    }
    const QDir out(args[1]);
    Session session(args[0]);
    PrintedDialogs dialogs;
    const AppContext ctx{&session, &dialogs};
    if (Status s = session.openConnection(); !s) {
        std::fprintf(stderr, "%s\n", qPrintable(s.message()));
        return 1;
    }
    session.setUser(QStringLiteral("admin"), QStringLiteral("sys"));

    // The &= below still calls save() after an earlier failure, so one bad picture does not stop
    // the rest but does make the exit code 1.
    bool ok = true;
    {
        // The inner block destroys the main window before the second data folder is opened.
        MainWindow main(ctx);
        ok &= save(&main, {860, 300}, out.filePath(QStringLiteral("main-window.png")));

        windows::openQuery(ctx);
        if (QWidget *query = windows::findOpen(QStringLiteral("Form9"))) {
            if (auto *school = child<QComboBox>(query, "Combo2"))
                school->setCurrentText(QStringLiteral("城关中学"));
            // Lets whatever the choice of school has posted run before the item is chosen.
            settle();
            if (auto *item = child<QComboBox>(query, "Combo5"))
                item->setCurrentText(QStringLiteral("个人总分名次"));
            if (auto *run = child<QPushButton>(query, "Command4"))
                run->click();
            ok &= save(query, {1100, 640}, out.filePath(QStringLiteral("query-window.png")));
        }

        windows::openPaper(ctx);
        if (QWidget *paper = windows::findOpen(QStringLiteral("frmPaper"))) {
            if (auto *subject = child<QComboBox>(paper, "cboSubject"))
                subject->setCurrentText(QStringLiteral("数学"));
            if (auto *scatter = child<QPushButton>(paper, "cmdScatter"))
                scatter->click();
            ok &= save(paper, {1100, 690}, out.filePath(QStringLiteral("paper-window.png")));
        }

        windows::openValueAdded(ctx);
        if (QWidget *valueAdded = windows::findOpen(QStringLiteral("frmValueAdded")))
            ok &= save(valueAdded, {1100, 640}, out.filePath(QStringLiteral("value-added-window.png")));
        windows::closeAllTracked();
        // Without a running event loop, processEvents() does not carry out deleteLater() requests,
        // so they are sent explicitly. The null receiver covers every object, and the session and
        // dialogs are still alive at this point.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (args.size() == 3) {
        // A separate session on the second folder; only the dialog service is shared with the
        // first.
        Session gaokao(args[2]);
        const AppContext gaokaoCtx{&gaokao, &dialogs};
        if (Status s = gaokao.openConnection(); !s) {
            std::fprintf(stderr, "%s\n", qPrintable(s.message()));
            return 1;
        }
        gaokao.setUser(QStringLiteral("admin"), QStringLiteral("sys"));
        windows::openGaokao(gaokaoCtx, nullptr);
        if (QWidget *window = windows::findOpen(QStringLiteral("frmGaokao"))) {
            // Tabs count from 0, so index 2 is the third.
            if (auto *tabs = child<QTabWidget>(window, "tabResults"))
                tabs->setCurrentIndex(2); // 类别统计
            ok &= save(window, {1100, 640}, out.filePath(QStringLiteral("gaokao-window.png")));
        } else {
            // A window that did not open counts as a failed picture.
            ok = false;
        }
        windows::closeAllTracked();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return ok ? 0 : 1;
}
