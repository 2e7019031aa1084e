#include "quality/QualityAnalysis.h"

#include "quality/QualitySettings.h"
#include "quality/QualityTables.h"
#include "quality/StandardScores.h"
#include "stats/ExactDivision.h"
#include "stats/ExamImage.h"
#include "stats/ScopeRanks.h"
#include "store/Database.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"
#include "store/TableLayout.h"
#include "store/TableReplacement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace tessarin {

namespace {

using Wide = WideInt;

// num / den to two decimals, halves away from zero, in whole numbers: the
// value people see is the exact quotient rounded, as the rate tables round.
QVariant rounded(Wide num, Wide den)
{
    if (den == 0)
        return {};
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return double(scaledQuotient(num, den, 2)) / 100.0;
}

QVariant tenthsValue(qint64 tenths)
{
    return double(tenths) / 10.0;
}

QVariant textValue(const ExamImage &image, int id)
{
    if (id < 0)
        return {};
    const std::string_view t = image.text(id);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

// The units a row belongs to in one scope: the region (one unit), the schools
// or the classes, listed in the order of their names.
struct Scope
{
    std::vector<int> unitOfRow; // -1: the row belongs to no unit
    int unitCount = 0;
    std::vector<int> group;  // classes: the image's group of each unit
    std::vector<int> school; // the school's text id of each unit (-1: the region)
};

// A missing or empty school or class is no unit, as it is no ranking scope.
bool isUnit(const ExamImage &image, int text)
{
    return text >= 0 && !image.text(text).empty();
}

bool textLess(const ExamImage &image, int a, int b)
{
    return image.text(a) < image.text(b);
}

Scope regionScope(const ExamImage &image)
{
    Scope s;
    s.unitOfRow.assign(size_t(image.studentCount()), 0);
    s.unitCount = 1;
    s.school = {-1};
    s.group = {-1};
    return s;
}

Scope schoolScope(const ExamImage &image)
{
    Scope s;
    std::vector<int> schools;
    for (int g = 0; g < image.groupCount(); ++g) {
        if (isUnit(image, image.groupSchool(g)))
            schools.push_back(image.groupSchool(g));
    }
    std::sort(schools.begin(), schools.end(), [&](int a, int b) { return textLess(image, a, b); });
    schools.erase(std::unique(schools.begin(), schools.end()), schools.end());
    std::vector<int> unitOfText(size_t(image.textCount()), -1);
    for (size_t u = 0; u < schools.size(); ++u)
        unitOfText[size_t(schools[u])] = int(u);
    s.unitCount = int(schools.size());
    s.school = schools;
    s.group.assign(schools.size(), -1);
    s.unitOfRow.resize(size_t(image.studentCount()));
    for (qint64 i = 0; i < image.studentCount(); ++i)
        s.unitOfRow[size_t(i)] = isUnit(image, image.school(i)) ? unitOfText[size_t(image.school(i))] : -1;
    return s;
}

Scope classScope(const ExamImage &image)
{
    Scope s;
    for (int g = 0; g < image.groupCount(); ++g) {
        if (isUnit(image, image.groupSchool(g)) && isUnit(image, image.groupClass(g)))
            s.group.push_back(g);
    }
    std::sort(s.group.begin(), s.group.end(), [&](int a, int b) {
        if (image.groupSchool(a) != image.groupSchool(b))
            return textLess(image, image.groupSchool(a), image.groupSchool(b));
        return textLess(image, image.groupClass(a), image.groupClass(b));
    });
    std::vector<int> unitOfGroup(size_t(image.groupCount()), -1);
    for (size_t u = 0; u < s.group.size(); ++u) {
        unitOfGroup[size_t(s.group[u])] = int(u);
        s.school.push_back(image.groupSchool(s.group[u]));
    }
    s.unitCount = int(s.group.size());
    s.unitOfRow.resize(size_t(image.studentCount()));
    for (qint64 i = 0; i < image.studentCount(); ++i)
        s.unitOfRow[size_t(i)] = unitOfGroup[size_t(image.group(i))];
    return s;
}

// One column (a subject or the total) as the analysis sees it.
struct Column
{
    QString name;
    const std::vector<qint32> *values;
    qint64 full; // full marks, whole
    bool total;
};

// What one unit's present values of one column give.
struct UnitStats
{
    qint64 rows = 0;
    ScoreSpread spread;
    qint64 medianTwice = 0; // twice the median, in tenths
    qint64 low = 0;
    qint64 groupSize = 0; // k
    qint64 topSum = 0;
    qint64 bottomSum = 0;
    qint64 allPass = 0; // the total only
    qint64 allExcellent = 0;
};

// The rows with a present value, ordered by value and, among equal values, by
// row: a counting sort over the few thousand tenths a column spans.
std::vector<qint64> presentRowsByValue(const std::vector<qint32> &values)
{
    qint32 lowest = std::numeric_limits<qint32>::max();
    qint32 highest = std::numeric_limits<qint32>::min();
    for (const qint32 v : values) {
        if (v != kNoScore) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    if (lowest > highest)
        return {};
    std::vector<qint64> start(size_t(qint64(highest) - lowest + 2), 0);
    for (const qint32 v : values) {
        if (v != kNoScore)
            ++start[size_t(v - lowest) + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<qint64> ordered(size_t(start.back()));
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] != kNoScore)
            ordered[size_t(start[size_t(values[i] - lowest)]++)] = qint64(i);
    }
    return ordered;
}

// The analysis of one column in every unit of one scope. `ascending` holds
// the rows with a present value, ordered by value (ties by row).
std::vector<UnitStats> statsOf(const Scope &scope, const Column &column, const std::vector<qint64> &ascending,
                               const QualitySettings &settings, const std::vector<unsigned char> &allPass,
                               const std::vector<unsigned char> &allExcellent)
{
    std::vector<UnitStats> stats(size_t(scope.unitCount));
    const std::vector<qint32> &values = *column.values;
    for (size_t i = 0; i < scope.unitOfRow.size(); ++i) {
        const int u = scope.unitOfRow[i];
        if (u < 0)
            continue;
        ++stats[size_t(u)].rows;
        if (column.total && values[i] != kNoScore) {
            stats[size_t(u)].allPass += allPass[i];
            stats[size_t(u)].allExcellent += allExcellent[i];
        }
    }
    // Each unit's values, ascending, side by side.
    std::vector<qint64> start(size_t(scope.unitCount) + 1, 0);
    for (const qint64 row : ascending) {
        const int u = scope.unitOfRow[size_t(row)];
        if (u >= 0)
            ++start[size_t(u) + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<qint32> sorted(size_t(start.back()));
    std::vector<qint64> next(start.begin(), start.end() - 1);
    for (const qint64 row : ascending) {
        const int u = scope.unitOfRow[size_t(row)];
        if (u >= 0)
            sorted[size_t(next[size_t(u)]++)] = values[size_t(row)];
    }
    // A score is low when 10 × score (tenths) < full × 低分比例 (in tenths of a
    // per cent of the full marks): below the first whole tenth at or above it.
    const qint64 lowProduct = column.full * settings.lowPercent;
    const qint32 lowBelow = qint32((lowProduct + 9) / 10);
    for (int u = 0; u < scope.unitCount; ++u) {
        UnitStats &s = stats[size_t(u)];
        const qint32 *begin = sorted.data() + start[size_t(u)];
        const qint32 *end = sorted.data() + start[size_t(u) + 1];
        const qint64 n = end - begin;
        s.spread = ScoreSpread(begin, end);
        if (n == 0)
            continue;
        s.medianTwice = n % 2 ? 2 * qint64(begin[n / 2]) : qint64(begin[n / 2 - 1]) + begin[n / 2];
        s.low = std::lower_bound(begin, end, lowBelow) - begin;
        // k = n × 区分比例 / 100, halves up, at least 1.
        s.groupSize = std::max<qint64>(1, (n * settings.groupPercent + 50) / 100);
        s.bottomSum = std::accumulate(begin, begin + s.groupSize, qint64(0));
        s.topSum = std::accumulate(end - s.groupSize, end, qint64(0));
    }
    return stats;
}

// 实考人数 … 全科优秀率 of one unit; `region` is null for the region's own row.
QVariantList valuesOf(const UnitStats &s, const UnitStats *region, const Column &column)
{
    const qint64 n = s.spread.count();
    const qint64 sum = s.spread.sumTenths();
    const bool any = n > 0;
    QVariantList v{n, s.rows - n, any ? rounded(sum, Wide(10) * n) : QVariant()};
    if (region) {
        const qint64 rn = region->spread.count();
        const qint64 rsum = region->spread.sumTenths();
        // Unit mean − region mean = (S·n_r − S_r·n) / (10·n·n_r).
        const Wide diff = Wide(sum) * rn - Wide(rsum) * n;
        v << (any && rn > 0 ? rounded(diff, Wide(10) * n * rn) : QVariant())
          << (any && rsum != 0 ? rounded(diff * 100, Wide(n) * rsum) : QVariant());
    }
    if (!any) {
        v << QVariant() << QVariant() << QVariant() << QVariant() << qint64(0) << QVariant() << QVariant() << QVariant()
          << QVariant() << QVariant();
        return v;
    }
    const double deviation = roundHalfAwayFromZero(s.spread.deviation(), 2);
    v << deviation << tenthsValue(s.spread.highest()) << tenthsValue(s.spread.lowest()) << rounded(s.medianTwice, 20)
      << s.low << rounded(Wide(s.low) * 100, n)
      << (column.full > 0 ? rounded(sum, Wide(10) * n * column.full) : QVariant())
      << (column.full > 0 ? rounded(s.topSum - s.bottomSum, Wide(10) * s.groupSize * column.full) : QVariant());
    if (column.total)
        v << rounded(Wide(s.allPass) * 100, n) << rounded(Wide(s.allExcellent) * 100, n);
    else
        v << QVariant() << QVariant();
    return v;
}

// The units of a scope in the order of their means, best first; units without
// a present value last; equal means keep the order of names.
std::vector<int> byMeanDescending(const std::vector<UnitStats> &stats)
{
    std::vector<int> order(stats.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const ScoreSpread &x = stats[size_t(a)].spread;
        const ScoreSpread &y = stats[size_t(b)].spread;
        if ((x.count() > 0) != (y.count() > 0))
            return x.count() > 0;
        if (x.count() == 0)
            return false;
        return Wide(x.sumTenths()) * y.count() > Wide(y.sumTenths()) * x.count();
    });
    return order;
}

// Rows gathered in memory and handed to the database in one insert, which
// costs far less than a statement per row.
class BufferedRows : public RowSource
{
  public:
    explicit BufferedRows(const TableLayout &layout)
        : m_layout(layout)
    {
    }
    void add(const QVariantList &values)
    {
        for (const QVariant &v : values)
            m_cells.push_back(v.typeId() == QMetaType::QString ? QVariant(v.toString().toUtf8()) : v);
    }
    qint64 rowCount() const override { return qint64(m_cells.size()) / m_layout.columns.size(); }
    void value(qint64 row, int column, Cell &cell) const override
    {
        const QVariant &v = m_cells[size_t(row * m_layout.columns.size() + column)];
        switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray &bytes = *static_cast<const QByteArray *>(v.constData());
            return cell.setText(std::string_view(bytes.constData(), size_t(bytes.size())));
        }
        case QMetaType::Double:
            return cell.setReal(v.toDouble());
        case QMetaType::Int:
        case QMetaType::LongLong:
            return cell.setInteger(v.toLongLong());
        default:
            return cell.setNull();
        }
    }
    Status write(Database &db) const
    {
        return insertRows(db, quoteIdentifier(m_layout.name), quoteIdentifiers(m_layout.columnNames()), *this);
    }

  private:
    const TableLayout &m_layout;
    std::vector<QVariant> m_cells;
};

// Every student's standard scores, read by the database row by row.
class StandardScoreRows : public RowSource
{
  public:
    StandardScoreRows(const ExamImage &image, const std::vector<Column> &columns,
                      const std::vector<ScoreSpread> &spreads)
        : m_image(image)
        , m_columns(columns)
        , m_spreads(spreads)
    {
    }
    qint64 rowCount() const override { return m_image.studentCount(); }
    void value(qint64 row, int column, Cell &cell) const override
    {
        if (column >= 4) {
            const size_t c = size_t(column - 4);
            const std::optional<double> z = m_spreads[c].standardScore((*m_columns[c].values)[size_t(row)]);
            if (!z)
                return cell.setNull();
            // A standard score is irrational but for rare exact cases: plain
            // rounding (halves away from zero) is exact enough, and cheap.
            const double shown = std::round(*z * 100) / 100;
            return cell.setReal(shown == 0 ? 0.0 : shown);
        }
        int size = 0;
        const char *bytes = nullptr;
        if (column < 2) {
            const int id = column == 0 ? m_image.school(row) : m_image.className(row);
            if (id < 0)
                return cell.setNull();
            return cell.setText(m_image.text(id));
        }
        bytes = column == 2 ? m_image.examNumber(row, &size) : m_image.name(row, &size);
        if (!bytes)
            return cell.setNull();
        cell.setText(std::string_view(bytes, size_t(size)));
    }

