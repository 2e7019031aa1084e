/*
 * Turns written 选科 texts into rows of Xkb, which holds the 类别 and 组合 of a student. parseSelection
 * splits a text into subjects, checks their number against the exam's mode and produces one normal
 * spelling, so differently written choices compare equal. Three routes lead to the table:
 * writeSelections replaces it, mergeSelections adds the students it lacks, and inferSelections
 * derives choices from the subjects with a score in Fszb. The first two check the whole sheet
 * before they touch Xkb. Rows are gathered in a SelectionTable and inserted together at the end.
 */
#include "gaokao/Selections.h"

#include "gaokao/GaokaoTables.h"
#include "store/Database.h"
#include "store/RecordSet.h"
#include "store/ResultRows.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>

namespace tessarin {

namespace {

// One spelling and the index of the subject it stands for; several tokens may name the same
// subject.
struct Token
{
    QString text;
    int subject = -1;
};

bool isSeparator(QChar c)
{
    static const QString separators = QStringLiteral("、,，+＋/／;；·|｜ \t\u3000");
    return separators.contains(c);
}

// The one character a 组合 writes for a subject: the usual short name of
// 历史 (史) and of 思想政治 or 政治 (政), else the name's first character.
QString shortNameOf(const QString &name)
{
    if (name == QStringLiteral("历史"))
        return QStringLiteral("史");
    if (name == QStringLiteral("思想政治") || name == QStringLiteral("政治"))
        return QStringLiteral("政");
    return name.left(1);
}

// Whether another subject of the list has the same short name or first
// character as `text` (then that character stands for no subject).
bool sharedShortName(const GaokaoSettings &settings, const QString &text, int except)
{
    // Compulsory subjects count here too, because tokensOf gives them spellings as well. Both the
    // short name and the first character are compared, since either may have become a token of the
    // other subject.
    for (qsizetype j = 0; j < settings.subjects.size(); ++j) {
        const QString &name = settings.subjects[j].name;
        if (int(j) != except && (shortNameOf(name) == text || name.left(1) == text))
            return true;
    }
    return false;
}

// Whether two choosable subjects share a short name: then every 组合 is
// written with whole names.
bool choosableShareShortName(const GaokaoSettings &settings)
{
    QSet<QString> seen;
    for (qsizetype j = 0; j < settings.subjects.size(); ++j) {
        // Compulsory subjects never appear in a 组合, so a short name shared with one of them does
        // no harm here.
        if (settings.isCompulsory(int(j)) || settings.subjects[j].name.isEmpty())
            continue;
        const QString c = shortNameOf(settings.subjects[j].name);
        if (seen.contains(c))
            return true;
        seen.insert(c);
    }
    return false;
}

// Every spelling of every subject, longest first, so that 物理 is read
// before 物.
QList<Token> tokensOf(const GaokaoSettings &settings)
{
    QList<Token> tokens;
    for (qsizetype j = 0; j < settings.subjects.size(); ++j) {
        const QString &name = settings.subjects[j].name;
        if (name.isEmpty())
            continue;
        // Compulsory subjects get tokens as well, so that parseSelection can say that such a
        // subject does not belong in a 选科 instead of calling it unknown.
        tokens.append({name, int(j)});
        if (name.size() > 1) {
            // For 历史 this tries 史 and 历. For 物理 both are 物, and the repeated token is harmless
            // because the first match wins and both name the same subject.
            for (const QString &one : {shortNameOf(name), name.left(1)}) {
                if (!sharedShortName(settings, one, int(j)))
                    tokens.append({one, int(j)});
            }
        }
        // The loop above yields only 政 and 思 for this name, so its other usual spellings are added
        // by hand.
        if (name == QStringLiteral("思想政治")) {
            for (const QString &alias : {QStringLiteral("政治"), QStringLiteral("思政"), QStringLiteral("政")})
                tokens.append({alias, int(j)});
        }
    }
    // The sort is stable, so spellings of equal length stay in subject order and the result does
    // not depend on the sort's internals.
    std::stable_sort(tokens.begin(), tokens.end(),
                     [](const Token &a, const Token &b) { return a.text.size() > b.text.size(); });
    return tokens;
}

Status readExamNumbers(Database &db, QSet<QString> *out)
{
    return forEachRow(db, QStringLiteral("考号"), QStringLiteral("FROM Fszb ORDER BY rowid"),
                      [&](const RowValues &row) {
                          if (!row.isNull(0))
                              out->insert(QString::fromUtf8(row.utf8(0).data(), qsizetype(row.utf8(0).size())));
                          return Status::success();
                      });
}

// The rows of Xkb gathered in memory and appended in one insert.
class SelectionTable
{
  public:
    // m_rows is given views of the text, so the bytes are put into m_texts, which lives as long as
    // the rows do. 考号 differ from row to row and are kept without a lookup.
    void add(const QString &examNumber, const Selection &selection)
    {
        m_rows.text(m_texts.keep(examNumber)).text(keptOnce(selection.category)).text(keptOnce(selection.combination));
    }
    qint64 rowCount() const { return m_rows.rowCount(); }
    Status append(Database &db) const
    {
        const TableLayout layout = selectionLayout();
        // An empty batch is a success and issues no insert.
        if (m_rows.rowCount() == 0)
            return Status::success();
        if (Status s = insertRows(db, quoteIdentifier(layout.name), quoteIdentifiers(layout.columnNames()), m_rows,
                                  m_rows.checksFor(layout));
            !s)
            return Status::failure(QStringLiteral("写入选科表 Xkb 失败：") + s.message());
        return Status::success();
    }

