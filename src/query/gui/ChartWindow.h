#pragma once

#include "query/ReportPlan.h"
#include "query/gui/ChartKindExtension.h"
#include "ui/AppContext.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace tessarin {

// frmChart "图表分析": one chart of the current results with its controls. The
// chart is redrawn on every change of a control; when its results are missing
// the window says which analysis item to run instead of drawing an empty chart.
class ChartWindow : public QWidget
{
    Q_OBJECT
  public:
    // The window's own kinds; the kinds of the subsystems above come after
    // them as Extension + their index.
    enum class Kind { Distribution, Comparison, Bands, Boxes, Extension = 100 };

    explicit ChartWindow(const AppContext &ctx, QWidget *parent = nullptr);

    // Chooses the kind listed as `kind`, then `subject` (its text: a subject
    // or 总分), the scope at `scope` and `school`, each where it is offered.
    void showChoice(const QString &kind, const QString &subject, int scope, const QString &school);

    // What is drawn now (none when the message is shown).
    const std::optional<ReportChart> &currentData() const { return m_data; }
    QChart *chart() const;

  private:
    void buildControls();
    void reloadChoices();
    void updateControls();
    void redraw();
    void showMessage(const QString &text);
    void showHover(bool entered, const QString &text);
    Status load(ReportChart *data);
    // The chosen kind when it is one of the subsystems' (else null).
    ChartKindExtension *extension() const;
    ChartChoices choices() const;
    // The chart as the controls ask for it (percent, values on bars).
    QChart *makeChart(const ReportChart &data) const;

    void onSavePng();
    void onSaveSvg();
    void onCopy();
    QString subject() const; // empty: the total
    Kind kind() const;

    AppContext m_ctx;
    QComboBox *m_kind = nullptr;        // cboKind
    QComboBox *m_subject = nullptr;     // cboSubject
    QComboBox *m_scope = nullptr;       // cboScope
    QComboBox *m_school = nullptr;      // cboSchool
    QComboBox *m_class = nullptr;       // cboClass
    QComboBox *m_measure = nullptr;     // cboMeasure
    QSpinBox *m_binWidth = nullptr;     // spnBinWidth
    QCheckBox *m_percent = nullptr;     // chkPercent
    QCheckBox *m_valueLabels = nullptr; // chkValueLabels: values on the comparison bars
    std::vector<std::unique_ptr<ChartKindExtension>> m_extensions;
    QStackedWidget *m_pages = nullptr;
    QChartView *m_view = nullptr;     // chartView
    QLabel *m_message = nullptr;      // lblMessage
    QLabel *m_hover = nullptr;        // lblHover
    QPushButton *m_savePng = nullptr; // cmdSavePng
    QPushButton *m_saveSvg = nullptr; // cmdSaveSvg
    QPushButton *m_copy = nullptr;    // cmdCopy
    std::optional<ReportChart> m_data;
    bool m_updating = false;
};

} // namespace tessarin
