#include "ui/ScrollingPanel.h"

namespace tessarin {

ScrollingPanel::ScrollingPanel(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("scrollingPanel"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(content);
}

// QScrollArea's own hint stops at a few dozen lines of text.
QSize ScrollingPanel::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return widget()->sizeHint() + QSize(frame, frame);
}

} // namespace tessarin
