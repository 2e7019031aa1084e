/*
 * Turns the item list of a subject's paper from typed or worksheet text into checked settings,
 * stores them in Xtszb and reads them back. An import picks the sheet, reads its rows as raw text,
 * checks that text entry by entry and only then replaces the stored rows, so a faulty sheet leaves
 * the database as it was. Each step hands back a Status, and the first failure ends the chain with
 * its message. In memory marks are whole tenths, which keeps comparisons and sums exact; they
 * become decimals only when written to the table.
 */
#include "items/ItemSettings.h"

#include "exchange/Workbook.h"
#include "items/ItemTables.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/Subjects.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tessarin {

namespace {

// The SQL strings below and itemSettingsLayout() spell this name out again, so a rename has to
// reach them all.
const QString kSettingsTable = QStringLiteral("Xtszb");
// The widest item a subject of this program can have (NUMERIC(5,1)).
constexpr int kLargestTenths = 99999;

// The index is a contract: refuse(), the column search and the values array in
// readItemSettingsSheet() all count in this order, and the first three titles are the required
// columns. There is no range check, so `column` must be 0 to 5.
QString columnTitle(int column)
{
    static const char *const titles[] = {"题号", "满分", "题型", "答案", "漏选分", "知识点"};
    return QString::fromUtf8(titles[column]);
}

Status refuse(int row, int column, const QString &reason)
{
    // Title and reason go into one arg() call because the reason can quote typed text: with
    // chained calls a "%3" typed by the user would be taken for a placeholder.
    return Status::failure(QStringLiteral("第%1行“%2”列：%3").arg(row).arg(columnTitle(column), reason));
}

// The letters of a key, upper case and in order; false when anything but
// A–H (and the separators people put between letters) is there, or a letter
// repeats.
bool parseKey(const QString &text, QString *key)
{
    // Empty text succeeds with an empty key; "c, a、B" becomes "ABC".
    QString letters;
    for (const QChar c : text) {
        // The two code points are the full-width comma and the Chinese enumeration comma.
        if (c.isSpace() || c == QLatin1Char(',') || c == QChar(0xFF0C) || c == QChar(0x3001))
            continue;
        const QChar upper = c.toUpper();
        // Refusing repeats limits a key to eight letters, which fits the varchar(10) column of
        // Xtszb.
        if (upper < QLatin1Char('A') || upper > QLatin1Char('H') || letters.contains(upper))
            return false;
        letters += upper;
    }
    // Sorted, "CA" and "AC" are stored as the same key.
    std::sort(letters.begin(), letters.end());
    *key = letters;
    return true;
}

// The order of the checks matters: the partial mark is compared with the full mark and needs
// allowsPartial(), which reads the type and the key. On a refusal `item` is left half filled, and
// the caller drops it.
Status parseEntry(const ItemSettingEntry &e, int row, ItemSetting *item)
{
    item->number = e.number.trimmed();
    if (item->number.isEmpty())
        return refuse(row, 0, QStringLiteral("题号不能为空！"));
    if (item->number.size() > 10)
        return refuse(row, 0, QStringLiteral("题号“%1”超过10个字符！").arg(item->number));
    // Item numbers become column names in the score and response tables, whose first column is
    // already 考号.
    if (item->number == QStringLiteral("考号"))
        return refuse(row, 0, QStringLiteral("“考号”不能作题号！"));
    // parseTenths() lets six digits through, so the upper limit is needed: "9999.9" gives 99999
    // and passes, "10000" gives 100000 and is refused.
    if (!parseTenths(e.full, &item->fullTenths) || item->fullTenths <= 0 || item->fullTenths > kLargestTenths)
        return refuse(row, 1, QStringLiteral("满分“%1”应是大于0、至多一位小数的分数！").arg(e.full.trimmed()));
    const QString type = e.type.trimmed();
    if (type != objectiveTypeName() && type != subjectiveTypeName())
        return refuse(row, 2, QStringLiteral("题型“%1”应是“客观”或“主观”！").arg(type));
    item->objective = type == objectiveTypeName();
    if (!parseKey(e.key, &item->key))
        return refuse(row, 3, QStringLiteral("答案“%1”只能是A～H中不重复的字母！").arg(e.key.trimmed()));
    // The reverse is allowed: an objective item may have an empty key, but then it cannot have a
    // partial mark.
    if (!item->objective && !item->key.isEmpty())
        return refuse(row, 3, QStringLiteral("主观题不能有答案！"));
    item->partialTenths = 0;
    if (!e.partial.trimmed().isEmpty()) {
        // With a full mark of 5 (50 tenths), "2.5" gives 25 and passes, while "5" is refused
        // because it equals the full mark.
        if (!parseTenths(e.partial, &item->partialTenths) || item->partialTenths < 0 ||
            item->partialTenths >= item->fullTenths)
            return refuse(row, 4,
                          QStringLiteral("漏选分“%1”应是小于满分、至多一位小数的分数！").arg(e.partial.trimmed()));
        // A typed 0 means the same as a blank cell and is accepted on any item.
        if (item->partialTenths > 0 && !item->allowsPartial())
            return refuse(row, 4, QStringLiteral("只有答案为多个字母的客观题才有漏选分！"));
    }
    const QString points = e.points.trimmed();
    // The limit counts the text as typed, separators included, before repeated points are dropped.
    if (points.size() > 50)
        return refuse(row, 5, QStringLiteral("知识点超过50个字符！"));
    item->points.clear();
    // Blank parts and repeats are dropped: "函数、 函数、、数列" gives 函数 and 数列.
    for (const QString &p : points.split(pointSeparator())) {
        if (!p.trimmed().isEmpty() && !item->points.contains(p.trimmed()))
            item->points << p.trimmed();
    }
    return Status::success();
}

} // namespace

