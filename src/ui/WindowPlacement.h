#pragma once

class QWidget;

namespace tessarin {

// Moves a window so that it stands centred on the open main window (form1);
// leaves it where it is when there is none.
void centreOnMainWindow(QWidget *window);

enum class CentreOn {
    Screen,            // the primary screen's free area
    MainWindowOrScreen // the open main window (form1), else the screen
};

// Centres `window` the first time it is shown, at its size then, made smaller
// first when it would not fit its screen's free area; later shows leave it
// where the user put it. Call once, from the window's constructor.
void centreWhenFirstShown(QWidget *window, CentreOn where = CentreOn::Screen);

} // namespace tessarin
