/*
 * Builds the about dialog in its constructor from fixed texts and the two folder paths it is
 * given, and centres it over its parent whenever it is shown. The paths are only displayed;
 * nothing here opens them. The layout decides the size of the window.
 */
#include "app/gui/AboutBox.h"

#include "ui/Resources.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessarin {

// Qt::CustomizeWindowHint switches off the default title-bar hints, so only the title and the
// close button asked for here remain.
AboutBox::AboutBox(const QString &dataDir, const QString &programDir, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint)
{
    // The icon below is loaded from a ":/" resource path, so this call has to come first.
    ensureResources();
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于本应用程序"));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(QIcon(QStringLiteral(":/icons/tessarin.svg")).pixmap(64, 64));

    auto *title = new QLabel(QStringLiteral("应用程序标题：Tessarin V3.0"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *version = new QLabel(QStringLiteral("版本：V3.0"), this);
    version->setObjectName(QStringLiteral("lblVersion"));

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *contact = new QLabel(QStringLiteral("技术支持：请与本区教育局考试评价办公室联系，"
                                              "或查阅“帮助”菜单中的“使用帮助”。"),
                               this);
    contact->setObjectName(QStringLiteral("lblDisclaimer"));
    contact->setWordWrap(true);
    // A wrapping label has no natural width of its own. This minimum keeps the text from being
    // broken into a tall, narrow column.
    contact->setMinimumWidth(320);

    auto *dataFolder = new QLabel(QStringLiteral("数据文件夹：%1").arg(QDir::toNativeSeparators(dataDir)), this);
    dataFolder->setObjectName(QStringLiteral("lblDataFolder"));
    auto *licenses =
        new QLabel(QStringLiteral("本程序按 GNU 通用公共许可证第 3 版（或更新的版本）发布；"
                                  "本程序和它所用程序库的许可证文本在文件夹“%1”中。")
                       .arg(QDir::toNativeSeparators(QDir(programDir).filePath(QStringLiteral("licenses")))),
                   this);
    licenses->setObjectName(QStringLiteral("lblLicenses"));
    // Paths can be long, so both labels wrap, and their text can be selected with the mouse in
    // order to copy a path.
    for (QLabel *label : {dataFolder, licenses}) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    // Enter presses the default button; Escape rejects, which closes as well.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(version);
    texts->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addWidget(contact);
    layout->addWidget(dataFolder);
    layout->addWidget(licenses);
    layout->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized, so longer paths make it
    // taller instead of being cut off.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // rect().center() is half the dialog's own size. With the owner's centre at (500, 400) and a
    // dialog of 400 by 200, the corner goes to (500 - 199, 400 - 99) = (301, 301). Without a
    // parent the window system chooses the place.
    if (QWidget *owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
}

} // namespace tessarin
