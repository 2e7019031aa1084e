/*
 * Fills an empty database with a made-up region in one transaction. `fillDemoRegion` checks the
 * options and refuses existing data, then writes subjects, classes, students with scores and band
 * settings, in that order because later steps use what earlier ones stored. One seeded generator,
 * shared with `NameMaker`, drives all names, head counts and scores, so adding or moving a draw
 * changes everything drawn after it.
 */
#include "stats/DemoRegion.h"

#include "stats/BandSettings.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"
#include "store/Subjects.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>

namespace tessarin {

namespace {

// The class number is stored in three characters.
constexpr int kMaxClasses = 999;

// Splitting on an empty separator gives one entry per character, plus empty ones at the ends,
// which `SkipEmptyParts` drops so that no blank name can be picked.
const QStringList kSurnames =
    QString::fromUtf8(
        "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟"
        "谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤")
        .split(QString(), Qt::SkipEmptyParts);
const QStringList kGivenParts = QString::fromUtf8("伟芳娜秀敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂英华文玉红飞鹏辉建国志"
                                                  "宇浩然欣怡子轩梓涵一诺思远佳琪雨萱博文俊杰天佑晨曦")
                                    .split(QString(), Qt::SkipEmptyParts);
const QStringList kSchoolNames =
    QString::fromUtf8("城关中学,实验中学,第一中学,第二中学,第三中学,育才中学,新华中学,东城中学,"
                      "西城中学,南关中学,北关中学,红旗中学,光明中学,前进中学,胜利中学,"
                      "和平中学,民族中学,希望中学,朝阳中学,长安中学")
        .split(QLatin1Char(','));

struct SubjectSpec
{
    const char *name;
    int full;
};
// The order sets the subject numbers and the column order of the class and score tables. The full
// marks add up to 3 × 150 + 6 × 100 = 1050, which the total band points further down rely on.
const SubjectSpec kSubjects[] = {{"语文", 150}, {"数学", 150}, {"英语", 150}, {"物理", 100}, {"化学", 100},
                                 {"生物", 100}, {"政治", 100}, {"历史", 100}, {"地理", 100}};

// Holds the caller's generator by reference, so names and scores come from the same sequence; a
// copy would repeat the same random numbers.
class NameMaker
{
  public:
    explicit NameMaker(std::mt19937 &random)
        : m_random(random)
    {
    }
    QString person()
    {
        QString name = pick(kSurnames) + pick(kGivenParts);
        // Draws 0, 1 or 2, so about two names in three get a second given part.
        if (std::uniform_int_distribution<int>(0, 2)(m_random) > 0)
            name += pick(kGivenParts);
        return name;
    }

