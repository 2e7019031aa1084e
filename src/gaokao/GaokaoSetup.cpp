/*
 * Turns the text typed into the grade and line tables into checked values, saves a whole setup,
 * and counts students per 组合. The parsers work on plain cell texts and touch no database; their
 * lists have the types GaokaoSetup holds. Saving runs its checks on kinds and grades before
 * opening the transaction, then writes kinds, grades and lines in that order, because a line is
 * checked against the 类别 the new kinds give. Counting reads Xkb and orders its groups by the
 * stored settings.
 */
#include "gaokao/GaokaoSetup.h"

#include "gaokao/GaokaoTables.h"
#include "gaokao/Selections.h"
#include "store/Database.h"
#include "store/RecordSet.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tessarin {

namespace {

// Expects a mode other than Off, which would read as 3+1+2; saveGaokaoSetup has returned for Off
// before this is reached.
QString modeName(GaokaoMode mode)
{
    return mode == GaokaoMode::Elective ? QStringLiteral("3+3") : QStringLiteral("3+1+2");
}

// The kinds must belong to the chosen mode, and a mode needs its subjects:
// all 必考 under 3+1+2 is refused as checkSubjectKinds refuses too few.
Status checkKindsOfMode(const SubjectList &subjects, GaokaoMode mode, const QStringList &kinds)
{
    const QStringList ofMode = mode == GaokaoMode::Elective ? QStringList{compulsoryKind(), electiveKind()}
                                                            : QStringList{compulsoryKind(), firstKind(), secondKind()};
    // Stopping at the shorter list keeps both indexes valid when the two lengths differ.
    for (qsizetype j = 0; j < kinds.size() && j < subjects.size(); ++j) {
        if (!ofMode.contains(kinds[j]))
            return Status::failure(
                QStringLiteral("科目“%1”的类别“%2”不属于 %3 模式，%3 模式的类别是%4！")
                    .arg(subjects[j].name, kinds[j], modeName(mode), ofMode.join(QStringLiteral("、"))));
    }
    if (Status s = checkSubjectKinds(subjects, kinds); !s)
        return s;
    // Also true for an empty list. Without this test, all 必考 would pass on to replaceSubjectKinds,
    // which takes it as turning 选科 off.
    if (std::all_of(kinds.cbegin(), kinds.cend(), [](const QString &k) { return k == compulsoryKind(); }))
        return Status::failure(mode == GaokaoMode::Elective
                                   ? QStringLiteral("3+3 模式至少要有三个选考科目，现在只有0个！")
                                   : QStringLiteral("3+1+2 模式必须恰好有两个首选科目（物理、历史），现在有0个！"));
    return Status::success();
}

} // namespace

Status parseGradeRows(const QList<QStringList> &rows, QList<GradeRule> *out)
{
    out->clear();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        // A row with too few cells reads as empty text in the missing ones, so short rows need no
        // length check.
        const auto cell = [&](int c) { return row.value(c).trimmed(); };
        const QString where = QStringLiteral("赋分设置第%1行").arg(r + 1);
        GradeRule rule;
        rule.grade = cell(0);
        // "15" becomes 1500 and "0.5" becomes 50, so the sum to 100 can be checked in whole
        // numbers.
        if (!parsePercentHundredths(cell(1), &rule.percentHundredths))
            return Status::failure(
                where + QStringLiteral("的比例“%1”不对：应为 0 到 100 之间、最多两位小数的数！").arg(cell(1)));
        bool upperOk = false, lowerOk = false;
        rule.upper = cell(2).toInt(&upperOk);
        rule.lower = cell(3).toInt(&lowerOk);
        if (!upperOk || !lowerOk)
            return Status::failure(where + QStringLiteral("的赋分上限和赋分下限应为整数！"));
        out->append(rule);
    }
    return checkGradeRules(*out);
}

// Stores tenths, so "512.5" gives 5125; `tenths` is untouched on failure. The range 0 … 1000 is
// left to setCategoryLine.
Status parseLineScore(const QString &text, qint64 *tenths)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    const double scaled = value * 10;
    if (!ok || !std::isfinite(value) || std::abs(scaled - std::round(scaled)) > 1e-6)
        return Status::failure(QStringLiteral("分数“%1”不对：应为最多一位小数的数！").arg(text));
    *tenths = qint64(std::llround(scaled));
    return Status::success();
}

