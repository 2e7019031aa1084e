#pragma once

#include <QElapsedTimer>
#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tessarin {

// Picture1, the strip under the analysis window's items while a run goes on:
// the item being computed (Label3), items done out of items chosen, the time
// since the run began, and 停止.
class RunProgressStrip : public QFrame
{
    Q_OBJECT
  public:
    explicit RunProgressStrip(QWidget *parent);

    // Shows the strip for a run of `items` items; the clock starts.
    void begin(int items);
    void showItem(const QString &text, int done);
    // After 停止: the run ends once the current item is done.
    void showStopping();
    // Hides the strip; the clock stops.
    void end();

  Q_SIGNALS:
    void stopClicked();

  private:
    void showElapsed();

    QLabel *m_text = nullptr; // Label3
    QProgressBar *m_bar = nullptr;
    QLabel *m_elapsedText = nullptr;
    QPushButton *m_stop = nullptr;
    QElapsedTimer m_elapsed;
    QTimer *m_clock = nullptr;
};

} // namespace tessarin