QString itemSettingsSheetName()
{
    return QStringLiteral("小题设置");
}

QString itemScoresSheetName()
{
    return QStringLiteral("小题分");
}

Status findItemSheet(const WorkbookReader &reader, const QString &sheetName, const QString &usualName, int *index)
{
    const QStringList names = reader.sheetNames();
    // A name that was asked for must exist, or the call fails. The usual name is only a
    // preference: when it is missing, indexOf gives -1 and max turns that into 0, the first sheet.
    if (!sheetName.isEmpty()) {
        *index = int(names.indexOf(sheetName));
        if (*index < 0)
            return Status::failure(QStringLiteral("工作簿中没有名为“%1”的工作表！").arg(sheetName));
        return Status::success();
    }
    *index = std::max(0, int(names.indexOf(usualName)));
    return Status::success();
}

Status readItemSheet(WorkbookReader &reader, const QString &sheetName, const QString &usualName, SheetData *out)
{
    int index = 0;
    if (Status s = findItemSheet(reader, sheetName, usualName, &index); !s)
        return s;
    return reader.readSheet(index, out);
}

// This text is both what the user types and what Xtszb stores. If it changed, objective rows
// already stored would load as subjective.
QString objectiveTypeName()
{
    return QStringLiteral("客观");
}

QString subjectiveTypeName()
{
    return QStringLiteral("主观");
}

// Points are joined with this on saving and split by it on loading. As parseEntry() splits by it
// too, a parsed point cannot contain it and survives the round trip.
QString pointSeparator()
{
    return QStringLiteral("、");
}

bool parseTenths(const QString &text, int *tenths)
{
    // One decimal digit counts and only zeros may follow it: "12" gives 120, "2.50" gives 25, "3."
    // gives 30, while "2.55", "-1" and ".5" do not match. Six digits before the point keep the
    // result well inside an int.
    static const QRegularExpression mark(QStringLiteral("^(\\d{1,6})(?:\\.(\\d?)0*)?$"));
    const QRegularExpressionMatch m = mark.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    *tenths = m.captured(1).toInt() * 10 + (m.captured(2).isEmpty() ? 0 : m.captured(2).toInt());
    return true;
}

QString tenthsText(qint64 tenths)
{
    // The sign is taken off first because integer division would lose it: -5 / 10 is 0, yet -5
    // must read "-0.5".
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    const qint64 a = tenths < 0 ? -tenths : tenths;
    return sign + QString::number(a / 10) + (a % 10 ? QStringLiteral(".%1").arg(a % 10) : QString());
}

