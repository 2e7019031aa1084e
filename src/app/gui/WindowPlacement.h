#pragma once

class QWidget;

namespace tessarin {

// Moves a window so that it stands centred on the open main window (form1);
// leaves it where it is when there is none.
void centreOnMainWindow(QWidget *window);

} // namespace tessarin