  private:
    const ExamImage &m_image;
    const std::vector<Column> &m_columns;
    const std::vector<ScoreSpread> &m_spreads;
};

QVariant fieldValue(const char *bytes, int size)
{
    return bytes ? QVariant(QString::fromUtf8(bytes, size)) : QVariant();
}

class QualityWriter
{
  public:
    QualityWriter(Database &db, const ExamImage &image, const QualitySettings &settings)
        : m_db(db)
        , m_image(image)
        , m_settings(settings)
    {
    }

    Status write();

  private:
    void prepareColumns();
    Status writeUnitTables();
    Status writeStandardScores();
    Status writeLines();
    // The small tables are dropped and made anew; moving a table aside costs
    // more than its few pages. The student table goes aside (see
    // TableReplacement).
    Status create(const TableLayout &layout, bool large = false)
    {
        if (Status s = large ? m_replacement.create(layout) : recreateTable(m_db, layout); !s)
            return Status::failure(QStringLiteral("建立表 %1 失败：%2").arg(layout.name, s.message()));
        return Status::success();
    }

    Database &m_db;
    const ExamImage &m_image;
    const QualitySettings &m_settings;
    TableReplacement m_replacement{m_db};
    std::vector<Column> m_columns;
    std::vector<ScoreSpread> m_regionSpreads;
    Scope m_region, m_schools, m_classes;
};

void QualityWriter::prepareColumns()
{
    const SubjectList &subjects = m_image.subjects();
    qint64 fullSum = 0;
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        m_columns.push_back({subjects[j].name, &m_image.scores(int(j)), subjects[j].full, false});
        fullSum += subjects[j].full;
    }
    m_columns.push_back({totalName(), &m_image.totals(), fullSum, true});
    for (const Column &c : m_columns)
        m_regionSpreads.emplace_back(*c.values);
    m_region = regionScope(m_image);
    m_schools = schoolScope(m_image);
    m_classes = classScope(m_image);
}

