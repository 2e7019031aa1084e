#include "gaokao/SubjectChoices.h"

#include "gaokao/GaokaoSettings.h"
#include "gaokao/Selections.h"
#include "stats/ExamImage.h"
#include "store/Database.h"
#include "store/RowStream.h"

#include <map>
#include <string>
#include <unordered_map>

namespace tessarin {

Status readSubjectChoices(Database &db, const ExamImage &image, SubjectChoices *out)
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
    // Each 考号's chosen subjects (image indexes); the 组合 of a region are few.
    // A 组合 that no longer parses chooses nothing known: an empty entry.
    std::map<QString, std::optional<std::vector<int>>> parsed; // node-based: the pointers below stay valid
    std::unordered_map<std::string, const std::optional<std::vector<int>> *> choiceOf;
    if (Status s = forEachRow(db, QStringLiteral("考号, 组合"), QStringLiteral("FROM Xkb ORDER BY rowid"),
                              [&](const RowValues &row) {
                                  if (row.isNull(0) || row.isNull(1))
                                      return Status::success();
                                  const QString text =
                                      QString::fromUtf8(row.utf8(1).data(), qsizetype(row.utf8(1).size()));
                                  auto found = parsed.find(text);
                                  if (found == parsed.end()) {
                                      Selection selection;
                                      std::optional<std::vector<int>> chosen;
                                      if (parseSelection(settings, text, &selection).ok()) {
                                          chosen.emplace();
                                          for (const int k : selection.chosen)
                                              chosen->push_back(imageIndex[size_t(k)]);
                                      }
                                      found = parsed.emplace(text, std::move(chosen)).first;
                                  }
                                  choiceOf.try_emplace(std::string(row.utf8(0)), &found->second);
                                  return Status::success();
                              });
        !s)
        return s;
    for (qint64 i = 0; i < image.studentCount(); ++i) {
        int size = 0;
        const char *bytes = image.examNumber(i, &size);
        if (!bytes || size == 0)
            continue;
        const auto found = choiceOf.find(std::string(bytes, size_t(size)));
        if (found == choiceOf.end() || !*found->second)
            continue;
        for (auto &subject : *out) {
            if (subject)
                (*subject)[size_t(i)] = SubjectChoice::NotChosen;
        }
        for (const int j : **found->second) {
            if (j >= 0 && (*out)[size_t(j)])
                (*(*out)[size_t(j)])[size_t(i)] = SubjectChoice::Chosen;
        }
    }
    return Status::success();
}

} // namespace tessarin
