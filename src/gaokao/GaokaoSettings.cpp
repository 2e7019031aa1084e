/*
 * Stores and loads the 新高考 settings of an exam: the kind of each subject, the grade rules and the
 * score lines of the categories, each in a table of its own. loadGaokaoSettings() joins them into
 * one object and derives the mode from the subject kinds, as the mode itself is not stored. The
 * writing functions check their input first and then write inside a Transaction; setGaokaoMode()
 * and switchGaokaoOff() open one around the smaller replacing functions. In memory percentages are
 * whole hundredths and lines whole tenths, while the tables hold decimals, so each crossing
 * between the two multiplies and rounds, or divides.
 */
#include "gaokao/GaokaoSettings.h"

#include "gaokao/GaokaoTables.h"
#include "store/Database.h"
#include "store/RecordSet.h"

#include <QSet>

#include <cmath>

namespace tessarin {

namespace {

// Leaves an existing table and its rows alone, which setCategoryLine() relies on: it changes one
// line among others.
Status ensureTable(Database &db, const TableLayout &layout)
{
    if (db.tableExists(layout.name))
        return Status::success();
    return db.exec(layout.createSql());
}

// 100, 97, … : the single values of the grades of the twenty-one-grade presets.
QList<GradeRule> singleValueGrades(const QStringList &names, const QList<int> &percents, int top)
{
    // Each grade has the same upper and lower value, three points below the one before: 21 grades
    // from 100 end at 40, and 11 grades from 70 end at 40 too. percents needs an entry for each
    // name; its whole percentages become hundredths.
    QList<GradeRule> grades;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int value = top - 3 * int(i);
        grades.append({names[i], percents[i] * 100, value, value});
    }
    return grades;
}

// Numbers each letter from 1: A to D with five each give A1 to A5, then B1, up to D5, twenty names
// in all.
QStringList lettered(const QStringList &letters, int perLetter)
{
    QStringList names;
    for (const QString &letter : letters) {
        for (int i = 1; i <= perLetter; ++i)
            names << letter + QString::number(i);
    }
    return names;
}

} // namespace

// Takes 0 to 100 with at most two decimals: 12.5 gives 1250, while 12.345 scales to 1234.5 and is
// refused. *out is written only on success. Zero passes here and is turned down later by
// checkGradeRules().
bool parsePercentHundredths(const QString &text, int *out)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // NaN compares false with every number, so the two range tests alone would let it through.
    if (!ok || !std::isfinite(value) || value < 0 || value > 100)
        return false;
    const double scaled = value * 100;
    const double whole = std::round(scaled);
    // Compared with a tolerance because decimals are rarely exact in binary: 0.29 * 100 comes out
    // slightly below 29 and must still count as whole.
    if (std::abs(scaled - whole) > 1e-6)
        return false;
    *out = int(whole);
    return true;
}

QStringList GaokaoSettings::convertedSubjects() const
{
    QStringList names;
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        if (isConverted(int(j)))
            names << subjects[j].name;
    }
    return names;
}

// The 3+3 mode has a single category. Otherwise each 首选 subject makes one from its name, so 物理
// gives 物理类; without such a subject the list is empty.
QStringList GaokaoSettings::categories() const
{
    if (mode == GaokaoMode::Elective)
        return {QStringLiteral("综合")};
    QStringList names;
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        if (kinds.value(j) == firstKind())
            names << subjects[j].name + QStringLiteral("类");
    }
    return names;
}

bool GaokaoSettings::isConverted(int subject) const
{
    // value() returns a default string for an index out of range, where operator[] would require a
    // valid one.
    const QString kind = kinds.value(subject);
    return kind == secondKind() || kind == electiveKind();
}

