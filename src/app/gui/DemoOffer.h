#pragma once

#include "ui/AppContext.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tessarin {

// The main window's word to a newcomer: while the data file has no subjects
// it says so and, to a user with the right to re-initialise, offers
// "载入演示数据": a demo region with its whole analysis to look at, emptied
// again by 初始化 like any data.
class DemoOffer : public QWidget
{
    Q_OBJECT
  public:
    // `allowed`: the user may load the demo (the rights of 初始化).
    DemoOffer(const AppContext &ctx, bool allowed, QWidget *parent = nullptr);

    // Shown while the data file holds no subjects.
    void refresh();

  private:
    void loadDemo();

    AppContext m_ctx;
    bool m_allowed = false;
    QLabel *m_text = nullptr;      // lblNoSubjects
    QPushButton *m_load = nullptr; // cmdLoadDemo "载入演示数据"
};

} // namespace tessarin
