/*
 * Keeps the two settings lists, Fdxsb and Zffdfsb, and builds the tables derived from them.
 * Coefficients lead to Fdb, whose scores then name the columns of the per-subject count tables, so
 * Fdb has to be built first; points lead straight to Zffdfstjb and XZffdfstjb. Generated tables do
 * not follow later edits of a list: they keep their old bands until they are built again. Each
 * build function validates its settings before it opens its transaction, so a refused setting
 * changes no table there. The load functions fill their output only on success.
 */
#include "stats/BandSettings.h"

#include "store/Database.h"
#include "store/DigitText.h"
#include "store/SqlIdentifier.h"
#include "store/Subjects.h"
#include "store/TableLayout.h"

#include <QSet>

namespace tessarin {

namespace {

// Shared by addTotalBandPoint and totalBandPointRefusalTitle, which recognises this refusal by
// comparing the message text.
const QString kNoSubjectsForPoints = QStringLiteral("你还没有输入考试科目！");

// The last entry of a settings list (highest 分段号): its number and value.
struct LastEntry
{
    // Stays false for an empty list; the add functions then start at number 1 with their own upper
    // limit.
    bool exists = false;
    int number = 0;
    // Left as a variant because the coefficients are read from it as text and the points as a
    // number.
    QVariant value;
};

// Sorts descending and takes one row, with rowid settling equal numbers, so the entry found is the
// one the load functions return last.
Status readLastEntry(Database &db, const QString &table, const QString &valueColumn, LastEntry *last)
{
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT 分段号, %1 FROM %2 ORDER BY 分段号 DESC, rowid DESC LIMIT 1")
                                .arg(quoteIdentifier(valueColumn), quoteIdentifier(table)),
                            {}, &rows);
        !s)
        return s;
    *last = {};
    if (!rows.isEmpty()) {
        last->exists = true;
        last->number = rows.value(0, 0).toInt();
        last->value = rows.value(0, 1);
    }
    return Status::success();
}

// Empties the table and enters the texts one by one through `add`, so a replaced list passes the
// same rules as single entries. Leaving before the commit abandons the deletion together with the
// entries already added. An empty `texts` simply clears the list.
Status replaceEntries(Database &db, const QString &table, const QStringList &texts, int *refusedIndex,
                      Status (*add)(Database &, const QString &, int *))
{
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    // Deleting first matters: the first text is then checked against the starting limit instead of
    // the old last entry, and numbering begins at 1 again.
    if (Status s = db.exec(QStringLiteral("DELETE FROM ") + quoteIdentifier(table)); !s)
        return s;
    for (int i = 0; i < texts.size(); ++i) {
        if (Status s = add(db, texts[i], nullptr); !s) {
            // Set for whatever makes `add` fail, a database error included; it stays untouched
            // when the deletion or the commit fails.
            if (refusedIndex)
                *refusedIndex = i;
            return s;
        }
    }
    return tx.commit();
}

// Band column names must differ from one another (the store ignores case and
// so does the comparison); equal boundaries can make two names alike.
QString firstDuplicate(const QStringList &names)
{
    // Holds lower-cased names, while the name returned keeps its own spelling for the message. An
    // empty result means that all names differ.
    QSet<QString> seen;
    for (const QString &n : names) {
        if (seen.contains(n.toLower()))
            return n;
        seen.insert(n.toLower());
    }
    return {};
}

// A band lies between two neighbouring boundaries, so n entries give n-1 bands and fewer than two
// give none. `what` names the setting in the message.
Status requireTwo(int count, const QString &what)
{
    if (count == 0)
        return Status::failure(QStringLiteral("没有设置%1，不能生成分数段！").arg(what));
    if (count == 1)
        return Status::failure(QStringLiteral("只设置了一个%1，一个%1构不成分数段！请至少设置两个%1。").arg(what));
    return Status::success();
}

// Puts one integer column per band after the fixed columns of `head`, in band order.
TableLayout countTableLayout(const QString &name, const QString &head, const QStringList &bands)
{
    TableLayout layout = TableLayout::parse(name, head);
    for (const QString &band : bands)
        layout.columns.append({band, QStringLiteral("integer")});
    return layout;
}

} // namespace

// ---------------------------------------------------------------- stored settings

Status loadBandCoefficients(Database &db, QStringList *coefficients)
{
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT 分段系数 FROM Fdxsb ORDER BY 分段号, rowid"), {}, &rows); !s)
        return s;
    QStringList loaded;
    // The text is kept because it also becomes part of an Fdb column name; buildBandScoreTable
    // converts it to a number for the arithmetic.
    for (int i = 0; i < rows.rowCount(); ++i)
        loaded << rows.text(i, 0).trimmed();
    *coefficients = loaded;
    return Status::success();
}

