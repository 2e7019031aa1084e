#pragma once

#include <QScrollArea>

namespace tessarin {

// A frameless scroll area around a window's fixed contents. It asks for the
// contents' whole size, so that the window opens as large as they are, and
// scrolls them only when the window had to be made smaller than that (a
// window is never larger than its screen's free area: see WindowPlacement).
class ScrollingPanel : public QScrollArea
{
  public:
    ScrollingPanel(QWidget *content, QWidget *parent);

    QSize sizeHint() const override;
};

} // namespace tessarin
