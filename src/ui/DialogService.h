#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tessarin {

// Every message box and file dialog of the program goes through this service,
// so that tests can script the answers and assert what was shown.
class DialogService
{
  public:
    enum class Icon { None, Information, Question, Warning, Critical };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    struct Message
    {
        QString text; // lines joined by two CR-LF pairs, as the system writes them
        Icon icon = Icon::None;
        QString title; // empty: the application title "Tessarin"
        Buttons buttons = Buttons::Ok;
    };

    // A file dialog: title, initial file name and a filter in the system's own
    // form "(data)*.dat|*.dat" (description|pattern, pairs separated by "|").
    struct FileRequest
    {
        QString title;
        QString fileName;
        QString filter;
    };

    virtual ~DialogService() = default;

    virtual Answer show(QWidget *parent, const Message &message) = 0;
    // Empty result: the user cancelled.
    virtual QString openFile(QWidget *parent, const FileRequest &request) = 0;
    virtual QString saveFile(QWidget *parent, const FileRequest &request) = 0;
    virtual QString chooseFolder(QWidget *parent, const QString &title) = 0;

    // Convenience for the common shapes.
    Answer information(QWidget *parent, const QString &text, const QString &title = {});
    Answer question(QWidget *parent, const QString &text, const QString &title = {});

    // "<path>  文件已经存在，要覆盖此文件吗?" under "温馨提示", the path written
    // the way the system writes paths.
    static Message replaceQuestion(const QString &path, Buttons buttons = Buttons::YesNo);

    static QString applicationTitle() { return QStringLiteral("Tessarin"); }
    // Joins lines the way the system's messages do: two CR-LF pairs between lines.
    static QString joinLines(const QStringList &lines);
};

// The real service: QMessageBox and QFileDialog.
class WidgetDialogService : public DialogService
{
  public:
    Answer show(QWidget *parent, const Message &message) override;
    QString openFile(QWidget *parent, const FileRequest &request) override;
    QString saveFile(QWidget *parent, const FileRequest &request) override;
    QString chooseFolder(QWidget *parent, const QString &title) override;

    // "(data)*.dat|*.dat" -> "(data)*.dat (*.dat)"
    static QString toQtFilter(const QString &filter);
};

} // namespace tessarin
