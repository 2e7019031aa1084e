#pragma once

#include "ui/AppContext.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tessarin {

// frmReport "生成质量分析报告": the report's title, whose report it is (the
// region or one school), the file, and the progress while it is written.
class ReportWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit ReportWindow(const AppContext &ctx, QWidget *parent = nullptr);

  private:
    void reloadSchools();
    void onGenerate();

    AppContext m_ctx;
    QLineEdit *m_title = nullptr;       // txtTitle
    QComboBox *m_school = nullptr;      // cboReportSchool: "全片" first, then the schools
    QPushButton *m_generate = nullptr;  // cmdGenerate
    QProgressBar *m_progress = nullptr; // prgReport
    QLabel *m_status = nullptr;         // lblReportStatus
};

} // namespace tessarin