// Accepts three shapes: all subjects 必考; exactly two 首选 with at least two 再选; or at least three
// 选考. The sizes are compared first because kinds[j] belongs to subjects[j] throughout.
Status checkSubjectKinds(const SubjectList &subjects, const QStringList &kinds)
{
    if (kinds.size() != subjects.size())
        return Status::failure(QStringLiteral("选科设置的科目与科目设置不符，请重新设置选科！"));
    int first = 0, second = 0, elective = 0;
    for (qsizetype j = 0; j < kinds.size(); ++j) {
        const QString &kind = kinds[j];
        if (kind == firstKind())
            ++first;
        else if (kind == secondKind())
            ++second;
        else if (kind == electiveKind())
            ++elective;
        else if (kind != compulsoryKind())
            return Status::failure(
                QStringLiteral("科目“%1”的类别“%2”不对：只能是必考、首选、再选或选考！").arg(subjects[j].name, kind));
    }
    // Mixed modes are refused first, so each count test below concerns one mode only.
    if ((first > 0 || second > 0) && elective > 0)
        return Status::failure(QStringLiteral("首选、再选（3+1+2）不能与选考（3+3）混用！"));
    // Either kind alone is enough to enter, so four 再选 without a 首选 fail on the count of 首选.
    if (first > 0 || second > 0) {
        if (first != 2)
            return Status::failure(
                QStringLiteral("3+1+2 模式必须恰好有两个首选科目（物理、历史），现在有%1个！").arg(first));
        if (second < 2)
            return Status::failure(QStringLiteral("3+1+2 模式至少要有两个再选科目，现在只有%1个！").arg(second));
    }
    // No 选考 at all passes: a set of 必考 only is what switchGaokaoOff() stores.
    if (elective > 0 && elective < 3)
        return Status::failure(QStringLiteral("3+3 模式至少要有三个选考科目，现在只有%1个！").arg(elective));
    return Status::success();
}

// Resets *out, then fills it table by table. A missing settings table is no error and leaves its
// part at the default, so an exam without these settings loads too.
Status loadGaokaoSettings(Database &db, GaokaoSettings *out)
{
    *out = {};
    if (Status s = loadSubjects(db, &out->subjects); !s)
        return s;
    // Gives each subject a kind before the table is read, so kinds stays as long as subjects even
    // when the table lacks a row for one.
    for (qsizetype j = 0; j < out->subjects.size(); ++j)
        out->kinds << compulsoryKind();
    if (db.tableExists(QStringLiteral("Xkszb"))) {
        RecordSet rows;
        if (Status s = db.query(QStringLiteral("SELECT 科目名称, 科目类别 FROM Xkszb ORDER BY rowid"), {}, &rows); !s)
            return s;
        for (int r = 0; r < rows.rowCount(); ++r) {
            // Rows are matched by name and not by position, so reordered subjects keep their
            // kinds. A row whose subject is no longer in the list has no effect, and a null kind
            // leaves 必考 in place.
            for (qsizetype j = 0; j < out->subjects.size(); ++j) {
                if (out->subjects[j].name == rows.text(r, 0) && !rows.value(r, 1).isNull())
                    out->kinds[j] = rows.text(r, 1);
            }
        }
    }
    // The mode follows from the kinds; 首选 is looked for first and decides if both should occur.
    // With neither, the mode stays as the reset left it.
    if (out->kinds.contains(firstKind()))
        out->mode = GaokaoMode::FirstAndSecond;
    else if (out->kinds.contains(electiveKind()))
        out->mode = GaokaoMode::Elective;
    if (db.tableExists(QStringLiteral("Ffszb"))) {
        RecordSet rows;
        if (Status s = db.query(QStringLiteral("SELECT 等级, 比例, 赋分上限, 赋分下限 FROM Ffszb ORDER BY 序号, rowid"),
                                {}, &rows);
            !s)
            return s;
        // Rounding is needed because a cast alone cuts off: a stored 0.29 times 100 falls just
        // below 29 and would become 28. A stored 12.5 gives 1250.
        for (int r = 0; r < rows.rowCount(); ++r)
            out->grades.append({rows.text(r, 0), int(std::llround(rows.value(r, 1).toDouble() * 100)),
                                rows.value(r, 2).toInt(), rows.value(r, 3).toInt()});
    }
    if (db.tableExists(QStringLiteral("Lbfsxb"))) {
        RecordSet rows;
        if (Status s = db.query(QStringLiteral("SELECT 类别, 线名, 分数 FROM Lbfsxb ORDER BY rowid"), {}, &rows); !s)
            return s;
        // Scores become tenths, so 452.5 turns into 4525.
        for (int r = 0; r < rows.rowCount(); ++r)
            out->lines.append(
                {rows.text(r, 0), rows.text(r, 1), qint64(std::llround(rows.value(r, 2).toDouble() * 10))});
    }
    return Status::success();
}

