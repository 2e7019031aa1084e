/*
 * Lays out, fills and reads back the five tables a value-added evaluation keeps in the exam's
 * database. ValueAddedWriter is called in the order begin(), add() once per subject, finish():
 * begin() creates empty replacement tables, add() turns a subject's computed results into rows in
 * memory and inserts them into four tables, and finish() stores the settings row and completes the
 * replacement. The row builders also work out whether the values are already known to meet their
 * columns' checks, and that verdict goes to insertRows with the rows. readValueAddedRecord() reads
 * the settings row back.
 */
#include "compare/ValueAddedTables.h"

#include "store/Database.h"
#include "store/ProvenChecks.h"
#include "store/ResultRows.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"

#include <QVariantList>

#include <array>
#include <cmath>

namespace tessarin {

namespace {

// The two leading columns shared by the unit, model and transition tables. The trailing comma is
// needed because the remaining column definitions are appended directly to it.
const QString kSubjectLevel = QStringLiteral("科目 varchar(10),层级 varchar(2),");
// Used both to write and to parse 评价时间, so the two must stay the same format. Its 19 characters
// just fill that column's varchar(19).
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// NaN and infinity become an empty QVariant, the same value add() uses for a model figure that
// does not apply.
QVariant rounded(double value, int scale)
{
    return std::isfinite(value) ? QVariant(roundHalfAwayFromZero(value, scale)) : QVariant();
}

// Inserts rows through one prepared statement with a placeholder per column, so each row must hold
// its values in the layout's column order and in the same number. It stops at the first row that
// fails; rows inserted before that are left to the caller's transaction.
Status insertVariants(Database &db, const TableLayout &layout, const std::vector<QVariantList> &rows)
{
    const QStringList columns = layout.columnNames();
    Status status;
    Statement insert =
        db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(quoteIdentifier(layout.name), quoteIdentifiers(columns).join(QLatin1Char(',')),
                            QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                   &status);
    if (!status)
        return status;
    for (const QVariantList &row : rows) {
        if (Status s = insert.execute(row); !s)
            return Status::failure(QStringLiteral("写入表 %1 失败：%2").arg(layout.name, s.message()));
    }
    return Status::success();
}

// An empty text becomes NULL, as in UnitRows::text, so missing names look the same in all the
// tables.
void setText(const std::string &value, Cell &cell)
{
    if (value.empty())
        cell.setNull();
    else
        cell.setText(value);
}

// Three-decimal values up to this magnitude meet a NUMERIC(p,3) column's
// check as roundHalfAwayFromZero makes them: the engine's own round(x, 3)
// gives x back for every k / 1000 with |k| ≤ 10⁶ (the test asks the engine).
constexpr double kProvenThousandths = 1000;

// Whether a text fits a varchar column of `layout` (other columns take any text).
bool textFits(const TableLayout &layout, int column, std::string_view text)
{
    const ColumnCheck check = columnCheck(layout.columns[column]);
    return check.kind != ColumnCheck::MaxLength || sqlTextLength(text) <= check.limit;
}

// Per student of the current exam, whether his 考号, 姓名, 学校 and 班级 fit
// their Zzxsb columns: the same for every subject, so found once.
std::vector<bool> studentTextsFit(const TableLayout &layout, const StudentTable &students)
{
    // The order must follow columns 1 to 4 of the student layout, since the index here is paired
    // with column c + 1 below. Column 0 is the subject, which studentChecks tests by itself.
    const std::vector<std::string> *texts[] = {&students.examNumber, &students.name, &students.school, &students.cls};
    int limits[4];
    for (int c = 0; c < 4; ++c) {
        const ColumnCheck check = columnCheck(layout.columns[c + 1]);
        // -1 marks a column without a length limit, which the loop below then skips.
        limits[c] = check.kind == ColumnCheck::MaxLength ? check.limit : -1;
    }
    // Indexed by the student's row in the StudentTable, the same index that sample.student holds
    // for a member.
    std::vector<bool> fit(size_t(students.size()), true);
    for (size_t i = 0; i < fit.size(); ++i) {
        for (int c = 0; c < 4; ++c) {
            if (limits[c] >= 0 && sqlTextLength((*texts[c])[i]) > limits[c]) {
                fit[i] = false;
                break;
            }
        }
    }
    return fit;
}

// Whether every value of one subject's Zzxsb rows meets its column's check,
// so that the engine need not check them one at a time: the texts within
// their widths, the scores at one decimal, the standard scores and residuals
// (rounded to three decimals as written) within the proven range.
RowChecks studentChecks(const TableLayout &layout, const EvaluatedSubject &subject, const std::vector<bool> &textsFit)
{
    if (!textFits(layout, 0, subject.name.toStdString()))
        return RowChecks::ByEngine;
    for (size_t m = 0; m < subject.sample.student.size(); ++m) {
        // StudentRows leaves out members that are not in the model, so their values must not
        // influence the proof.
        if (!subject.evaluation.inModel[m])
            continue;
        if (!textsFit[size_t(subject.sample.student[m])])
            return RowChecks::ByEngine;
        for (const double score : {subject.sample.earlier[m], subject.sample.current[m]}) {
            // Tests that the score has at most one decimal: 87.5 gives 875 / 10 and compares
            // equal, while 87.25 becomes 87.3 and does not. NaN is unequal to itself and so also
            // goes to the engine.
            if (std::round(score * 10) / 10 != score)
                return RowChecks::ByEngine;
        }
        const MemberValue &v = subject.evaluation.members[m];
        for (const double value : {v.zx, v.zy, v.expected, v.residual}) {
            // Written as a negated comparison so that NaN is refused too. The bound is tested
            // before rounding, which still holds: 999.9996 is written as 1000.000, and that is the
            // last value of the proven range.
            if (!(std::fabs(value) < kProvenThousandths))
                return RowChecks::ByEngine;
        }
    }
    return RowChecks::Proven;
}

// Zzpjb's rows as the engine stores them (decimals as whole counts, so that
// what is written is known exactly), with the proof, taken as they are
// added, that every value meets its column's check: the texts within their
// widths, two decimals within the proven count of hundredths, three within
// the proven range. Without it the engine checks each value, which costs as
// much as writing it.
class UnitRows
{
  public:
    // Values are added without naming a column, one call per column in layout order, so the checks
    // are looked up once here and then walked through by next().
    explicit UnitRows(const TableLayout &layout)
        : m_rows(int(layout.columns.size()))
    {
        for (const ColumnLayout &column : layout.columns)
            m_checks.push_back(columnCheck(column));
    }

