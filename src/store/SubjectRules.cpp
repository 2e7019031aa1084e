/*
 * Checks subject names, marks and whole lists before they shape tables, and computes thresholds
 * from percentages. The checks build on each other: a list check runs the name check against the
 * earlier names and then the number check for each subject, and the first failure is returned with
 * its message. Names are compared through identifierKey(), so they clash here when the database
 * would take them for one column.
 */
#include "store/SubjectRules.h"

#include "store/SubjectSchema.h"
#include "store/TableLayout.h"

namespace tessarin {

namespace {

// The engine compares identifiers with the case of Latin letters folded (and
// only those), so "ab" and "AB" name the same column.
QString identifierKey(const QString &name)
{
    // "Ab1" becomes "ab1"; Chinese and accented letters stay unchanged, which a general
    // lower-casing would not ensure.
    QString key = name;
    for (QChar &c : key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return key;
}

QString describeCharacter(QChar c)
{
    // A control character would be invisible in the message, so its code is shown: a tab appears
    // as U+0009.
    if (c.category() == QChar::Other_Control)
        return QStringLiteral("控制字符 U+%1").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
    return QStringLiteral("“%1”").arg(c);
}

bool isForbiddenCharacter(QChar c)
{
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    return forbidden.contains(c) || c.category() == QChar::Other_Control;
}

int characterCount(const QString &name)
{
    // Counts code points, not QChars: a rare Chinese character stored as a surrogate pair counts
    // once.
    return int(name.toUcs4().size());
}

} // namespace

const QStringList &reservedSubjectColumns()
{
    static const QStringList columns = {
        QStringLiteral("学校"),     QStringLiteral("班级"),     QStringLiteral("考号"),   QStringLiteral("姓名"),
        QStringLiteral("序号"),     QStringLiteral("班主任"),   QStringLiteral("总分"),   QStringLiteral("学生基数"),
        QStringLiteral("参评人数"), QStringLiteral("参考人数"), QStringLiteral("班名次"), QStringLiteral("校名次"),
        QStringLiteral("片名次"),   QStringLiteral("任课教师"),
    };
    return columns;
}

Status validateSubjectName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return Status::failure(QStringLiteral("科目名称不能为空！"));
    // Looks at the untrimmed name and runs before the blank check, so a leading tab is reported as
    // a control character rather than as a space.
    for (const QChar c : name) {
        if (isForbiddenCharacter(c))
            return Status::failure(QStringLiteral("科目名称“%1”含有不能使用的字符%2！科目名称不能含有 : \\ / ? * [ ] "
                                                  "和控制字符。")
                                       .arg(name, describeCharacter(c)));
    }
    if (trimmed != name)
        return Status::failure(QStringLiteral("科目名称“%1”的首尾不能有空格！").arg(name));
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return Status::failure(QStringLiteral("科目名称“%1”不能以单引号开头或结尾！").arg(name));
    if (characterCount(name) > kMaxSubjectNameLength)
        return Status::failure(
            QStringLiteral("科目名称“%1”太长，最多 %2 个字符！").arg(name).arg(kMaxSubjectNameLength));
    const QString key = identifierKey(name);
    // The teacher column can clash when the name does not: "任课" is free, but its column "任课教师" is
    // reserved.
    const QString teacherKey = identifierKey(subjectTeacherColumn(name));
    for (const QString &column : reservedSubjectColumns()) {
        if (identifierKey(column) == key)
            return Status::failure(QStringLiteral("科目名称“%1”与表中的列“%2”重名，请换一个名称！").arg(name, column));
        if (identifierKey(column) == teacherKey)
            return Status::failure(QStringLiteral("科目名称“%1”的任课教师列“%2”与表中的列“%3”重名，请换一个名称！")
                                       .arg(name, subjectTeacherColumn(name), column));
    }
    return Status::success();
}

Status validateSubjectName(const QString &name, const QStringList &otherNames)
{
    if (Status s = validateSubjectName(name); !s)
        return s;
    const QString key = identifierKey(name);
    for (const QString &other : otherNames) {
        // Exact duplicates are tested first, so the next message is left for names that differ in
        // case.
        if (other == name)
            return Status::failure(QStringLiteral("科目名称“%1”重复，科目名称不能重复！").arg(name));
        if (identifierKey(other) == key)
            return Status::failure(
                QStringLiteral("科目名称“%1”与“%2”只有字母大小写不同，数据库会把它们当作同一列，请换一个名称！")
                    .arg(name, other));
        // With "数学" in the list, "数学教师" is refused because it equals that subject's teacher
        // column; the second half catches the same pair entered in the other order.
        if (identifierKey(subjectTeacherColumn(other)) == key ||
            identifierKey(subjectTeacherColumn(name)) == identifierKey(other))
            return Status::failure(
                QStringLiteral("科目名称“%1”与“%2”的任课教师列会混淆，请换一个名称！").arg(name, other));
    }
    return Status::success();
}

Status validateSubjectNumbers(const Subject &subject)
{
    if (subject.full < 1 || subject.full > kMaxFullMarks)
        return Status::failure(
            QStringLiteral("科目“%1”的满分必须在 1 到 %2 之间！").arg(subject.name).arg(kMaxFullMarks));
    for (const double threshold : {subject.excellent, subject.pass}) {
        // The round trip through qint64 drops a fraction, so 127.5 turns into 127, differs and is
        // refused.
        if (threshold != double(qint64(threshold)) || threshold < 0 || threshold > subject.full)
            return Status::failure(
                QStringLiteral("科目“%1”的优秀分数和及格分数必须是 0 到满分之间的整数！").arg(subject.name));
    }
    return Status::success();
}

Status validateSubjectList(const SubjectList &subjects)
{
    if (subjects.size() > kMaxSubjects)
        return Status::failure(
            QStringLiteral("科目有 %1 个，最多只能有 %2 个科目！").arg(subjects.size()).arg(kMaxSubjects));
    // Comparing each name with those before it covers every pair once, because the pair rules work
    // in both directions. The later subject of a clashing pair is the one reported first.
    QStringList earlier;
    for (const Subject &subject : subjects) {
        if (Status s = validateSubjectName(subject.name, earlier); !s)
            return s;
        if (Status s = validateSubjectNumbers(subject); !s)
            return s;
        earlier << subject.name;
    }
    return Status::success();
}

int subjectThreshold(int fullMarks, int percent)
{
    return int(roundHalfAwayFromZero(double(fullMarks) * double(percent) * 0.01, 0));
}

// Nothing is validated here: 120 percent of 100 gives a threshold of 120, which
// validateSubjectNumbers() then refuses.
Subject makeSubject(const QString &name, int fullMarks, int excellentPercent, int passPercent)
{
    Subject subject;
    subject.name = name;
    subject.full = fullMarks;
    subject.excellent = subjectThreshold(fullMarks, excellentPercent);
    subject.pass = subjectThreshold(fullMarks, passPercent);
    return subject;
}

} // namespace tessarin
