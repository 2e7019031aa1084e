#pragma once

#include "ui/AppContext.h"

#include <QObject>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace tessarin {

class RecordSetModel;
class Status;

// The band setting frames of the analysis window: the coefficients with the
// band scores they give every subject, and the total-score band points.
// Entries are stored at once under the entry rules; "确　定" and "确定"
// generate the band tables, after which the window opens afresh.
class BandFrames : public QObject
{
    Q_OBJECT
  public:
    BandFrames(const AppContext &ctx, QWidget *window);

    QGroupBox *coefficientFrame() const { return m_coefficientFrame; } // Frame3
    QGroupBox *bandScoreFrame() const { return m_bandScoreFrame; }     // Frame4
    QGroupBox *pointFrame() const { return m_pointFrame; }             // Frame5

    // The frames as the window opens: disabled, entry boxes empty.
    void reset();
    void setSubjectBandsEnabled(bool enabled); // while Check5 is ticked
    void setTotalBandsEnabled(bool enabled);   // while Check10 is ticked

    // Re-read the lists and show them in their grids.
    void showCoefficients();
    void showBandScores();
    void showPoints();

  Q_SIGNALS:
    // The band tables were generated: the window opens afresh.
    void generated();

  private:
    void addCoefficient();
    void deleteCoefficient();
    void confirmCoefficients();
    void addPoint();
    void deletePoint();
    void confirmPoints();

    void sorry(const Status &refusal, const QString &title);
    bool confirm(const QString &question);
    void showIn(RecordSetModel *model, QTableView *view, const Status &read);

    AppContext m_ctx;
    QWidget *m_window;

    QGroupBox *m_coefficientFrame = nullptr; // Frame3
    QTableView *m_coefficientGrid = nullptr; // DataGrid1
    RecordSetModel *m_coefficients = nullptr;
    QLineEdit *m_coefficientBox = nullptr;        // Text2
    QPushButton *m_addCoefficient = nullptr;      // Command2
    QPushButton *m_deleteCoefficient = nullptr;   // Command3
    QPushButton *m_confirmCoefficients = nullptr; // Command1

    QGroupBox *m_bandScoreFrame = nullptr; // Frame4
    QTableView *m_bandScoreGrid = nullptr; // DataGrid2
    RecordSetModel *m_bandScores = nullptr;

    QGroupBox *m_pointFrame = nullptr; // Frame5
    QTableView *m_pointGrid = nullptr; // DataGrid3
    RecordSetModel *m_points = nullptr;
    QLineEdit *m_pointBox = nullptr;        // Text1
    QPushButton *m_addPoint = nullptr;      // Command6
    QPushButton *m_deletePoint = nullptr;   // Command7
    QPushButton *m_confirmPoints = nullptr; // Command8
};

} // namespace tessarin
