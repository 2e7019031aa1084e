/*
 * Computes the paper and item statistics of an exam subject by subject and replaces the six result
 * tables with them. Settings, scores and responses are read first and the results gathered in
 * memory; the tables are touched only after the last subject, so a failed read leaves them as they
 * were. The subject index j ties together the subjects of the source, their settings and the
 * choosers' marks. Within a subject, the row of a 考号 in the score table fixes its place in the
 * scores and choices alike.
 */
#include "items/ItemAnalysis.h"

#include "items/ItemComputation.h"
#include "items/ItemScoreImport.h"
#include "items/ItemScoreRows.h"
#include "items/ItemTables.h"
#include "quality/QualitySettings.h"
#include "stats/ExamImage.h"
#include "stats/SubjectHeadCounts.h"
#include "store/Database.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"
#include "store/TableLayout.h"

#include <unordered_map>

namespace tessarin {

// A subject without item settings, without item scores or with columns that do not match is left
// out and named in `notices`, which may be null; it does not fail the run. Database errors do end
// it, with their status.
Status computeItemsFrom(ExamSource &source, QStringList *notices)
{
    Database &db = source.db();
    QualitySettings settings;
    if (Status s = loadQualitySettings(db, &settings); !s)
        return s;
    const ExamImage *image = nullptr;
    if (Status s = source.image(&image); !s)
        return s;
    std::vector<std::pair<std::string, std::string>> classRecords;
    if (Status s = readClassRecords(db, &classRecords); !s)
        return s;
    const UnitOrder order(*image, classRecords);
    const ExamNumberIndex &examNumbers = image->examNumberIndex();
    // A subject only some take lists none who chose others instead: a
    // student marked for some such subject but not for this one. The marks
    // stand on a 考号's first score row, the row its item rows belong to.
    const SubjectChoosers *choosers = nullptr;
    if (Status s = source.subjectChoosers(&choosers); !s)
        return s;
    // One flag per student of the image, set if any subject's marks include the student. Subjects
    // without marks are passed over and add nothing.
    std::vector<std::uint8_t> chose(size_t(image->studentCount()), 0);
    for (const auto &marks : *choosers) {
        for (size_t i = 0; marks && i < marks->size(); ++i)
            chose[i] |= (*marks)[i];
    }

    // The settings first: the unit rows are many, and growing them row by
    // row would copy them again and again.
    std::vector<ItemSettingList> settingsOf(size_t(source.subjects().size()));
    qint64 itemCount = 0;
    for (int j = 0; j < source.subjects().size(); ++j) {
        if (Status s = loadItemSettings(db, source.subjects()[j].name, &settingsOf[size_t(j)]); !s)
            return s;
        itemCount += settingsOf[size_t(j)].size();
    }
    ItemResults results;
    // With 60 items in all and 50 units this reserves 3000 rows. Subjects left out below are
    // counted too, so the space may exceed the need.
    results.units.reserveRows(itemCount * qint64(order.units().size()));

    QStringList skipped, mismatched;
    for (int j = 0; j < source.subjects().size(); ++j) {
        const QString subject = source.subjects()[j].name;
        SubjectItems data;
        data.subject = j;
        // The list is moved out, so settingsOf[j] must not be read after this.
        data.settings = std::move(settingsOf[size_t(j)]);
        if (data.settings.isEmpty() || !hasItemScores(db, subject)) {
            skipped << subject;
            continue;
        }
        // The score columns must be the items of the settings, in order.
        TableLayout stored;
        if (Status s = readTableLayout(db, itemScoreTableName(subject), &stored); !s)
            return s;
        QStringList numbers;
        for (const ItemSetting &item : data.settings)
            numbers << item.number;
        // Equality in names and order is what lets the loop below take column i + 1 of a row as
        // the score of settings[i].
        if (stored.columnNames() != QStringList{QStringLiteral("考号")} + numbers) {
            mismatched << subject;
            continue;
        }
        const int m = int(numbers.size());
        if (Status s =
                forEachRow(db, quoteIdentifiers(stored.columnNames()).join(QLatin1Char(',')),
                           QStringLiteral("FROM %1 ORDER BY rowid").arg(quoteIdentifier(stored.name)),
                           [&](const RowValues &row) {
                               // A row without 考号 is dropped before anything is appended, which
                               // keeps m scores for each entry of examNumbers.
                               if (row.isNull(0))
                                   return Status::success();
                               data.examNumbers.emplace_back(row.utf8(0));
                               // Scores are kept as whole tenths, so 2.5 becomes 25, and rounding
                               // removes the error of binary fractions. A missing score counts as
                               // 0. Item i of row r lands at r * m + i.
                               for (int i = 1; i <= m; ++i)
                                   data.tenths.push_back(row.isNull(i) ? 0 : qint32(std::llround(row.real(i) * 10)));
                               return Status::success();
                           });
            !s)
            return s;
        // -1 marks an item without a usable response column, such as a subjective one.
        data.letterColumn.assign(size_t(m), -1);
        const QString responses = responseTableName(subject);
        if (db.tableExists(responses)) {
            TableLayout layout;
            if (Status s = readTableLayout(db, responses, &layout); !s)
                return s;
            QStringList columns{QStringLiteral("考号")};
            // The first column is skipped because 考号 is already in the list. Columns that match no
            // item, or a non-objective one, are not read.
            for (const ColumnLayout &c : layout.columns.mid(1)) {
                const qsizetype i = numbers.indexOf(c.name);
                if (i < 0 || !data.settings[i].objective)
                    continue;
                // Numbers the columns in the order they are selected. If items 1 and 3 are
                // objective and 2 is not, letterColumn becomes 0, -1, 1 and the query reads 考号, 1,
                // 3.
                data.letterColumn[size_t(i)] = data.letterColumns++;
                columns << c.name;
            }
            // Looked up only when the rows are not in step.
            std::unordered_map<std::string_view, size_t> index;
            // Built on the first mismatch and then reused. try_emplace keeps the first row of a
            // repeated 考号. The keys are views of the entries in examNumbers, so that list must not
            // change while the index is in use.
            const auto rowOf = [&]() -> const std::unordered_map<std::string_view, size_t> & {
                if (index.empty()) {
                    for (size_t r = 0; r < data.examNumbers.size(); ++r)
                        index.try_emplace(data.examNumbers[r], r);
                }
                return index;
            };
            size_t position = 0;
            const size_t width = size_t(data.letterColumns);
            // Every cell starts as unknown, and stays so where a response is null or a score row
            // has no response row.
            data.choices.assign(data.examNumbers.size() * width, kUnknownChoice);
            if (width > 0) {
                if (Status s =
                        forEachRow(db, quoteIdentifiers(columns).join(QLatin1Char(',')),
                                   QStringLiteral("FROM %1 ORDER BY rowid").arg(quoteIdentifier(responses)),
                                   [&](const RowValues &row) {
                                       if (row.isNull(0))
                                           return Status::success();
                                       // Written beside the scores, row for row.
                                       size_t at = position++;
                                       // Rows in step are matched by position alone. With scores
                                       // for A, B, C and responses for A, C, the response of C is
                                       // compared with B, fails, and is found through the index at
                                       // row 2.
                                       if (at >= data.examNumbers.size() || data.examNumbers[at] != row.utf8(0)) {
                                           const auto found = rowOf().find(row.utf8(0));
                                           // Responses of a 考号 without a score row have no place
                                           // in the choices and are passed over.
                                           if (found == rowOf().end())
                                               return Status::success();
                                           at = found->second;
                                       }
                                       for (size_t c = 0; c < width; ++c) {
                                           // Column 0 of the row is 考号, so letter column c is read
                                           // at c + 1. With 20 letter columns, column 4 of row 3
                                           // goes to cell 64.
                                           if (!row.isNull(int(c) + 1))
                                               data.choices[at * width + c] = choiceMask(row.utf8(int(c) + 1));
                                       }
                                       return Status::success();
                                   });
                    !s)
                    return s;
            }
        }
        // A student marked for another such subject but not for this one gets 1. A student with no
        // marks at all has chose 0 and gets 0, so is not taken for someone who chose otherwise.
        if (const auto &marks = (*choosers)[size_t(j)]) {
            data.notChosen.resize(marks->size());
            for (size_t i = 0; i < marks->size(); ++i)
                data.notChosen[i] = chose[i] && !(*marks)[i];
        }
        computeSubjectItems(*image, examNumbers, order, settings.groupPercent, data, &results);
    }

    if (notices) {
        if (!skipped.isEmpty())
            *notices << QStringLiteral("以下科目没有小题设置或小题分，未作试卷分析：%1")
                            .arg(skipped.join(QStringLiteral("、")));
        if (!mismatched.isEmpty())
            *notices << QStringLiteral("以下科目的小题分与小题设置不符，请重新导入小题分：%1")
                            .arg(mismatched.join(QStringLiteral("、")));
    }

    // One transaction spans all six tables, so they are replaced together and hold results of the
    // same run.
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    const struct
    {
        // The layout is held by value, the rows by reference into `results`, which outlives the
        // loop.
        TableLayout layout;
        const ResultRows &rows;
    } tables[] = {
        {paperAnalysisLayout(), results.paper},  {itemAnalysisLayout(), results.items},
        {itemUnitLayout(), results.units},       {optionAnalysisLayout(), results.options},
        {pointAnalysisLayout(), results.points}, {itemCheckLayout(), results.checks},
    };
    for (const auto &table : tables) {
        if (Status s = recreateTable(db, table.layout); !s)
            return Status::failure(QStringLiteral("建立表 %1 失败：%2").arg(table.layout.name, s.message()));
        // A table without rows is still created, so readers find it empty and not absent.
        if (table.rows.rowCount() == 0)
            continue;
        if (Status s = insertRows(db, quoteIdentifier(table.layout.name), quoteIdentifiers(table.layout.columnNames()),
                                  table.rows, table.rows.checksFor(table.layout));
            !s)
            return Status::failure(QStringLiteral("写入表 %1 失败：%2").arg(table.layout.name, s.message()));
    }
    return tx.commit();
}

// Builds an ExamSource that lives for this call only; a caller that already has one uses
// computeItemsFrom directly.
Status computeItems(Database &db, const SubjectList &subjects, QStringList *notices)
{
    ExamSource source(db, subjects);
    return computeItemsFrom(source, notices);
}

} // namespace tessarin
