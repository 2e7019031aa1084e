// The real dialog service speaks Chinese: Qt's own texts of the standard
// buttons and file dialogs are loaded before the first window (gui_main does
// what the program does).
#include "ui/DialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace tessarin;

namespace {

// Looks at the modal dialog the service opened, then closes it.
void inspectNextModal(std::function<void(QWidget *)> inspect)
{
    // Must be called before the dialog is opened: the service blocks in the dialog's own event
    // loop, and the zero timer fires inside that loop.
    QTimer::singleShot(0, [inspect = std::move(inspect)] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        inspect(modal);
        // Rejecting ends the dialog's loop and lets the service return. A failed ASSERT inside
        // inspect leaves only that lambda, so the dialog is still closed here.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
}

// Serves the failure message only, to show which buttons the dialog had instead.
QStringList buttonTexts(QWidget *dialog)
{
    QStringList texts;
    for (const QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
        texts << b->text();
    return texts;
}

TEST(DialogTexts, MessageBoxButtonsAreChinese)
{
    WidgetDialogService service;
    QString yes;
    QString no;
    inspectNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        yes = box->button(QMessageBox::Yes)->text();
        no = box->button(QMessageBox::No)->text();
    });
    service.show(nullptr, {QStringLiteral("确定要继续吗？"), DialogService::Icon::Question, QStringLiteral("温馨提示"),
                           DialogService::Buttons::YesNo});
    // Only the beginning is compared, since Qt's translations may add a shortcut such as (&Y)
    // after the word.
    EXPECT_TRUE(yes.startsWith(QStringLiteral("是"))) << yes.toStdString();
    EXPECT_TRUE(no.startsWith(QStringLiteral("否"))) << no.toStdString();

    QString cancel;
    inspectNextModal(
        [&](QWidget *modal) { cancel = qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Cancel)->text(); });
    // Shown with other buttons because Cancel does not occur in a Yes/No box.
    service.show(nullptr, {QStringLiteral("覆盖吗？"), DialogService::Icon::Question, QString(),
                           DialogService::Buttons::OkCancel});
    EXPECT_TRUE(cancel.startsWith(QStringLiteral("取消"))) << cancel.toStdString();
}

TEST(DialogTexts, SaveDialogAcceptsWithChineseButtonAndLabels)
{
    QTemporaryDir dir;
    WidgetDialogService service;
    QString accept;
    QStringList labels;
    inspectNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        // Relies on the dialog being drawn by Qt; a native one has no child widgets to look into.
        auto *box = dialog->findChild<QDialogButtonBox *>();
        ASSERT_NE(box, nullptr);
        // The accept button of a save dialog is the box's Save button.
        ASSERT_NE(box->button(QDialogButtonBox::Save), nullptr) << buttonTexts(dialog).join(' ').toStdString();
        // The texts are copied while the dialog lives. The captured locals outlast the lambda
        // because saveFile does not return before the dialog is closed.
        accept = box->button(QDialogButtonBox::Save)->text();
        for (const QLabel *l : dialog->findChildren<QLabel *>())
            labels << l->text();
    });
    // The inspection rejects the dialog, so no path comes back although a file name was proposed.
    const QString chosen = service.saveFile(nullptr, {QStringLiteral("保存"), dir.filePath(QStringLiteral("成绩.xlsx")),
                                                      QStringLiteral("(Excel)*.xlsx|*.xlsx")});
    EXPECT_TRUE(chosen.isEmpty()) << "rejected";
    EXPECT_TRUE(accept.startsWith(QStringLiteral("保存"))) << accept.toStdString();
    // "Look in:" and "File name:" as 查看：and 文件名称：.
    const QString all = labels.join(QLatin1Char('|'));
    // The labels are joined so that one search covers them all. "File" also catches "Files of
    // type:", so a partly translated dialog fails here too.
    EXPECT_FALSE(all.contains(QStringLiteral("File"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Look in"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("文件"))) << all.toStdString();
}

} // namespace
