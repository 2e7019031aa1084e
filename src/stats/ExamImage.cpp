/*
 * Reads the score table once into columns in memory and hands out what is derived from it on
 * demand. The reader turns schools, classes and teachers into numbers, gives each pair of school
 * and class a group, and stores scores as whole tenths. Totals and rank scopes are worked out from
 * those columns, so they follow the score rows; teachers are added later, because they attach to
 * groups that must already exist. ExamSource holds the image, totals, choosers, group sums and
 * class base, and makes each on first request, fetching what it depends on first.
 */
#include "stats/ExamImage.h"

#include "stats/BaseAggregates.h"
#include "stats/ExamTotals.h"
#include "stats/ScoreGroups.h"
#include "stats/UnitOrder.h"
#include "store/Database.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"
#include "store/TableLayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tessarin {

// Fills an ExamImage from the database. It works on the image's own maps, so a second reader made
// later for the teachers goes on with the same text and group numbers.
class ExamImageReader
{
  public:
    explicit ExamImageReader(ExamImage &image)
        : m_image(image)
        , m_textIds(image.m_textIds)
        , m_groupIds(image.m_groupIds)
    {
    }

    Status readScores(Database &db);
    Status readClassRecords(Database &db);
    void addTotals();
    void addRankScopes();

  private:
    void reserveRows(Database &db);
    int textId(const RowValues &row, int column);
    int textId(std::string_view text);
    int repeatedTextId(const RowValues &row, int column, int previous);
    ExamImage::Field bytes(const RowValues &row, int column);
    int groupOf(int school, int cls);

    ExamImage &m_image;
    std::unordered_map<std::string, int> &m_textIds;
    std::unordered_map<qint64, int> &m_groupIds;
};

namespace {

// More rows than any region holds; a larger rowid is taken as a gap, not a size.
constexpr qint64 kMaxReservedRows = qint64(1) << 26;

// Packs both text numbers into one key, the school in the upper 32 bits and the class in the
// lower. Adding 1 maps a missing text (-1) to 0, so it cannot collide with text 0. School 0 and
// class 1 give 2^32 + 2 = 4294967298.
qint64 pairKey(int school, int cls)
{
    return (qint64(school + 1) << 32) | quint32(cls + 1);
}

} // namespace

int ExamImageReader::textId(const RowValues &row, int column)
{
    // NULL becomes -1, while an empty text gets a number like other texts; addRankScopes relies on
    // telling them apart and treats both as no scope.
    if (row.isNull(column))
        return -1;
    return textId(row.utf8(column));
}

int ExamImageReader::textId(std::string_view text)
{
    // The number is the text's index in m_texts. The map and the list must therefore grow
    // together, and a number stays valid because texts are only appended.
    auto [it, added] = m_textIds.try_emplace(std::string(text), int(m_image.m_texts.size()));
    if (added)
        m_image.m_texts.emplace_back(text);
    return it->second;
}

// Score rows come class by class: most rows repeat the previous row's school
// and class, which is then found without a lookup.
int ExamImageReader::repeatedTextId(const RowValues &row, int column, int previous)
{
    if (row.isNull(column))
        return -1;
    const std::string_view text = row.utf8(column);
    // A previous value of -1 has no entry in m_texts, so it has to be excluded before the
    // comparison.
    if (previous >= 0 && m_image.m_texts[size_t(previous)] == text)
        return previous;
    return textId(text);
}

ExamImage::Field ExamImageReader::bytes(const RowValues &row, int column)
{
    if (row.isNull(column))
        return {};
    const std::string_view text = row.utf8(column);
    // The offset is taken before appending: with 12 bytes stored, an 8-byte text becomes offset
    // 12, size 8, and the next one starts at 20. Offsets stay right when the buffer is moved as it
    // grows, which pointers would not.
    ExamImage::Field f{quint32(m_image.m_bytes.size()), qint32(text.size())};
    m_image.m_bytes.append(text);
    return f;
}

int ExamImageReader::groupOf(int school, int cls)
{
    auto [it, added] = m_groupIds.try_emplace(pairKey(school, cls), int(m_image.m_groups.size()));
    // A new group starts with -1 for every subject teacher, which remains for classes that have no
    // record in Bjxxb.
    if (added) {
        ExamImage::Group g;
        g.school = school;
        g.cls = cls;
        g.teachers.assign(size_t(m_image.m_subjects.size()), -1);
        m_image.m_groups.push_back(std::move(g));
    }
    return it->second;
}

