/*
 * Turns a sheet of item scores into checked rows in memory and stores them only when the whole
 * sheet has passed. importRows drives this for both entry points: prepare loads settings, keys and
 * students, visit takes the rows as the reader hands them over, the first as the header, and
 * finish refuses or stores. The three must run in that order on one ScoreSheetCheck, which serves
 * a single import because its state is not reset. Until storeItemScores writes them, scores are
 * whole tenths and choices are bit masks.
 */
#include "items/ItemScoreImport.h"

#include "exchange/Workbook.h"
#include "items/ItemScoreRows.h"
#include "items/ItemSettings.h"
#include "items/ItemTables.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarin {

namespace {

bool isSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char(',') || c == QChar(0xFF0C) || c == QChar(0x3001);
}

// A cell that holds more than blanks.
bool hasValue(const Cell &cell)
{
    // A text cell of blanks counts as empty, so stray spaces in an absent student's row do not
    // turn it into a row of zeros.
    return cell.kind == Cell::Kind::Text ? !cell.text.trimmed().isEmpty() : !cell.isEmpty();
}

// A sheet column as the spreadsheet names it: A, B, …, Z, AA, …
QString columnLetters(int column)
{
    QString letters;
    // Column letters have no zero digit, hence the - 1 in both steps: column 27 starts with c = 28
    // and gives B (27 % 26 = 1), then c = 27 / 26 = 1 puts A in front, so AB.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

// A choice's letters as a mask: A–H in either case, separators between
// them. False for anything else.
bool parseChoiceMask(QStringView text, ChoiceMask *mask)
{
    // Each letter sets its own bit, so order and repeats do not matter: "d, B, b" sets bits 3 and
    // 1, mask 10. *mask is written only on success.
    ChoiceMask chosen = 0;
    for (const QChar c : text) {
        if (isSeparator(c))
            continue;
        // Clearing bit 0x20 maps a–h to A–H: c (0x63) becomes C (0x43).
        const char16_t upper = c.unicode() & ~char16_t(0x20);
        if (c.unicode() > 0x7f || upper < u'A' || upper > u'H')
            return false;
        chosen |= ChoiceMask(1u << (upper - u'A'));
    }
    *mask = chosen;
    return true;
}

// The score, in tenths, of a choice against a key (both masks).
int scoreMask(const ItemSetting &item, ChoiceMask key, ChoiceMask chosen)
{
    // An empty choice has no wrong letter and would pass the partial test below, so it must be
    // settled first.
    if (chosen == 0 || key == 0)
        return 0;
    // With key AC (mask 5), A (1) leaves 1 & ~5 = 0 and can earn 漏选分, while AB (3) leaves the bit
    // of B and earns 0.
    if (chosen == key)
        return item.fullTenths;
    // Every letter right, some missing.
    return item.allowsPartial() && (chosen & ~key) == 0 ? item.partialTenths : 0;
}

ChoiceMask keyMask(const ItemSetting &item)
{
    return choiceMask(item.key.toStdString());
}

// Checks the rows of an item score sheet as they arrive and keeps what they
// hold in compact rows; stores them once the whole sheet has passed.
class ScoreSheetCheck
{
  public:
    ScoreSheetCheck(Database &db, const QString &subject)
        : m_db(db)
        , m_subject(subject)
    {
    }

    // The settings and the students of Fszb, before the first row.
    Status prepare();
    // Each row of the sheet (a RowVisitor).
    Status visit(int row, const std::vector<Cell> &cells);
    // After the last row: what the rows left to refuse, else the store.
    Status finish(ItemScoreCounts *counts);
    int rowsChecked() const { return m_rowsChecked; }

  private:
    Status readHeader(const std::vector<Cell> &header);
    Status checkRow(int r, const std::vector<Cell> &cells);
    Status cellScore(int r, int item, const Cell &cell, qint32 *tenths, ChoiceMask *chosen, bool *hasLetters) const;
    Status refuse(int r, int item, const QString &reason) const
    {
        return Status::failure(QStringLiteral("第%1行%2列（%3）：%4")
                                   .arg(r + 1)
                                   .arg(columnLetters(m_columnOf[size_t(item)]), m_items[item].number, reason));
    }
    // A row may end before the last column of the header; a cell beyond its end reads as empty.
    // The static keeps the returned reference valid.
    static const Cell &cellAt(const std::vector<Cell> &cells, int column)
    {
        static const Cell empty;
        return size_t(column) < cells.size() ? cells[size_t(column)] : empty;
    }

    Database &m_db;
    QString m_subject;
    ItemSettingList m_items;
    std::vector<ChoiceMask> m_keys; // per item
    // 考号 → whether the student has a score in the subject; a 考号 not in here is unknown.
    std::unordered_map<std::string, bool> m_present;
    bool m_headerRead = false;
    int m_examColumn = -1;
    std::vector<int> m_columnOf; // the sheet column of each item
    ItemScoreRows m_rows;
    std::unordered_map<std::string, int> m_rowOf; // 考号 → its sheet row, from 1
    // The first ten unknown 考号 with their rows, for the message; m_unknownCount counts them all.
    QStringList m_unknown;
    int m_unknownCount = 0;
    int m_skipped = 0;
    int m_rowsChecked = 0;
};

Status ScoreSheetCheck::prepare()
{
    if (Status s = loadItemSettings(m_db, m_subject, &m_items); !s)
        return s;
    if (m_items.isEmpty())
        return Status::failure(
            QStringLiteral("科目“%1”还没有小题设置，请先设置或导入小题，再导入小题分！").arg(m_subject));
    if (Status s = readScorePresence(m_db, m_subject, &m_present); !s)
        return s;
    // These fix the row layout of m_rows: itemCount entries per row in tenths, one per objective
    // item in choices.
    m_rows.itemCount = int(m_items.size());
    for (int i = 0; i < m_items.size(); ++i) {
        m_keys.push_back(keyMask(m_items[i]));
        if (m_items[i].objective)
            m_rows.letterItems.push_back(i);
    }
    return Status::success();
}

Status ScoreSheetCheck::readHeader(const std::vector<Cell> &header)
{
    m_headerRead = true;
    QHash<QString, int> itemOf;
    for (int i = 0; i < m_items.size(); ++i)
        itemOf.insert(m_items[i].number, i);
    // -1 marks an item whose column is not found yet. It reveals a second column for the same item
    // and, after the loop, a missing one; once this method succeeds each entry is a real column,
    // which checkRow and refuse rely on.
    m_columnOf.assign(size_t(m_items.size()), -1);
    static const QStringList ignored{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("姓名")};
    for (int c = 0; c < int(header.size()); ++c) {
        const QString title = header[size_t(c)].toText().trimmed();
        if (title.isEmpty() || ignored.contains(title))
            continue;
        const QString where = QStringLiteral("第1行%1列“%2”").arg(columnLetters(c), title);
        if (title == QStringLiteral("考号")) {
            if (m_examColumn >= 0)
                return Status::failure(where + QStringLiteral("：考号列出现了两次！"));
            m_examColumn = c;
            continue;
        }
        const auto found = itemOf.constFind(title);
        if (found == itemOf.constEnd())
            return Status::failure(where + QStringLiteral("：不是科目“%1”小题设置中的题号！").arg(m_subject));
        if (m_columnOf[size_t(*found)] >= 0)
            return Status::failure(where + QStringLiteral("：这一题的列出现了两次！"));
        m_columnOf[size_t(*found)] = c;
    }
    if (m_examColumn < 0)
        return Status::failure(QStringLiteral("第1行没有“考号”列！"));
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_columnOf[size_t(i)] < 0)
            return Status::failure(QStringLiteral("第1行没有第%1题“%2”的列！").arg(i + 1).arg(m_items[i].number));
    }
    return Status::success();
}

