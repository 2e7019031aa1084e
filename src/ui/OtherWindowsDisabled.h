#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tessarin {

// While it lives, every other open top-level window is disabled, so that only
// `owner` takes input: the main window cannot open another window and no open
// window can touch the database. The windows it disabled are enabled again
// when it ends; windows disabled before are left as they were.
class OtherWindowsDisabled
{
  public:
    explicit OtherWindowsDisabled(QWidget *owner);
    ~OtherWindowsDisabled();
    OtherWindowsDisabled(const OtherWindowsDisabled &) = delete;
    OtherWindowsDisabled &operator=(const OtherWindowsDisabled &) = delete;

  private:
    QList<QPointer<QWidget>> m_disabled;
};

} // namespace tessarin