  private:
    QString pick(const QStringList &list)
    {
        return list[std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(m_random)];
    }
    std::mt19937 &m_random;
};

// The list holds 20 names; index 20 continues as 第21中学, so any number of schools gets distinct
// names.
QString schoolName(int index)
{
    if (index < kSchoolNames.size())
        return kSchoolNames[index];
    return QStringLiteral("第%1中学").arg(index + 1);
}

Status refuseExistingData(Database &db)
{
    bool present = false;
    if (Status s = examDataPresent(db, &present); !s)
        return s;
    if (present)
        return Status::failure(
            QStringLiteral("数据文件中已经有考试数据，演示数据不会覆盖它！请换一个空的数据文件夹（--data-dir）。"));
    return Status::success();
}

Status checkOptions(const DemoRegionOptions &o)
{
    if (o.schools < 1 || o.classesPerSchool < 1 || o.students < 1)
        return Status::failure(QStringLiteral("学校数、每校班级数和学生数都必须大于 0！"));
    // Multiplied in 64 bits so that huge options cannot overflow past the limit. Once this test
    // has passed, the plain int products below are at most 999, so it has to come before them.
    if (qint64(o.schools) * o.classesPerSchool > kMaxClasses)
        return Status::failure(QStringLiteral("班级总数（学校数 × 每校班级数）最多 %1 个！").arg(kMaxClasses));
    if (o.students < o.schools * o.classesPerSchool)
        return Status::failure(QStringLiteral("学生数不能少于班级总数，每个班至少要有一个学生！"));
    return Status::success();
}

} // namespace

Status examDataPresent(Database &db, bool *present)
{
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT count(*) FROM Kmszb"), {}, &rows); !s)
        return s;
    *present = rows.value(0, 0).toInt() > 0;
    // Fszb may not exist yet, and querying it would then fail, so it is looked up first. It is
    // skipped when subjects were already found, as the answer is then settled.
    if (!*present && db.tableExists(QStringLiteral("Fszb"))) {
        if (Status s = db.query(QStringLiteral("SELECT count(*) FROM Fszb"), {}, &rows); !s)
            return s;
        *present = rows.value(0, 0).toInt() > 0;
    }
    return Status::success();
}

Status fillDemoRegion(Database &db, const DemoRegionOptions &options, DemoRegionSummary *summary)
{
    if (Status s = checkOptions(options); !s)
        return s;
    if (Status s = refuseExistingData(db); !s)
        return s;

    std::mt19937 random(options.seed);
    NameMaker names(random);
    // The commit comes at the very end, so any earlier return leaves the region uncommitted.
    Transaction tx(db);
    if (!tx.status())
        return tx.status();

    // Subjects: 优秀分数 and 及格分数 are 80 % and 60 % of the full marks.
    SubjectList subjects;
    for (const SubjectSpec &spec : kSubjects) {
        const QString name = QString::fromUtf8(spec.name);
        subjects.append({name, spec.full, spec.full * 0.8, spec.full * 0.6});
        // The size is taken after the append, so numbering starts at 1. The integer thresholds are
        // exact because the full marks are multiples of ten: 150 gives 120 and 90.
        if (Status s = db.exec(QStringLiteral("INSERT INTO Kmszb VALUES(?, ?, ?, ?, ?)"),
                               {int(subjects.size()), name, spec.full, spec.full * 8 / 10, spec.full * 6 / 10});
            !s)
            return s;
    }
    // Must come before the statements are prepared, since those name a column for each subject.
    if (Status s = buildSubjectTables(db, subjects); !s)
        return s;

    // Classes and their students.
    Status status;
    QStringList classColumns{QStringLiteral("序号"),     QStringLiteral("学校"),     QStringLiteral("班级"),
                             QStringLiteral("学生基数"), QStringLiteral("参评人数"), QStringLiteral("参考人数")};
    QStringList scoreColumns{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"),
                             QStringLiteral("姓名")};
    // Both lists grow in subject order, and the value rows below are filled in that same order;
    // the match is by position alone.
    for (const Subject &s : subjects) {
        classColumns << quoteIdentifier(subjectTeacherColumn(s.name));
        scoreColumns << quoteIdentifier(s.name);
    }
    classColumns << QStringLiteral("班主任");
    // Builds one placeholder per column, as in INSERT INTO T(a,b) VALUES(?,?). The three-argument
    // `arg` replaces all markers at once, so a percent sign inside a column name is not taken for
    // a marker.
    auto insertSql = [](const QString &table, const QStringList &columns) {
        return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
            .arg(table, columns.join(QLatin1Char(',')),
                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    };
    Statement insertClass = db.prepare(insertSql(QStringLiteral("Bjxxb"), classColumns), &status);
    if (!status)
        return status;
    Statement insertScore = db.prepare(insertSql(QStringLiteral("Fszb"), scoreColumns), &status);
    if (!status)
        return status;

    const int classCount = options.schools * options.classesPerSchool;
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    int classNumber = 0;
    int studentNumber = 0;
    for (int school = 0; school < options.schools; ++school) {
        const QString schoolText = schoolName(school);
        // Levels are shares of the full marks: a school at +0.06 gains about 9 points in a subject
        // of 150.
        const double schoolLevel = normal(random) * 0.06;
        // Per subject, a teacher takes two classes in a row, sometimes one or three.
        QList<QStringList> teachers(subjects.size());
        for (qsizetype j = 0; j < subjects.size(); ++j) {
            while (teachers[j].size() < options.classesPerSchool) {
                // The weights give one class with 20 %, two with 60 % and three with 20 %; a load
                // of 0 has weight 0 and does not occur. The inner loop cuts the last teacher
                // short: with 8 classes and loads 3, 3, 3, the third teacher gets two.
                const int load = std::discrete_distribution<int>({0, 2, 6, 2})(random);
                const QString teacher = names.person();
                for (int k = 0; k < load && teachers[j].size() < options.classesPerSchool; ++k)
                    teachers[j] << teacher;
            }
        }
        for (int c = 0; c < options.classesPerSchool; ++c) {
            // The remainder goes to the first classes, one student each: 2410 students in 48
            // classes make 10 classes of 51 and 38 of 50. `classNumber` is still zero-based here
            // and is raised right after, so the stored 序号 starts at 1.
            const int size = options.students / classCount + (classNumber < options.students % classCount ? 1 : 0);
            ++classNumber;
            const QString classText = QStringLiteral("%1班").arg(c + 1);
            // A few places are kept for students who did not sit the examination.
            const int evaluated = size + std::uniform_int_distribution<int>(0, 2)(random);
            // Building each count on the one before keeps enrolled ≥ evaluated ≥ size. A class of
            // 50 has 50 to 52 evaluated and at most 55 enrolled.
            const int enrolled = evaluated + std::uniform_int_distribution<int>(0, 3)(random);
            QVariantList classRow{QString::number(classNumber), schoolText, classText, enrolled, evaluated, size};
            for (qsizetype j = 0; j < subjects.size(); ++j)
                classRow << teachers[j][c];
            classRow << names.person();
            if (Status s = insertClass.execute(classRow); !s)
                return s;

            const double classLevel = schoolLevel + normal(random) * 0.04;
            for (int k = 0; k < size; ++k) {
                ++studentNumber;
                // One ability per student is shared by all subjects, so a strong student tends to
                // be strong throughout; the smaller noise added per subject keeps the marks from
                // being identical.
                const double ability = 0.68 + classLevel + normal(random) * 0.13;
                // `studentNumber` runs on across classes and schools, which keeps the 考号 unique:
                // 2024000001 for the first student, 2024002400 for the 2400th.
                QVariantList row{schoolText, classText, QStringLiteral("%1").arg(2024000000 + studentNumber),
                                 names.person()};
                for (const Subject &subject : subjects) {
                    if (uniform(random) < 0.004) { // absent from this subject
                        // The NULL must still be appended, or the following scores would slip one
                        // subject to the left.
                        row << QVariant();
                        continue;
                    }
                    // With ability 0.72 and noise −0.03, a subject of 150 gives 103.5, stored as
                    // 103.5 when halves are kept and as 104 otherwise. Clamping first is enough,
                    // because the limits are whole numbers and rounding cannot leave them.
                    double score = subject.full * (ability + normal(random) * 0.08);
                    score = std::clamp(score, 0.0, double(subject.full));
                    // Mostly whole marks (many ties); some halves.
                    score = uniform(random) < 0.1 ? std::round(score * 2) / 2 : std::round(score);
                    row << score;
                }
                if (Status s = insertScore.execute(row); !s)
                    return s;
            }
        }
    }

    // Band settings: ten-point steps of the full marks, and total points of a
    // hundred below the sum of the full marks.
    if (Status s = replaceBandCoefficients(db, {QStringLiteral("100"), QStringLiteral("90"), QStringLiteral("80"),
                                                QStringLiteral("70"), QStringLiteral("60"), QStringLiteral("50"),
                                                QStringLiteral("0")});
        !s)
        return s;
    // The top point, 1050, is the sum of the full marks in `kSubjects`; changing those marks means
    // changing this list.
    if (Status s = replaceTotalBandPoints(db, {QStringLiteral("1050"), QStringLiteral("900"), QStringLiteral("800"),
                                               QStringLiteral("700"), QStringLiteral("600"), QStringLiteral("500"),
                                               QStringLiteral("400"), QStringLiteral("0")});
        !s)
        return s;
    // Runs after both settings are stored, inside the same transaction, so the generated tables
    // are committed or dropped together with them.
    if (Status s = generateSubjectBandTables(db); !s)
        return s;
    if (Status s = buildTotalBandCountTables(db); !s)
        return s;
    if (Status s = tx.commit(); !s)
        return s;

    // Filled after the commit, so a failed run leaves the caller's summary untouched.
    // `studentNumber` now equals the requested number, as the class sizes add up to it.
    if (summary)
        *summary = {int(subjects.size()), options.schools, classCount, studentNumber};
    return Status::success();
}

} // namespace tessarin
