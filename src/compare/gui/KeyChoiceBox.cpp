/*
 * Offers the ways of matching students and turns the chosen item back into a KeyChoice through the
 * key name kept as its data.
 */
#include "compare/gui/KeyChoiceBox.h"

#include <QComboBox>

namespace tessarin {

QComboBox *keyChoiceBox(QWidget *parent)
{
    // In the order of keyChoiceNames().
    const QStringList captions = {QStringLiteral("自动（考号，不足九成时学校+姓名）"),
                                  QStringLiteral("考号（姓名相同）"), QStringLiteral("学校+姓名"),
                                  QStringLiteral("学校+班级+姓名")};
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cmbKey"));
    const QStringList keys = keyChoiceNames();
    // A key without a caption of its own is shown under its plain name.
    for (qsizetype i = 0; i < keys.size(); ++i)
        box->addItem(captions.value(i, keys[i]), keys[i]);
    return box;
}

KeyChoice chosenKey(const QComboBox *box)
{
    // No selection or an unknown name counts as Auto.
    return keyChoiceNamed(box->currentData().toString()).value_or(KeyChoice::Auto);
}

} // namespace tessarin
