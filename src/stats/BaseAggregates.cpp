/*
 * Turns the class records of Bjxxb and the image's group sums into one row per subject and class
 * record, then writes those rows to BBllyfb or JJllyfb. Building reads the records, ties them to
 * the image's groups by school and class, and takes the sums from there, so no score row is read
 * again. Writing goes through a row source that maps column numbers to fields, with the class
 * column left out for JJllyfb. The free functions end in the same helper, which asks an ExamSource
 * for the base, so a source shared by several steps builds it once.
 */
#include "stats/BaseAggregates.h"

#include "stats/ExamImage.h"
#include "stats/ScoreGroups.h"
#include "stats/SubjectHeadCounts.h"
#include "store/Database.h"
#include "store/ProvenChecks.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"
#include "store/TableLayout.h"

namespace tessarin {

namespace {

// Keeps NULL apart from an empty text: NULL gives no value, an empty text gives an empty string.
// The bytes are copied because the record outlives the reader's current row.
ClassSubjectBase::Text textAt(const RowReader &row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    return std::string(row.utf8(column));
}

ClassSubjectBase::Count countAt(const RowReader &row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    return row.integer(column);
}

// The rows of BBllyfb, or of JJllyfb without the class column.
class BaseRows : public RowSource
{
  public:
    BaseRows(const ClassSubjectBase &base, bool withClass)
        : m_base(base)
        , m_withClass(withClass)
    {
        // Names are converted once here, since value() asks for them in every row while there are
        // few subjects.
        for (const Subject &s : base.subjects())
            m_subjectNames.push_back(s.name.toStdString());
    }
    qint64 rowCount() const override { return qint64(m_base.rows().size()); }
    void value(qint64 i, int column, Cell &cell) const override
    {
        const ClassSubjectBase::Row &row = m_base.rows()[size_t(i)];
        const ClassSubjectBase::Record &record = m_base.records()[size_t(row.record)];
        // Columns are numbered as in BBllyfb, so without 班级 those from 3 on move up by one: column
        // 3 reads case 4 (学生基数) and column 8 reads the default (及格人数).
        if (!m_withClass && column >= 3)
            ++column; // no 班级
        switch (column) {
        case 0:
            return cell.setTextOrNull(record.school);
        case 1:
            return cell.setText(m_subjectNames[size_t(row.subject)]);
        case 2:
            return cell.setTextOrNull(record.teachers[size_t(row.subject)]);
        case 3:
            return cell.setTextOrNull(record.cls);
        case 4:
            return cell.setIntegerOrNull(row.enrolledOf(record));
        case 5:
            return cell.setIntegerOrNull(row.evaluatedOf(record));
        case 6:
            return cell.setInteger(row.named);
        case 7:
            // A sum is NULL when no row has a score, which differs from a sum of 0.
            if (row.tenths)
                return cell.setReal(tenthsValue(*row.tenths));
            return cell.setNull();
        case 8:
            return cell.setInteger(row.excellent);
        default:
            return cell.setInteger(row.passed);
        }
    }

    // What each column takes, measured on the rows.
    QList<Written> written() const
    {
        // The list must stay in the column order of value() and writeBase(), because the checks
        // pair it with the columns by position. Texts and sums are measured on the rows; the
        // counts are declared whole numbers without measuring.
        Written school = Written::text(), subject = Written::text(), teacher = Written::text(), cls = Written::text(),
                tenths = Written::tenths();
        for (const std::string &name : m_subjectNames)
            subject.cover(name);
        for (const ClassSubjectBase::Row &row : m_base.rows()) {
            const ClassSubjectBase::Record &record = m_base.records()[size_t(row.record)];
            school.cover(record.school);
            cls.cover(record.cls);
            teacher.cover(record.teachers[size_t(row.subject)]);
            tenths.cover(row.tenths);
        }
        QList<Written> columns{school, subject, teacher};
        if (m_withClass)
            columns << cls;
        columns << Written::whole() << Written::whole() << Written::whole() << tenths << Written::whole()
                << Written::whole();
        return columns;
    }

