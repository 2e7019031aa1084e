/*
 * Stores, checks and reads the settings of the quality analysis: three whole-number parameters in
 * Zlcsb and the admission lines in Sxfsb. Typed text is checked before it is written, and
 * loadQualitySettings checks the stored values again before it hands them on. The functions that
 * add rows open a Transaction and call ensureQualitySettingsTables inside it, so the tables come
 * into being on first use; deleteCutLine and the readers accept a missing table without an error.
 */
#include "quality/QualitySettings.h"

#include "store/Database.h"
#include "store/DigitText.h"
#include "store/TableLayout.h"

namespace tessarin {

namespace {

// The SQL texts below spell these two table names out again, so a new name has to be changed there
// too.
const QString kSettingsTable = QStringLiteral("Zlcsb");
const QString kLinesTable = QStringLiteral("Sxfsb");

// A parameter: its stored name, default and the whole numbers it may take.
struct Parameter
{
    QString name;
    int defaultValue;
    int lowest;
    int highest;
    int QualitySettings::*field;
};

// The order is fixed: the name functions and storeQualityParameters pick entries by index.
const QList<Parameter> &parameters()
{
    static const QList<Parameter> list{
        {QStringLiteral("低分比例"), 40, 1, 100, &QualitySettings::lowPercent},
        {QStringLiteral("区分比例"), 27, 1, 50, &QualitySettings::groupPercent},
        {QStringLiteral("临界分差"), 10, 1, 999, &QualitySettings::margin},
    };
    return list;
}

QString rangeMessage(const Parameter &p)
{
    return QStringLiteral("%1只能是 %2 到 %3 之间的整数！").arg(p.name).arg(p.lowest).arg(p.highest);
}

// A typed parameter: digits only, within its range.
Status parseParameter(const Parameter &p, const QString &text, int *value)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return Status::failure(QStringLiteral("%1不能为空！").arg(p.name));
    // The length test comes before the conversions and keeps them small; leading zeros pass within
    // it, so 0040 is read as 40 while 00040 is refused.
    if (!isDigitText(typed) || typed.size() > 4 || typed.toInt() < p.lowest || typed.toInt() > p.highest)
        return Status::failure(rangeMessage(p));
    *value = typed.toInt();
    return Status::success();
}

TableLayout settingsLayout()
{
    return TableLayout::parse(kSettingsTable, QStringLiteral("参数 varchar(10),值 numeric"));
}

TableLayout linesLayout()
{
    return TableLayout::parse(kLinesTable, QStringLiteral("序号 integer,名称 varchar(10),分数 numeric"));
}

Status fullMarksSum(Database &db, QVariant *sum)
{
    RecordSet rows;
    // sum() over no rows still gives one row, holding NULL, which addCutLine reads as no subjects
    // entered.
    if (Status s = db.query(QStringLiteral("SELECT sum(科目满分) FROM Kmszb"), {}, &rows); !s)
        return s;
    *sum = rows.isEmpty() ? QVariant() : rows.value(0, 0);
    return Status::success();
}

Status renumberLines(Database &db)
{
    return db.exec(QStringLiteral("UPDATE Sxfsb SET 序号 = (SELECT count(*) FROM Sxfsb o "
                                  "WHERE o.序号 < Sxfsb.序号 OR (o.序号 = Sxfsb.序号 AND o.rowid <= Sxfsb.rowid))"));
}

} // namespace

QString lowPercentName()
{
    return parameters()[0].name;
}

QString groupPercentName()
{
    return parameters()[1].name;
}

QString marginName()
{
    return parameters()[2].name;
}

Status ensureQualitySettingsTables(Database &db)
{
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (!db.tableExists(kSettingsTable)) {
        if (Status s = db.exec(settingsLayout().createSql()); !s)
            return s;
        // Defaults go in only along with a new table, so values already stored are not
        // overwritten, and a parameter missing from an existing table is not added.
        for (const Parameter &p : parameters()) {
            if (Status s =
                    db.exec(QStringLiteral("INSERT INTO Zlcsb(参数, 值) VALUES(?, ?)"), {p.name, p.defaultValue});
                !s)
                return s;
        }
    }
    if (!db.tableExists(kLinesTable)) {
        if (Status s = db.exec(linesLayout().createSql()); !s)
            return s;
    }
    return tx.commit();
}

Status loadQualitySettings(Database &db, QualitySettings *settings)
{
    // Everything is gathered in a local copy and assigned at the end, so a failure leaves the
    // caller's settings as they were. Missing tables or rows leave the initial values of
    // QualitySettings.
    QualitySettings loaded;
    if (db.tableExists(kSettingsTable)) {
        RecordSet rows;
        if (Status s = db.query(QStringLiteral("SELECT 参数, 值 FROM Zlcsb ORDER BY rowid"), {}, &rows); !s)
            return s;
        for (int i = 0; i < rows.rowCount(); ++i) {
            for (const Parameter &p : parameters()) {
                if (rows.text(i, 0).trimmed() != p.name)
                    continue;
                bool ok = false;
                const double value = rows.value(i, 1).toDouble(&ok);
                // The round trip through qint64 detects fractions: 40.0 passes, while 40.5 comes
                // back as 40 and is refused.
                if (!ok || value != double(qint64(value)) || value < p.lowest || value > p.highest)
                    return Status::failure(QStringLiteral("质量分析参数“%1”的值“%2”不能使用：%3请重新设置！")
                                               .arg(p.name, rows.text(i, 1), rangeMessage(p)));
                loaded.*p.field = int(value);
            }
        }
    }
    if (db.tableExists(kLinesTable)) {
        RecordSet rows;
        if (Status s = db.query(QStringLiteral("SELECT 名称, 分数 FROM Sxfsb ORDER BY 序号, rowid"), {}, &rows); !s)
            return s;
        for (int i = 0; i < rows.rowCount(); ++i) {
            bool ok = false;
            const double score = rows.value(i, 1).toDouble(&ok);
            if (!ok || score != double(qint64(score)) || score <= 0 || score > 99999)
                return Status::failure(
                    QStringLiteral("分数线“%1”的分数“%2”不能使用，请重新设置！").arg(rows.text(i, 0), rows.text(i, 1)));
            loaded.lines.append({rows.text(i, 0), int(score)});
        }
    }
    *settings = loaded;
    return Status::success();
}