// One subject marked 首选 or 选考 is enough. 再选 need not be looked for, since checkSubjectKinds()
// accepts it only together with two 首选. A failing query also answers false, so the caller cannot
// tell an error from an ordinary exam.
bool isGaokaoExam(Database &db)
{
    if (!db.tableExists(QStringLiteral("Xkszb")))
        return false;
    RecordSet rows;
    if (!db.query(QStringLiteral("SELECT 1 FROM Xkszb WHERE 科目类别 IN (?, ?) LIMIT 1"), {firstKind(), electiveKind()},
                  &rows)
             .ok())
        return false;
    return rows.rowCount() > 0;
}

// Expects one kind for each subject, in the order of the subject settings. The check comes before
// the transaction, so a bad list leaves the stored kinds untouched.
Status replaceSubjectKinds(Database &db, const QStringList &kinds)
{
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    if (Status s = checkSubjectKinds(subjects, kinds); !s)
        return s;
    // Emptying and refilling belong in one transaction: a failing insert returns before commit()
    // with only part of the kinds written.
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = recreateTable(db, subjectCategoryLayout()); !s)
        return s;
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        if (Status s = db.exec(QStringLiteral("INSERT INTO Xkszb (科目名称, 科目类别) VALUES (?, ?)"),
                               {subjects[j].name, kinds[j]});
            !s)
            return s;
    }
    return tx.commit();
}

// Reads texts such as A:15:100:86 into the grade A with 1500 hundredths, upper 100 and lower 86,
// then checks the list as a whole. When a text fails, *out holds the rules read before it, so use
// it only on success.
Status parseGradeRules(const QStringList &texts, QList<GradeRule> *out)
{
    out->clear();
    for (const QString &text : texts) {
        const QStringList parts = text.split(QLatin1Char(':'));
        GradeRule rule;
        bool upperOk = false, lowerOk = false;
        if (parts.size() == 4) {
            rule.grade = parts[0].trimmed();
            rule.upper = parts[2].toInt(&upperOk);
            rule.lower = parts[3].toInt(&lowerOk);
        }
        // The count of parts is tested first again, so that parts[1] is not read from a text with
        // too few parts.
        if (parts.size() != 4 || !parsePercentHundredths(parts[1], &rule.percentHundredths) || !upperOk || !lowerOk)
            return Status::failure(
                QStringLiteral("“%1”写法不对：应写成 等级:比例:赋分上限:赋分下限，如 A:15:100:86").arg(text));
        out->append(rule);
    }
    return checkGradeRules(*out);
}

// Requires at least one grade, unlike names of one to four characters, shares above zero, value
// ranges within 0 to 1000, and shares that add up to exactly 100.
Status checkGradeRules(const QList<GradeRule> &grades)
{
    if (grades.isEmpty())
        return Status::failure(QStringLiteral("赋分设置至少要有一个等级！"));
    QSet<QString> seen;
    int total = 0;
    for (qsizetype i = 0; i < grades.size(); ++i) {
        const GradeRule &g = grades[i];
        const QString where = QStringLiteral("第%1个等级“%2”").arg(i + 1).arg(g.grade);
        if (g.grade.isEmpty() || g.grade.size() > 4)
            return Status::failure(where + QStringLiteral("的名称应为一到四个字符！"));
        if (seen.contains(g.grade))
            return Status::failure(where + QStringLiteral("重复了！"));
        seen.insert(g.grade);
        if (g.percentHundredths <= 0)
            return Status::failure(where + QStringLiteral("的比例应大于 0！"));
        // Equal limits are allowed, as the presets with a single value per grade need them.
        if (g.lower < 0 || g.upper > 1000 || g.upper < g.lower)
            return Status::failure(where + QStringLiteral("的赋分上限应不小于赋分下限，且在 0 到 1000 之间！"));
        total += g.percentHundredths;
    }
    // Exact because whole hundredths are added: 1500 + 3500 + 3500 + 1300 + 200 = 10000. With
    // decimal percentages, rounding errors could make a correct list fail.
    if (total != 10000)
        return Status::failure(
            QStringLiteral("各等级的比例之和应恰好为 100，现在是 %1！").arg(QString::number(total / 100.0, 'f', 2)));
    return Status::success();
}

