/*
 * Turns message and file requests into modal Qt dialogs, and their results into plain answers and
 * paths. The convenience calls only fill in a Message and pass it to the virtual show(), so
 * another implementation of the service receives them too. The Qt implementation waits for the
 * user before it returns and keeps nothing between calls. File filters are converted to Qt's form
 * on the way.
 */
#include "ui/DialogService.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace tessarin {

DialogService::Answer DialogService::information(QWidget *parent, const QString &text, const QString &title)
{
    return show(parent, {text, Icon::Information, title, Buttons::Ok});
}

DialogService::Answer DialogService::question(QWidget *parent, const QString &text, const QString &title)
{
    return show(parent, {text, Icon::Question, title, Buttons::YesNo});
}

// Only builds the message; the caller shows it. With YesNoCancel the caller gets a third answer to
// handle.
DialogService::Message DialogService::replaceQuestion(const QString &path, Buttons buttons)
{
    return {QDir::toNativeSeparators(path) + QStringLiteral("  文件已经存在，要覆盖此文件吗?"), Icon::Question,
            QStringLiteral("温馨提示"), buttons};
}

QString DialogService::joinLines(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n\r\n"));
}

DialogService::Answer WidgetDialogService::show(QWidget *parent, const Message &message)
{
    QMessageBox box(parent);
    box.setWindowTitle(message.title.isEmpty() ? applicationTitle() : message.title);
    QString text = message.text;
    // Qt breaks lines at the line feed alone, so two lines joined by joinLines() appear with one
    // blank line between them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(text);
    switch (message.icon) {
    case Icon::None:
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (message.buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Closing the box with Escape counts as Cancel where that button exists, otherwise as No or as
    // the single Ok. A YesNo box therefore answers No when dismissed, and an Ok box answers Ok.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        return Answer::Cancel;
    }
}

// Takes the parts in pairs and turns ";" into a space, which is how Qt separates patterns:
// "Data|*.dat;*.bak" becomes "Data (*.dat *.bak)". A last part without a partner is dropped, so an
// empty filter stays empty.
QString WidgetDialogService::toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QLatin1Char(')');
    return entries.join(QStringLiteral(";;"));
}

QString WidgetDialogService::openFile(QWidget *parent, const FileRequest &request)
{
    // The system lets the user type a name that does not exist yet in its
    // "open" dialogs (backup), so existence is not enforced here.
    QFileDialog dialog(parent, request.title, QString(), toQtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(request.fileName);
    // The list is tested as well as the result, because first() must not be called on an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// The path of an existing file is returned without a question from Qt; asking, for instance with
// replaceQuestion(), is up to the caller.
QString WidgetDialogService::saveFile(QWidget *parent, const FileRequest &request)
{
    QFileDialog dialog(parent, request.title, QString(), toQtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Overwrite questions are the system's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString WidgetDialogService::chooseFolder(QWidget *parent, const QString &title)
{
    return QFileDialog::getExistingDirectory(parent, title);
}

} // namespace tessarin