Status parseLineRows(const QList<QStringList> &rows, QList<CategoryLine> *out)
{
    out->clear();
    QSet<QString> seen;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        const auto cell = [&](int c) { return row.value(c).trimmed(); };
        if (cell(0).isEmpty() && cell(1).isEmpty() && cell(2).isEmpty())
            continue;
        // Counts skipped blank rows too, so the number matches the row as typed.
        const QString where = QStringLiteral("分数线第%1行").arg(r + 1);
        CategoryLine line{cell(0), cell(1), 0};
        if (Status s = parseLineScore(cell(2), &line.tenths); !s)
            return Status::failure(where + QStringLiteral("：") + s.message());
        // The line break keeps the two parts apart: without it "ab" with "c" and "a" with "bc"
        // would share a key.
        const QString key = line.category + QLatin1Char('\n') + line.name;
        if (seen.contains(key))
            return Status::failure(where + QStringLiteral("：%1的“%2”写了两次！").arg(line.category, line.name));
        seen.insert(key);
        out->append(line);
    }
    return Status::success();
}

Status saveGaokaoSetup(Database &db, const GaokaoSetup &setup)
{
    if (setup.mode == GaokaoMode::Off)
        return switchGaokaoOff(db);
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    if (subjects.isEmpty())
        return Status::failure(QStringLiteral("你还没有设置科目！"));
    if (Status s = checkKindsOfMode(subjects, setup.mode, setup.kinds); !s)
        return s;
    if (Status s = checkGradeRules(setup.grades); !s)
        return s;
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = replaceSubjectKinds(db, setup.kinds); !s)
        return s;
    if (Status s = replaceGradeRules(db, setup.grades); !s)
        return s;
    // setCategoryLine replaces only a line of the same name, so the table is emptied first or
    // lines dropped from the setup would remain.
    if (Status s = recreateTable(db, categoryLineLayout()); !s)
        return s;
    for (qsizetype i = 0; i < setup.lines.size(); ++i) {
        const CategoryLine &line = setup.lines[i];
        // The score is passed as a filled optional, so 0 sets a line at 0 and does not remove it.
        if (Status s = setCategoryLine(db, line.category, line.name, line.tenths); !s)
            return Status::failure(QStringLiteral("分数线第%1行：").arg(i + 1) + s.message());
    }
    return tx.commit();
}

Status countCombinations(Database &db, QList<CombinationCount> *out)
{
    out->clear();
    if (!db.tableExists(QStringLiteral("Xkb")))
        return Status::success();
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(db, &settings); !s)
        return s;
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT 类别, 组合, count(*) FROM Xkb GROUP BY 类别, 组合"), {}, &rows); !s)
        return s;
    for (int r = 0; r < rows.rowCount(); ++r)
        out->append({rows.text(r, 0), rows.text(r, 1), rows.value(r, 2).toInt()});
    // A 类别 the settings no longer have goes last; equal counts list their
    // 组合 in subject order (物化生 before 物化地), one the settings no longer
    // read after those.
    const QStringList order = settings.categories();
    const auto place = [&](const QString &category) {
        const qsizetype at = order.indexOf(category);
        // An unknown 类别 gets the place one past the last known one.
        return at < 0 ? order.size() : at;
    };
    const auto subjectsOf = [&](const QString &combination) {
        Selection selection;
        if (!parseSelection(settings, combination, &selection))
            selection.chosen.assign(1, int(settings.subjects.size()));
        return selection.chosen;
    };
    std::stable_sort(out->begin(), out->end(), [&](const CombinationCount &a, const CombinationCount &b) {
        if (place(a.category) != place(b.category))
            return place(a.category) < place(b.category);
        if (a.students != b.students)
            return a.students > b.students;
        const std::vector<int> left = subjectsOf(a.combination), right = subjectsOf(b.combination);
        if (left != right)
            return left < right;
        return a.combination < b.combination;
    });
    return Status::success();
}

} // namespace tessarin
