/*
 * Fills the item tables of each subject with randomly drawn scores that fit the scores already in
 * Fszb. Present scores become abilities, makePaper sets up items with a model of how each behaves,
 * and the answers are drawn from the two. They are marked by the item settings, and the total is
 * written back to Fszb, so the two agree but for a few planted exceptions. One random generator
 * runs through all subjects, so an added or moved draw changes the data after it. The writes share
 * one transaction, committed after the last subject.
 */
#include "items/ItemDemo.h"

#include "items/ItemScoreImport.h"
#include "items/ItemScoreRows.h"
#include "items/ItemSettings.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/Subjects.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tessarin {

namespace {

// How an item behaves: the ability at which half the students get it right
// and how sharply it separates abilities around there.
struct ItemModel
{
    // On the scale of the abilities, where 0 is the mean of the sitting students and 1 their
    // standard deviation.
    double difficulty = 0;
    double discrimination = 1;
    QString trueKey; // objective items: the key the students were marked by
};

double chance(const ItemModel &model, double ability)
{
    // Exactly 0.5 where ability equals difficulty. With difficulty 0 and discrimination 1, an
    // ability of 1 gives 1 / (1 + e^−1.7), about 0.85.
    return 1 / (1 + std::exp(-1.7 * model.discrimination * (ability - model.difficulty)));
}

// A paper whose 满分 add up to `full`: about a fifth of the marks in single-
// letter items, a tenth in multi-letter ones, the rest in subjective parts.
void makePaper(int full, std::mt19937 &random, ItemSettingList *items, std::vector<ItemModel> *models)
{
    const int single = full >= 120 ? 12 : 10;
    const int singleMarks = full >= 120 ? 3 : 2;
    const int multiple = full >= 120 ? 4 : 3;
    const int multipleMarks = singleMarks + 1;
    std::uniform_real_distribution<double> difficulty(-1.6, 1.4);
    std::uniform_real_distribution<double> spread(0.25, 1.8);
    const char *keys[] = {"AC", "BD", "ABD", "ACD", "BC"};
    int number = 0;
    for (int i = 0; i < single + multiple; ++i) {
        ItemSetting item;
        item.number = QString::number(++number);
        item.objective = true;
        ItemModel model{difficulty(random), spread(random), {}};
        if (i < single) {
            item.fullTenths = singleMarks * 10;
            item.key = QString(QChar(u'A' + int(random() % 4)));
        } else {
            item.fullTenths = multipleMarks * 10;
            item.key = QString::fromLatin1(keys[random() % 5]);
            item.partialTenths = 20;
        }
        // Copied before the wrong key is planted below, so the model keeps the letter the students
        // go by.
        model.trueKey = item.key;
        item.points << QStringLiteral("基础知识%1").arg(i % 4 + 1);
        items->append(item);
        models->push_back(model);
    }
    // One key typed wrong: the students were marked by another letter.
    ItemSetting &wrong = (*items)[single / 2];
    // Moves to the next letter, with D wrapping to A. The trueKey of the model is unchanged, so
    // able students tend to miss this item, and the higher discrimination set next makes that
    // plainer.
    wrong.key = QString(QChar(u'A' + (wrong.key[0].unicode() - u'A' + 1) % 4));
    (*models)[size_t(single / 2)].discrimination = 1.5;

    // Four questions of two parts each share the rest of the marks.
    const int rest = full - single * singleMarks - multiple * multipleMarks;
    const int parts = 8;
    const char *points[] = {"综合运用", "分析推理", "表达", "探究"};
    for (int p = 0; p < parts; ++p) {
        const int question = number + 1 + p / 2, part = p % 2 + 1;
        ItemSetting item;
        item.number = QStringLiteral("%1(%2)").arg(question).arg(part);
        // The remainder goes to the first parts, one mark each. For a paper of 150 the objective
        // items take 36 + 16, leaving 98: 98 / 8 = 12 with 2 over, so two parts get 13 and six get
        // 12. The paper must be larger than its objective marks for this to work.
        item.fullTenths = (rest / parts + (p < rest % parts ? 1 : 0)) * 10;
        item.points << QString::fromUtf8(points[(question + part) % 4]);
        if (part == 2)
            item.points << QString::fromUtf8(points[question % 4]);
        items->append(item);
        models->push_back({difficulty(random), spread(random) * (part == 2 ? 0.6 : 1.0), {}});
    }
}

// The letters a student of `ability` chooses on an objective item.
QString choose(const ItemModel &model, double ability, std::mt19937 &random)
{
    std::uniform_real_distribution<double> unit(0, 1);
    if (unit(random) < 0.01)
        return {}; // left empty
    const double p = chance(model, ability);
    const QString &key = model.trueKey;
    if (unit(random) < p)
        return key;
    // Keeps at least one letter and drops at least one: "ABD" becomes "AB" or "A".
    if (key.size() > 1 && unit(random) < 0.6)
        return key.left(key.size() - 1 - int(random() % (key.size() - 1))); // some right letters missing
    // A wrong choice: the weaker the student, the likelier the attractive one.
    QString wrong;
    for (int letter = 0; letter < 4; ++letter) {
        const QChar c(u'A' + letter);
        if (!key.contains(c))
            wrong += c;
    }
    // Below ability 0 the first wrong letter is taken each time, which makes it the attractive
    // one; others pick evenly. For a key of several letters its first letter is added, so the
    // choice is part right, and sorting restores letter order.
    QString chosen = wrong.isEmpty() ? QString() : QString(wrong[ability < 0 ? 0 : int(random() % wrong.size())]);
    if (key.size() > 1)
        chosen += key[0];
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

} // namespace

Status fillDemoItems(Database &db, unsigned seed)
{
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    std::mt19937 random(seed ^ 0x5eedu);
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    for (const Subject &subject : subjects) {
        ItemSettingList items;
        std::vector<ItemModel> models;
        makePaper(subject.full, random, &items, &models);
        if (Status s = replaceItemSettings(db, subject.name, items); !s)
            return s;

        // The sitting students' abilities from their scores.
        RecordSet rows;
        // The subject's name is a column here, and a column cannot be a bound parameter, so it is
        // quoted into the statement.
        if (Status s = db.query(
                QStringLiteral("SELECT rowid, 考号, %1 FROM Fszb ORDER BY rowid").arg(quoteIdentifier(subject.name)),
                {}, &rows);
            !s)
            return s;
        double sum = 0, squares = 0;
        int sat = 0;
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (rows.value(r, 2).isNull())
                continue;
            const double v = rows.value(r, 2).toDouble();
            sum += v;
            squares += v * v;
            ++sat;
        }
        const double mean = sat ? sum / sat : 0;
        // The lower bound keeps the divisor above 0 when all scores are equal or rounding makes
        // the difference slightly negative.
        const double deviation = sat ? std::sqrt(std::max(1e-9, squares / sat - mean * mean)) : 1;

        ItemScoreRows scores;
        scores.itemCount = int(items.size());
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].objective)
                scores.letterItems.push_back(i);
        }
        std::normal_distribution<double> noise(0, 0.5);
        Status prepared;
        Statement update = db.prepare(
            QStringLiteral("UPDATE Fszb SET %1 = ? WHERE rowid = ?").arg(quoteIdentifier(subject.name)), &prepared);
        if (!prepared)
            return prepared;
        int withoutItems = 0, differing = 0;
        bool absentWithItems = false;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString number = rows.text(r, 1);
            const bool present = !rows.value(r, 2).isNull();
            if (number.isEmpty())
                continue;
            // A few exceptions for the check table, early in the list.
            if (present && withoutItems < 2 && r % 97 == 5) {
                // The score in Fszb stays and no item row is added, so the check finds a present
                // score without items.
                ++withoutItems;
                continue;
            }
            if (!present && absentWithItems)
                continue;
            const double ability = present ? (rows.value(r, 2).toDouble() - mean) / deviation + noise(random) : -1.0;
            qint64 total = 0;
            for (int i = 0; i < items.size(); ++i) {
                const ItemSetting &item = items[i];
                qint32 tenths = 0;
                if (item.objective) {
                    // The answer follows the model's trueKey, while the marks below follow the key
                    // in the settings; the planted wrong key shows through this difference.
                    const QString letters = choose(models[size_t(i)], ability, random);
                    scores.addChoice(choiceMask(letters.toStdString()));
                    // Marked by the key of the settings, a wrong one included.
                    tenths = scoreChoice(item, letters);
                } else {
                    // Steps of half a mark, each won with the same chance: 12 marks are 120
                    // tenths, or 24 steps of 5, so the score stays between 0 and full.
                    const int halves = item.fullTenths / 5;
                    std::binomial_distribution<int> marks(halves, chance(models[size_t(i)], ability));
                    tenths = 5 * marks(random);
                }
                scores.tenths.push_back(tenths);
                scores.largest = std::max(scores.largest, tenths);
                total += tenths;
            }
            scores.examNumbers.push_back(number.toStdString());
            if (!present) {
                // One absent student keeps item rows, and skipping the update leaves the score in
                // Fszb empty.
                absentWithItems = true;
                continue;
            }
            qint64 stored = total;
            if (differing < 3 && r % 89 == 7) {
                ++differing;
                // The counter is already raised, so the three planted gaps are 2, 3 and 4 marks,
                // unless the total is too small and the score stops at 0.
                stored = std::max<qint64>(0, total - 10 * (differing + 1));
            }
            if (Status s = update.execute({stored / 10.0, rows.value(r, 0)}); !s)
                return s;
        }
        int letterItems = 0;
        if (Status s = storeItemScores(db, subject.name, items, scores, &letterItems); !s)
            return s;
    }
    return tx.commit();
}

} // namespace tessarin
