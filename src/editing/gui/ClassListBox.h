#pragma once

#include "ui/AppContext.h"

class QComboBox;
class QWidget;

namespace tessarin::editor {

// Refills the class box with "全部" and the classes of the school the school
// box shows (none for "全部").
void fillClassList(const AppContext &ctx, QWidget *parent, QComboBox *school, QComboBox *classBox);

} // namespace tessarin::editor