Status parseItemSettings(const QList<ItemSettingEntry> &entries, int firstRow, ItemSettingList *out)
{
    // Items are collected here and copied to `*out` only after the last check, so a refusal leaves
    // the caller's list unchanged.
    ItemSettingList items;
    QHash<QString, int> rowOf; // the engine takes names that differ in Latin case for one column
    for (int i = 0; i < entries.size(); ++i) {
        ItemSetting item;
        if (Status s = parseEntry(entries[i], firstRow + i, &item); !s)
            return s;
        // "1a" and "1A" therefore clash, and the message names the row that used the number first.
        const QString folded = item.number.toLower();
        if (rowOf.contains(folded))
            return refuse(firstRow + i, 0,
                          QStringLiteral("题号“%1”与第%2行重复！").arg(item.number).arg(rowOf.value(folded)));
        rowOf.insert(folded, firstRow + i);
        items << item;
    }
    // Because an empty list is refused, importing a sheet with nothing but a header cannot wipe a
    // subject's stored items.
    if (items.isEmpty())
        return Status::failure(QStringLiteral("没有任何小题！"));
    *out = items;
    return Status::success();
}

Status readItemSettingsSheet(const SheetData &sheet, QList<ItemSettingEntry> *entries)
{
    // -1 marks a column the sheet does not have; its values stay empty strings and are judged
    // later by parseEntry().
    int columnOf[6] = {-1, -1, -1, -1, -1, -1};
    const std::vector<Cell> header = sheet.header();
    for (int c = 0; c < int(header.size()); ++c) {
        const QString title = header[size_t(c)].toText().trimmed();
        // A column without a title is skipped, so whatever stands below it is ignored and does not
        // make a row count as filled.
        if (title.isEmpty())
            continue;
        int known = -1;
        for (int k = 0; k < 6; ++k) {
            if (title == columnTitle(k))
                known = k;
        }
        if (known < 0)
            return Status::failure(
                QStringLiteral("第1行第%1列“%2”不是小题设置的列（题号、满分、题型、答案、漏选分、知识点）！")
                    .arg(c + 1)
                    .arg(title));
        if (columnOf[known] >= 0)
            return Status::failure(QStringLiteral("第1行“%1”列出现了两次！").arg(title));
        columnOf[known] = c;
    }
    for (int k = 0; k < 3; ++k) {
        if (columnOf[k] < 0)
            return Status::failure(QStringLiteral("小题设置表缺少“%1”列！").arg(columnTitle(k)));
    }
    QList<ItemSettingEntry> read;
    for (int r = 1; r < sheet.usedRows; ++r) {
        QString values[6];
        bool any = false;
        for (int k = 0; k < 6; ++k) {
            if (columnOf[k] >= 0)
                values[k] = sheet.cell(r, columnOf[k]).toText();
            any = any || !values[k].trimmed().isEmpty();
        }
        // Blank rows at the end do no harm, as only a filled row after a gap reaches the next
        // check. If sheet rows 2 and 3 are filled and 4 is blank, row 5 has r = 4 while
        // read.size() + 1 is 3, and it is refused. This keeps entry i on sheet row i + 2.
        if (!any)
            continue;
        // Rows keep their sheet numbers in the messages: empty rows between
        // items are rare, so they are refused rather than renumbered.
        if (r != read.size() + 1)
            return Status::failure(QStringLiteral("第%1行之前有空行，请删除空行后再导入！").arg(r + 1));
        // The values follow the field order of ItemSettingEntry, which is also the order of
        // columnTitle().
        read.append({values[0], values[1], values[2], values[3], values[4], values[5]});
    }
    *entries = read;
    return Status::success();
}

Status loadItemSettings(Database &db, const QString &subject, ItemSettingList *out)
{
    out->clear();
    if (!db.tableExists(kSettingsTable))
        return Status::success();
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT 题号, 满分, 题型, 答案, 漏选分, 知识点 FROM Xtszb "
                                           "WHERE 科目 = ? ORDER BY 序号, rowid"),
                            {subject}, &rows);
        !s)
        return s;
    for (int i = 0; i < rows.rowCount(); ++i) {
        ItemSetting item;
        item.number = rows.text(i, 0);
        // Rounded, not cut off, because a mark such as 2.3 has no exact double and the product
        // could fall just below the whole number.
        item.fullTenths = int(qRound64(rows.value(i, 1).toDouble() * 10));
        item.objective = rows.text(i, 2) == objectiveTypeName();
        item.key = rows.text(i, 3);
        item.partialTenths = int(qRound64(rows.value(i, 4).toDouble() * 10));
        for (const QString &p : rows.text(i, 5).split(pointSeparator(), Qt::SkipEmptyParts))
            item.points << p;
        out->append(item);
    }
    return Status::success();
}