// Stores the list as given, highest grade first in the presets, and replaces all earlier rules.
Status replaceGradeRules(Database &db, const QList<GradeRule> &grades)
{
    if (Status s = checkGradeRules(grades); !s)
        return s;
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = recreateTable(db, gradeRuleLayout()); !s)
        return s;
    for (qsizetype i = 0; i < grades.size(); ++i) {
        const GradeRule &g = grades[i];
        // 序号 counts from 1 in list order, and loading sorts by it. Dividing by 100.0 keeps the
        // decimals, so 1250 is stored as 12.5; an integer division would give 12.
        if (Status s = db.exec(QStringLiteral("INSERT INTO Ffszb (序号, 等级, 比例, 赋分上限, 赋分下限) "
                                              "VALUES (?, ?, ?, ?, ?)"),
                               {int(i + 1), g.grade, g.percentHundredths / 100.0, g.upper, g.lower});
            !s)
            return s;
    }
    return tx.commit();
}

// Each name here needs its case in gradePreset(); setGaokaoMode() offers this list when a scheme
// is unknown.
QStringList gradePresetNames()
{
    return {QStringLiteral("3+1+2"), QStringLiteral("山东"), QStringLiteral("浙江"),
            QStringLiteral("北京"),  QStringLiteral("天津"), QStringLiteral("上海")};
}

// Returns nothing for an unknown name. The shares of each preset must add up to 100 and be as many
// as its grade names, since replaceGradeRules() checks the sum and singleValueGrades() pairs the
// two lists by position.
std::optional<QList<GradeRule>> gradePreset(const QString &name)
{
    if (name == QLatin1String("3+1+2"))
        return QList<GradeRule>{{QStringLiteral("A"), 1500, 100, 86},
                                {QStringLiteral("B"), 3500, 85, 71},
                                {QStringLiteral("C"), 3500, 70, 56},
                                {QStringLiteral("D"), 1300, 55, 41},
                                {QStringLiteral("E"), 200, 40, 30}};
    if (name == QStringLiteral("山东"))
        return QList<GradeRule>{{QStringLiteral("A"), 300, 100, 91}, {QStringLiteral("B+"), 700, 90, 81},
                                {QStringLiteral("B"), 1600, 80, 71}, {QStringLiteral("C+"), 2400, 70, 61},
                                {QStringLiteral("C"), 2400, 60, 51}, {QStringLiteral("D+"), 1600, 50, 41},
                                {QStringLiteral("D"), 700, 40, 31},  {QStringLiteral("E"), 300, 30, 21}};
    // A1 to D5 and a single E make the 21 names shared by the 北京 and 天津 presets.
    const QStringList abcde =
        lettered({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}, 5) +
        QStringList{QStringLiteral("E")};
    if (name == QStringLiteral("浙江")) {
        QStringList numbers;
        for (int i = 1; i <= 21; ++i)
            numbers << QString::number(i);
        return singleValueGrades(numbers, {1, 2, 3, 4, 5, 6, 7, 8, 7, 7, 7, 7, 7, 7, 6, 5, 4, 3, 2, 1, 1}, 100);
    }
    if (name == QStringLiteral("北京"))
        return singleValueGrades(abcde, {1, 2, 3, 4, 5, 7, 8, 9, 8, 8, 7, 6, 6, 6, 5, 4, 4, 3, 2, 1, 1}, 100);
    if (name == QStringLiteral("天津"))
        return singleValueGrades(abcde, {2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 6, 6, 6, 6, 6, 5, 4, 3, 1, 1, 1}, 100);
    if (name == QStringLiteral("上海"))
        return singleValueGrades({QStringLiteral("A+"), QStringLiteral("A"), QStringLiteral("A-"), QStringLiteral("B+"),
                                  QStringLiteral("B"), QStringLiteral("B-"), QStringLiteral("C+"), QStringLiteral("C"),
                                  QStringLiteral("C-"), QStringLiteral("D"), QStringLiteral("E")},
                                 {5, 10, 10, 10, 10, 10, 10, 10, 10, 10, 5}, 70);
    return std::nullopt;
}