    // An empty text is NULL.
    void text(std::string_view utf8)
    {
        // null() moves on to the next column itself, so this must return before next() is called
        // below; otherwise one empty text would shift the rest of the row's checks.
        if (utf8.empty())
            return null();
        const ColumnCheck &check = next();
        // In a column with a length limit the text must fit it; in a column with some other check
        // a text counts as unproven. The value is added either way, and only the proof is lost.
        if (check.kind == ColumnCheck::MaxLength ? sqlTextLength(utf8) > check.limit : check.kind != ColumnCheck::None)
            m_proven = false;
        m_rows.text(utf8);
    }
    void integer(qint64 value)
    {
        // An integer is taken to meet a numeric column's check whatever its size; against a text
        // length it is left to the engine.
        if (next().kind == ColumnCheck::MaxLength)
            m_proven = false;
        m_rows.integer(value);
    }
    // A value already exact to two or three decimals; NULL when it is none.
    void hundredths(double value)
    {
        if (!std::isfinite(value))
            return null();
        // Rounding to the nearest count absorbs the binary error of the product: 0.29 * 100 gives
        // 28.999999999999996, which truncation would store as 28 instead of 29.
        const qint64 count = std::llround(value * 100);
        prove(2, std::llabs(count) <= kProvenUnits);
        m_rows.hundredths(count);
    }
    void thousandths(double value)
    {
        if (!std::isfinite(value))
            return null();
        const qint64 count = std::llround(value * 1000);
        // The bound is on the value, not on the count as in hundredths(), because
        // kProvenThousandths is given in whole units.
        prove(3, std::fabs(value) < kProvenThousandths);
        m_rows.thousandths(count);
    }
    void null()
    {
        // The column must advance for a NULL as well, to keep the checks in step with m_rows. A
        // NULL leaves the proof as it is.
        next();
        m_rows.null();
    }

    const ResultRows &rows() const { return m_rows; }
    // Meaningful once the last value has been added, since a single unproven value sends the whole
    // batch to the engine's checks.
    RowChecks checks() const { return m_proven ? RowChecks::Proven : RowChecks::ByEngine; }

