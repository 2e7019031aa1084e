#include "items/ItemScoreImport.h"

#include "exchange/Workbook.h"
#include "items/ItemScoreRows.h"
#include "items/ItemTables.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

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
    return cell.kind == Cell::Kind::Text ? !cell.text.trimmed().isEmpty() : !cell.isEmpty();
}

// A sheet column as the spreadsheet names it: A, B, …, Z, AA, …
QString columnLetters(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

class SheetImport
{
  public:
    SheetImport(Database &db, const QString &subject, const SheetData &sheet)
        : m_db(db)
        , m_subject(subject)
        , m_sheet(sheet)
    {
    }

    Status run(const ImportProgress &progress, ItemScoreCounts *counts);

  private:
    Status readHeader();
    Status readRow(int r, bool studentPresent, bool *empty);
    Status cellScore(int r, int item, const Cell &cell, qint32 *tenths, std::string *letters, bool *hasLetters);
    Status refuse(int r, int item, const QString &reason) const
    {
        return Status::failure(QStringLiteral("第%1行%2列（%3）：%4")
                                   .arg(r + 1)
                                   .arg(columnLetters(m_columnOf[size_t(item)]), m_items[item].number, reason));
    }

    Database &m_db;
    QString m_subject;
    const SheetData &m_sheet;
    ItemSettingList m_items;
    int m_examColumn = -1;
    std::vector<int> m_columnOf; // the sheet column of each item
    ItemScoreRows m_rows;
    // Per letter item of the row being read.
    std::vector<std::string> m_rowLetters;
    std::vector<char> m_rowHasLetters;
    int m_letterItemCount = 0;
};

Status SheetImport::readHeader()
{
    const std::vector<Cell> header = m_sheet.header();
    QHash<QString, int> itemOf;
    for (int i = 0; i < m_items.size(); ++i)
        itemOf.insert(m_items[i].number, i);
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

Status SheetImport::cellScore(int r, int item, const Cell &cell, qint32 *tenths, std::string *letters, bool *hasLetters)
{
    const ItemSetting &setting = m_items[item];
    *hasLetters = false;
    if (cell.isEmpty()) {
        *tenths = 0;
        // An objective item's empty cell is an empty choice.
        if (setting.objective) {
            letters->clear();
            *hasLetters = true;
        }
        return Status::success();
    }
    double number = 0;
    bool isNumber = cell.kind == Cell::Kind::Number;
    if (isNumber) {
        number = cell.number;
    } else if (cell.kind == Cell::Kind::Text) {
        bool ok = false;
        number = cell.text.trimmed().toDouble(&ok);
        isNumber = ok;
        if (!ok && cell.text.trimmed().isEmpty()) {
            *tenths = 0;
            if (setting.objective) {
                letters->clear();
                *hasLetters = true;
            }
            return Status::success();
        }
    }
    if (isNumber) {
        if (number < 0)
            return refuse(r, item, QStringLiteral("得分%1不能为负！").arg(cell.toText()));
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
    QString chosen;
    if (!setting.objective || !parseChoice(text, &chosen))
        return refuse(r, item,
                      setting.objective ? QStringLiteral("“%1”既不是得分，也不是A～H的选项字母！").arg(text)
                                        : QStringLiteral("主观题的格中应是得分，不能是“%1”！").arg(text));
    if (setting.key.isEmpty())
        return refuse(r, item, QStringLiteral("这一题在小题设置中没有答案，不能按所选字母给分！"));
    *tenths = scoreChoice(setting, chosen);
    *letters = chosen.toStdString();
    *hasLetters = true;
    return Status::success();
}

Status SheetImport::readRow(int r, bool studentPresent, bool *empty)
{
    const size_t start = m_rows.tenths.size();
    bool any = false;
    size_t letterAt = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        const Cell &cell = m_sheet.cell(r, m_columnOf[size_t(i)]);
        any = any || hasValue(cell);
        qint32 tenths = 0;
        std::string letters;
        bool hasLetters = false;
        if (Status s = cellScore(r, i, cell, &tenths, &letters, &hasLetters); !s)
            return s;
        m_rows.tenths.push_back(tenths);
        m_rows.largest = std::max(m_rows.largest, tenths);
        if (m_items[i].objective) {
            m_rowLetters[letterAt] = std::move(letters);
            m_rowHasLetters[letterAt] = hasLetters;
            ++letterAt;
        }
    }
    *empty = !any;
    if (*empty && !studentPresent) {
        m_rows.tenths.resize(start);
        return Status::success();
    }
    for (size_t k = 0; k < m_rowLetters.size(); ++k) {
        m_rows.letters.push_back(m_rowLetters[k]);
        m_rows.hasLetters.push_back(m_rowHasLetters[k]);
    }
    return Status::success();
}

Status SheetImport::run(const ImportProgress &progress, ItemScoreCounts *counts)
{
    if (Status s = loadItemSettings(m_db, m_subject, &m_items); !s)
        return s;
    if (m_items.isEmpty())
        return Status::failure(
            QStringLiteral("科目“%1”还没有小题设置，请先设置或导入小题，再导入小题分！").arg(m_subject));
    if (Status s = readHeader(); !s)
        return s;
    std::unordered_map<std::string, bool> present;
    if (Status s = readScorePresence(m_db, m_subject, &present); !s)
        return s;
    m_rows.itemCount = int(m_items.size());
    int objectiveCount = 0;
    for (const ItemSetting &item : m_items)
        objectiveCount += item.objective;
    m_rowLetters.assign(size_t(objectiveCount), {});
    m_rowHasLetters.assign(size_t(objectiveCount), 0);

    const int total = m_sheet.dataRowCount();
    std::unordered_map<std::string, int> rowOf;
    QStringList unknown;
    int unknownCount = 0;
    int skipped = 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    for (int r = 1; r < m_sheet.usedRows; ++r) {
        const QString number = m_sheet.cell(r, m_examColumn).toText().trimmed();
        const std::string key = number.toStdString();
        const auto found = present.find(key);
        bool empty = false;
        if (Status s = readRow(r, found != present.end() && found->second, &empty); !s)
            return s;
        if (number.isEmpty()) {
            bool blank = empty;
            for (int c = 0; blank && c < int(m_sheet.rows[size_t(r)].size()); ++c)
                blank = !hasValue(m_sheet.cell(r, c));
            if (!blank)
                return Status::failure(
                    QStringLiteral("第%1行%2列：考号不能为空！").arg(r + 1).arg(columnLetters(m_examColumn)));
            // A wholly empty row (a gap in the sheet) carries nothing.
            if (m_rows.tenths.size() > m_rows.examNumbers.size() * size_t(m_rows.itemCount)) {
                m_rows.tenths.resize(m_rows.examNumbers.size() * size_t(m_rows.itemCount));
                m_rows.letters.resize(m_rows.examNumbers.size() * size_t(objectiveCount));
                m_rows.hasLetters.resize(m_rows.examNumbers.size() * size_t(objectiveCount));
            }
            continue;
        }
        if (const auto twice = rowOf.find(key); twice != rowOf.end())
            return Status::failure(QStringLiteral("第%1行%2列：考号“%3”与第%4行重复！")
                                       .arg(r + 1)
                                       .arg(columnLetters(m_examColumn), number)
                                       .arg(twice->second));
        rowOf.emplace(key, r + 1);
        if (found == present.end()) {
            if (unknownCount++ < 10)
                unknown << QStringLiteral("第%1行“%2”").arg(r + 1).arg(number);
        }
        if (m_rows.tenths.size() == m_rows.examNumbers.size() * size_t(m_rows.itemCount))
            ++skipped; // an absent student's empty row
        else
            m_rows.examNumbers.push_back(key);
        if (progress && sinceProgress.elapsed() >= 50) {
            progress(r, total);
            sinceProgress.restart();
        }
    }
    if (unknownCount > 0)
        return Status::failure(
            QStringLiteral("有%1个考号不在分数总表中：%2%3")
                .arg(unknownCount)
                .arg(unknown.join(QStringLiteral("、")), unknownCount > 10 ? QStringLiteral("等") : QString()));
    if (m_rows.examNumbers.empty())
        return Status::failure(QStringLiteral("工作表中没有小题分！"));
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].objective)
            m_rows.letterItems.push_back(i);
    }
    if (Status s = storeItemScores(m_db, m_subject, m_items, m_rows, &m_letterItemCount); !s)
        return s;
    if (progress)
        progress(total, total);
    counts->students = int(m_rows.examNumbers.size());
    counts->absentSkipped = skipped;
    counts->letterItems = m_letterItemCount;
    return Status::success();
}

} // namespace

