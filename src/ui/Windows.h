#pragma once

#include "ui/AppContext.h"

#include <QString>

class QWidget;

namespace tessarin {

// How windows open one another. Each function belongs to the subsystem whose
// window it opens and is defined next to that window; until a window exists
// its opener says that the function is not available yet.
namespace windows {

// The targets of the workbook import (gTableName with its title).
enum class ImportTarget { Subjects, Classes, Scores };

void openSubjectSetup(const AppContext &ctx, bool modal);    // Form2
void openClassEditor(const AppContext &ctx);                 // Form3
void openScoreEditor(const AppContext &ctx);                 // Form10
void openImport(const AppContext &ctx, ImportTarget target); // Form4
void openAnalysis(const AppContext &ctx);                    // Form8
void openQuery(const AppContext &ctx);                       // Form9
void openUserManagement(const AppContext &ctx);              // Form5
void openPasswordChange(const AppContext &ctx);              // Form6

// Charts and the printable report of the results.
void openCharts(const AppContext &ctx); // frmChart "图表分析"
// The chart window showing the kind it lists as `kind`, with `subject` (a
// subject or 总分), the kind's scope at `scope` and `school` chosen where
// they are offered.
void openChartsShowing(const AppContext &ctx, const QString &kind, const QString &subject, int scope,
                       const QString &school);
void openReport(const AppContext &ctx); // frmReport "生成质量分析报告"
// The quality-analysis tables (spread, difficulty, standard scores, lines).
void openQuality(const AppContext &ctx); // frmQuality "质量分析"

// Past exams: "存档本次考试", the window "与往次考试比较" and the value added
// against an earlier exam.
void openArchive(const AppContext &ctx);        // 存档本次考试
void openExamComparison(const AppContext &ctx); // 与往次考试比较
void openValueAdded(const AppContext &ctx);     // frmValueAdded "增值评价"

// Whole-file maintenance from the main window's "系统设置" menu.
void runReinitialize(const AppContext &ctx, QWidget *parent); // Reset "初始化"
void runBackup(const AppContext &ctx, QWidget *parent);       // copymdb
void runRestore(const AppContext &ctx, QWidget *parent);      // bakcopymdb
void runCompactCopy(const AppContext &ctx, QWidget *parent);  // ysmdb

// The blank entry workbook "数据录入表.xls" (createexcel).
void runCreateBlankWorkbook(const AppContext &ctx, QWidget *parent);

// The exports of "数据输出": one item of "手动导出统计结果到Excel", named by
// its objectName, and "一键导出所有表" (Onekeyoutalltb).
void runTableExport(const AppContext &ctx, QWidget *parent, const QString &menuItem);
void runExportAll(const AppContext &ctx, QWidget *parent);
// "为各校生成成绩包" (schoolpackages): each school's report and workbook.
void runSchoolPackages(const AppContext &ctx, QWidget *parent);

// msgKmsz: "你还没有设置科目！" … Yes opens the subject setup, not modal.
void askOpenSubjectSetup(const AppContext &ctx, QWidget *parent);

// Shows a top-level working window and keeps track of it, so that closing the
// main window closes every open window. The window is deleted when closed.
void showTracked(QWidget *window, bool modal = false);
void closeAllTracked();
// The open window with this objectName, or null.
QWidget *findOpen(const QString &objectName);
// Brings the open window with this objectName to the front; false when none is open.
bool raiseOpen(const QString &objectName);

} // namespace windows
} // namespace tessarin