// Adds or changes the line when a score is given, and deletes it when there is none; deleting a
// line that does not exist also succeeds. The category must be one that the current subject kinds
// produce, so the kinds have to be set first.
Status setCategoryLine(Database &db, const QString &category, const QString &name, std::optional<qint64> tenths)
{
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(db, &settings); !s)
        return s;
    if (settings.mode == GaokaoMode::Off)
        return Status::failure(QStringLiteral("本次考试还没有选科设置（不分科），不能设置类别分数线！"));
    if (!settings.categories().contains(category))
        return Status::failure(QStringLiteral("类别“%1”不对：本次考试的类别是%2！")
                                   .arg(category, settings.categories().join(QStringLiteral("、"))));
    // Trimming serves only the test for emptiness; the name is looked up and stored as given.
    if (name.trimmed().isEmpty() || name.size() > 10)
        return Status::failure(QStringLiteral("线名应为一到十个字符！"));
    // In tenths, so the limit 10000 stands for 1000 points, itself allowed.
    if (tenths && (*tenths < 0 || *tenths > 10000))
        return Status::failure(QStringLiteral("分数线应在 0 到 1000 之间！"));
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = ensureTable(db, categoryLineLayout()); !s)
        return s;
    if (tenths) {
        // A line keeps its place when its score changes.
        RecordSet found;
        // Loading orders the lines by rowid, which an UPDATE keeps, while deleting and inserting
        // again could move the line to the end.
        if (Status s = db.query(QStringLiteral("SELECT rowid FROM Lbfsxb WHERE 类别 = ? AND 线名 = ?"),
                                {category, name}, &found);
            !s)
            return s;
        const QVariant score = double(*tenths) / 10.0;
        const Status s = found.rowCount() > 0
                             ? db.exec(QStringLiteral("UPDATE Lbfsxb SET 分数 = ? WHERE 类别 = ? AND 线名 = ?"),
                                       {score, category, name})
                             : db.exec(QStringLiteral("INSERT INTO Lbfsxb (类别, 线名, 分数) VALUES (?, ?, ?)"),
                                       {category, name, score});
        if (!s)
            return s;
    } else if (Status s = db.exec(QStringLiteral("DELETE FROM Lbfsxb WHERE 类别 = ? AND 线名 = ?"), {category, name});
               !s) {
        return s;
    }
    return tx.commit();
}

} // namespace tessarin

