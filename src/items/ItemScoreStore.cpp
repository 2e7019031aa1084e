/*
 * Writes checked item scores to the subject's two tables and reads from Fszb who has a score in
 * the subject. storeItemScores finds the objective items with letters, then replaces both tables
 * in one transaction, feeding insertRows from ScoreRows and LetterRows, which work out each cell
 * from the flat arrays of ItemScoreRows. Both sources only refer to those arrays, which must
 * outlive them.
 */
#include "items/ItemScoreRows.h"

#include "items/ItemTables.h"
#include "store/Database.h"
#include "store/ProvenChecks.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"
#include "store/TableLayout.h"

#include <algorithm>
#include <array>

namespace tessarin {

namespace {

class ScoreRows : public RowSource
{
  public:
    explicit ScoreRows(const ItemScoreRows &rows)
        : m_rows(rows)
    {
    }
    qint64 rowCount() const override { return qint64(m_rows.examNumbers.size()); }
    void value(qint64 row, int column, Cell &cell) const override
    {
        if (column == 0)
            return cell.setText(m_rows.examNumbers[size_t(row)]);
        // Column 0 is the 考号, so item columns start at 1: with 20 items, row 2, column 3 reads
        // index 2 * 20 + 2 = 42.
        cell.setReal(tenthsValue(m_rows.tenths[size_t(row) * size_t(m_rows.itemCount) + size_t(column - 1)]));
    }

  private:
    const ItemScoreRows &m_rows;
};

// The letters of the kept objective items (`kept`: their places among all
// objective items).
class LetterRows : public RowSource
{
  public:
    LetterRows(const ItemScoreRows &rows, const std::vector<size_t> &kept)
        : m_rows(rows)
        , m_kept(kept)
    {
    }
    qint64 rowCount() const override { return qint64(m_rows.examNumbers.size()); }
    void value(qint64 row, int column, Cell &cell) const override
    {
        if (column == 0)
            return cell.setText(m_rows.examNumbers[size_t(row)]);
        // The step per row is the number of all objective items, not of the kept ones: with 4
        // objective items and kept {0, 2}, row 3, column 2 reads index 3 * 4 + 2 = 14.
        const size_t at = size_t(row) * m_rows.letterItems.size() + m_kept[size_t(column - 1)];
        // NULL marks a cell that held a score; an empty choice is stored as empty text, so the two
        // stay apart.
        if (!m_rows.hasLetters[at])
            return cell.setNull();
        cell.setText(choiceLetters(m_rows.choices[at]));
    }

  private:
    const ItemScoreRows &m_rows;
    const std::vector<size_t> &m_kept;
};

} // namespace

ChoiceMask choiceMask(std::string_view letters)
{
    ChoiceMask mask = 0;
    for (const char c : letters) {
        if (c >= 'A' && c <= 'H')
            mask |= ChoiceMask(1u << (c - 'A'));
    }
    return mask;
}

std::string_view choiceLetters(ChoiceMask mask)
{
    // All 256 texts are built at the first call, one for each value a one-byte mask can take; mask
    // 5 (bits 0 and 2) gives AC.
    static const std::array<std::string, 256> texts = [] {
        std::array<std::string, 256> all;
        for (int m = 0; m < 256; ++m) {
            for (int bit = 0; bit < 8; ++bit) {
                if (m & (1 << bit))
                    all[size_t(m)] += char('A' + bit);
            }
        }
        return all;
    }();
    return texts[mask];
}

Status storeItemScores(Database &db, const QString &subject, const ItemSettingList &items, const ItemScoreRows &rows,
                       int *letterItems)
{
    QStringList numbers;
    for (const ItemSetting &item : items)
        numbers << item.number;
    // Only the objective items with at least one chosen letter keep their letters.
    QStringList letterNumbers;
    std::vector<size_t> kept;
    const size_t objective = rows.letterItems.size();
    for (size_t k = 0; k < objective; ++k) {
        bool any = false;
        // Walks down one item's column a whole row at a time and stops at the first letter.
        // Without objective items the outer loop does not run, so the step is never 0.
        for (size_t at = k; !any && at < rows.choices.size(); at += objective)
            any = rows.hasLetters[at] && rows.choices[at] != 0;
        if (any) {
            kept.push_back(k);
            letterNumbers << items[rows.letterItems[k]].number;
        }
    }

    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    const TableLayout scores = itemScoreLayout(subject, numbers);
    if (Status s = recreateTable(db, scores); !s)
        return s;
    // The longest 考号 and the largest score are the bounds handed to checksFor; largest spans all
    // items, so each score column gets the same one.
    qint64 longest = 0;
    for (const std::string &n : rows.examNumbers)
        longest = std::max<qint64>(longest, sqlTextLength(n));
    QList<Written> written{Written::text(longest)};
    for (qsizetype i = 0; i < numbers.size(); ++i)
        written << Written::tenths(rows.largest);
    if (Status s = insertRows(db, quoteIdentifier(scores.name), quoteIdentifiers(scores.columnNames()), ScoreRows(rows),
                              checksFor(scores, written));
        !s)
        return s;
    // Dropped even if no letters follow, or those of an earlier import would stay beside the new
    // scores.
    if (Status s = db.dropTableIfExists(responseTableName(subject)); !s)
        return s;
    if (!letterNumbers.isEmpty()) {
        const TableLayout layout = responseLayout(subject, letterNumbers);
        if (Status s = db.exec(layout.createSql()); !s)
            return s;
        QList<Written> letters{Written::text(longest)};
        // A choice has at most the eight letters A–H.
        for (qsizetype i = 0; i < letterNumbers.size(); ++i)
            letters << Written::text(8);
        if (Status s = insertRows(db, quoteIdentifier(layout.name), quoteIdentifiers(layout.columnNames()),
                                  LetterRows(rows, kept), checksFor(layout, letters));
            !s)
            return s;
    }
    *letterItems = int(letterNumbers.size());
    return tx.commit();
}

Status readScorePresence(Database &db, const QString &subject, std::unordered_map<std::string, bool> *present)
{
    if (!db.tableExists(QStringLiteral("Fszb")))
        return Status::failure(QStringLiteral("分数总表中还没有学生，请先导入分数！"));
    if (!db.columnNames(QStringLiteral("Fszb")).contains(subject))
        return Status::failure(QStringLiteral("分数总表中没有科目“%1”的列！").arg(subject));
    // try_emplace keeps the first entry, hence the order by rowid: a 考号 whose first row has no
    // score counts as absent even if a later row has one. Entries already in the map would win
    // too, so it must come in empty.
    return forEachRow(db, QStringLiteral("考号, ") + quoteIdentifier(subject),
                      QStringLiteral("FROM Fszb ORDER BY rowid"), [&](const RowValues &row) {
                          // The first row of a 考号 decides, as the analysis matches it.
                          if (!row.isNull(0))
                              present->try_emplace(std::string(row.utf8(0)), !row.isNull(1));
                          return Status::success();
                      });
}

} // namespace tessarin
