/*
 * Imports one worksheet into the subject, class or score table, all or nothing. The sheet is read
 * whole into memory; then, inside one transaction, old rows are kept or deleted, the header is
 * compared with the table's own columns, and each cell is converted by a rule derived from its
 * column's declared type. Conversion relies on the header check, since it pairs sheet column and
 * table column by position alone. The first unacceptable cell ends the run, and because only the
 * last step commits, every earlier return leaves the table as it was.
 */
#include "exchange/WorkbookImport.h"

#include "exchange/ScoreSheetColumns.h"

#include "exchange/Workbook.h"
#include "store/AbsenceMarks.h"
#include "store/Database.h"
#include "store/Session.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectRules.h"
#include "store/TableLayout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <cmath>

namespace tessarin {

namespace {

// CR LF twice, so the parts of a message stand apart with one blank line between them.
const QString kBreak = QStringLiteral("\r\n\r\n");

QString joined(const QStringList &lines)
{
    return lines.join(kBreak);
}

// What a column accepts, from its declared type.
struct ColumnRule
{
    // Text is also what an unrecognised declared type falls back to, then with no length limit,
    // because maxLength stays -1.
    enum class Kind { Text, Integer, Decimal, Real };
    QString name;
    Kind kind = Kind::Text;
    int maxLength = -1; // text: characters
    qint64 minimum = 0; // integer bounds
    qint64 maximum = 0;
    int scale = 0;    // decimal places
    // Ten to the power of the digits before the decimal point; see ruleFor.
    double limit = 0; // decimal: magnitude must stay below this
};

// Turns a declared type into limits. "varchar(8)" gives text of at most 8 characters;
// "numeric(5,1)" gives scale 1 and limit 10^(5-1) = 10000, so 9999.9 fits and 10000 does not. The
// patterns are anchored and allow no inner spaces, so a new spelling of a type needs its own
// branch here or its column is treated as unlimited text.
ColumnRule ruleFor(const QString &name, const QString &declaredType)
{
    static const QRegularExpression varchar(QStringLiteral("^varchar\\((\\d+)\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression decimal(QStringLiteral("^(?:numeric|decimal)\\((\\d+),(\\d+)\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    ColumnRule rule;
    rule.name = name;
    const QString type = declaredType.trimmed();
    const QString lower = type.toLower();
    if (const auto m = varchar.match(type); m.hasMatch()) {
        rule.maxLength = m.captured(1).toInt();
    } else if (const auto m = decimal.match(type); m.hasMatch()) {
        rule.kind = ColumnRule::Kind::Decimal;
        rule.scale = m.captured(2).toInt();
        rule.limit = std::pow(10.0, m.captured(1).toInt() - rule.scale);
    } else if (lower == QLatin1String("short")) {
        rule.kind = ColumnRule::Kind::Integer;
        // The range of a 16-bit integer; the next branch uses the 32-bit one. SQLite itself would
        // store larger values, so these bounds are enforced only by convert().
        rule.minimum = -32768;
        rule.maximum = 32767;
    } else if (lower == QLatin1String("integer") || lower == QLatin1String("long")) {
        rule.kind = ColumnRule::Kind::Integer;
        rule.minimum = -2147483648LL;
        rule.maximum = 2147483647LL;
    } else if (lower == QLatin1String("real") || lower == QLatin1String("single") || lower == QLatin1String("double")) {
        rule.kind = ColumnRule::Kind::Real;
    }
    return rule;
}

// Gives one rule per table column, ordered by cid, which is the table's own column order. The
// header check, the INSERT and the cell loop all index by that order.
Status columnRules(Database &db, const QString &table, QList<ColumnRule> *rules)
{
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table}, &rows);
        !s)
        return s;
    rules->clear();
    for (int i = 0; i < rows.rowCount(); ++i)
        rules->append(ruleFor(rows.text(i, 0), rows.text(i, 1)));
    return Status::success();
}

// A number from a cell: a number cell, or a text that is a whole number
// written as text (as WPS often stores typed digits).
bool numberFrom(const Cell &cell, const QString &trimmed, double *out)
{
    // A number cell is taken as it is, but infinity and NaN are refused.
    if (cell.kind == Cell::Kind::Number) {
        *out = cell.number;
        return std::isfinite(cell.number);
    }
    if (cell.kind != Cell::Kind::Text)
        return false;
    bool ok = false;
    const double v = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// Serves a single run: headerMatches() records the extra column in the members, and run() later
// reads it from there. It holds references to the session and the request, so both must outlive
// it.
class SheetImporter
{
  public:
    SheetImporter(Session &session, const ImportRequest &request)
        : m_session(session)
        , m_request(request)
        , m_table(importTableName(request.table))
    {
    }

    // Steps are ordered so that whatever can be refused without the database comes before the
    // transaction, and whatever needs the stored rows comes after the inserts. Any return between
    // the opening of the transaction and tx.commit() abandons the import, the deletion of old rows
    // included.
    ImportResult run()
    {
        // The full marks are needed for the score check.
        if (Status s = m_session.loadSubjects(); !s)
            return failed(s.message());
        if (m_request.sheetName.isEmpty())
            return notice(ImportResult::Outcome::NoSheetChosen, QStringLiteral("没有选择工作表！"));

        std::unique_ptr<WorkbookReader> reader;
        if (Status s = openWorkbook(m_request.workbookPath, &reader); !s)
            return failed(s.message());
        SheetData sheet;
        if (Status s = readSheetByName(*reader, m_request.sheetName, &sheet); !s)
            return failed(s.message());
        // The cells are already held in `sheet`, so the workbook is closed before the transaction
        // begins and before the user may be asked anything.
        reader.reset();
        // One used row is the header alone, and zero is an empty sheet.
        if (sheet.usedRows <= 1)
            return notice(ImportResult::Outcome::NothingToImport, QStringLiteral("没有可以导入的数据！"));

        Database &db = m_session.db();
        if (!db.tableExists(m_table))
            return failed(QStringLiteral("数据库中没有 %1 表，请先设置科目！").arg(m_table));
        // Opened before the count and the DELETE, so that a later header mismatch or refused cell
        // also brings the old rows back. The replace question is asked while it is open.
        Transaction tx(db);
        if (!tx.status())
            return failed(tx.status().message());

        bool keptRows = false; // the rows the table held stay beside the sheet's
        RecordSet count;
        if (Status s = db.query(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(m_table), {}, &count); !s)
            return failed(s.message());
        if (count.value(0, 0).toLongLong() > 0) {
            // Asked only when the table holds rows. A request without the callback replaces them
            // silently.
            const ReplaceAnswer answer = m_request.askReplace ? m_request.askReplace() : ReplaceAnswer::Replace;
            if (answer == ReplaceAnswer::Cancel)
                return {ImportResult::Outcome::Cancelled, 0, {}};
            if (answer == ReplaceAnswer::Replace) {
                if (Status s = db.exec(QStringLiteral("DELETE FROM ") + quoteIdentifier(m_table)); !s)
                    return failed(s.message());
            }
            keptRows = answer == ReplaceAnswer::Keep;
        }

        QList<ColumnRule> rules;
        if (Status s = columnRules(db, m_table, &rules); !s)
            return failed(s.message());
        // Must precede the loop below: after it, sheet column n is known to be table column n, and
        // m_extra is set if the sheet carries a registered extra column.
        if (ImportResult mismatch; !headerMatches(sheet, rules, &mismatch))
            return mismatch;
        std::vector<ScoreSheetCell> extraCells;

        QStringList names;
        QStringList marks;
        // One quoted name and one placeholder per rule, in rule order; `values` is filled in the
        // same order.
        for (const ColumnRule &r : std::as_const(rules)) {
            names << quoteIdentifier(r.name);
            marks << QStringLiteral("?");
        }
        Status prepared;
        Statement insert =
            db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(quoteIdentifier(m_table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                       &prepared);
        if (!prepared)
            return failed(prepared.message());

        // Blank rows inside the used area are not skipped: their first cell is empty and gets
        // refused. After a successful loop this is therefore exactly the number of rows inserted.
        const int total = sheet.usedRows - 1;
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        QVariantList values;
        values.reserve(rules.size());
        int absent = 0;
        for (int row = 1; row < sheet.usedRows; ++row) {
            values.clear();
            // Runs over the table's columns only, so the extra column never reaches convert() or
            // the INSERT.
            for (int column = 0; column < rules.size(); ++column) {
                const Cell &cell = sheet.cell(row, column);
                // Tested before convert(), which refuses empty text and would turn down every
                // blank score. An absence is stored as a null QVariant, never as 0.
                if (isAbsentScore(cell, column)) {
                    if (!m_request.absentAsEmpty)
                        return refused(row, column, cell, true);
                    ++absent;
                    values.append(QVariant());
                    continue;
                }
                QVariant value;
                if (!convert(cell, rules.at(column), column, &value))
                    return refused(row, column, cell);
                values.append(value);
            }
            // Column 2 holds the exam number. The extra column directly follows the table's: with
            // 10 table columns it is index 10. `row` counts from 0 and the sheet from 1, so the
            // first data row, row 1, is reported as 2.
            if (m_extra)
                extraCells.push_back({row + 1, sheet.cell(row, 2).toText().trimmed(),
                                      sheet.cell(row, int(rules.size())).toText().trimmed()});
            // The INSERT takes the row as a whole, so a failure cannot be tied to one cell: the
            // message points at the row's last table column, with the database's own error put
            // before it and the outcome changed from Refused to Failed.
            if (Status s = insert.execute(values); !s) {
                ImportResult result = refused(row, int(rules.size()) - 1, sheet.cell(row, int(rules.size()) - 1));
                result.outcome = ImportResult::Outcome::Failed;
                result.messages.prepend({errorText(s.message()), true});
                return result;
            }
            // At most one call per 50 ms, so a long sheet is not slowed by its progress display,
            // plus one for the last row so that the display reaches the total.
            if (m_request.progress && (row == total || sinceProgress.elapsed() >= 50)) {
                m_request.progress(row, total);
                sinceProgress.restart();
            }
        }

        // Runs after all score rows are in and before the commit, so the registrant can rely on
        // those rows and its refusal discards them too.
        if (m_extra) {
            if (Status s = m_extra->store(db, extraCells, m_extraHeader, keptRows); !s)
                return notice(ImportResult::Outcome::Refused,
                              joined({QStringLiteral("分数表中的“%1”列有误，没有导入任何数据！").arg(m_extraHeader),
                                      s.message()}));
        }
        // Reads the list back through the open transaction, so kept and imported subjects are
        // validated together: rows that are fine one by one may still not form a valid list.
        if (m_request.table == ImportTable::Subjects) {
            SubjectList subjects;
            if (Status s = loadSubjects(db, &subjects); !s)
                return failed(s.message());
            if (Status s = validateSubjectList(subjects); !s)
                return notice(ImportResult::Outcome::Refused,
                              joined({QStringLiteral("导入的科目设置不符合要求，没有导入任何数据！"), s.message()}));
        }
        if (Status s = tx.commit(); !s)
            return failed(s.message());
        // Refreshes the session's subjects, which were loaded before the import. The result is
        // ignored because the rows are already committed and the import has succeeded.
        if (m_request.table == ImportTable::Subjects)
            (void)m_session.loadSubjects();
        QStringList lines{QStringLiteral("本次共导入") + QString::number(total) + QStringLiteral("条数据！")};
        if (absent > 0)
            lines << QStringLiteral("其中缺考 %1 项（空白成绩）。").arg(absent);
        lines << QStringLiteral("按［退出］按钮结束数据导入！");
        ImportResult done = notice(ImportResult::Outcome::Imported, joined(lines));
        done.imported = total;
        done.absent = absent;
        return done;
    }

  private:
    // Names must match in number, order and spelling after trimming. usedColumns counts any cell
    // with a value, not just headings, so a stray value in column 8 of a seven-column sheet adds
    // "F8" and fails the comparison.
    bool headerMatches(const SheetData &sheet, const QList<ColumnRule> &rules, ImportResult *mismatch)
    {
        QStringList workbook;
        for (int c = 0; c < sheet.usedColumns; ++c) {
            const QString name = sheet.cell(0, c).toText().trimmed();
            // An unnamed column is called F<n>, as a spreadsheet query names it.
            workbook << (name.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : name);
        }
        // A score sheet may end with one registered column (the students'
        // 选科), stored with the scores.
        if (m_request.table == ImportTable::Scores && workbook.size() == rules.size() + 1) {
            // Looked up only when the sheet has exactly one column too many. A registered heading
            // is taken off the list so that the rest can equal the table's columns; an unknown one
            // stays and causes the mismatch.
            if (const ScoreSheetColumn *extra = scoreSheetColumnNamed(workbook.last())) {
                m_extra = extra;
                m_extraHeader = workbook.takeLast();
            }
        }
        QStringList table;
        for (const ColumnRule &r : rules)
            table << r.name;
        if (workbook == table)
            return true;
        const auto spaced = [](const QStringList &names) {
            QString text;
            for (const QString &n : names)
                text += n + QStringLiteral("  ");
            return text;
        };
        *mismatch = notice(ImportResult::Outcome::HeaderMismatch,
                           QStringLiteral("要导入的表中的字段名称或顺序不对！") + kBreak + spaced(workbook) + kBreak +
                               QStringLiteral("必须是：") + kBreak + spaced(table) + kBreak +
                               QStringLiteral("建议使用本系统生成的EXCEL录入表来编辑导入！"));
        return false;
    }

    // A score cell that marks the student absent: empty, or an absence mark.
    bool isAbsentScore(const Cell &cell, int column) const
    {
        // Score columns start at index 4. The columns before it identify the row, so a blank there
        // is never an absence and convert() refuses it.
        if (m_request.table != ImportTable::Scores || column < 4)
            return false;
        const QString text = cell.toText().trimmed();
        return text.isEmpty() || isAbsenceMark(text);
    }

    // The value to store for one cell, or false when the cell is refused.
    bool convert(const Cell &cell, const ColumnRule &rule, int column, QVariant *out) const
    {
        const QString text = cell.toText().trimmed();
        if (text.isEmpty())
            return false;
        if (rule.kind == ColumnRule::Kind::Text) {
            if (rule.maxLength >= 0 && text.size() > rule.maxLength)
                return false;
            *out = text;
            return true;
        }
        double number = 0;
        if (!numberFrom(cell, text, &number))
            return false;
        // A score above its subject's full marks; a negative score passes.
        if (m_request.table == ImportTable::Scores && column >= 4) {
            // Subject n of the session's list belongs to column n + 4, so column 6 is checked
            // against subject 2. The comparison comes before rounding: with full marks of 100, a
            // score of 100.04 is refused although one decimal place would make it 100.0.
            const SubjectList &subjects = m_session.subjects();
            if (column - 4 < subjects.size() && number > subjects.at(column - 4).full)
                return false;
        }
        switch (rule.kind) {
        case ColumnRule::Kind::Integer:
            // A fraction is refused, not rounded: 3.0 passes and 3.5 does not.
            if (number != std::trunc(number) || number < double(rule.minimum) || number > double(rule.maximum))
                return false;
            *out = qint64(number);
            return true;
        case ColumnRule::Kind::Decimal: {
            // Rounded first, then compared, because rounding can add a digit: for numeric(5,1),
            // 9999.96 is below 10000 but becomes 10000.0 and is refused.
            const double rounded = roundHalfAwayFromZero(number, rule.scale);
            if (std::fabs(rounded) >= rule.limit)
                return false;
            *out = rounded;
            return true;
        }
        case ColumnRule::Kind::Real:
        case ColumnRule::Kind::Text:
            *out = number;
            return true;
        }
        return false;
    }

    // `absent`: the cell was refused as an absence, which the import could
    // take as an empty score if asked to.
    ImportResult refused(int row, int column, const Cell &cell, bool absent = false) const
    {
        const QString path = QDir::toNativeSeparators(m_request.workbookPath);
        QString text = QStringLiteral("你选择的Excel表格：") + kBreak + path + QStringLiteral("中：") + kBreak +
                       QStringLiteral("第") + QString::number(row + 1) + QStringLiteral("行第") +
                       QString::number(column + 1) + QStringLiteral("列中的数据是 [ ") + cell.toText() +
                       QStringLiteral(" ] 它有可能：") + kBreak + QStringLiteral("1_格式和上面的数据格式不一致，") +
                       kBreak + QStringLiteral("2_为空值，") + kBreak +
                       QStringLiteral("3_也可能是数据长度不对！或超过本科满分分数了") + kBreak;
        text += QStringLiteral("( 请打开 ") + path + QStringLiteral("工作簿，查看  ") + m_request.sheetName +
                QStringLiteral("  工作表中的数据，更正后再导入！)");
        if (absent)
            text += kBreak + QStringLiteral("如果这是缺考，请%1后重新导入。").arg(m_request.absentHint);
        ImportResult result = notice(ImportResult::Outcome::Refused, text);
        return result;
    }

    static QString errorText(const QString &description)
    {
        return QStringLiteral("出错了！") + kBreak + QStringLiteral(" 错误描述：") + description;
    }

    // For outcomes explained in plain words; failed() instead wraps its text with errorText() and
    // sets the message's flag to true.
    static ImportResult notice(ImportResult::Outcome outcome, const QString &text)
    {
        return {outcome, 0, {{text, false}}};
    }

    static ImportResult failed(const QString &description)
    {
        return {ImportResult::Outcome::Failed, 0, {{errorText(description), true}}};
    }

    Session &m_session;
    const ImportRequest &m_request;
    QString m_table;
    const ScoreSheetColumn *m_extra = nullptr; // the sheet's extra column, if any
    QString m_extraHeader;
};

} // namespace

// The name is placed in SQL and looked up in the database, so it must match the table's stored
// name. The empty result is reached only by a value outside the enumeration.
QString importTableName(ImportTable table)
{
    switch (table) {
    case ImportTable::Subjects:
        return QStringLiteral("Kmszb");
    case ImportTable::Classes:
        return QStringLiteral("Bjxxb");
    case ImportTable::Scores:
        return QStringLiteral("Fszb");
    }
    return {};
}

QString importTitle(ImportTable table)
{
    switch (table) {
    case ImportTable::Subjects:
        return QStringLiteral("科目设置表");
    case ImportTable::Classes:
        return QStringLiteral("班级信息表");
    case ImportTable::Scores:
        return QStringLiteral("分数总表");
    }
    return {};
}

QString absentChoiceCaption()
{
    return QStringLiteral("空白或“缺考”按缺考导入");
}

QString replaceQuestionText()
{
    return QStringLiteral("原表中已有数据！") + kBreak + QStringLiteral("是否删除原有数据再导入？还是放弃导入？") +
           kBreak + QStringLiteral("选 ( 是 ) 删除原数据再导入。") + kBreak +
           QStringLiteral("选 ( 否 ) 则保留原数据继续导入。") + kBreak +
           QStringLiteral("选 ( 取消 ) 则不导入任何数据。");
}

// The list is cleared first, so it is empty after any failure. A workbook that opens but has no
// sheets counts as a failure, which means success guarantees at least one name.
Status listWorkbookSheets(const QString &path, QStringList *names)
{
    names->clear();
    std::unique_ptr<WorkbookReader> reader;
    if (Status s = openWorkbook(path, &reader); !s)
        return s;
    *names = reader->sheetNames();
    if (names->isEmpty())
        return Status::failure(QStringLiteral("工作簿 %1 中没有工作表！").arg(QDir::toNativeSeparators(path)));
    return Status::success();
}

// A fresh importer for each call, so no extra column found in one sheet carries over to the next
// import.
ImportResult importWorksheet(Session &session, const ImportRequest &request)
{
    return SheetImporter(session, request).run();
}

} // namespace tessarin