namespace tessarin {

namespace {

// Keeps the order of names, not that of the subjects, and drops what the exam does not have. The
// usual lists can therefore name more subjects than one exam uses.
QStringList present(const SubjectList &subjects, const QStringList &names)
{
    QStringList found;
    for (const QString &name : names) {
        for (const Subject &s : subjects) {
            if (s.name == name)
                found << name;
        }
    }
    return found;
}

} // namespace

QStringList usualFirstSubjects()
{
    return {QStringLiteral("物理"), QStringLiteral("历史")};
}

QStringList usualSecondSubjects()
{
    // Both 思想政治 and 政治 are listed, so an exam that uses either name is covered.
    return {QStringLiteral("化学"), QStringLiteral("生物"), QStringLiteral("思想政治"), QStringLiteral("政治"),
            QStringLiteral("地理")};
}

QStringList usualElectiveSubjects()
{
    return {QStringLiteral("物理"), QStringLiteral("化学"), QStringLiteral("生物"), QStringLiteral("思想政治"),
            QStringLiteral("政治"), QStringLiteral("历史"), QStringLiteral("地理"), QStringLiteral("技术")};
}

QString convertedKindOf(GaokaoMode mode)
{
    return mode == GaokaoMode::Elective ? electiveKind() : secondKind();
}

// Gives one kind per subject in subject order, the form checkSubjectKinds() expects. Subjects
// outside the usual lists stay 必考, and with the mode Off all of them do.
QStringList usualSubjectKinds(const SubjectList &subjects, GaokaoMode mode)
{
    QStringList kinds;
    for (const Subject &s : subjects) {
        QString kind = compulsoryKind();
        if (mode == GaokaoMode::FirstAndSecond && usualFirstSubjects().contains(s.name))
            kind = firstKind();
        else if (mode == GaokaoMode::FirstAndSecond && usualSecondSubjects().contains(s.name))
            kind = secondKind();
        else if (mode == GaokaoMode::Elective && usualElectiveSubjects().contains(s.name))
            kind = electiveKind();
        kinds << kind;
    }
    return kinds;
}

QString usualGradePreset(GaokaoMode mode)
{
    return mode == GaokaoMode::Elective ? QStringLiteral("山东") : QStringLiteral("3+1+2");
}

// Empty lists stand for the usual subjects the exam has, and an empty scheme for the grade rules
// already stored. Names, kinds and scheme are settled before the transaction opens, so a wrong
// argument changes nothing in the database.
Status setGaokaoMode(Database &db, GaokaoMode mode, const QStringList &first, const QStringList &converted,
                     const QString &scheme)
{
    if (mode == GaokaoMode::Off)
        return switchGaokaoOff(db);
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    QStringList firstNames, convertedNames;
    if (mode == GaokaoMode::FirstAndSecond) {
        firstNames = first.isEmpty() ? present(subjects, usualFirstSubjects()) : first;
        convertedNames = converted.isEmpty() ? present(subjects, usualSecondSubjects()) : converted;
    } else {
        if (!first.isEmpty())
            return Status::failure(QStringLiteral("3+3 模式没有首选科目，请用 --elective 给出选考科目！"));
        convertedNames = converted.isEmpty() ? present(subjects, usualElectiveSubjects()) : converted;
    }
    QStringList kinds;
    for (qsizetype j = 0; j < subjects.size(); ++j)
        kinds << compulsoryKind();
    const QString convertedKind = convertedKindOf(mode);
    // A subject still marked 必考 counts as free. A name given twice in one list, or in both lists,
    // is therefore refused: 物理 as 首选 and again as 再选 fails in the second call.
    const auto assign = [&](const QStringList &names, const QString &kind) -> Status {
        for (const QString &name : names) {
            qsizetype at = -1;
            for (qsizetype j = 0; j < subjects.size(); ++j) {
                if (subjects[j].name == name)
                    at = j;
            }
            if (at < 0)
                return Status::failure(QStringLiteral("科目“%1”不在科目设置中！").arg(name));
            if (kinds[at] != compulsoryKind())
                return Status::failure(QStringLiteral("科目“%1”写了两次！").arg(name));
            kinds[at] = kind;
        }
        return Status::success();
    };
    if (Status s = assign(firstNames, firstKind()); !s)
        return s;
    if (Status s = assign(convertedNames, convertedKind); !s)
        return s;
    // replaceSubjectKinds() checks again, but only once the transaction is open.
    if (Status s = checkSubjectKinds(subjects, kinds); !s)
        return s;
    std::optional<QList<GradeRule>> grades;
    if (!scheme.isEmpty()) {
        grades = gradePreset(scheme);
        if (!grades)
            return Status::failure(QStringLiteral("没有名为“%1”的赋分方案，可选：%2")
                                       .arg(scheme, gradePresetNames().join(QStringLiteral("、"))));
    } else {
        GaokaoSettings current;
        if (Status s = loadGaokaoSettings(db, &current); !s)
            return s;
        // Stored rules survive a change of mode; grades then stays empty and the table is not
        // rewritten. Only an exam without rules gets the usual preset of the mode.
        if (current.grades.isEmpty())
            grades = gradePreset(usualGradePreset(mode));
    }
    // The two replacing functions open their own Transaction inside this one, so Transaction must
    // allow nesting.
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = replaceSubjectKinds(db, kinds); !s)
        return s;
    if (grades) {
        if (Status s = replaceGradeRules(db, *grades); !s)
            return s;
    }
    return tx.commit();
}

// Turns the exam back by storing 必考 for each subject, which loads as neither 3+1+2 nor 3+3. Grade
// rules and category lines are not touched, so setGaokaoMode() finds the old rules when the mode
// is switched on again.
Status switchGaokaoOff(Database &db)
{
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    QStringList kinds;
    for (qsizetype j = 0; j < subjects.size(); ++j)
        kinds << compulsoryKind();
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = replaceSubjectKinds(db, kinds); !s)
        return s;
    // The results go under the same outer transaction as the kinds, so that figures of a mode no
    // longer set do not stay behind.
    for (const GaokaoResultTable &t : gaokaoResultTables()) {
        if (Status s = db.dropTableIfExists(t.name); !s)
            return s;
    }
    return tx.commit();
}

} // namespace tessarin