Status ExamImageReader::readScores(Database &db)
{
    const SubjectList &subjects = m_image.m_subjects;
    // Names are qualified: a quoted name that is no column would otherwise be
    // read as a text.
    QStringList columns{QStringLiteral("f.学校"), QStringLiteral("f.班级"), QStringLiteral("f.考号"),
                        QStringLiteral("f.姓名")};
    for (const Subject &s : subjects)
        columns << QStringLiteral("f.") + quoteIdentifier(s.name);
    m_image.m_scores.assign(size_t(subjects.size()), {});
    reserveRows(db);
    // These three carry over from row to row; the group is looked up again only when the school or
    // class changes.
    int school = -1;
    int cls = -1;
    int group = -1;
    return forEachRow(
        db, columns.join(QLatin1Char(',')), QStringLiteral("FROM Fszb f ORDER BY f.rowid"), [&](const RowValues &row) {
            const int previousSchool = school;
            const int previousClass = cls;
            school = repeatedTextId(row, 0, school);
            cls = repeatedTextId(row, 1, cls);
            // The test for a negative group is needed for the first row: if its school and class
            // are both NULL, they equal the starting values and no group would be made.
            if (group < 0 || school != previousSchool || cls != previousClass)
                group = groupOf(school, cls);
            m_image.m_school.push_back(school);
            m_image.m_class.push_back(cls);
            m_image.m_group.push_back(group);
            m_image.m_examNumber.push_back(bytes(row, 2));
            m_image.m_name.push_back(bytes(row, 3));
            for (qsizetype j = 0; j < subjects.size(); ++j) {
                qint32 tenths = kNoScore;
                if (!row.isNull(int(4 + j))) {
                    // Scores carry one decimal, so ten times a score is whole.
                    const double scaled = std::round(row.real(int(4 + j)) * 10);
                    // Written as a negated comparison so that NaN is refused too. The limit is
                    // below 100,000,000 tenths, and sixteen such scores add up to less than
                    // 1,600,000,000, which fits the 2,147,483,647 of a qint32. A score of 87.5 is
                    // stored as 875.
                    if (!(std::fabs(scaled) < 1e8)) // sixteen of them still add up within range
                        return Status::failure(QStringLiteral("科目“%1”的分数超出范围！").arg(subjects[j].name));
                    tenths = qint32(scaled);
                }
                // A missing score is pushed as well, so that index i means the same student in
                // every column.
                m_image.m_scores[size_t(j)].push_back(tenths);
            }
            return Status::success();
        });
}

// Room for every score row at once, as many as the largest rowid allows:
// columns grown row by row are copied again at every doubling and touch
// twice the memory (about a tenth of a second at a million rows). Room that
// deleted rows leave unused costs address space only.
void ExamImageReader::reserveRows(Database &db)
{
    // A failure here is not reported: without reserved room the columns still grow as they are
    // filled, just more slowly.
    RecordSet last;
    if (!db.query(QStringLiteral("SELECT max(rowid) FROM Fszb"), {}, &last).ok() || last.isEmpty())
        return;
    // An empty table gives NULL, which reads as 0. The upper limit of 2^26 = 67,108,864 rows keeps
    // one very large rowid from demanding huge memory.
    const size_t rows = size_t(std::clamp<qint64>(last.value(0, 0).toLongLong(), 0, kMaxReservedRows));
    for (std::vector<int> *column : {&m_image.m_school, &m_image.m_class, &m_image.m_group})
        column->reserve(rows);
    m_image.m_examNumber.reserve(rows);
    m_image.m_name.reserve(rows);
    for (std::vector<qint32> &scores : m_image.m_scores)
        scores.reserve(rows);
    // An exam number and a name of three Chinese characters, as most are.
    constexpr size_t kUsualFieldBytes = 20;
    m_image.m_bytes.reserve(rows * kUsualFieldBytes);
}

// Needs the groups made by readScores, since class records are matched to them and never create
// one.
Status ExamImageReader::readClassRecords(Database &db)
{
    const SubjectList &subjects = m_image.m_subjects;
    QStringList columns{QStringLiteral("c.学校"), QStringLiteral("c.班级"), QStringLiteral("c.班主任")};
    for (const Subject &s : subjects)
        columns << QStringLiteral("c.") + quoteIdentifier(subjectTeacherColumn(s.name));
    // The first record of a school and class names its teachers, so that a
    // class recorded twice never counts a student twice.
    return forEachRow(
        db, columns.join(QLatin1Char(',')),
        QStringLiteral("FROM Bjxxb c WHERE c.rowid IN (SELECT min(rowid) FROM Bjxxb GROUP BY 学校, 班级)"),
        [&](const RowValues &row) {
            // SQL groups the NULLs together, so a record without school or class can come through;
            // it cannot be matched by name and is passed over.
            if (row.isNull(0) || row.isNull(1))
                return Status::success();
            // The lookup adds no text, so schools and classes without score rows leave no trace in
            // the image. Teachers' names are added below.
            const int group = m_image.findGroup(row.utf8(0), row.utf8(1));
            if (group < 0)
                return Status::success(); // a class without score rows
            ExamImage::Group &g = m_image.m_groups[size_t(group)];
            g.headTeacher = textId(row, 2);
            for (qsizetype j = 0; j < subjects.size(); ++j)
                g.teachers[size_t(j)] = textId(row, int(3 + j));
            return Status::success();
        });
}