  private:
    // Returns the current column's check and steps to the next, wrapping to the first column after
    // the last. A row with one value too many or too few would therefore pair all later values
    // with the wrong checks.
    const ColumnCheck &next()
    {
        const ColumnCheck &check = m_checks[size_t(m_column)];
        m_column = (m_column + 1) % int(m_checks.size());
        return check;
    }
    // Plain number columns and unchecked ones take the value as it is. A scale check needs room
    // for the decimals and a value within the bound: three decimals against a limit of 2 are not
    // proven, however small the value.
    void prove(int decimals, bool withinBound)
    {
        const ColumnCheck &check = next();
        const bool fits = check.kind == ColumnCheck::Number || check.kind == ColumnCheck::None ||
                          (check.kind == ColumnCheck::Scale && check.limit >= decimals && withinBound);
        if (!fits)
            m_proven = false;
    }

    ResultRows m_rows;
    std::vector<ColumnCheck> m_checks;
    int m_column = 0;
    // Once false it stays false; no later value restores the proof.
    bool m_proven = true;
};

// Zzxsb: the sample's members in the current exam's row order.
class StudentRows : public RowSource
{
  public:
    // Keeps references to the sample, the evaluation and the students, so these must outlive the
    // object; add() uses it as a temporary within one insertRows call.
    StudentRows(const EvaluatedSubject &subject, const StudentTable &students)
        : m_subject(subject.name.toStdString())
        , m_sample(subject.sample)
        , m_evaluation(subject.evaluation)
        , m_students(students)
    {
        // Maps output rows to sample members. With members 0 and 2 in the model and 1 outside it,
        // row 1 stands for member 2.
        for (size_t m = 0; m < m_sample.student.size(); ++m) {
            if (m_evaluation.inModel[m])
                m_rows.push_back(m);
        }
    }

    qint64 rowCount() const override { return qint64(m_rows.size()); }

    // The case numbers are the column positions in valueAddedStudentLayout(), so the two must
    // change together. A row leads to the member m, which indexes sample and evaluation, and from
    // there to the student i, which indexes the StudentTable.
    void value(qint64 row, int column, Cell &cell) const override
    {
        const size_t m = m_rows[size_t(row)];
        const size_t i = size_t(m_sample.student[m]);
        const MemberValue &v = m_evaluation.members[m];
        switch (column) {
        case 0:
            return cell.setText(m_subject);
        case 1:
            return setText(m_students.examNumber[i], cell);
        case 2:
            return setText(m_students.name[i], cell);
        case 3:
            return setText(m_students.school[i], cell);
        case 4:
            return setText(m_students.cls[i], cell);
        case 5:
            // Both scores are written unrounded; studentChecks withholds the proof when one has
            // more than one decimal.
            return cell.setReal(m_sample.earlier[m]);
        case 6:
            return cell.setReal(m_sample.current[m]);
        case 7:
            // The rounding here is what lets studentChecks promise three decimals for columns 7 to
            // 10.
            return cell.setReal(roundHalfAwayFromZero(v.zx, 3));
        case 8:
            return cell.setReal(roundHalfAwayFromZero(v.zy, 3));
        case 9:
            return cell.setReal(roundHalfAwayFromZero(v.expected, 3));
        case 10:
            return cell.setReal(roundHalfAwayFromZero(v.residual, 3));
        case 11:
            return cell.setInteger(v.bandBefore);
        default:
            return cell.setInteger(v.bandNow);
        }
    }

  private:
    std::string m_subject;
    const ValueAddedSample &m_sample;
    const SubjectEvaluation &m_evaluation;
    const StudentTable &m_students;
    std::vector<size_t> m_rows;
};

// Zzzyb: the 25 cells of each unit, written straight from the counts.
struct TransitionCell
{
    const char *level;
    // Borrowed from the unit assignment, whose units must stay in place until the rows have been
    // inserted.
    const std::string *school, *cls; // null for none
    qint8 before, now;
    qint64 count;
};

class TransitionRows : public RowSource
{
  public:
    TransitionRows(std::string subject, std::vector<TransitionCell> cells)
        : m_subject(std::move(subject))
        , m_cells(std::move(cells))
    {
    }

    qint64 rowCount() const override { return qint64(m_cells.size()); }

    // The case numbers follow valueAddedTransitionLayout(). A null pointer and an empty name both
    // end up as NULL.
    void value(qint64 row, int column, Cell &cell) const override
    {
        const TransitionCell &c = m_cells[size_t(row)];
        switch (column) {
        case 0:
            return cell.setText(m_subject);
        case 1:
            return cell.setText(c.level);
        case 2:
            return c.school ? setText(*c.school, cell) : cell.setNull();
        case 3:
            return c.cls ? setText(*c.cls, cell) : cell.setNull();
        case 4:
            return cell.setInteger(c.before);
        case 5:
            return cell.setInteger(c.now);
        default:
            return cell.setInteger(c.count);
        }
    }