Status loadTotalBandPoints(Database &db, QList<int> *points)
{
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT 分段分数 FROM Zffdfsb ORDER BY 分段号, rowid"), {}, &rows); !s)
        return s;
    QList<int> loaded;
    for (int i = 0; i < rows.rowCount(); ++i) {
        // One missing value refuses the whole list, since toInt would turn it into a boundary of
        // 0.
        if (rows.value(i, 0).isNull())
            return Status::failure(QStringLiteral("没有分段分数，设置完分段分段分数后再进行此操！"));
        loaded << rows.value(i, 0).toInt();
    }
    *points = loaded;
    return Status::success();
}

Status addBandCoefficient(Database &db, const QString &text, int *number)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return Status::failure(QStringLiteral("分段系数不能为空！"));
    // The entry box takes at most three digits.
    if (!isDigitText(typed) || typed.size() > 3 || typed.toInt() > 100)
        return Status::failure(QStringLiteral("分段系数只能是 0 到 100 之间的数！"));
    const int value = typed.toInt();

    LastEntry last;
    if (Status s = readLastEntry(db, QStringLiteral("Fdxsb"), QStringLiteral("分段系数"), &last); !s)
        return s;
    // One past the highest number, so gaps are not refilled: after deleting 2 from 1, 2, 3 the
    // next entry is 4. Deleting the last entry does free its number.
    const int newNumber = last.exists ? last.number + 1 : 1;
    // An exclusive limit: 101 lets the first coefficient be 100, and after a stored 60 the next
    // may be at most 59. Once 0 is stored nothing can follow it.
    const int limit = last.exists ? last.value.toString().trimmed().toInt() : 101;
    if (value >= limit)
        return Status::failure(QStringLiteral("分段系数只能由大到小输入！"));

    if (Status s = db.exec(QStringLiteral("INSERT INTO Fdxsb(分段号, 分段系数) VALUES(?, ?)"), {newNumber, typed}); !s)
        return s;
    if (number)
        *number = newNumber;
    return Status::success();
}

// Removing an entry keeps the rest strictly decreasing. Fdb is not touched, so its column count
// differs from the coefficient count until it is generated again, which countSubjectBandsFrom
// refuses.
Status deleteBandCoefficient(Database &db, int number)
{
    return db.exec(QStringLiteral("DELETE FROM Fdxsb WHERE 分段号 = ?"), {number});
}

Status replaceBandCoefficients(Database &db, const QStringList &texts, int *refusedIndex)
{
    return replaceEntries(db, QStringLiteral("Fdxsb"), texts, refusedIndex, &addBandCoefficient);
}

Status addTotalBandPoint(Database &db, const QString &text, int *number)
{
    // The sum over an empty Kmszb is NULL, which is how missing subjects are noticed. This comes
    // before the checks of the text, so that notice takes precedence over an empty or malformed
    // entry.
    const QVariant fullSum = [&] {
        RecordSet rows;
        if (!db.query(QStringLiteral("SELECT sum(科目满分) FROM Kmszb"), {}, &rows) || rows.isEmpty())
            return QVariant();
        return rows.value(0, 0);
    }();
    if (fullSum.isNull())
        return Status::failure(kNoSubjectsForPoints);

    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return Status::failure(QStringLiteral("分段分数不能为空！"));
    if (!isDigitText(typed))
        return Status::failure(QStringLiteral("分段分数只能由数字 0 到 9 组成！"));

    LastEntry last;
    if (Status s = readLastEntry(db, QStringLiteral("Zffdfsb"), QStringLiteral("分段分数"), &last); !s)
        return s;
    const int newNumber = last.exists ? last.number + 1 : 1;
    // Also exclusive, hence the + 1: with full marks summing to 750 the first point may be 750 but
    // not 751. After a stored 700 the next may be at most 699.
    const qint64 limit = last.exists ? last.value.toLongLong() : fullSum.toLongLong() + 1;
    // More than nine digits is beyond any total, and beyond what toLongLong reads safely.
    if (typed.size() > 9 || typed.toLongLong() >= limit)
        return Status::failure(QStringLiteral("分段分数最大不能大于总分：") + fullSum.toString() +
                               QStringLiteral("分，\r\n\r\n而且只能由大到小输入！"));

    if (Status s =
            db.exec(QStringLiteral("INSERT INTO Zffdfsb(分段号, 分段分数) VALUES(?, ?)"), {newNumber, typed.toInt()});
        !s)
        return s;
    if (number)
        *number = newNumber;
    return Status::success();
}

