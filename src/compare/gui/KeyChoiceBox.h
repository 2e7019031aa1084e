#pragma once

#include "compare/StudentMatching.h"

class QComboBox;
class QWidget;

namespace tessarin {

// The list cmbKey of the windows that match students between two exams: each
// way of matching in words, with its name as the item's data.
QComboBox *keyChoiceBox(QWidget *parent);
KeyChoice chosenKey(const QComboBox *box);

} // namespace tessarin