Status ScoreSheetCheck::cellScore(int r, int item, const Cell &cell, qint32 *tenths, ChoiceMask *chosen,
                                  bool *hasLetters) const
{
    const ItemSetting &setting = m_items[item];
    *tenths = 0;
    *chosen = 0;
    // An objective item's empty cell is an empty choice.
    *hasLetters = setting.objective;
    if (cell.isEmpty())
        return Status::success();
    double number = 0;
    bool isNumber = cell.kind == Cell::Kind::Number;
    if (isNumber) {
        number = cell.number;
    } else if (cell.kind == Cell::Kind::Text) {
        const QStringView text = QStringView(cell.text).trimmed();
        if (text.isEmpty())
            return Status::success();
        // Letters, the usual content of an objective cell, hold no digit, so
        // they are never taken for a score.
        if (setting.objective && parseChoiceMask(text, chosen)) {
            // Only letters need a key: a numeric score or an empty cell is accepted for an item
            // without one.
            if (m_keys[size_t(item)] == 0)
                return refuse(r, item, QStringLiteral("这一题在小题设置中没有答案，不能按所选字母给分！"));
            *tenths = scoreMask(setting, m_keys[size_t(item)], *chosen);
            return Status::success();
        }
        bool ok = false;
        number = text.toDouble(&ok);
        isNumber = ok;
    }
    if (isNumber) {
        *hasLetters = false;
        if (number < 0)
            return refuse(r, item, QStringLiteral("得分%1不能为负！").arg(cell.toText()));
        // Most decimals have no exact binary form, so the product can miss a whole number
        // slightly. The tolerance takes 2.3 as 23 tenths, while 2.35 gives about 23.5, half a
        // tenth off, and is refused.
        const double scaled = number * 10;
        if (std::fabs(scaled - std::round(scaled)) > 1e-6)
            return refuse(r, item, QStringLiteral("得分%1至多有一位小数！").arg(cell.toText()));
        if (std::round(scaled) > setting.fullTenths)
            return refuse(r, item,
                          QStringLiteral("得分%1超过满分%2！").arg(cell.toText(), tenthsText(setting.fullTenths)));
        *tenths = qint32(std::lround(scaled));
        return Status::success();
    }
    const QString text = cell.toText();
    return refuse(r, item,
                  setting.objective ? QStringLiteral("“%1”既不是得分，也不是A～H的选项字母！").arg(text)
                                    : QStringLiteral("主观题的格中应是得分，不能是“%1”！").arg(text));
}