Status QualityWriter::writeUnitTables()
{
    const SubjectList &subjects = m_image.subjects();
    const size_t rows = size_t(m_image.studentCount());
    // Who reaches the pass (excellent) score of every subject.
    std::vector<unsigned char> allPass(rows, 1), allExcellent(rows, 1);
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        const qint32 pass = qint32(std::llround(subjects[j].pass * 10));
        const qint32 excellent = qint32(std::llround(subjects[j].excellent * 10));
        const std::vector<qint32> &scores = m_image.scores(int(j));
        for (size_t i = 0; i < rows; ++i) {
            allPass[i] &= scores[i] != kNoScore && scores[i] >= pass;
            allExcellent[i] &= scores[i] != kNoScore && scores[i] >= excellent;
        }
    }

    const TableLayout regionLayout = regionQualityLayout();
    const TableLayout schoolLayout = schoolQualityLayout();
    const TableLayout classLayout = classQualityLayout();
    for (const TableLayout *layout : {&regionLayout, &schoolLayout, &classLayout}) {
        if (Status s = create(*layout); !s)
            return s;
    }
    BufferedRows regionRows(regionLayout), schoolRows(schoolLayout), classRows(classLayout);
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const Column &column = m_columns[c];
        const std::vector<qint64> ascending = presentRowsByValue(*column.values);

        const UnitStats region = statsOf(m_region, column, ascending, m_settings, allPass, allExcellent)[0];
        regionRows.add(QVariantList{column.name, column.full} + valuesOf(region, nullptr, column));

        const std::vector<UnitStats> schools = statsOf(m_schools, column, ascending, m_settings, allPass, allExcellent);
        for (const int u : byMeanDescending(schools)) {
            const QVariantList key{textValue(m_image, m_schools.school[size_t(u)]), column.name};
            schoolRows.add(key + valuesOf(schools[size_t(u)], &region, column));
        }

        const std::vector<UnitStats> classes = statsOf(m_classes, column, ascending, m_settings, allPass, allExcellent);
        for (const int u : byMeanDescending(classes)) {
            const int g = m_classes.group[size_t(u)];
            // The subject's teacher; the head teacher on the total's row.
            const int teacher = column.total ? m_image.headTeacher(g) : m_image.teacher(g, int(c));
            const QVariantList key{textValue(m_image, m_image.groupSchool(g)),
                                   textValue(m_image, m_image.groupClass(g)), textValue(m_image, teacher), column.name};
            classRows.add(key + valuesOf(classes[size_t(u)], &region, column));
        }
    }
    for (const BufferedRows *rows : {&regionRows, &schoolRows, &classRows}) {
        if (Status s = rows->write(m_db); !s)
            return s;
    }
    return Status::success();
}

