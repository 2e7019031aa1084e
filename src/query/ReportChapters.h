#pragma once

#include "query/ReportPlan.h"
#include "store/RecordSet.h"
#include "store/Status.h"
#include "store/Subjects.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tessarin {

class Database;

// The catalogue of the report's chapters. The report's own (一 the rates, 二
// the subjects, 三 the total) are in it from the start; a subsystem above
// query adds its chapter here (quality 上线与临界生, compare 与上次考试比较),
// and both the region's report and every school's report carry it, in the
// desktop program, `tessarin-cli report` and the school packages alike.
//
// Registration happens once, at program start, before any report is built:
// the programs call registerSubsystems() (programs/Subsystems.h), which calls
// each subsystem's own registration. Tests that print an added chapter call
// that subsystem's registration.

// Rows of the result tables with the types their columns are declared with,
// which tell how many decimals each column shows.
struct ReportRows : RecordSet
{
    using RecordSet::RecordSet;
    QStringList types;
};

// Where a chapter writes: the report being built, for the region or for one
// school.
class ReportSection
{
  public:
    ReportSection(Database &db, const SubjectList &subjects, const QString &school, ReportPlan &plan);

    Database &db() const { return m_db; }
    const SubjectList &subjects() const { return m_subjects; }
    // Empty in the region's report; the school in a school's own.
    const QString &school() const { return m_school; }
    bool schoolReport() const { return !m_school.isEmpty(); }

    // A chapter's heading: a new page, numbered after the chapters before it
    // ("四、上线与临界生").
    void chapter(const QString &title);
    // A heading within a chapter (level 2 starts a new page).
    void heading(int level, const QString &text);
    void paragraph(const QString &text);
    void table(ReportTable table);
    void chart(ReportChart chart);

    // Runs a statement; every value a parameter. The rows carry their
    // columns' declared types.
    Status query(const QString &sql, const QVariantList &params, ReportRows *rows) const;

    // The value under `key` as `compute` works it out, once for all the
    // reports of a run that share a memo (ReportOptions::memo), each time
    // without one. For what is the same in every school's report and costly
    // to find (whether the value-added evaluation is current).
    QVariant remembered(const QString &key, const std::function<QVariant()> &compute);
    void setMemo(ReportMemo *memo) { m_memo = memo; }

  private:
    Database &m_db;
    const SubjectList &m_subjects;
    QString m_school;
    ReportPlan &m_plan;
    ReportMemo *m_memo = nullptr;
    int m_chapters = 0;
};

// A result row's cell as the report prints it: counts and ranks as stored,
// a decimal column's numbers with that column's places.
QString reportCell(const ReportRows &rows, int row, int column);
// The rows under a header, every cell by reportCell.
ReportTable reportTable(const ReportRows &rows, const QStringList &header);
// A refusal told in one paragraph (its lines run on).
QString reportParagraph(const Status &status);

// What a registrant supplies.
struct ReportChapter
{
    QString key; // unique (quality, comparison)
    // Where the chapter stands: the report's own stand at 10, 20, 30; one on
    // the same position as another comes after it.
    int position = 0;
    // A step of the report's progress of its own ("正在整理上线与临界生……");
    // empty: the chapter is quick and has none.
    QString progressText;
    // Writes the chapter. A chapter with nothing to say may write nothing (no
    // comparison made: no chapter); a failure ends the report with it.
    std::function<Status(ReportSection &section)> write;
    // Optional: what the chapter adds to the section of every subject and of
    // the total (subject "总分"), after the groups' table and before the
    // distribution chart.
    std::function<Status(ReportSection &section, const QString &subject)> addToSubject;
};

// Adds a chapter. A key registered before keeps its first entry.
void registerReportChapter(ReportChapter chapter);

} // namespace tessarin
