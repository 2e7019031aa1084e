#pragma once

#include "store/Status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tessarin {

class Session;

// The three tables a worksheet can be imported into.
enum class ImportTable { Subjects, Classes, Scores };

QString importTableName(ImportTable table); // Kmszb, Bjxxb, Fszb
QString importTitle(ImportTable table);     // 科目设置表, 班级信息表, 分数总表

// The question asked when the target table already holds rows.
enum class ReplaceAnswer { Replace, Keep, Cancel };
QString replaceQuestionText();

// A message of the import, shown as a notice ("提示！", information icon) or,
// when `error` is set, as a failure ("错误提示信息", critical icon).
struct ImportMessage
{
    QString text;
    bool error = false;
};

// The caption of the choice that imports absence marks as empty scores.
QString absentChoiceCaption(); // 空白或“缺考”按缺考导入

struct ImportRequest
{
    QString workbookPath;
    QString sheetName;
    ImportTable table = ImportTable::Scores;
    // Scores only: a subject cell that is empty or holds an absence mark
    // (isAbsenceMark) is stored as an empty score instead of being refused.
    bool absentAsEmpty = false;
    // How the refusal of such a cell tells the user to make that choice.
    QString absentHint = QStringLiteral("勾选“%1”").arg(absentChoiceCaption());
    // Asked only when the table holds rows; unset means Replace.
    std::function<ReplaceAnswer()> askReplace;
    // Rows done of the total, at most every 50 ms (and once at the end).
    std::function<void(int done, int total)> progress;
};

struct ImportResult
{
    enum class Outcome {
        Imported,        // every row is in
        NoSheetChosen,   // "没有选择工作表！"
        NothingToImport, // the sheet holds its header row at most
        Cancelled,       // the Cancel answer: nothing changed
        HeaderMismatch,  // the header row is not the table's columns
        Refused,         // a cell or the imported list was refused
        Failed,          // the workbook or the database failed
    };
    Outcome outcome = Outcome::Failed;
    int imported = 0;
    QList<ImportMessage> messages; // in the order they are shown
    int absent = 0;                // score cells stored empty as absent

    bool ok() const { return outcome == Outcome::Imported; }
};

// The sheet names of a workbook in tab order.
Status listWorkbookSheets(const QString &path, QStringList *names);

// Imports one worksheet into its table in one transaction: the replace
// answer's delete and every row commit together once the whole sheet has
// passed; anything refused or failing leaves the table as it was. Each cell
// is checked against its column: empty, too long for a text column, not a
// number (or out of range) for a number column, above the subject's full
// marks for a score. A subject list must also pass the subject rules. An
// empty or absence-marked score is refused unless `absentAsEmpty` is set.
ImportResult importWorksheet(Session &session, const ImportRequest &request);

} // namespace tessarin