Status QualityWriter::writeStandardScores()
{
    const TableLayout layout = standardScoreLayout(m_image.subjects());
    if (Status s = create(layout, true); !s)
        return s;
    // The texts come from the score table, whose columns have these widths, and
    // each score is a whole number of hundredths: when the image shows that
    // every text fits, the engine need not check 1.7 million values.
    const ExamImage::TextLengths &longest = m_image.longestTexts();
    const int lengths[] = {longest.school, longest.cls, longest.examNumber, longest.name};
    RowChecks checks = RowChecks::Proven;
    for (int c = 0; c < 4; ++c) {
        const ColumnCheck check = columnCheck(layout.columns[c]);
        if (check.kind != ColumnCheck::MaxLength || lengths[c] > check.limit)
            checks = RowChecks::ByEngine;
    }
    return insertRows(m_db, quoteIdentifier(layout.name), quoteIdentifiers(layout.columnNames()),
                      StandardScoreRows(m_image, m_columns, m_regionSpreads), checks);
}

Status QualityWriter::writeLines()
{
    const TableLayout countLayout = lineCountLayout();
    const TableLayout nearLayout = nearLineLayout();
    if (Status s = create(countLayout); !s)
        return s;
    if (Status s = create(nearLayout); !s)
        return s;
    BufferedRows countRows(countLayout), nearRows(nearLayout);
    if (m_settings.lines.isEmpty())
        return Status::success();

    const std::vector<qint32> &totals = m_image.totals();
    const size_t rows = totals.size();
    // 片名次 as the total-score table gives it.
    ScopeRanks ranks;
    rankInScopes(totals, m_image.rankScopes(), &ranks);
    const qint32 margin = m_settings.margin * 10;
    const Scope *scopes[] = {&m_region, &m_schools, &m_classes};

    for (const CutLine &line : m_settings.lines) {
        const qint32 at = line.score * 10;
        // Per scope and unit: present totals, totals at or above the line, near it.
        std::vector<std::vector<qint64>> present(3), reached(3), near(3);
        for (int k = 0; k < 3; ++k) {
            present[size_t(k)].assign(size_t(scopes[k]->unitCount), 0);
            reached[size_t(k)].assign(size_t(scopes[k]->unitCount), 0);
            near[size_t(k)].assign(size_t(scopes[k]->unitCount), 0);
        }
        std::vector<qint64> nearRowsOfLine;
        for (size_t i = 0; i < rows; ++i) {
            if (totals[i] == kNoScore)
                continue;
            const bool isReached = totals[i] >= at;
            const bool isNear = !isReached && totals[i] >= at - margin;
            if (isNear)
                nearRowsOfLine.push_back(qint64(i));
            for (int k = 0; k < 3; ++k) {
                const int u = scopes[k]->unitOfRow[i];
                if (u < 0)
                    continue;
                ++present[size_t(k)][size_t(u)];
                reached[size_t(k)][size_t(u)] += isReached;
                near[size_t(k)][size_t(u)] += isNear;
            }
        }
        for (int k = 0; k < 3; ++k) {
            for (int u = 0; u < scopes[k]->unitCount; ++u) {
                const QVariant school =
                    k == 0 ? QVariant(regionName()) : textValue(m_image, scopes[k]->school[size_t(u)]);
                const QVariant cls =
                    k == 2 ? textValue(m_image, m_image.groupClass(scopes[k]->group[size_t(u)])) : QVariant();
                const qint64 n = present[size_t(k)][size_t(u)];
                const qint64 r = reached[size_t(k)][size_t(u)];
                countRows.add({line.name, line.score, school, cls, n, r, n > 0 ? rounded(Wide(r) * 100, n) : QVariant(),
                               near[size_t(k)][size_t(u)]});
            }
        }

        std::stable_sort(nearRowsOfLine.begin(), nearRowsOfLine.end(),
                         [&](qint64 a, qint64 b) { return totals[size_t(a)] > totals[size_t(b)]; });
        for (const qint64 i : nearRowsOfLine) {
            // The weakest subject: the lowest standard score, the first on a tie.
            QVariant weakest;
            std::optional<double> lowest;
            for (size_t j = 0; j + 1 < m_columns.size(); ++j) {
                const std::optional<double> z = m_regionSpreads[j].standardScore((*m_columns[j].values)[size_t(i)]);
                if (z && (!lowest || *z < *lowest)) {
                    lowest = z;
                    weakest = m_columns[j].name;
                }
            }
            int size = 0;
            const char *examNumber = m_image.examNumber(i, &size);
            const QVariant examNumberValue = fieldValue(examNumber, size);
            const char *name = m_image.name(i, &size);
            const qint32 rank = ranks.inRegion[size_t(i)];
            nearRows.add({line.name, line.score, textValue(m_image, m_image.school(i)),
                          textValue(m_image, m_image.className(i)), examNumberValue, fieldValue(name, size),
                          tenthsValue(totals[size_t(i)]), tenthsValue(at - totals[size_t(i)]),
                          rank > 0 ? QVariant(rank) : QVariant(), weakest});
        }
    }
    if (Status s = countRows.write(m_db); !s)
        return s;
    return nearRows.write(m_db);
}

Status QualityWriter::write()
{
    prepareColumns();
    if (Status s = writeUnitTables(); !s)
        return s;
    if (Status s = writeLines(); !s)
        return s;
    if (Status s = writeStandardScores(); !s)
        return s;
    return m_replacement.finish();
}

} // namespace

Status computeQualityFrom(ExamSource &source)
{
    Database &db = source.db();
    if (source.subjects().isEmpty())
        return Status::failure(QStringLiteral("没有任何科目，不能进行此项统计分析！"));
    QualitySettings settings;
    if (Status s = loadQualitySettings(db, &settings); !s)
        return s;
    const ExamImage *image = nullptr;
    if (Status s = source.imageWithTeachers(&image); !s)
        return s;
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    // The settings the tables were computed with stay beside them.
    if (Status s = ensureQualitySettingsTables(db); !s)
        return s;
    QualityWriter writer(db, *image, settings);
    if (Status s = writer.write(); !s)
        return s;
    return tx.commit();
}

Status computeQuality(Database &db, const SubjectList &subjects)
{
    ExamSource source(db, subjects);
    return computeQualityFrom(source);
}

} // namespace tessarin