Status subjectsWithItemSettings(Database &db, QStringList *out)
{
    out->clear();
    if (!db.tableExists(kSettingsTable))
        return Status::success();
    RecordSet rows;
    // Saving a subject deletes and inserts its rows again, so its place in this order can change.
    if (Status s = db.query(QStringLiteral("SELECT 科目 FROM Xtszb GROUP BY 科目 ORDER BY min(rowid)"), {}, &rows); !s)
        return s;
    for (int i = 0; i < rows.rowCount(); ++i)
        *out << rows.text(i, 0);
    return Status::success();
}

// The items are stored as given, without the checks of parseItemSettings(), so callers must pass
// checked ones. An empty list simply clears the subject.
Status replaceItemSettings(Database &db, const QString &subject, const ItemSettingList &items, QString *warning)
{
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    const auto found =
        std::find_if(subjects.begin(), subjects.end(), [&](const Subject &s) { return s.name == subject; });
    if (found == subjects.end())
        return Status::failure(QStringLiteral("科目“%1”不在科目设置表中！").arg(subject));
    // Table creation, delete, inserts and drops share this transaction; a return before commit()
    // leaves all of them uncommitted.
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (!db.tableExists(kSettingsTable)) {
        if (Status s = db.exec(itemSettingsLayout().createSql()); !s)
            return s;
    }
    if (Status s = db.exec(QStringLiteral("DELETE FROM Xtszb WHERE 科目 = ?"), {subject}); !s)
        return s;
    Status status;
    Statement insert =
        db.prepare(QStringLiteral("INSERT INTO Xtszb(科目, 序号, 题号, 满分, 题型, 答案, 漏选分, 知识点) "
                                  "VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
                   &status);
    if (!status)
        return status;
    qint64 sum = 0;
    for (int i = 0; i < items.size(); ++i) {
        const ItemSetting &item = items[i];
        sum += item.fullTenths;
        // The position in the list becomes 序号, which loadItemSettings() sorts by, so the order
        // survives.
        if (Status s = insert.execute({subject, i + 1, item.number, item.fullTenths / 10.0,
                                       item.objective ? objectiveTypeName() : subjectiveTypeName(), item.key,
                                       item.partialTenths / 10.0, item.points.join(pointSeparator())});
            !s)
            return Status::failure(QStringLiteral("保存第%1题“%2”失败：%3").arg(i + 1).arg(item.number, s.message()));
    }
    // Item scores and responses were laid out by the old items.
    for (const QString &table : {itemScoreTableName(subject), responseTableName(subject)}) {
        if (Status s = db.dropTableIfExists(table); !s)
            return s;
    }
    if (Status s = tx.commit(); !s)
        return s;
    // Done after the commit, since a differing sum is only reported. Items of 60 and 39.5 add up
    // to 995 tenths, and a subject of 100 gives 1000, so the warning shows 99.5 against 100. Equal
    // sums leave an empty text.
    if (warning) {
        warning->clear();
        if (sum != qint64(found->full) * 10)
            *warning = QStringLiteral("各小题满分之和 %1 与科目“%2”的满分 %3 不同！")
                           .arg(tenthsText(sum), subject)
                           .arg(found->full);
    }
    return Status::success();
}

Status importItemSettings(Database &db, const QString &subject, const QString &path, const QString &sheetName,
                          QString *warning, int *imported)
{
    std::unique_ptr<WorkbookReader> reader;
    if (Status s = openWorkbook(path, &reader); !s)
        return s;
    SheetData sheet;
    if (Status s = readItemSheet(*reader, sheetName, itemSettingsSheetName(), &sheet); !s)
        return s;
    QList<ItemSettingEntry> entries;
    if (Status s = readItemSettingsSheet(sheet, &entries); !s)
        return s;
    ItemSettingList items;
    // Row 1 is the header, so the first entry is on row 2 as the user sees it.
    if (Status s = parseItemSettings(entries, 2, &items); !s)
        return s;
    if (Status s = replaceItemSettings(db, subject, items, warning); !s)
        return s;
    if (imported)
        *imported = int(items.size());
    return Status::success();
}

} // namespace tessarin