Status ScoreSheetCheck::checkRow(int r, const std::vector<Cell> &cells)
{
    const QString number = cellAt(cells, m_examColumn).toText().trimmed();
    std::string key = number.toStdString();
    const auto found = m_present.find(key);
    // Scores are appended before it is known whether the row stays. These sizes let it be cut off
    // again, so that examNumbers, tenths and choices keep matching row for row.
    const size_t scoresBefore = m_rows.tenths.size();
    const size_t choicesBefore = m_rows.choices.size();
    bool any = false;
    for (int i = 0; i < m_items.size(); ++i) {
        const Cell &cell = cellAt(cells, m_columnOf[size_t(i)]);
        any = any || hasValue(cell);
        qint32 tenths = 0;
        ChoiceMask chosen = 0;
        bool hasLetters = false;
        if (Status s = cellScore(r, i, cell, &tenths, &chosen, &hasLetters); !s)
            return s;
        m_rows.tenths.push_back(tenths);
        // This needs no undoing for a row cut off below: such a row holds only zeros or ends the
        // import.
        m_rows.largest = std::max(m_rows.largest, tenths);
        if (m_items[i].objective)
            hasLetters ? m_rows.addChoice(chosen) : m_rows.addScoreWithoutLetters();
    }
    // A row without any value of a student who did not sit the subject is
    // left out, as is a row without a 考号 (refused below unless blank).
    const bool sat = found != m_present.end() && found->second;
    // A student who sat the subject keeps even a blank row, as all zeros; for one without a score
    // in Fszb, a single filled item cell is enough to keep the row.
    const bool keep = !number.isEmpty() && (any || sat);
    if (!keep) {
        m_rows.tenths.resize(scoresBefore);
        m_rows.choices.resize(choicesBefore);
        m_rows.hasLetters.resize(choicesBefore);
    }
    if (number.isEmpty()) {
        // The whole row is tested, ignored columns included: a row with only a name is refused for
        // its missing 考号, while a blank row passes and is counted neither as a student nor as
        // skipped.
        const bool blank = !any && std::none_of(cells.begin(), cells.end(), hasValue);
        if (!blank)
            return Status::failure(
                QStringLiteral("第%1行%2列：考号不能为空！").arg(r + 1).arg(columnLetters(m_examColumn)));
        return Status::success();
    }
    // Rows left out are remembered too, so a second row for a 考号 is refused even if the first one
    // was blank.
    if (const auto twice = m_rowOf.find(key); twice != m_rowOf.end())
        return Status::failure(QStringLiteral("第%1行%2列：考号“%3”与第%4行重复！")
                                   .arg(r + 1)
                                   .arg(columnLetters(m_examColumn), number)
                                   .arg(twice->second));
    m_rowOf.emplace(key, r + 1);
    // An unknown 考号 does not stop the reading, so that finish can report them together. The
    // increment runs only for an unknown one and goes on past the ten that are listed.
    if (found == m_present.end() && m_unknownCount++ < 10)
        m_unknown << QStringLiteral("第%1行“%2”").arg(r + 1).arg(number);
    // key is moved only here because the lookups above still need it.
    if (keep)
        m_rows.examNumbers.push_back(std::move(key));
    else
        ++m_skipped;
    return Status::success();
}

Status ScoreSheetCheck::visit(int row, const std::vector<Cell> &cells)
{
    // Rows count from 0. If the first row handed over is a later one, readHeader gets an empty
    // header and refuses it for want of a 考号 column.
    if (!m_headerRead) {
        // A sheet whose first row is empty has no header.
        if (Status s = readHeader(row == 0 ? cells : std::vector<Cell>()); !s)
            return s;
        if (row == 0)
            return Status::success();
    }
    ++m_rowsChecked;
    return checkRow(row, cells);
}