  private:
    std::string m_subject;
    std::vector<TransitionCell> m_cells;
};

} // namespace

// add() fills these 24 columns by position, so a column added, removed or moved here needs the
// same change in both branches of its unit loop.
TableLayout valueAddedUnitLayout()
{
    return TableLayout::parse(
        valueAddedUnitTable(),
        kSubjectLevel +
            QStringLiteral("学校 varchar(10),班级 varchar(5),教师 varchar(6),匹配人数 integer,出口人数 integer,"
                           "匹配率 NUMERIC(5,2),入口平均分 NUMERIC(6,2),出口平均分 NUMERIC(6,2),"
                           "入口标准分 NUMERIC(7,3),出口标准分 NUMERIC(7,3),增值 NUMERIC(7,3),增值分 NUMERIC(8,2),"
                           "标准误 NUMERIC(7,3),下限 NUMERIC(7,3),上限 NUMERIC(7,3),评价 varchar(6),"
                           "收缩增值 NUMERIC(7,3),收缩系数 NUMERIC(5,3),条件标准差 NUMERIC(7,3),"
                           "上升人数 integer,持平人数 integer,下降人数 integer"));
}

// The column order must match the list add() builds per model, and the scales match its rounding:
// three decimals for the coefficients, six for the variances.
TableLayout valueAddedModelLayout()
{
    return TableLayout::parse(valueAddedModelTable(),
                              kSubjectLevel + QStringLiteral("匹配人数 integer,单位数 integer,相关系数 NUMERIC(6,3),"
                                                             "残差标准差 NUMERIC(6,3),截距 NUMERIC(7,3),"
                                                             "斜率 NUMERIC(7,3),组间方差 NUMERIC(10,6),"
                                                             "组内方差 NUMERIC(10,6)"));
}

// Columns 0 to 4 are also addressed by number in studentTextsFit and studentChecks, and all 13 in
// StudentRows::value.
TableLayout valueAddedStudentLayout()
{
    return TableLayout::parse(valueAddedStudentTable(),
                              QStringLiteral("科目 varchar(10),考号 varchar(10),姓名 varchar(6),学校 varchar(10),"
                                             "班级 varchar(5),入口分 NUMERIC(5,1),出口分 NUMERIC(5,1),"
                                             "入口标准分 NUMERIC(7,3),出口标准分 NUMERIC(7,3),"
                                             "预期标准分 NUMERIC(7,3),残差 NUMERIC(7,3),入口等级 integer,"
                                             "出口等级 integer"));
}

TableLayout valueAddedTransitionLayout()
{
    return TableLayout::parse(valueAddedTransitionTable(),
                              kSubjectLevel + QStringLiteral("学校 varchar(10),班级 varchar(5),入口等级 integer,"
                                                             "出口等级 integer,人数 integer"));
}

// finish() writes these columns by position while readValueAddedRecord() selects them by name, so
// reordering them affects the first and renaming them the second.
TableLayout valueAddedSettingsLayout()
{
    return TableLayout::parse(valueAddedSettingsTable(),
                              QStringLiteral("上次考试 varchar(50),上次考试文件 text,匹配方式 varchar(6),"
                                             "最少人数 integer,评价时间 varchar(19),本次数据 varchar(16)"));
}

ValueAddedWriter::ValueAddedWriter(Database &db, const StudentTable &students)
    : m_db(db)
    , m_students(students)
    , m_replacement(db)
{
}

// Must succeed before add() is called, which looks up m_textsFit by student index and inserts into
// the tables created here.
Status ValueAddedWriter::begin()
{
    m_textsFit = studentTextsFit(valueAddedStudentLayout(), m_students);
    for (const TableLayout &layout : {valueAddedUnitLayout(), valueAddedModelLayout(), valueAddedStudentLayout(),
                                      valueAddedTransitionLayout(), valueAddedSettingsLayout()}) {
        if (Status s = m_replacement.create(layout); !s)
            return Status::failure(QStringLiteral("建立表 %1 失败：%2").arg(layout.name, s.message()));
    }
    return Status::success();
}

// Builds the unit, model and transition rows in memory first and then inserts table by table,
// returning at the first failure. Rows already inserted stay for the caller's transaction to deal
// with.
Status ValueAddedWriter::add(const EvaluatedSubject &subject, const ValueAddedLevels &levels)
{
    const SubjectEvaluation &e = subject.evaluation;
    const QVariant name = subject.name;
    ResultTexts texts; // what Zzpjb's rows borrow
    const std::string_view subjectName = texts.keep(subject.name);
    // Units often share a verdict, so each distinct text is converted to UTF-8 and kept once;
    // later units borrow the same view.
    std::vector<std::pair<QString, std::string_view>> verdicts;
    auto verdictText = [&](const QString &verdict) {
        for (const auto &[known, utf8] : verdicts) {
            if (known == verdict)
                return utf8;
        }
        return verdicts.emplace_back(verdict, texts.keep(verdict)).second;
    };
    const TableLayout unitLayout = valueAddedUnitLayout();
    UnitRows units(unitLayout);
    std::vector<QVariantList> models;
    for (const LevelModel &model : e.levels) {
        // The level's number selects the assignment, and a value's unit number then selects the
        // unit in it. The pointer is followed unchecked, so levels must hold an assignment for
        // each level that was modelled.
        const UnitAssignment &assignment = *levels.units[size_t(model.level)];
        const QString level = unitLevelName(model.level);
        const std::string_view levelName = texts.keep(level);
        const bool single = model.singleStratum;
        // Correlation, intercept and slope are written only for a model with a single stratum, the
        // last two only if it was also fitted. The two variances need just a fitted model;
        // whatever does not apply is left empty.
        models.push_back({name, level, model.matched, model.units, single ? rounded(e.correlation, 3) : QVariant(),
                          rounded(e.residualSd, 3), model.fitted && single ? rounded(model.intercept, 3) : QVariant(),
                          model.fitted && single ? rounded(model.slope, 3) : QVariant(),
                          model.fitted ? rounded(model.between, 6) : QVariant(),
                          model.fitted ? rounded(model.within, 6) : QVariant()});
        // thousandths() expects a value already at three decimals, so the half-away-from-zero
        // rounding is done first: 0.0126 becomes 0.013 and is stored as the count 13.
        auto round3 = [](double value) { return roundHalfAwayFromZero(value, 3); };
        for (const UnitValue &v : model.values) {
            const ValueAddedUnit &unit = assignment.units[size_t(v.unit)];
            units.text(subjectName);
            units.text(levelName);
            units.text(unit.school);
            // The class is filled in at class level and the teacher at teacher level; elsewhere
            // the empty view becomes NULL. The school is passed on at each level.
            units.text(model.level == UnitLevel::Class ? std::string_view(unit.cls) : std::string_view());
            units.text(model.level == UnitLevel::Teacher ? std::string_view(unit.teacher) : std::string_view());
            units.integer(v.matched);
            units.integer(v.present);
            // With nobody present the rate is written as NULL, not as 0, so it cannot be mistaken
            // for a unit where no one was matched.
            if (v.present > 0)
                units.hundredths(v.matchRate);
            else
                units.null();
            // Both branches must add exactly 16 values, or the next unit's row would start in the
            // wrong column.
            if (v.matched > 0) {
                units.hundredths(v.earlierMean);
                units.hundredths(v.currentMean);
                units.thousandths(round3(v.earlierZ));
                units.thousandths(round3(v.currentZ));
                units.thousandths(round3(v.added));
                units.hundredths(roundHalfAwayFromZero(v.addedPoints, 2));
                units.thousandths(round3(v.standardError));
                units.thousandths(round3(v.lower));
                units.thousandths(round3(v.upper));
                units.text(verdictText(v.verdict));
                // A unit can have matched students and still not be part of the model; its three
                // model-based figures are then NULL while the observed ones stay.
                for (const double value : {v.shrunk, v.shrinkage, v.conditionalSd}) {
                    if (v.modelled)
                        units.thousandths(round3(value));
                    else
                        units.null();
                }
                units.integer(v.up);
                units.integer(v.same);
                units.integer(v.down);
            } else {
                // Nine NULLs cover the columns from 入口平均分 to 上限. The verdict is still written, and
                // the three movement counts are 0, not NULL.
                for (int c = 0; c < 9; ++c)
                    units.null();
                units.text(verdictText(v.verdict));
                for (int c = 0; c < 3; ++c)
                    units.null();
                for (int c = 0; c < 3; ++c)
                    units.integer(0);
            }
        }
    }
    // The region has no assignment and so gets neither school nor class. For the other two, the
    // assignment must be the one their unit numbers refer to.
    const struct
    {
        const std::vector<UnitTransitions> *tables;
        const char *level;
        const UnitAssignment *assignment;
    } scopes[] = {{&e.region, "全片", nullptr},
                  {&e.schools, "学校", levels.units[size_t(UnitLevel::School)]},
                  {&e.classes, "班级", levels.units[size_t(UnitLevel::Class)]}};
    std::vector<TransitionCell> cells;
    for (const auto &scope : scopes) {
        for (const UnitTransitions &t : *scope.tables) {
            const ValueAddedUnit *unit = scope.assignment ? &scope.assignment->units[size_t(t.unit)] : nullptr;
            const std::string *school = unit ? &unit->school : nullptr;
            // Comparing the table's address tells the class scope from the school scope, whose
            // rows leave the class NULL.
            const std::string *cls = unit && scope.tables == &e.classes ? &unit->cls : nullptr;
            // Bands run from 1 to 5 but the counts are indexed from 0: before 2 and now 5 reads
            // counts[1][4]. Zero counts are written as well, so each unit always has its full 25
            // rows.
            for (qint8 before = 1; before <= 5; ++before) {
                for (qint8 now = 1; now <= 5; ++now)
                    cells.push_back(
                        {scope.level, school, cls, before, now, t.counts[size_t(before - 1)][size_t(now - 1)]});
            }
        }
    }
    // The unit rows borrow their texts from texts, which therefore has to live until this call is
    // done.
    if (Status s = insertRows(m_db, quoteIdentifier(unitLayout.name), quoteIdentifiers(unitLayout.columnNames()),
                              units.rows(), units.checks());
        !s)
        return Status::failure(QStringLiteral("写入表 %1 失败：%2").arg(unitLayout.name, s.message()));
    if (Status s = insertVariants(m_db, valueAddedModelLayout(), models); !s)
        return s;
    const TableLayout students = valueAddedStudentLayout();
    if (Status s = insertRows(m_db, quoteIdentifier(students.name), quoteIdentifiers(students.columnNames()),
                              StudentRows(subject, m_students), studentChecks(students, subject, m_textsFit));
        !s)
        return Status::failure(QStringLiteral("写入表 %1 失败：%2").arg(students.name, s.message()));
    const TableLayout transitions = valueAddedTransitionLayout();
    // Moving the cells does not disturb their name pointers, which point into the assignments and
    // not into the vector.
    if (Status s = insertRows(m_db, quoteIdentifier(transitions.name), quoteIdentifiers(transitions.columnNames()),
                              TransitionRows(subject.name.toStdString(), std::move(cells)));
        !s)
        return Status::failure(QStringLiteral("写入表 %1 失败：%2").arg(transitions.name, s.message()));
    return Status::success();
}

// The settings row has to go in before the replacement is completed. If that insert fails, the
// replacement is not finished and the error is returned.
Status ValueAddedWriter::finish(const ValueAddedRecord &record)
{
    if (Status s = insertVariants(m_db, valueAddedSettingsLayout(),
                                  {{record.earlierName, record.earlierFile, record.key, record.minimum,
                                    record.time.toString(kTimeFormat), record.fingerprint}});
        !s)
        return s;
    return m_replacement.finish();
}

// The result is cleared first, so after a failure it holds no record from an earlier call. A
// missing or empty table is a success without a record; callers must test both the status and the
// optional.
Status readValueAddedRecord(Database &db, std::optional<ValueAddedRecord> *out)
{
    out->reset();
    if (!db.tableExists(valueAddedSettingsTable()))
        return Status::success();
    RecordSet rows;
    // The table name is spelled out here and must stay equal to valueAddedSettingsTable(), which
    // the existence test above uses.
    if (Status s = db.query(QStringLiteral("SELECT 上次考试, 上次考试文件, 匹配方式, 最少人数, 评价时间, 本次数据 "
                                           "FROM Zzszb ORDER BY rowid LIMIT 1"),
                            {}, &rows);
        !s)
        return s;
    if (rows.isEmpty())
        return Status::success();
    ValueAddedRecord record;
    record.earlierName = rows.value(0, 0).toString();
    record.earlierFile = rows.value(0, 1).toString();
    record.key = rows.value(0, 2).toString();
    record.minimum = rows.value(0, 3).toInt();
    // A text that does not match the format gives an invalid QDateTime, and the record is still
    // returned.
    record.time = QDateTime::fromString(rows.value(0, 4).toString(), kTimeFormat);
    record.fingerprint = rows.value(0, 5).toString();
    *out = record;
    return Status::success();
}

} // namespace tessarin