  private:
    // The few 类别 and 组合 texts are kept once each.
    std::string_view keptOnce(const QString &text)
    {
        // The map's values are the views that m_texts returned for the first occurrence, so a
        // repeated text costs a lookup and no further copy.
        auto found = m_shared.find(text);
        if (found == m_shared.end())
            found = m_shared.insert(text, m_texts.keep(text));
        return found.value();
    }

    ResultRows m_rows{3};
    ResultTexts m_texts;
    QHash<QString, std::string_view> m_shared;
};

} // namespace

Status requireGaokaoExam(const GaokaoSettings &settings)
{
    if (settings.mode == GaokaoMode::Off)
        return Status::failure(QStringLiteral("本次考试还没有选科设置，请先在“新高考选科设置”中选择 3+1+2 或 3+3！"));
    return Status::success();
}

const QStringList &selectionColumnNames()
{
    static const QStringList names{QStringLiteral("选科"), QStringLiteral("选科组合"), QStringLiteral("组合"),
                                   QStringLiteral("选考科目")};
    return names;
}

// In 3+3 there is a single 类别, 综合. Otherwise the 首选 subject names it, so a choice with 物理 as 首选
// gives 物理类. The result is empty when no 首选 subject is among the chosen, which parseSelection has
// ruled out for 3+1+2 before it calls this.
QString categoryOf(const GaokaoSettings &settings, const std::vector<int> &chosen)
{
    if (settings.mode == GaokaoMode::Elective)
        return QStringLiteral("综合");
    for (const int j : chosen) {
        if (settings.isFirst(j))
            return settings.subjects[j].name + QStringLiteral("类");
    }
    return QString();
}

// Follows the order of `chosen`, so callers must pass it in subject order for equal choices to
// give equal texts. 物理, 化学 and 生物 give 物化生, or 物理+化学+生物 when short names clash among the choosable
// subjects.
QString combinationOf(const GaokaoSettings &settings, const std::vector<int> &chosen)
{
    const bool full = choosableShareShortName(settings);
    QStringList parts;
    for (const int j : chosen)
        parts << (full ? settings.subjects[j].name : shortNameOf(settings.subjects[j].name));
    return parts.join(full ? QStringLiteral("+") : QString());
}

// Reads the text greedily from the left, taking the longest spelling that fits at each position.
// “化学、生物” is compacted to 化学生物 and read as 化学, then 生物; with 化 tried first, the 学 left over would
// match nothing suitable. *out is cleared at the start and filled only after the last check, so a
// failure leaves it empty.
Status parseSelection(const GaokaoSettings &settings, const QString &text, Selection *out)
{
    *out = {};
    QString compact;
    for (const QChar c : text) {
        if (!isSeparator(c))
            compact += c;
    }
    // Also reached by a cell holding nothing but separators, such as “、”, which
    // acceptSelectionRows does not treat as blank.
    if (compact.isEmpty())
        return Status::failure(QStringLiteral("没有写选科"));
    const QList<Token> tokens = tokensOf(settings);
    std::vector<int> chosen;
    // No token is empty, so each match moves `at` forward and the loop ends.
    for (qsizetype at = 0; at < compact.size();) {
        const Token *found = nullptr;
        for (const Token &t : tokens) {
            if (QStringView(compact).mid(at).startsWith(t.text)) {
                found = &t;
                break;
            }
        }
        // The message quotes everything from the failing position on, because without a match
        // there is no telling where the unknown name ends.
        if (!found)
            return Status::failure(QStringLiteral("“%1”中有不认识的科目“%2”").arg(text, compact.mid(at)));
        const QString &name = settings.subjects[found->subject].name;
        if (settings.isCompulsory(found->subject))
            return Status::failure(QStringLiteral("“%1”是必考科目，不应写在选科中").arg(name));
        // Compares subjects, not spellings, so 物理物 is refused as the same subject written twice.
        if (std::find(chosen.begin(), chosen.end(), found->subject) != chosen.end())
            return Status::failure(QStringLiteral("“%1”中科目“%2”写了两次").arg(text, name));
        chosen.push_back(found->subject);
        at += found->text.size();
    }
    // Puts the choice in subject order, whatever order it was written in. combinationOf relies on
    // this to give 化物生 and 物化生 the same text, which mergeSelections then compares.
    std::sort(chosen.begin(), chosen.end());
    int first = 0, second = 0, elective = 0;
    for (const int j : chosen) {
        const QString &kind = settings.kinds[j];
        // Each comparison adds 0 or 1, which counts the chosen subjects per 科目类别.
        first += kind == firstKind();
        second += kind == secondKind();
        elective += kind == electiveKind();
    }
    // Exactly one 首选 and two 再选 are required: 物理 with 化学 alone gives first = 1, second = 1 and is
    // refused.
    if (settings.mode == GaokaoMode::FirstAndSecond && (first != 1 || second != 2))
        return Status::failure(QStringLiteral("“%1”不是有效的选科：3+1+2 应选一门首选科目和两门再选科目").arg(text));
    if (settings.mode == GaokaoMode::Elective && elective != 3)
        return Status::failure(QStringLiteral("“%1”不是有效的选科：3+3 应选三门选考科目").arg(text));
    out->chosen = std::move(chosen);
    out->category = categoryOf(settings, out->chosen);
    out->combination = combinationOf(settings, out->chosen);
    return Status::success();
}

namespace {

// The rows of a 选科 sheet that name a choice, each with its parsed choice.
struct AcceptedRows
{
    std::map<QString, Selection> parsed; // node-based: the pointers below stay valid
    // Points into the caller's sheet rows and into `parsed`, so both must outlive the use of this
    // list.
    std::vector<std::pair<const SelectionRow *, const Selection *>> rows;
};

// Every row checked: a 考号 twice or not in Fszb, a 组合 refused, each named
// by row and column. A row with an empty 选科 cell is left out.
Status acceptSelectionRows(Database &db, const GaokaoSettings &settings, const std::vector<SelectionRow> &rows,
                           const QString &column, AcceptedRows *out)
{
    if (Status s = requireGaokaoExam(settings); !s)
        return s;
    // The 考号 of Fszb are read once into a set, which avoids a query for each sheet row.
    QSet<QString> known;
    if (Status s = readExamNumbers(db, &known); !s)
        return s;
    QSet<QString> seen;
    out->rows.reserve(rows.size());
    for (const SelectionRow &row : rows) {
        // Comes before the 考号 checks, so a row with a blank 选科 may have an empty, unknown or
        // repeated 考号 without being refused.
        if (row.text.trimmed().isEmpty())
            continue; // no 选科 written: the student has no row
        // Filling in the row number leaves %2 open, and each message below puts its own column
        // name there with a second arg().
        const QString where = QStringLiteral("第%1行“%2”列：").arg(row.sheetRow);
        if (row.examNumber.isEmpty())
            return Status::failure(where.arg(QStringLiteral("考号")) + QStringLiteral("考号是空的！"));
        if (seen.contains(row.examNumber))
            return Status::failure(where.arg(QStringLiteral("考号")) +
                                   QStringLiteral("考号“%1”出现了两次！").arg(row.examNumber));
        seen.insert(row.examNumber);
        if (!known.contains(row.examNumber))
            return Status::failure(where.arg(QStringLiteral("考号")) +
                                   QStringLiteral("考号“%1”不在分数总表中！").arg(row.examNumber));
        // The 组合 of a region are few: each text is read once.
        auto found = out->parsed.find(row.text);
        // Keyed by the text as written, so two spellings of one choice are parsed separately yet
        // give equal Selections. A text that is refused ends the whole check, so only valid
        // choices are ever stored.
        if (found == out->parsed.end()) {
            Selection selection;
            if (Status s = parseSelection(settings, row.text, &selection); !s)
                return Status::failure(where.arg(column) + s.message() + QStringLiteral("！"));
            found = out->parsed.emplace(row.text, selection).first;
        }
        out->rows.emplace_back(&row, &found->second);
    }
    return Status::success();
}

// Appends the rows to Xkb in one insert.
Status insertSelections(Database &db, const std::vector<std::pair<const SelectionRow *, const Selection *>> &rows)
{
    SelectionTable table;
    for (const auto &[row, selection] : rows)
        table.add(row->examNumber, *selection);
    return table.append(db);
}

} // namespace

// Replaces the whole of Xkb, so students absent from the sheet or with a blank 选科 have no row
// afterwards. The checks come first: a refused sheet returns before recreateTable and leaves the
// stored choices as they were.
Status writeSelections(Database &db, const GaokaoSettings &settings, const std::vector<SelectionRow> &rows,
                       const QString &column, int *written)
{
    *written = 0;
    AcceptedRows accepted;
    if (Status s = acceptSelectionRows(db, settings, rows, column, &accepted); !s)
        return s;
    if (Status s = recreateTable(db, selectionLayout()); !s)
        return s;
    if (Status s = insertSelections(db, accepted.rows); !s)
        return s;
    *written = int(accepted.rows.size());
    return Status::success();
}

// Adds only students Xkb does not hold yet and never changes a stored row. A student with the same
// choice again is passed over and not counted in *written; a different choice refuses the sheet.
Status mergeSelections(Database &db, const GaokaoSettings &settings, const std::vector<SelectionRow> &rows,
                       const QString &column, int *written)
{
    *written = 0;
    AcceptedRows accepted;
    if (Status s = acceptSelectionRows(db, settings, rows, column, &accepted); !s)
        return s;
    // The query below needs the table, which an exam without stored choices may not have yet.
    if (!db.tableExists(QStringLiteral("Xkb"))) {
        if (Status s = db.exec(selectionLayout().createSql()); !s)
            return s;
    }
    // What Xkb holds per 考号 (its first row, as the analysis reads it).
    QHash<QString, std::pair<QString, QString>> stored;
    RecordSet existing;
    if (Status s = db.query(QStringLiteral("SELECT 考号, 类别, 组合 FROM Xkb ORDER BY rowid"), {}, &existing); !s)
        return s;
    for (int r = 0; r < existing.rowCount(); ++r) {
        // Rows come in rowid order, so keeping the first one seen ignores later rows of the same
        // 考号.
        if (!stored.contains(existing.text(r, 0)))
            stored.insert(existing.text(r, 0), {existing.text(r, 1), existing.text(r, 2)});
    }
    std::vector<std::pair<const SelectionRow *, const Selection *>> added;
    for (const auto &[row, selection] : accepted.rows) {
        const auto known = stored.constFind(row->examNumber);
        if (known == stored.constEnd()) {
            added.emplace_back(row, selection);
            continue;
        }
        // Compares the normal spellings, not the cell text: a stored 物化生 agrees with a cell
        // reading “化学、物理、生物” if 物理 precedes 化学 and 化学 precedes 生物 in the settings.
        if (known->first == selection->category && known->second == selection->combination)
            continue; // the same choice again
        // Nothing has been inserted at this point, so one conflict keeps out the other new rows as
        // well. The four texts go into a single arg() call so that a percent sign inside one of
        // them is not taken for a place marker.
        return Status::failure(QStringLiteral("第%1行“%2”列：考号“%3”已有选科“%4”，与本行的“%5”不同！"
                                              "保留原数据导入时已有的选科不会改动；要改用本表的选科，"
                                              "请删除原数据再导入，或重新导入全部学生的选科。")
                                   .arg(row->sheetRow)
                                   .arg(column, row->examNumber, known->second, row->text));
    }
    if (Status s = insertSelections(db, added); !s)
        return s;
    *written = int(added.size());
    return Status::success();
}

// Both branches refuse an exam whose mode is Off through acceptSelectionRows, so there is no check
// here. With keptRows the earlier choices must survive, hence the merge; otherwise the sheet
// replaces them.
Status storeScoreSheetSelections(Database &db, const std::vector<ScoreSheetCell> &cells, const QString &header,
                                 bool keptRows)
{
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(db, &settings); !s)
        return s;
    std::vector<SelectionRow> rows;
    rows.reserve(cells.size());
    for (const ScoreSheetCell &cell : cells)
        rows.push_back({cell.sheetRow, cell.examNumber, cell.text});
    int written = 0;
    return keptRows ? mergeSelections(db, settings, rows, header, &written)
                    : writeSelections(db, settings, rows, header, &written);
}

