#pragma once

#include "compare/StudentMatching.h"
#include "compare/ValueAddedTables.h"
#include "store/Status.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace tessarin {

class Database;
class Session;

constexpr int kDefaultValueAddedMinimum = 10;

struct ValueAddedOptions
{
    KeyChoice key = KeyChoice::Auto;
    int minimum = kDefaultValueAddedMinimum; // a unit with fewer matched students is not judged
};

// The least number of matched students a unit is judged on must be a whole
// number from 1 to 9999; the refusal says so.
Status checkValueAddedMinimum(int minimum);
std::optional<int> parseValueAddedMinimum(const QString &text);

// What an evaluation did, for its completion message.
struct ValueAddedSummary
{
    QString earlierName;
    MatchKey key = MatchKey::ExamNumber;
    qint64 matched = 0;
    qint64 namedCurrent = 0;
    QStringList evaluated;      // subjects (and 总分) with figures
    QStringList notInBoth;      // subjects only one exam has
    QStringList leftOut;        // what could not be fitted, with the reason
    qint64 categoryChanged = 0; // students left out of 总分: their 类别 changed
};

using ValueAddedProgress = std::function<void(const QString &step)>;

// Evaluates the value added of this exam's schools, classes and teachers
// against the earlier exam in `earlierPath` and replaces Zzpjb, Zzmxb, Zzxsb,
// Zzzyb and Zzszb in one transaction. The earlier file is opened read-only.
// Refused with nothing written, as a comparison is; also when `stop` is set
// before the tables are written, and when no subject can be evaluated.
Status evaluateValueAdded(Session &session, const QString &earlierPath, const ValueAddedOptions &options,
                          ValueAddedSummary *summary, const ValueAddedProgress &progress = {},
                          const std::atomic_bool *stop = nullptr);

// "增值评价完成！" with the key, the number matched, the subjects evaluated and
// those left out.
QString valueAddedMessage(const ValueAddedSummary &summary);

// Whether this exam's file holds an evaluation (Zzszb with its row).
bool hasValueAdded(Database &db);

// Whether the data of this exam an evaluation was made from are still as they
// were (a replaced or re-analysed exam makes it out of date). Reads the exam
// again; `current` is false without an evaluation.
Status valueAddedIsCurrent(Database &db, bool *current);

// "增值评价已过期：…" for a shown evaluation that is out of date.
QString valueAddedOutOfDateMessage();

} // namespace tessarin