Status deleteTotalBandPoint(Database &db, int number)
{
    return db.exec(QStringLiteral("DELETE FROM Zffdfsb WHERE 分段号 = ?"), {number});
}

Status replaceTotalBandPoints(Database &db, const QStringList &texts, int *refusedIndex)
{
    return replaceEntries(db, QStringLiteral("Zffdfsb"), texts, refusedIndex, &addTotalBandPoint);
}

QString totalBandPointRefusalTitle(const Status &refusal)
{
    return refusal.message() == kNoSubjectsForPoints ? QStringLiteral("分段分数设置提示") : QStringLiteral("对不起！");
}

// ---------------------------------------------------------------- generated tables

QString bandScoreColumnName(const QString &coefficient)
{
    return coefficient + QChar(0xFF05);
}

// Boundaries 100, 75, 60 give "含100—75含" and "75—60含": only the first band includes its upper end,
// so a score of 75 belongs to the first band alone. Fewer than two boundaries give an empty list.
// countSubjectBandsFrom compares these names with the stored columns, so after a change of format
// existing count tables are refused until they are rebuilt.
QStringList bandColumnNames(const QList<int> &boundaries)
{
    const QChar dash(0x2014);
    QStringList names;
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        const QString band =
            QString::number(boundaries[i]) + dash + QString::number(boundaries[i + 1]) + QStringLiteral("含");
        names << (i == 0 ? QStringLiteral("含") + band : band);
    }
    return names;
}

QString subjectBandTableName(const QString &subject)
{
    return subject + QStringLiteral("单科分段人数表");
}

// Relies on the column order buildBandScoreTable creates: the subject first, then one score per
// coefficient. A single NULL score fails the whole load.
Status loadBandScores(Database &db, QList<SubjectBandScores> *rows)
{
    if (!db.tableExists(QStringLiteral("Fdb")))
        return Status::failure(
            QStringLiteral("没有分段分数，设置完分段系数后要按“确定”按钮以生成相应的各科各分数段分数！"));
    RecordSet table;
    if (Status s = db.query(QStringLiteral("SELECT * FROM Fdb ORDER BY rowid"), {}, &table); !s)
        return s;
    QList<SubjectBandScores> loaded;
    for (int i = 0; i < table.rowCount(); ++i) {
        SubjectBandScores row{table.text(i, 0), {}};
        for (int k = 1; k < table.columnCount(); ++k) {
            if (table.value(i, k).isNull())
                return Status::failure(
                    QStringLiteral("没有分段分数，设置完分段系数后要按“确定”按钮以生成相应的各科各分数段分数！"));
            row.scores << table.value(i, k).toInt();
        }
        loaded << row;
    }
    *rows = loaded;
    return Status::success();
}

Status buildBandScoreTable(Database &db)
{
    QStringList coefficients;
    if (Status s = loadBandCoefficients(db, &coefficients); !s)
        return s;
    if (Status s = requireTwo(int(coefficients.size()), QStringLiteral("分段系数")); !s)
        return s;
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;

    TableLayout layout = TableLayout::parse(QStringLiteral("Fdb"), QStringLiteral("科目 varchar(10)"));
    for (const QString &c : coefficients)
        layout.columns.append({bandScoreColumnName(c), QStringLiteral("integer")});
    // The check covers the finished column names, so equal coefficients are reported by name here
    // rather than as a failed table creation.
    if (const QString dup = firstDuplicate(layout.columnNames()); !dup.isEmpty())
        return Status::failure(QStringLiteral("分段系数“%1”重复了，请删除重复的分段系数！").arg(dup));

    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = recreateTable(db, layout); !s)
        return s;
    // One placeholder per column. The INSERT names no columns, so the values must follow the
    // layout: the subject, then the scores in coefficient order.
    QStringList placeholders(layout.columns.size(), QStringLiteral("?"));
    Status status;
    Statement insert =
        db.prepare(QStringLiteral("INSERT INTO Fdb VALUES(%1)").arg(placeholders.join(QLatin1Char(','))), &status);
    if (!status)
        return status;
    for (const Subject &subject : subjects) {
        QVariantList values{subject.name};
        // Whole numbers throughout, so a half (75 % of 150 = 112.5) is exact
        // and rounds up to 113.
        for (const QString &c : coefficients) {
            // Widened before multiplying so that the product cannot overflow int.
            const qint64 product = qint64(c.toInt()) * subject.full;
            // Adding 50 before the truncating division rounds to the nearest whole mark: 47 % of
            // 120 gives 5640, then 5690 / 100 = 56. Negative products are negated first so that
            // halves round away from zero on that side too.
            values << (product >= 0 ? (product + 50) / 100 : -((-product + 50) / 100));
        }
        if (Status s = insert.execute(values); !s)
            return s;
    }
    return tx.commit();
}

