#pragma once

#include "store/Status.h"
#include "store/Subjects.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tessarin {

class Database;

// The numbers behind the charts, read from the result tables of the last
// analysis run (and, for score distributions, from Fszb and the totals of
// Zfmcb). Nothing here recomputes a rate or an average: a value a chart shows
// is the value the query window shows. A missing value (a group whose head
// count was 0) is NaN. When the table a chart needs holds no rows, the status
// names the analysis item to run first.

// ---------------------------------------------------------------- distribution

// Score distribution of one subject, or of the total score when `subject` is
// empty, in bins of `binWidth` points (0: 10 for a subject, 50 for the total).
// The region is always shown; `school` (and with it `className`) adds one
// group for comparison.
struct DistributionRequest
{
    QString subject;
    int binWidth = 0;
    QString school;
    QString className;
};

struct DistributionGroup
{
    QString name;      // "全片", the school, or "school class"
    QList<int> counts; // per bin
    int scored = 0;    // scores present (missing scores count for nobody)
    double mean = 0;   // of the scores present
    double median = 0; // of the scores present
    // Share of the group's scores in each bin, in percent.
    double percent(int bin) const { return scored ? 100.0 * counts[bin] / scored : 0.0; }
};

// A score marked on the axis: the thresholds of a subject or the band points
// of the total.
struct ScoreMarker
{
    QString label;
    double score = 0;
};

struct Distribution
{
    QString title;
    int binWidth = 0;
    double fullMarks = 0;  // the axis runs from 0 to bins * binWidth >= fullMarks
    QStringList binLabels; // "0-10", …, "90-100" (the last bin holds the full marks)
    DistributionGroup region;
    std::optional<DistributionGroup> overlay;
    // The total of a 新高考 exam: one group per 类别 (物理类, 历史类) of the
    // scope (the overlay's school or class when one is asked for, else the
    // region), drawn in place of the region and the overlay; its axis runs to
    // the highest total, the sum of every subject's full marks being no total.
    QList<DistributionGroup> categories;
    QList<ScoreMarker> markers;
};

// The bin of a score: [k*w, (k+1)*w), the last bin also holds the full marks
// and anything above; negative scores fall into the first.
int distributionBin(double score, int binWidth, int binCount);

// The scores the distributions count, read once: every subject of Fszb and
// the totals of Zfmcb, each row only under its class record. Many reports in
// a row (the school packages) draw their distributions from one read.
class DistributionScores
{
  public:
    struct Column
    {
        std::vector<int> groups; // index into groups()
        std::vector<double> scores;
        // Zfmcb's totals in a 新高考 exam: each score's 类别, an index into
        // categories() (-1: none); empty otherwise.
        std::vector<int> categories;
    };

    // Reads every subject's scores and, when Zfmcb holds rows, the totals.
    Status load(Database &db, const SubjectList &subjects);
    // A subject's scores, or the totals for an empty name; null when not read.
    const Column *column(const QString &subject) const;
    // The schools and classes of the class records.
    const QList<std::pair<QString, QString>> &groups() const { return m_groups; }
    // The 类别 of a 新高考 exam's totals (queryCategoryChoices); empty otherwise.
    const QStringList &categories() const { return m_categories; }
    // Adds the columns of `table` (Fszb or Zfmcb) to what was read.
    Status read(Database &db, const QString &table, const QStringList &columns);

  private:
    QList<std::pair<QString, QString>> m_groups;
    QHash<QString, int> m_groupIndex;
    QStringList m_categories;
    std::map<QString, Column> m_columns;
};

// `scores`: read once by the caller for many distributions; null reads what
// this one needs.
Status loadDistribution(Database &db, const SubjectList &subjects, const DistributionRequest &request,
                        Distribution *out, const DistributionScores *scores = nullptr);

// ---------------------------------------------------------------- comparison

enum class ComparisonScope {
    Schools,         // Xllyfb (subject) or Xzfsjfb (total)
    ClassesOfSchool, // Bllyfb (subject) or Bzfsjfb (total), one school's classes
    Teachers,        // Jllyfb, one subject (no total)
};

enum class ComparisonMeasure { Average, ExcellentRate, PassRate };

struct ComparisonRequest
{
    ComparisonScope scope = ComparisonScope::Schools;
    QString subject; // empty: the average total score (平均分 only)
    ComparisonMeasure measure = ComparisonMeasure::Average;
    QString school; // for ClassesOfSchool
};

struct ReferenceValue
{
    QString name; // "全片", "本校"
    double value = 0;
};

// One 类别's values of the total average, per name of the comparison.
struct CategoryValues
{
    QString category;
    QList<double> values; // NaN where the unit has no student of the 类别
    QList<int> ranks;     // among the 类别's schools (classes of the region); 0: none
};

struct Comparison
{
    QString title;
    QString measureName;  // "平均分", "优秀率(%)", …
    QStringList names;    // best first
    QList<double> values; // as stored; NaN when empty
    QList<int> ranks;     // the stored rank of each value; 0: none (不排名)
    QList<ReferenceValue> references;
    // The total of a 新高考 exam: each 类别's averages (Lbtjb), drawn as one
    // series each in place of `values` (both 类别 together).
    QList<CategoryValues> categories;
};

Status loadComparison(Database &db, const SubjectList &subjects, const ComparisonRequest &request, Comparison *out);

// ---------------------------------------------------------------- band structure

enum class BandScope {
    Schools,         // XZffdfstjb; for a subject the class rows summed per school
    ClassesOfSchool, // Zffdfstjb or <subject>单科分段人数表, one school's classes
};

struct BandRequest
{
    QString subject; // empty: the total-score bands
    BandScope scope = BandScope::Schools;
    QString school; // for ClassesOfSchool
};

struct BandStructure
{
    QString title;
    QStringList bands;        // the band columns, highest band first
    QStringList groups;       // schools or classes, in table order
    QList<QList<int>> counts; // [group][band]
    int total(int group) const;
};

Status loadBandStructure(Database &db, const BandRequest &request, BandStructure *out);

// ---------------------------------------------------------------- choices

// The schools of the class records, in the order of their first class.
Status loadChartSchools(Database &db, QStringList *schools);
// The classes of one school, in class-record order.
Status loadChartClasses(Database &db, const QString &school, QStringList *classes);

} // namespace tessarin
