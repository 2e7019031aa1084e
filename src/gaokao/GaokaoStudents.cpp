#include "gaokao/GaokaoStudents.h"

#include "gaokao/Selections.h"
#include "stats/UnitOrder.h"
#include "store/Database.h"
#include "store/RowStream.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace tessarin {

namespace {

// Gives an empty view for a row without a 考号, so such rows still compare. The view does not own
// its bytes.
std::string_view examNumberOf(const ExamImage &image, qint64 row)
{
    int size = 0;
    const char *bytes = image.examNumber(row, &size);
    return bytes ? std::string_view(bytes, size_t(size)) : std::string_view();
}

// A student's place among his peers: walking down the totals (higher first),
// equal totals share a place and the next place skips as many.
struct ScopeWalk
{
    // Totals 6000, 6000, 5900 give the places 1, 1, 3. The caller skips kNoScore, so the first
    // total differs from the initial last and gets place 1.
    qint64 seen = 0;
    qint32 last = kNoScore;
    qint64 rank = 0;

    qint64 next(qint32 value)
    {
        ++seen;
        if (value != last) {
            rank = seen;
            last = value;
        }
        return rank;
    }
};

// A student's place in the listed order: his key, then his place in 考号
// order (unique among the students, so the order is total).
struct ListedKey
{
    quint64 key;
    qint64 numberPlace;
    qint64 student;

