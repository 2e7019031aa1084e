#include "gaokao/SubjectChoices.h"

#include "gaokao/GaokaoSettings.h"
#include "gaokao/Selections.h"
#include "stats/ExamImage.h"
#include "stats/UnitOrder.h"
#include "store/Database.h"
#include "store/RowStream.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

Status readSubjectChoices(Database &db, const ExamImage &image, const ExamNumberIndex &numbers, SubjectChoices *out)
{
    out->assign(size_t(image.subjects().size()), std::nullopt);
    if (!isGaokaoExam(db))
        return Status::success();
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(db, &settings); !s)
        return s;
    // The image's subjects by the settings' (both read from Kmszb).
    std::vector<int> imageIndex(size_t(settings.subjects.size()), -1);
    for (qsizetype k = 0; k < settings.subjects.size(); ++k) {
        for (qsizetype j = 0; j < image.subjects().size(); ++j) {
            if (image.subjects()[j].name == settings.subjects[k].name)
                imageIndex[size_t(k)] = int(j);
        }
        if (!settings.isCompulsory(int(k)) && imageIndex[size_t(k)] >= 0)
            (*out)[size_t(imageIndex[size_t(k)])] =
                std::vector<SubjectChoice>(size_t(image.studentCount()), SubjectChoice::NoRecord);
    }
    if (!db.tableExists(QStringLiteral("Xkb")))
        return Status::success();
    // Each first score row of a 考号 takes the 组合 of the first Xkb row of
    // that 考号; the 组合 of a region are few, each parsed once. A 组合 that
    // no longer parses chooses nothing known (kUnknown).
    constexpr int kNone = -1, kUnknown = -2;
    std::vector<int> choiceOf(size_t(image.studentCount()), kNone);
    std::vector<std::string> texts;
    std::vector<std::vector<int>> chosen; // per parsed 组合: image indexes
    std::vector<int> parsedAs;            // per text: index into `chosen`, or kUnknown
    qint64 previous = -1;
    if (Status s = forEachRow(
            db, QStringLiteral("考号, 组合"), QStringLiteral("FROM Xkb ORDER BY rowid"),
            [&](const RowValues &row) {
                if (row.isNull(0) || row.isNull(1) || row.utf8(0).empty())
                    return Status::success();
                const qint64 at = numbers.find(row.utf8(0), previous);
                if (at < 0)
                    return Status::success(); // not in the score table
                previous = at;
                if (choiceOf[size_t(at)] != kNone)
                    return Status::success(); // a 考号's first Xkb row counts
                const std::string_view text = row.utf8(1);
                size_t t = 0;
                while (t < texts.size() && texts[t] != text)
                    ++t;
                if (t == texts.size()) {
                    texts.emplace_back(text);
                    Selection selection;
                    int parsed = kUnknown;
                    if (parseSelection(settings, QString::fromUtf8(text.data(), qsizetype(text.size())), &selection)
                            .ok()) {
                        std::vector<int> subjects;
                        for (const int k : selection.chosen)
                            subjects.push_back(imageIndex[size_t(k)]);
                        parsed = int(chosen.size());
                        chosen.push_back(std::move(subjects));
                    }
                    parsedAs.push_back(parsed);
                }
                choiceOf[size_t(at)] = parsedAs[t];
                return Status::success();
            });
        !s)
        return s;
    for (qint64 i = 0; i < image.studentCount(); ++i) {
        if (!image.hasExamNumber(i))
            continue;
        const int choice = choiceOf[size_t(numbers.firstRowOf(i))];
        if (choice < 0)
            continue;
        for (auto &subject : *out) {
            if (subject)
                (*subject)[size_t(i)] = SubjectChoice::NotChosen;
        }
        for (const int j : chosen[size_t(choice)]) {
            if (j >= 0 && (*out)[size_t(j)])
                (*(*out)[size_t(j)])[size_t(i)] = SubjectChoice::Chosen;
        }
    }
    return Status::success();
}

} // namespace tessarin