Status buildSubjectBandCountTables(Database &db)
{
    QList<SubjectBandScores> bandScores;
    if (Status s = loadBandScores(db, &bandScores); !s)
        return s;
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;

    // All layouts are collected and checked before the first table is recreated, so a problem with
    // the last subject is found while every count table is still intact.
    QList<TableLayout> layouts;
    for (const Subject &subject : subjects) {
        // Matched by name, not position, because the subjects may have changed since Fdb was
        // generated. Fdb rows of subjects no longer listed are ignored.
        const auto row = std::find_if(bandScores.cbegin(), bandScores.cend(),
                                      [&](const SubjectBandScores &r) { return r.subject == subject.name; });
        if (row == bandScores.cend())
            return Status::failure(
                QStringLiteral("科目“%1”没有分段分数，请按“确　定”按钮重新生成各科分段分数！").arg(subject.name));
        if (Status s = requireTwo(int(row->scores.size()), QStringLiteral("分段系数")); !s)
            return s;
        const QStringList bands = bandColumnNames(row->scores);
        // Rounding can merge close coefficients: with full marks of 10, the coefficients 14, 13,
        // 12 and 11 all give 1, and the band "1—1含" appears twice.
        if (const QString dup = firstDuplicate(bands); !dup.isEmpty())
            return Status::failure(QStringLiteral("科目“%1”有两个分数段都是“%2”，分段系数相差太小！请调整分段系数。")
                                       .arg(subject.name, dup));
        // These six columns must match kHead in BandCounts.cpp in name and order, because counting
        // compares the complete column list.
        layouts << countTableLayout(subjectBandTableName(subject.name),
                                    QStringLiteral("学校 varchar(10),班级 varchar(5),任课教师 varchar(6),"
                                                   "学生基数 integer,参评人数 integer,参考人数 integer"),
                                    bands);
    }

    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    for (const TableLayout &layout : layouts) {
        if (Status s = recreateTable(db, layout); !s)
            return Status::failure(QStringLiteral("建立表 %1 失败：%2").arg(layout.name, s.message()));
    }
    return tx.commit();
}

// The outer transaction spans both steps, so that a failure in the count tables does not leave a
// new Fdb beside old count tables. The order is fixed, as the second step reads the Fdb written by
// the first.
Status generateSubjectBandTables(Database &db)
{
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = buildBandScoreTable(db); !s)
        return s;
    if (Status s = buildSubjectBandCountTables(db); !s)
        return s;
    return tx.commit();
}

Status buildTotalBandCountTables(Database &db)
{
    QList<int> points;
    if (Status s = loadTotalBandPoints(db, &points); !s)
        return s;
    if (Status s = requireTwo(int(points.size()), QStringLiteral("总分分段分数")); !s)
        return s;
    const QStringList bands = bandColumnNames(points);
    if (const QString dup = firstDuplicate(bands); !dup.isEmpty())
        return Status::failure(QStringLiteral("总分分数段“%1”重复了，请删除重复的分段分数！").arg(dup));

    // Both tables get the same band columns; the first is laid out per class with its 班主任, the
    // second per school without class columns.
    const QList<TableLayout> layouts{
        countTableLayout(QStringLiteral("Zffdfstjb"),
                         QStringLiteral("学校 varchar(10),班级 varchar(5),班主任 varchar(6),"
                                        "学生基数 integer,参评人数 integer,参考人数 integer"),
                         bands),
        countTableLayout(QStringLiteral("XZffdfstjb"),
                         QStringLiteral("学校 varchar(10),学生基数 integer,参评人数 integer,参考人数 integer"), bands),
    };
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    for (const TableLayout &layout : layouts) {
        if (Status s = recreateTable(db, layout); !s)
            return Status::failure(QStringLiteral("建立表 %1 失败：%2").arg(layout.name, s.message()));
    }
    return tx.commit();
}

Status readBandTableState(Database &db, BandTableState *state)
{
    BandTableState read;
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT count(*) FROM Fdxsb"), {}, &rows); !s)
        return s;
    read.coefficientCount = rows.value(0, 0).toInt();
    read.bandScoreTableExists = db.tableExists(QStringLiteral("Fdb"));
    // The subtracted column is 科目, which leaves a number comparable with coefficientCount: an Fdb
    // of six columns was made from five coefficients. Without Fdb the count stays 0.
    if (read.bandScoreTableExists)
        read.bandScoreColumnCount = int(db.columnNames(QStringLiteral("Fdb")).size()) - 1;
    *state = read;
    return Status::success();
}

} // namespace tessarin