bool parseChoice(const QString &text, QString *letters)
{
    QString chosen;
    for (const QChar c : text) {
        if (isSeparator(c))
            continue;
        const QChar upper = c.toUpper();
        if (upper < QLatin1Char('A') || upper > QLatin1Char('H'))
            return false;
        if (!chosen.contains(upper))
            chosen += upper;
    }
    std::sort(chosen.begin(), chosen.end());
    *letters = chosen;
    return true;
}

int scoreChoice(const ItemSetting &item, const QString &letters)
{
    if (letters.isEmpty() || item.key.isEmpty())
        return 0;
    if (letters == item.key)
        return item.fullTenths;
    if (!item.allowsPartial())
        return 0;
    for (const QChar c : letters) {
        if (!item.key.contains(c))
            return 0;
    }
    return item.partialTenths; // every letter right, some missing
}

Status importItemScoreSheet(Database &db, const QString &subject, const SheetData &sheet,
                            const ImportProgress &progress, ItemScoreCounts *counts)
{
    *counts = {};
    SheetImport import(db, subject, sheet);
    return import.run(progress, counts);
}

Status importItemScores(Database &db, const QString &subject, const QString &path, const QString &sheetName,
                        const ImportProgress &progress, ItemScoreCounts *counts)
{
    std::unique_ptr<WorkbookReader> reader;
    if (Status s = openWorkbook(path, &reader); !s)
        return s;
    SheetData sheet;
    if (Status s = readItemSheet(*reader, sheetName, itemScoresSheetName(), &sheet); !s)
        return s;
    return importItemScoreSheet(db, subject, sheet, progress, counts);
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
