#pragma once

#include "compare/ExamTrend.h"
#include "ui/AppContext.h"

#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;

namespace tessarin {

// The earlier exams of the chart kind "历次趋势", in the order the user gives
// (oldest first; this exam comes after them). Each exam is read once, when it
// is added, so that a refused file never joins the list.
class TrendExamList : public QWidget
{
    Q_OBJECT
  public:
    explicit TrendExamList(const AppContext &ctx, QWidget *parent = nullptr);

    // The chosen exams, in the list's order.
    std::vector<const TrendExam *> exams() const;
    // Reads the exam in `path` and appends it; a refusal is shown and false returned.
    bool addExam(const QString &path);
    // Lists the archives again and forgets the exams read (data.dat was replaced).
    void reset();

  signals:
    void changed();

  private:
    void reloadArchives();
    void move(int by);
    void updateButtons();
    void refuse(const QString &message);

    AppContext m_ctx;
    QComboBox *m_archives = nullptr; // cboTrendArchive
    QListWidget *m_list = nullptr;   // lstTrendExams
    QPushButton *m_add = nullptr;    // cmdTrendAdd: the archive chosen in cboTrendArchive
    QPushButton *m_browse = nullptr; // cmdTrendBrowse: any backup file
    QPushButton *m_up = nullptr;     // cmdTrendUp
    QPushButton *m_down = nullptr;   // cmdTrendDown
    QPushButton *m_remove = nullptr; // cmdTrendRemove
    // Row i of the list shows m_exams[i].
    std::vector<std::unique_ptr<TrendExam>> m_exams;
};

} // namespace tessarin
