/*
 * Gives a demo exam subject choices that fit its scores. fillDemoGaokao stores the mode, reads the
 * resulting settings back, draws a combination for each row of Fszb, and then writes the choices
 * and clears the scores of subjects not chosen in one transaction. The category lines follow after
 * the commit. One random generator serves all draws, so their order is part of the result.
 */
#include "gaokao/GaokaoDemo.h"

#include "gaokao/GaokaoSettings.h"
#include "gaokao/Selections.h"
#include "store/Database.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"

#include <random>
#include <vector>

namespace tessarin {

namespace {

// The percentages serve as weights of a discrete_distribution, which scales them itself. They add
// up to 100, with 60 for the combinations starting with 物 and 40 for those starting with 史.
struct Share
{
    const char *combination;
    int percent;
};

// A province's usual spread: 物化生 the largest, 历史类 about 40 %.
const Share kFirstAndSecondShares[] = {
    {"物化生", 30}, {"物化地", 8}, {"物生地", 8}, {"物化政", 5}, {"物生政", 5}, {"物政地", 4},
    {"史政地", 18}, {"史生地", 7}, {"史政生", 5}, {"史化生", 4}, {"史化地", 3}, {"史化政", 3},
};

// 3+3: three of the six, each subject taken about as often as offices see.
QString electiveCombination(std::mt19937 &random)
{
    // names and weights run in parallel. The weight of a drawn subject is set to 0 so that it
    // cannot come up twice: 化学 has 4.5 of 30 in the first draw, and 4.5 of 25 once 物理 is gone.
    const char *names[] = {"物理", "化学", "生物", "政治", "历史", "地理"};
    std::vector<double> weights{5, 4.5, 5, 4, 5, 6.5};
    QStringList chosen;
    for (int k = 0; k < 3; ++k) {
        std::discrete_distribution<int> pick(weights.begin(), weights.end());
        const int j = pick(random);
        chosen << QString::fromUtf8(names[j]);
        weights[size_t(j)] = 0;
    }
    return chosen.join(QStringLiteral("、"));
}

} // namespace

// Without a mode in the options the exam is left as it is; any text other than the two known modes
// fails before something is written.
Status fillDemoGaokao(Database &db, const DemoRegionOptions &options)
{
    if (options.gaokao.isEmpty())
        return Status::success();
    const bool firstAndSecond = options.gaokao == QLatin1String("3+1+2");
    if (!firstAndSecond && options.gaokao != QLatin1String("3+3"))
        return Status::failure(QStringLiteral("新高考模式只能是 3+1+2 或 3+3！"));
    if (Status s = setGaokaoMode(db, firstAndSecond ? GaokaoMode::FirstAndSecond : GaokaoMode::Elective, {}, {}, {});
        !s)
        return s;
    // Loaded only after the mode has been stored, since the parsing and the categories below
    // depend on it.
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(db, &settings); !s)
        return s;

    // The fixed offset from the seed makes the draws repeatable for the same options and rows. An
    // extra draw anywhere shifts all later ones.
    std::mt19937 random(options.seed + 36);
    std::vector<int> percents;
    for (const Share &s : kFirstAndSecondShares)
        percents.push_back(s.percent);
    std::discrete_distribution<int> pickShare(percents.begin(), percents.end());
    std::uniform_int_distribution<int> percent(0, 99);

    // Both lists grow together, so rowIds[r] is the Fszb row of rows[r].
    std::vector<qint64> rowIds;
    std::vector<SelectionRow> rows;
    if (Status s =
            forEachRow(db, QStringLiteral("rowid, 考号"), QStringLiteral("FROM Fszb ORDER BY rowid"),
                       [&](const RowValues &row) {
                           rowIds.push_back(row.integer(0));
                           const QString text =
                               firstAndSecond ? QString::fromUtf8(kFirstAndSecondShares[pickShare(random)].combination)
                                              : electiveCombination(random);
                           // The first row gets the number 2, the next 3, and so on.
                           rows.push_back({int(rows.size()) + 2,
                                           QString::fromUtf8(row.utf8(1).data(), qsizetype(row.utf8(1).size())), text});
                           return Status::success();
                       });
        !s)
        return s;

    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    int written = 0;
    if (Status s = writeSelections(db, settings, rows, QStringLiteral("选科"), &written); !s)
        return s;
    // Scores only in the chosen subjects; one student in a hundred absent in
    // one of his.
    std::vector<Statement> clear;
    // One statement per subject, compulsory ones included, so that clear[j] belongs to
    // settings.subjects[j].
    for (const Subject &subject : settings.subjects) {
        Status status;
        clear.push_back(db.prepare(
            QStringLiteral("UPDATE Fszb SET %1 = NULL WHERE rowid = ?").arg(quoteIdentifier(subject.name)), &status));
        if (!status)
            return status;
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        Selection selection;
        if (Status s = parseSelection(settings, rows[r].text, &selection); !s)
            return s;
        const bool absent = percent(random) == 0;
        bool absentDone = false;
        for (qsizetype j = 0; j < settings.subjects.size(); ++j) {
            if (settings.isCompulsory(int(j)))
                continue;
            const bool chosen =
                std::find(selection.chosen.begin(), selection.chosen.end(), int(j)) != selection.chosen.end();
            bool drop = !chosen;
            // The absent student loses the first of his chosen subjects in settings order: with
            // subjects 3, 5 and 8 chosen, only the score in 3 is cleared.
            if (chosen && absent && !absentDone) {
                drop = true;
                absentDone = true;
            }
            if (drop) {
                if (Status s = clear[size_t(j)].execute({rowIds[r]}); !s)
                    return s;
            }
        }
    }
    if (Status s = tx.commit(); !s)
        return s;
    // The lines are in tenths, so 5200 is 520.0 points.
    const struct
    {
        const char *category, *name;
        qint64 tenths;
    } lines[] = {{"物理类", "特控线", 5200}, {"物理类", "本科线", 4300}, {"历史类", "特控线", 5400},
                 {"历史类", "本科线", 4500}, {"综合", "特控线", 5300},   {"综合", "本科线", 4400}};
    for (const auto &line : lines) {
        const QString category = QString::fromUtf8(line.category);
        // The list covers both modes; lines of categories that the current settings do not have
        // are passed over.
        if (!settings.categories().contains(category))
            continue;
        if (Status s = setCategoryLine(db, category, QString::fromUtf8(line.name), line.tenths); !s)
            return s;
    }
    return Status::success();
}

} // namespace tessarin