// A row's total is the sum of its scores; one empty score leaves it empty.
void ExamImageReader::addTotals()
{
    const size_t students = m_image.m_school.size();
    // Without subjects a total is missing, not 0, because there is nothing to add up.
    m_image.m_totals.assign(students, m_image.m_scores.empty() ? kNoScore : 0);
    for (const std::vector<qint32> &scores : m_image.m_scores) {
        for (size_t i = 0; i < students; ++i) {
            qint32 &total = m_image.m_totals[i];
            // Once a total is missing it stays so, whatever scores follow. 875 and 900 give 1775
            // (177.5 points); 875, no score, 900 gives no total.
            if (scores[i] == kNoScore)
                total = kNoScore;
            else if (total != kNoScore)
                total += scores[i];
        }
    }
}

void ExamImageReader::addRankScopes()
{
    // A school's scope is its text number and a class's scope is its group number, so classes of
    // the same name in two schools are ranked apart.
    RankScopes &scopes = m_image.m_scopes;
    const size_t students = m_image.m_school.size();
    // A missing or empty school or class is no scope to rank in.
    auto isScope = [this](int text) { return text >= 0 && !m_image.m_texts[size_t(text)].empty(); };
    scopes.school.resize(students);
    // This is an upper bound for the scope numbers, not the number of schools: class names share
    // the same numbering, so some numbers below it belong to no school.
    scopes.schoolCount = int(m_image.m_texts.size());
    scopes.cls.resize(students);
    scopes.classCount = int(m_image.m_groups.size());
    scopes.takesPart.resize(students);
    for (size_t i = 0; i < students; ++i) {
        const bool inSchool = isScope(m_image.m_school[i]);
        scopes.school[i] = inSchool ? m_image.m_school[i] : -1;
        // A class counts as a scope only inside a valid school. A row with a class but an empty
        // school is in neither.
        scopes.cls[i] = inSchool && isScope(m_image.m_class[i]) ? m_image.m_group[i] : -1;
        scopes.takesPart[i] = m_image.hasExamNumber(qint64(i));
    }
}

Status ExamImage::read(Database &db, const SubjectList &subjects, std::unique_ptr<ExamImage> *out)
{
    auto image = std::make_unique<ExamImage>();
    image->m_subjects = subjects;
    ExamImageReader reader(*image);
    if (Status s = reader.readScores(db); !s)
        return s;
    // Totals and scopes read the finished score columns, so they come after readScores. The image
    // is handed out at the very end, so a failed read leaves the caller's pointer as it was.
    reader.addTotals();
    reader.addRankScopes();
    image->measureGroupTexts(&image->m_longest);
    image->measureFieldTexts(&image->m_longest);
    *out = std::move(image);
    return Status::success();
}

int ExamImage::findGroup(std::string_view school, std::string_view cls) const
{
    // Searches without adding: a text that no row has used ends in -1, as does a pair of known
    // texts that never occur together.
    const auto s = m_textIds.find(std::string(school));
    const auto c = m_textIds.find(std::string(cls));
    if (s == m_textIds.end() || c == m_textIds.end())
        return -1;
    const auto group = m_groupIds.find(pairKey(s->second, c->second));
    return group == m_groupIds.end() ? -1 : group->second;
}

const ExamNumberIndex &ExamImage::examNumberIndex() const
{
    // The index is built at the first request and at most once, even when several threads ask
    // together; the others wait until it is there.
    std::call_once(m_numberIndexMade, [this] { m_numberIndex = std::make_shared<const ExamNumberIndex>(*this); });
    return *m_numberIndex;
}

Status ExamImage::readTeachers(Database &db)
{
    ExamImageReader reader(*this);
    if (Status s = reader.readClassRecords(db); !s)
        return s;
    // Set only after a complete read, so that a failed one is tried again at the next request.
    m_teachersRead = true;
    // The first measurement was taken while no group had a teacher, so those lengths were 0 and
    // have to be measured again.
    measureGroupTexts(&m_longest);
    return Status::success();
}

