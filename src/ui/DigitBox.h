#pragma once

class QLineEdit;
class QWidget;

namespace tessarin {

// A numeric entry box: only the digits 0 to 9 and Backspace type (pasting is
// held to digits too); Enter is not typed but moves the focus to `enterTarget`
// (usually the frame's add button).
void makeDigitBox(QLineEdit *box, QWidget *enterTarget);

} // namespace tessarin
