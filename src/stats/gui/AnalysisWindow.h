#pragma once

#include "stats/AnalysisRun.h"
#include "stats/gui/AnalysisItemBoxes.h"
#include "ui/AppContext.h"

#include <QList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tessarin {

class AnalysisRunner;
class BandFrames;
class OtherWindowsDisabled;
class RunProgressStrip;

// Form8 "数据分析设置": the items to compute, the head-count basis, the band
// settings, and the run. The run goes on a thread of its own; meanwhile the
// window shows its progress and every other window is disabled, so nothing
// else uses the connection.
class AnalysisWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit AnalysisWindow(const AppContext &ctx, QWidget *parent = nullptr);
    ~AnalysisWindow() override;

    // What opening the window does: recount 参考人数, generate the band tables
    // when coefficients exist without them, show the three lists. False when
    // the database cannot be opened (the reason has been shown).
    bool load();
    bool isRunning() const;

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    struct ItemBox
    {
        RunItem item;
        QCheckBox *box;
    };
    // The settings frame of an item added from above.
    struct ItemSettings
    {
        RunItem item;
        AnalysisSettings settings;
    };

    void buildControls();
    QCheckBox *boxOf(RunItem item) const;
    QSet<RunItem> chosenItems() const;
    HeadCountBasis basis() const;
    void selectAll(bool ticked);
    void reopen();
    void showExamNotice(Database &db);

    void analyse();
    bool askBandSettings(RunOptions *options);
    void askSlowItems();
    void startRun(const RunOptions &options);
    void requestStop();
    void finishRun(const Status &status, const QStringList &notices);
    void setRunning(bool running);

    void tell(const QString &text);
    bool ask(const QString &question);

    AppContext m_ctx;
    QList<ItemBox> m_items;                 // Check1 ... Check11 and the added boxes, in run order
    QList<RunItem> m_tickOrder;             // how "以上项目全选" ticks the boxes
    QList<RunItem> m_untickOrder;           // and unticks them
    QCheckBox *m_selectAll = nullptr;       // Check6
    QRadioButton *m_enrolled = nullptr;     // Option3
    QRadioButton *m_evaluated = nullptr;    // Option1
    QRadioButton *m_sat = nullptr;          // Option2
    QWidget *m_optionFrame = nullptr;       // Frame1
    QWidget *m_itemFrame = nullptr;         // Frame2
    QLabel *m_examNotice = nullptr;         // lblExamNotice: what the added items say of this exam
    BandFrames *m_bands = nullptr;          // Frame3, Frame4, Frame5
    QList<ItemSettings> m_settings;         // of the added items (FrameQuality)
    RunProgressStrip *m_progress = nullptr; // Picture1
    QPushButton *m_analyse = nullptr;       // Command4
    QPushButton *m_exit = nullptr;          // Command5

    AnalysisRunner *m_runner = nullptr;
    std::unique_ptr<OtherWindowsDisabled> m_othersDisabled;
    bool m_closeAfterRun = false;
};

} // namespace tessarin