void ExamImage::measureGroupTexts(TextLengths *longest) const
{
    // Starts from zero because it runs a second time once the teachers are known.
    longest->school = longest->cls = longest->headTeacher = 0;
    longest->teachers.assign(size_t(m_subjects.size()), 0);
    auto keep = [this](int id, int *length) {
        if (id >= 0)
            *length = std::max(*length, sqlTextLength(text(id)));
    };
    // Every school and class of a score row is the school and class of a group.
    for (const Group &g : m_groups) {
        keep(g.school, &longest->school);
        keep(g.cls, &longest->cls);
        keep(g.headTeacher, &longest->headTeacher);
        for (size_t j = 0; j < g.teachers.size(); ++j)
            keep(g.teachers[j], &longest->teachers[j]);
    }
}

void ExamImage::measureFieldTexts(TextLengths *longest) const
{
    auto longestField = [this](const std::vector<Field> &fields) {
        int length = 0;
        for (const Field &f : fields) {
            // Missing and empty fields have no bytes to measure and count as length 0.
            if (f.size > 0)
                length = std::max(length, sqlTextLength(std::string_view(m_bytes.data() + f.offset, size_t(f.size))));
        }
        return length;
    };
    longest->examNumber = longestField(m_examNumber);
    longest->name = longestField(m_name);
}

ExamSource::ExamSource(Database &db, SubjectList subjects)
    : m_db(db)
    , m_subjects(std::move(subjects))
{
}

ExamSource::~ExamSource() = default;

Status ExamSource::image(const ExamImage **out)
{
    // A failed read leaves nothing stored, so the next request reads again. The pointer given out
    // belongs to the source and ends with it.
    if (!m_image) {
        if (Status s = ExamImage::read(m_db, m_subjects, &m_image); !s)
            return s;
    }
    *out = m_image.get();
    return Status::success();
}

Status ExamSource::imageWithTeachers(const ExamImage **out)
{
    if (Status s = image(out); !s)
        return s;
    // The teachers are added to the same image, so pointers handed out earlier see them too.
    if (!m_image->m_teachersRead)
        return m_image->readTeachers(m_db);
    return Status::success();
}

Status ExamSource::classSubjectBase(ClassSubjectBase **out)
{
    if (!m_base) {
        const ExamImage *image = nullptr;
        if (Status s = this->image(&image); !s)
            return s;
        const GroupSums *sums = nullptr;
        if (Status s = groupSums(&sums); !s)
            return s;
        // The choosers are needed along with the sums, because a chosen subject's figures are
        // counted among its choosers alone. The base itself reads its teachers from the class
        // table, so a plain image is enough here.
        const SubjectChoosers *choosers = nullptr;
        if (Status s = subjectChoosers(&choosers); !s)
            return s;
        if (Status s = ClassSubjectBase::build(m_db, *image, *sums, *choosers, &m_base); !s)
            return s;
    }
    *out = m_base.get();
    return Status::success();
}

Status ExamSource::subjectChoosers(const SubjectChoosers **out)
{
    if (!m_choosers) {
        const ExamImage *image = nullptr;
        if (Status s = this->image(&image); !s)
            return s;
        auto choosers = std::make_unique<SubjectChoosers>();
        // Totals are passed on if they have been made already and are null otherwise; asking for
        // choosers does not cause them to be computed. The result is stored only on success, so a
        // half-filled one is not kept.
        if (Status s = tessarin::subjectChoosers(m_db, *image, m_totals.get(), choosers.get()); !s)
            return s;
        m_choosers = std::move(choosers);
    }
    *out = m_choosers.get();
    return Status::success();
}

Status ExamSource::examTotals(const ExamTotals **out)
{
    if (!m_totals) {
        const ExamImage *image = nullptr;
        if (Status s = this->image(&image); !s)
            return s;
        if (Status s = computeExamTotals(m_db, *image, &m_totals); !s)
            return s;
    }
    *out = m_totals.get();
    return Status::success();
}

Status ExamSource::totalRanks(const ScopeRanks **out)
{
    const ExamTotals *totals = nullptr;
    // The ranks are part of the totals, so the pointer leads into them and shares their lifetime.
    if (Status s = examTotals(&totals); !s)
        return s;
    *out = &totals->ranks;
    return Status::success();
}

Status ExamSource::groupSums(const GroupSums **out)
{
    if (!m_groupSums) {
        const ExamImage *image = nullptr;
        if (Status s = this->image(&image); !s)
            return s;
        // Summing works on the image alone, so once that is read this step has no failure to
        // report.
        m_groupSums = std::make_unique<GroupSums>(*image);
    }
    *out = m_groupSums.get();
    return Status::success();
}

} // namespace tessarin