Status ScoreSheetCheck::finish(ItemScoreCounts *counts)
{
    // No row came at all; the empty header brings the same refusal as in visit.
    if (!m_headerRead) {
        if (Status s = readHeader({}); !s)
            return s;
    }
    if (m_unknownCount > 0)
        return Status::failure(
            QStringLiteral("有%1个考号不在分数总表中：%2%3")
                .arg(m_unknownCount)
                .arg(m_unknown.join(QStringLiteral("、")), m_unknownCount > 10 ? QStringLiteral("等") : QString()));
    // Refusing here leaves earlier item scores in place instead of replacing them with an empty
    // table.
    if (m_rows.examNumbers.empty())
        return Status::failure(QStringLiteral("工作表中没有小题分！"));
    int letterItems = 0;
    if (Status s = storeItemScores(m_db, m_subject, m_items, m_rows, &letterItems); !s)
        return s;
    // Set only after the store has succeeded; on a failure the caller sees the zeros from
    // importRows.
    counts->students = int(m_rows.examNumbers.size());
    counts->absentSkipped = m_skipped;
    counts->letterItems = letterItems;
    return Status::success();
}

// Runs the check over the rows `read` hands over, with the progress of the
// rows checked and the share of the sheet read.
Status importRows(Database &db, const QString &subject,
                  const std::function<Status(const RowVisitor &, const ReadProgress &)> &read,
                  const ImportProgress &progress, ItemScoreCounts *counts)
{
    *counts = {};
    ScoreSheetCheck check(db, subject);
    if (Status s = check.prepare(); !s)
        return s;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    const ReadProgress readProgress = [&](double share) {
        // However often the reader reports, the caller hears at most once per 50 ms, and an empty
        // progress function is not called.
        if (progress && sinceProgress.elapsed() >= 50) {
            progress(check.rowsChecked(), share);
            sinceProgress.restart();
        }
    };
    const RowVisitor visit = [&](int row, const std::vector<Cell> &cells) { return check.visit(row, cells); };
    if (Status s = read(visit, readProgress); !s)
        return s;
    if (Status s = check.finish(counts); !s)
        return s;
    // Not throttled, so share 1 is reported even for an import shorter than 50 ms.
    if (progress)
        progress(check.rowsChecked(), 1);
    return Status::success();
}

} // namespace

bool parseChoice(const QString &text, QString *letters)
{
    // Going through the mask sorts the letters and drops repeats: "c、a" gives mask 5 and then AC.
    // On failure *letters stays as it was.
    ChoiceMask chosen = 0;
    if (!parseChoiceMask(text, &chosen))
        return false;
    *letters = QString::fromLatin1(choiceLetters(chosen));
    return true;
}

int scoreChoice(const ItemSetting &item, const QString &letters)
{
    // choiceMask ignores lower-case letters, so raw cell text must go through parseChoice first.
    return scoreMask(item, keyMask(item), choiceMask(letters.toStdString()));
}

Status importItemScoreSheet(Database &db, const QString &subject, const SheetData &sheet,
                            const ImportProgress &progress, ItemScoreCounts *counts)
{
    return importRows(
        db, subject, [&](const RowVisitor &visit, const ReadProgress &read) { return streamRows(sheet, visit, read); },
        progress, counts);
}

// The counts are reset here as well, since opening the workbook or finding the sheet can fail
// before importRows does it.
Status importItemScores(Database &db, const QString &subject, const QString &path, const QString &sheetName,
                        const ImportProgress &progress, ItemScoreCounts *counts)
{
    *counts = {};
    std::unique_ptr<WorkbookReader> reader;
    if (Status s = openWorkbook(path, &reader); !s)
        return s;
    int index = 0;
    if (Status s = findItemSheet(*reader, sheetName, itemScoresSheetName(), &index); !s)
        return s;
    return importRows(
        db, subject,
        [&](const RowVisitor &visit, const ReadProgress &read) { return reader->streamSheet(index, visit, read); },
        progress, counts);
}

QString itemScoreImportMessage(const QString &subject, const ItemScoreCounts &counts)
{
    QString text = QStringLiteral("科目“%1”的小题分导入完毕，共%2名学生").arg(subject).arg(counts.students);
    if (counts.letterItems > 0)
        text += QStringLiteral("，%1道客观题保留了所选字母").arg(counts.letterItems);
    if (counts.absentSkipped > 0)
        text += QStringLiteral("；%1名缺考学生的空行未导入").arg(counts.absentSkipped);
    return text + QStringLiteral("。");
}

bool hasItemScores(Database &db, const QString &subject)
{
    return db.tableExists(itemScoreTableName(subject));
}

} // namespace tessarin