  private:
    const ClassSubjectBase &m_base;
    bool m_withClass;
    std::vector<std::string> m_subjectNames;
};

Status writeBase(Database &db, const ClassSubjectBase &base, bool withClass)
{
    const QString table = withClass ? QStringLiteral("BBllyfb") : QStringLiteral("JJllyfb");
    // The table is emptied before the new rows go in, and no transaction is begun here. The caller
    // must hold one, or a failure further down leaves the table empty.
    if (Status s = db.exec(QStringLiteral("DELETE FROM ") + table); !s)
        return s;
    QStringList columns{QStringLiteral("学校"), QStringLiteral("科目"), QStringLiteral("任课教师")};
    if (withClass)
        columns << QStringLiteral("班级");
    columns << QStringLiteral("学生基数") << QStringLiteral("参评人数") << QStringLiteral("参考人数")
            << QStringLiteral("分数和") << QStringLiteral("优秀人数") << QStringLiteral("及格人数");
    TableLayout layout;
    if (Status s = readTableLayout(db, table, &layout); !s)
        return s;
    // The row source refers to the base without copying it, so the base has to live until
    // insertRows returns.
    const BaseRows rows(base, withClass);
    return insertRows(db, table, quoteIdentifiers(columns), rows, checksFor(layout, columns, rows.written()));
}

// The base stays owned by the source; the pointer is valid as long as the source is.
Status fillBase(ExamSource &source, bool withClass)
{
    ClassSubjectBase *base = nullptr;
    if (Status s = source.classSubjectBase(&base); !s)
        return s;
    return withClass ? base->writeClassTable(source.db()) : base->writeTeacherTable(source.db());
}

} // namespace

Status ClassSubjectBase::build(Database &db, const ExamImage &image, const GroupSums &sums,
                               const SubjectChoosers &choosers, std::unique_ptr<ClassSubjectBase> *out)
{
    auto base = std::make_unique<ClassSubjectBase>();
    base->m_subjects = image.subjects();
    const SubjectList &subjects = base->m_subjects;
    QStringList columns{QStringLiteral("c.学校"), QStringLiteral("c.班级"), QStringLiteral("c.学生基数"),
                        QStringLiteral("c.参评人数"), QStringLiteral("c.班主任")};
    // The alias prefix matters: SQLite may read an unknown quoted name as a text, while c."name"
    // fails when the teacher column is missing.
    for (const Subject &s : subjects)
        columns << QStringLiteral("c.") + quoteIdentifier(subjectTeacherColumn(s.name));
    Status status;
    RowReader read(db, QStringLiteral("SELECT %1 FROM Bjxxb c ORDER BY c.rowid").arg(columns.join(QLatin1Char(','))),
                   &status);
    // This catches a statement that could not be started; the check after the loop catches an
    // error that ended the reading early and would otherwise pass as the end of the table.
    if (!status)
        return status;
    while (read.next()) {
        // The head teacher is column 4 and the subject teachers follow from column 5, in subject
        // order. The teachers start empty and are pushed in that order, so a subject's number
        // indexes them directly.
        Record r{textAt(read, 0), textAt(read, 1), countAt(read, 2), countAt(read, 3), {}, textAt(read, 4), -1};
        for (qsizetype j = 0; j < subjects.size(); ++j)
            r.teachers.push_back(textAt(read, int(5 + j)));
        // The score rows of a record are those of its school and class.
        r.group = r.school && r.cls ? image.findGroup(*r.school, *r.cls) : -1;
        base->m_records.push_back(std::move(r));
    }
    if (!read.status())
        return read.status();

    // An entry holds counts per image group when only some students take the subject, and is empty
    // when everyone does.
    ChosenSubjectCounts chosen;
    countChosenSubjects(image, choosers, &chosen);
    // Subjects are the outer loop, so one subject's rows lie together in record order. With two
    // subjects and three records of which the second has no score rows, the (subject, record)
    // pairs are 0/0, 0/2, 1/0, 1/2. The class band rows pair their records with these rows by that
    // order.
    for (int j = 0; j < int(subjects.size()); ++j) {
        const std::optional<std::vector<ChosenCounts>> &counts = chosen[size_t(j)];
        for (size_t record = 0; record < base->m_records.size(); ++record) {
            const int g = base->m_records[record].group;
            if (g < 0)
                continue; // a class without score rows
            const GroupSums::Subject &s = sums.subject(g, j);
            Row row{j,           int(record), sums.named(g), s.any ? std::optional<qint64>(s.tenths) : std::nullopt,
                    s.excellent, s.passed,    std::nullopt};
            // For a chosen subject the figures all come from its choosers, so that head count,
            // named rows, sum and thresholds speak of the same students. Replacing just some of
            // them would give rates over mismatched groups.
            if (counts) {
                const ChosenCounts &c = (*counts)[size_t(g)];
                row.chosen = c.chosen;
                row.named = c.sat;
                row.tenths = c.sums.any ? std::optional<qint64>(c.sums.tenths) : std::nullopt;
                row.excellent = c.sums.excellent;
                row.passed = c.sums.passed;
            }
            base->m_rows.push_back(row);
        }
    }
    *out = std::move(base);
    return Status::success();
}

Status ClassSubjectBase::writeClassTable(Database &db) const
{
    return writeBase(db, *this, true);
}

Status ClassSubjectBase::writeTeacherTable(Database &db) const
{
    return writeBase(db, *this, false);
}

Status buildClassSubjectBase(Database &db, const SubjectList &subjects)
{
    // A source made for this one call reads the score table afresh and drops the image when it
    // returns.
    ExamSource source(db, subjects);
    return fillBase(source, true);
}

Status buildClassSubjectBaseFrom(ExamSource &source)
{
    return fillBase(source, true);
}

Status buildTeacherClassBase(Database &db, const SubjectList &subjects)
{
    ExamSource source(db, subjects);
    return fillBase(source, false);
}

Status buildTeacherClassBaseFrom(ExamSource &source)
{
    return fillBase(source, false);
}

} // namespace tessarin