    bool operator<(const ListedKey &other) const
    {
        return key != other.key ? key < other.key : numberPlace < other.numberPlace;
    }
};

// Each student's place when the students (score rows `rows`, in row order)
// are sorted by 考号 as the database compares texts, equal ones by row. The
// score table is mostly kept in 考号 order, and then the places are the
// students' own indexes without a sort.
std::vector<qint64> examNumberPlaces(const ExamImage &image, const std::vector<qint64> &rows)
{
    const size_t count = rows.size();
    std::vector<qint64> places(count);
    std::iota(places.begin(), places.end(), 0);
    bool ascending = true;
    for (size_t s = 1; s < count && ascending; ++s)
        ascending = examNumberOf(image, rows[s - 1]) < examNumberOf(image, rows[s]);
    if (ascending)
        return places;
    std::vector<std::string_view> numbers(count);
    for (size_t s = 0; s < count; ++s)
        numbers[s] = examNumberOf(image, rows[s]);
    std::vector<qint64> byNumber = places;
    std::sort(byNumber.begin(), byNumber.end(), [&](qint64 a, qint64 b) {
        return numbers[size_t(a)] != numbers[size_t(b)] ? numbers[size_t(a)] < numbers[size_t(b)] : a < b;
    });
    for (size_t p = 0; p < count; ++p)
        places[size_t(byNumber[p])] = qint64(p);
    return places;
}

// The students by 类别, then a total before none, then the higher total
// first, then their place in 考号 order. The totals (tenths) span a small
// range: each student goes into the bucket of his 类别 and total, taken in
// 考号 order, and the buckets are read in order; a wider range is sorted as
// one whole-number key per student.
template <typename CategoryOf>
std::vector<qint64> listedOrder(const ExamImage &image, const GaokaoStudents &students, CategoryOf categoryOf)
{
    const std::vector<qint32> &total = students.total;
    const size_t count = total.size();
    const std::vector<qint64> numberPlaces = examNumberPlaces(image, students.rows);
    qint64 lowest = 0, highest = -1;
    for (const qint32 t : total) {
        if (t == kNoScore)
            continue;
        if (highest < lowest)
            lowest = highest = t;
        lowest = std::min<qint64>(lowest, t);
        highest = std::max<qint64>(highest, t);
    }
    const qint64 perCategory = highest - lowest + 2; // the last bucket: no total
    const qint64 buckets = perCategory * qint64(students.categories.size());
    std::vector<qint64> listed(count);
    if (buckets <= 16 * qint64(count) + 4096) {
        const auto bucketOf = [&](size_t s) {
            const qint64 within = total[s] == kNoScore ? perCategory - 1 : highest - total[s];
            return size_t(qint64(categoryOf(qint64(s))) * perCategory + within);
        };
        std::vector<qint64> start(size_t(buckets) + 1, 0);
        for (size_t s = 0; s < count; ++s)
            ++start[bucketOf(s) + 1];
        for (size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        std::vector<qint64> byPlace(count);
        for (size_t s = 0; s < count; ++s)
            byPlace[size_t(numberPlaces[s])] = qint64(s);
        for (const qint64 s : byPlace)
            listed[size_t(start[bucketOf(size_t(s))]++)] = s;
        return listed;
    }
    std::vector<ListedKey> keys(count);
    for (size_t s = 0; s < count; ++s) {
        const quint64 rest = total[s] == kNoScore ? 0xFFFFFFFFULL : quint64(0x7FFFFFFFLL - total[s]);
        keys[s] = {(quint64(categoryOf(qint64(s))) << 33) | rest, numberPlaces[s], qint64(s)};
    }
    std::sort(keys.begin(), keys.end());
    for (size_t p = 0; p < count; ++p)
        listed[p] = keys[p].student;
    return listed;
}

// A negative id and an empty text both count as no unit, and such a student gets no place there.
bool isUnitText(const ExamImage &image, int id)
{
    return id >= 0 && !image.text(id).empty();
}

} // namespace

// Takes a student index, not a score row, and an image subject index. It is true for a chosen
// subject even when the student has no score in it.
bool GaokaoStudents::chooses(qint64 student, int subject) const
{
    const std::vector<int> &chosen = combinations[size_t(combination[size_t(student)])].chosen;
    return std::find(chosen.begin(), chosen.end(), subject) != chosen.end();
}

Status computeGaokaoStudents(Database &db, const GaokaoSettings &settings, const ExamImage &image, GaokaoStudents *out,
                             SubjectChoices *choices)
{
    *out = {};
    out->image = &image;
    out->categories = settings.categories();
    const SubjectList &subjects = image.subjects();
    // The settings are read from the same subject list as the image.
    std::vector<int> settingsIndex(size_t(subjects.size()), -1);
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        for (qsizetype k = 0; k < settings.subjects.size(); ++k) {
            if (settings.subjects[k].name == subjects[j].name)
                settingsIndex[size_t(j)] = int(k);
        }
        if (settingsIndex[size_t(j)] < 0)
            return Status::failure(QStringLiteral("科目“%1”不在选科设置中，请重新设置选科！").arg(subjects[j].name));
        const int k = settingsIndex[size_t(j)];
        out->subjectKind.push_back(settings.isCompulsory(k) ? 0 : settings.isFirst(k) ? 1 : 2);
        if (settings.isConverted(k))
            out->convertedSubjects.push_back(int(j));
    }
    std::vector<int> imageIndex(size_t(settings.subjects.size()), -1);
    for (size_t j = 0; j < settingsIndex.size(); ++j)
        imageIndex[size_t(settingsIndex[j])] = int(j);