// Takes the subjects with a score as the student's choice and lets parseSelection judge whether
// they form a valid one. Students already in Xkb are left alone, so running it again only fills
// gaps.
Status inferSelections(Database &db, QString *message)
{
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(db, &settings); !s)
        return s;
    if (Status s = requireGaokaoExam(settings); !s)
        return s;
    // Creating the table and appending the rows belong to one transaction; the commit is reached
    // only when both succeeded.
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (!db.tableExists(QStringLiteral("Xkb"))) {
        if (Status s = db.exec(selectionLayout().createSql()); !s)
            return s;
    }
    QSet<QString> existing;
    if (Status s =
            forEachRow(db, QStringLiteral("考号"), QStringLiteral("FROM Xkb ORDER BY rowid"),
                       [&](const RowValues &row) {
                           if (!row.isNull(0))
                               existing.insert(QString::fromUtf8(row.utf8(0).data(), qsizetype(row.utf8(0).size())));
                           return Status::success();
                       });
        !s)
        return s;
    // 考号 is column 0, so subject j of the settings is read from column j + 1 below; the two orders
    // must stay in step.
    QStringList columns{QStringLiteral("考号")};
    for (const Subject &subject : settings.subjects)
        columns << quoteIdentifier(subject.name);
    SelectionTable inferred;
    int placed = 0, unplaced = 0;
    QSet<QString> done;
    // Refused texts are remembered too, as nullopt, so each distinct set of subjects is parsed
    // only once.
    QHash<QString, std::optional<Selection>> parsed; // by the subjects with a score
    if (Status s = forEachRow(db, columns.join(QLatin1Char(',')), QStringLiteral("FROM Fszb ORDER BY rowid"),
                              [&](const RowValues &row) {
                                  if (row.isNull(0))
                                      return Status::success();
                                  const QString number =
                                      QString::fromUtf8(row.utf8(0).data(), qsizetype(row.utf8(0).size()));
                                  if (number.isEmpty() || existing.contains(number) || done.contains(number))
                                      return Status::success();
                                  // Marked before the scores are looked at: the first row of a 考号
                                  // decides, even if it has no score and a later row has some.
                                  done.insert(number);
                                  std::vector<int> chosen;
                                  bool any = false;
                                  for (qsizetype j = 0; j < settings.subjects.size(); ++j) {
                                      if (row.isNull(int(j) + 1))
                                          continue;
                                      // A compulsory score shows that the student sat something
                                      // but says nothing about his choice. With only such scores
                                      // `chosen` stays empty, parseSelection refuses the empty
                                      // text and he counts as unplaced.
                                      any = true;
                                      if (!settings.isCompulsory(int(j)))
                                          chosen.push_back(int(j));
                                  }
                                  // A student without a single score counts neither as placed nor
                                  // as unplaced.
                                  if (!any)
                                      return Status::success();
                                  QStringList names;
                                  for (const int j : chosen)
                                      names << settings.subjects[j].name;
                                  // Whole names are joined so that the ordinary parser applies the
                                  // same rules as for a sheet. In 3+1+2, scores in 物理, 化学 and 生物
                                  // pass if 物理 is 首选 and the others 再选; a fourth choosable score
                                  // makes the set invalid.
                                  const QString text = names.join(QStringLiteral("、"));
                                  auto found = parsed.find(text);
                                  if (found == parsed.end()) {
                                      Selection selection;
                                      found = parsed.insert(text, parseSelection(settings, text, &selection).ok()
                                                                      ? std::optional<Selection>(selection)
                                                                      : std::nullopt);
                                  }
                                  if (!found.value()) {
                                      ++unplaced;
                                      return Status::success();
                                  }
                                  ++placed;
                                  inferred.add(number, *found.value());
                                  return Status::success();
                              });
        !s)
        return s;
    // Runs after the pass over Fszb has finished, so no rows are inserted while that query is
    // still being read.
    if (Status s = inferred.append(db); !s)
        return s;
    if (Status s = tx.commit(); !s)
        return s;
    *message =
        QStringLiteral("已按有成绩的科目为%1名学生推定了选科，%2名学生无法推定（有成绩的科目不是一个有效的选科）。"
                       "\r\n\r\n缺考的学生（成绩为空）与没有选该科的学生无法区分：推定的选科只适用于成绩表中"
                       "没有选科列的情况，请核对后再分析。")
            .arg(placed)
            .arg(unplaced);
    return Status::success();
}

} // namespace tessarin
