#pragma once

#include "ui/AppContext.h"

#include <QGroupBox>

class QLineEdit;
class QPushButton;
class QTableView;

namespace tessarin {

class CategoryLinesFrame;
class RecordSetModel;
class Status;

// The quality-analysis settings of the analysis window (FrameQuality): the
// three parameters, and the admission lines entered one at a time like the
// band points (stored at once under their entry rules); in a 新高考 exam the
// lines of each 类别 in their place (CategoryLinesFrame), saying so. Enabled
// while chkQuality is ticked.
class QualitySettingsFrame : public QGroupBox
{
    Q_OBJECT
  public:
    QualitySettingsFrame(const AppContext &ctx, QWidget *parent);

    // The stored settings shown afresh; entry boxes empty; disabled.
    void reset();
    // Stores the three parameters as typed; on a refusal says why, puts the
    // focus on the box and returns false.
    bool storeParameters();

  private:
    void showLines();
    void addLine();
    void deleteLine();
    void sorry(const QString &message);

    AppContext m_ctx;
    QLineEdit *m_low = nullptr;                    // txtLowPercent
    QLineEdit *m_group = nullptr;                  // txtGroupPercent
    QLineEdit *m_margin = nullptr;                 // txtMargin
    QWidget *m_singleLines = nullptr;              // FrameSingleLines: Sxfsb's lines
    CategoryLinesFrame *m_categoryLines = nullptr; // FrameCategoryLines: a 新高考 exam's instead
    QTableView *m_lineGrid = nullptr;              // gridCutLines
    RecordSetModel *m_lines = nullptr;
    QLineEdit *m_lineName = nullptr;     // txtLineName
    QLineEdit *m_lineScore = nullptr;    // txtLineScore
    QPushButton *m_addLine = nullptr;    // cmdAddLine
    QPushButton *m_deleteLine = nullptr; // cmdDeleteLine
};

} // namespace tessarin