    // Each score row's Xkb entry (on the first score row of its 考号): the
    // index of its 组合, kNone, or kNone − 1 − n for the n-th 类别 and 组合 that
    // the settings do not allow. Each distinct pair is parsed once.
    constexpr int kNone = -1;
    const ExamNumberIndex *numbers = &image.examNumberIndex();
    std::vector<int> choiceOf(size_t(image.studentCount()), kNone);
    QStringList refused;
    std::unordered_map<std::string, int> combinationOf; // 类别 \x1f 组合 as stored
    std::string key;
    qint64 previous = -1;
    std::optional<SubjectChoiceReader> choiceReader;
    if (choices)
        choiceReader.emplace(settings, image, *numbers);
    if (db.tableExists(QStringLiteral("Xkb"))) {
        if (Status s = forEachRow(
                db, QStringLiteral("考号, 类别, 组合"), QStringLiteral("FROM Xkb ORDER BY rowid"),
                [&](const RowValues &row) {
                    if (row.isNull(0) || row.utf8(0).empty())
                        return Status::success();
                    key.assign(row.isNull(1) ? std::string_view() : row.utf8(1));
                    key += '\x1f';
                    key.append(row.isNull(2) ? std::string_view() : row.utf8(2));
                    auto found = combinationOf.find(key);
                    if (found == combinationOf.end()) {
                        const QString category = QString::fromUtf8(key.data(), qsizetype(key.find('\x1f')));
                        const QString text = QString::fromUtf8(key.data() + key.find('\x1f') + 1,
                                                               qsizetype(key.size() - key.find('\x1f') - 1));
                        Selection selection;
                        int index = kNone - 1 - int(refused.size());
                        if (parseSelection(settings, text, &selection).ok() && selection.category == category) {
                            Combination c;
                            for (const int k : selection.chosen)
                                c.chosen.push_back(imageIndex[size_t(k)]);
                            std::sort(c.chosen.begin(), c.chosen.end());
                            c.category = int(out->categories.indexOf(category));
                            c.text = selection.combination;
                            index = int(out->combinations.size());
                            out->combinations.push_back(std::move(c));
                        } else {
                            refused << QStringLiteral("选科记录“%1 %2”与选科设置不符").arg(category, text);
                        }
                        found = combinationOf.emplace(key, index).first;
                    }
                    const qint64 at = numbers->find(row.utf8(0), previous);
                    if (choiceReader)
                        choiceReader->add(row.utf8(0), !row.isNull(2), row.isNull(2) ? std::string_view() : row.utf8(2),
                                          at);
                    if (at < 0)
                        return Status::success(); // not in the score table
                    previous = at;
                    if (choiceOf[size_t(at)] == kNone)
                        choiceOf[size_t(at)] = found->second; // a 考号's first Xkb row counts
                    return Status::success();
                });
            !s)
            return s;
    }
    if (choiceReader)
        choiceReader->finish(choices);

    // The students, and what the score rows show about their choices.
    const int subjectCount = int(subjects.size());
    for (qint64 i = 0; i < image.studentCount(); ++i) {
        bool anyScore = false;
        for (int j = 0; j < subjectCount && !anyScore; ++j)
            anyScore = image.score(j, i) != kNoScore;
        const qint64 first = numbers->firstRowOf(i);
        const int choice = image.hasExamNumber(i) ? choiceOf[size_t(first)] : kNone;
        if (choice == kNone) {
            if (anyScore)
                out->problems.push_back({i, QStringLiteral("没有选科记录")});
            continue;
        }
        if (first != i) {
            out->problems.push_back({i, QStringLiteral("考号重复，只按第一行计算")});
            continue;
        }
        if (choice < kNone) {
            out->problems.push_back({i, refused[kNone - 1 - choice]});
            continue;
        }
        const std::vector<int> &chosen = out->combinations[size_t(choice)].chosen;
        QStringList unchosen, absent;
        for (int j = 0; j < subjectCount; ++j) {
            if (out->subjectKind[size_t(j)] == 0)
                continue;
            const bool isChosen = std::find(chosen.begin(), chosen.end(), j) != chosen.end();
            const bool present = image.score(j, i) != kNoScore;
            if (!isChosen && present)
                unchosen << subjects[j].name;
            else if (isChosen && !present)
                absent << subjects[j].name;
        }
        if (!unchosen.isEmpty())
            out->problems.push_back({i, QStringLiteral("未选科目有成绩：") + unchosen.join(QStringLiteral("、"))});
        if (!absent.isEmpty())
            out->problems.push_back({i, QStringLiteral("已选科目缺考：") + absent.join(QStringLiteral("、"))});
        out->rows.push_back(i);
        out->combination.push_back(choice);
    }
    const qint64 students = qint64(out->rows.size());
    std::vector<int>().swap(choiceOf);