Status storeQualityParameters(Database &db, const QString &low, const QString &group, const QString &margin)
{
    const QString typed[] = {low, group, margin};
    int values[3] = {};
    // All three texts are checked before the transaction opens, so one bad value leaves all stored
    // values unchanged.
    for (int i = 0; i < 3; ++i) {
        if (Status s = parseParameter(parameters()[i], typed[i], &values[i]); !s)
            return s;
    }
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = ensureQualitySettingsTables(db); !s)
        return s;
    for (int i = 0; i < 3; ++i) {
        const QString name = parameters()[i].name;
        // Deleting and inserting leaves exactly one row per parameter even if there were none or
        // several; an UPDATE would do nothing for a missing row.
        if (Status s = db.exec(QStringLiteral("DELETE FROM Zlcsb WHERE trim(参数) = ?"), {name}); !s)
            return s;
        if (Status s = db.exec(QStringLiteral("INSERT INTO Zlcsb(参数, 值) VALUES(?, ?)"), {name, values[i]}); !s)
            return s;
    }
    return tx.commit();
}

Status addCutLine(Database &db, const QString &name, const QString &score)
{
    const QString typedName = name.trimmed();
    const QString typedScore = score.trimmed();
    if (typedName.isEmpty())
        return Status::failure(QStringLiteral("分数线名称不能为空！"));
    // The limit matches the varchar(10) of 名称 in linesLayout.
    if (sqlTextLength(typedName.toStdString()) > 10)
        return Status::failure(QStringLiteral("分数线名称不能超过10个字符！"));
    if (typedScore.isEmpty())
        return Status::failure(QStringLiteral("分数线不能为空！"));
    if (!isDigitText(typedScore))
        return Status::failure(QStringLiteral("分数线只能由数字 0 到 9 组成！"));
    QVariant fullSum;
    if (Status s = fullMarksSum(db, &fullSum); !s)
        return s;
    if (fullSum.isNull())
        return Status::failure(QStringLiteral("你还没有输入考试科目！"));
    // At most nine digits keeps the conversions in range, including the toInt below. With full
    // marks of 150, 150 and 100 the sum is 400, so 400 is accepted and 401 refused.
    if (typedScore.size() > 9 || typedScore.toLongLong() < 1 || typedScore.toLongLong() > fullSum.toLongLong())
        return Status::failure(
            QStringLiteral("分数线必须大于0分，且不能大于总分满分：%1分！").arg(fullSum.toLongLong()));

    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = ensureQualitySettingsTables(db); !s)
        return s;
    RecordSet rows;
    // One row comes back even from an empty table: the highest number is then 0, so the first line
    // gets 1, and the NULL sum of matching names reads as 0.
    if (Status s = db.query(QStringLiteral("SELECT count(*), coalesce(max(序号), 0), "
                                           "sum(trim(名称) = ?) FROM Sxfsb"),
                            {typedName}, &rows);
        !s)
        return s;
    if (rows.value(0, 2).toLongLong() > 0)
        return Status::failure(QStringLiteral("已经有名为“%1”的分数线了！").arg(typedName));
    const qint64 number = rows.value(0, 1).toLongLong() + 1;
    if (Status s = db.exec(QStringLiteral("INSERT INTO Sxfsb(序号, 名称, 分数) VALUES(?, ?, ?)"),
                           {number, typedName, typedScore.toInt()});
        !s)
        return s;
    return tx.commit();
}

Status listCutLines(Database &db, RecordSet *rows)
{
    if (!db.tableExists(kLinesTable)) {
        *rows = RecordSet(linesLayout().columnNames());
        return Status::success();
    }
    return db.query(QStringLiteral("SELECT 序号, 名称, 分数 FROM Sxfsb ORDER BY 序号, rowid"), {}, rows);
}

Status deleteCutLine(Database &db, int number)
{
    if (!db.tableExists(kLinesTable))
        return Status::success();
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = db.exec(QStringLiteral("DELETE FROM Sxfsb WHERE 序号 = ?"), {number}); !s)
        return s;
    if (Status s = renumberLines(db); !s)
        return s;
    return tx.commit();
}

Status replaceCutLines(Database &db, const QList<QPair<QString, QString>> &lines, int *refusedIndex)
{
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = ensureQualitySettingsTables(db); !s)
        return s;
    if (Status s = db.exec(QStringLiteral("DELETE FROM Sxfsb")); !s)
        return s;
    for (int i = 0; i < lines.size(); ++i) {
        // addCutLine runs inside this transaction, so it sees the emptied table and numbers the
        // lines from 1. Its first failure ends the loop before the commit, with the zero-based
        // position in refusedIndex if the caller asked for it.
        if (Status s = addCutLine(db, lines[i].first, lines[i].second); !s) {
            if (refusedIndex)
                *refusedIndex = i;
            return s;
        }
    }
    return tx.commit();
}

} // namespace tessarin