    // Grades and 赋分 of each converted subject among its takers.
    const size_t convertedCount = out->convertedSubjects.size();
    out->grade.assign(convertedCount, std::vector<qint8>(size_t(students), qint8(-1)));
    out->converted.assign(convertedCount, std::vector<qint16>(size_t(students), 0));
    out->bands.resize(convertedCount);
    out->takers.assign(convertedCount, 0);
    for (size_t c = 0; c < convertedCount; ++c) {
        const int j = out->convertedSubjects[c];
        std::vector<qint64> takers;
        std::vector<qint32> raw;
        for (qint64 s = 0; s < students; ++s) {
            const qint32 score = image.score(j, out->rows[size_t(s)]);
            if (score != kNoScore && out->chooses(s, j)) {
                takers.push_back(s);
                raw.push_back(score);
            }
        }
        const SubjectConversion conversion = convertScores(raw, settings.grades);
        for (size_t t = 0; t < takers.size(); ++t) {
            out->grade[c][size_t(takers[t])] = qint8(conversion.grade[t]);
            out->converted[c][size_t(takers[t])] = qint16(conversion.converted[t]);
        }
        out->bands[c] = conversion.bands;
        out->takers[c] = qint64(takers.size());
    }

    // Totals: 必考 and 首选 raw scores with the 赋分; the raw total of the
    // subjects he takes. A student without any score has neither.
    out->rawTotal.assign(size_t(students), kNoScore);
    out->total.assign(size_t(students), kNoScore);
    for (qint64 s = 0; s < students; ++s) {
        const qint64 i = out->rows[size_t(s)];
        const std::vector<int> &chosen = out->combinations[size_t(out->combination[size_t(s)])].chosen;
        qint64 raw = 0, total = 0;
        bool any = false;
        for (int j = 0; j < subjectCount; ++j) {
            const qint32 score = image.score(j, i);
            if (score == kNoScore)
                continue;
            if (out->subjectKind[size_t(j)] != 0 && std::find(chosen.begin(), chosen.end(), j) == chosen.end())
                continue;
            any = true;
            raw += score;
            if (out->subjectKind[size_t(j)] != 2)
                total += score;
        }
        for (size_t c = 0; c < convertedCount; ++c) {
            if (out->grade[c][size_t(s)] >= 0)
                total += qint64(out->converted[c][size_t(s)]) * 10;
        }
        if (any) {
            out->rawTotal[size_t(s)] = qint32(raw);
            out->total[size_t(s)] = qint32(total);
        }
    }

    // The listed order, which is also the order the ranks are found in.
    const auto categoryOf = [&](qint64 s) { return out->combinations[size_t(out->combination[size_t(s)])].category; };
    out->listed = listedOrder(image, *out, categoryOf);
    out->regionRank.assign(size_t(students), 0);
    out->schoolRank.assign(size_t(students), 0);
    out->classRank.assign(size_t(students), 0);
    // A walk per 类别 in the region, in each school and in each class.
    const size_t categoryCount = size_t(out->categories.size());
    std::vector<ScopeWalk> regions(categoryCount);
    std::vector<ScopeWalk> schools(categoryCount * size_t(image.textCount()));
    std::vector<ScopeWalk> classes(categoryCount * size_t(image.groupCount()));
    for (const qint64 s : out->listed) {
        const qint32 total = out->total[size_t(s)];
        if (total == kNoScore)
            continue;
        const qint64 i = out->rows[size_t(s)];
        const size_t category = size_t(categoryOf(s));
        out->regionRank[size_t(s)] = regions[category].next(total);
        if (!isUnitText(image, image.school(i)))
            continue;
        out->schoolRank[size_t(s)] =
            schools[category * size_t(image.textCount()) + size_t(image.school(i))].next(total);
        if (isUnitText(image, image.className(i)))
            out->classRank[size_t(s)] =
                classes[category * size_t(image.groupCount()) + size_t(image.group(i))].next(total);
    }
    return Status::success();
}

} // namespace tessarin
