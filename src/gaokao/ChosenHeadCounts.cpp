/*
 * Works out, per group of score rows, how many students chose each subject, how many of those have
 * a score, and the sums of these scores. The settings' subjects are first matched by name to the
 * image's, then Xkb is read into a lookup from 考号 to chosen image indexes, and last the score rows
 * are walked once against that lookup. The result is indexed by image subject, and an entry
 * without a value means the subject has no such counts.
 */
#include "gaokao/ChosenHeadCounts.h"

#include "gaokao/GaokaoSettings.h"
#include "gaokao/Selections.h"
#include "stats/ExamImage.h"
#include "store/Database.h"
#include "store/RowStream.h"

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tessarin {

Status countChosenSubjects(Database &db, const ExamImage &image, ChosenSubjectCounts *out)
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
        // These zeroed counts are set up before Xkb is looked for, so in an exam without that
        // table the subjects report no choosers instead of having no entry.
        if (!settings.isCompulsory(int(k)) && imageIndex[size_t(k)] >= 0)
            (*out)[size_t(imageIndex[size_t(k)])] = std::vector<ChosenCounts>(size_t(image.groupCount()));
    }
    if (!db.tableExists(QStringLiteral("Xkb")))
        return Status::success();
    // Each 考号's chosen subjects (image indexes); the 组合 of a region are few.
    std::map<QString, std::vector<int>> parsed; // node-based: the pointers below stay valid
    std::unordered_map<std::string, const std::vector<int> *> choiceOf;
    if (Status s = forEachRow(db, QStringLiteral("考号, 组合"), QStringLiteral("FROM Xkb ORDER BY rowid"),
                              [&](const RowValues &row) {
                                  if (row.isNull(0) || row.isNull(1))
                                      return Status::success();
                                  const QString text =
                                      QString::fromUtf8(row.utf8(1).data(), qsizetype(row.utf8(1).size()));
                                  auto found = parsed.find(text);
                                  if (found == parsed.end()) {
                                      Selection selection;
                                      std::vector<int> chosen;
                                      // A text that does not parse is kept with an empty list, so
                                      // it is tried only once and its students count for no
                                      // subject.
                                      if (parseSelection(settings, text, &selection).ok()) {
                                          for (const int k : selection.chosen)
                                              chosen.push_back(imageIndex[size_t(k)]);
                                      }
                                      found = parsed.emplace(text, chosen).first;
                                  }
                                  // When a 考号 has several rows in Xkb, try_emplace keeps the first
                                  // by rowid.
                                  choiceOf.try_emplace(std::string(row.utf8(0)), &found->second);
                                  return Status::success();
                              });
        !s)
        return s;
    std::unordered_set<std::string> counted;
    for (qint64 i = 0; i < image.studentCount(); ++i) {
        int size = 0;
        const char *bytes = image.examNumber(i, &size);
        if (!bytes || size == 0)
            continue;
        std::string number(bytes, size_t(size));
        const auto found = choiceOf.find(number);
        if (found == choiceOf.end() || !counted.insert(std::move(number)).second)
            continue;
        const int g = image.group(i);
        for (const int j : *found->second) {
            // An index of -1 is a chosen subject that the image does not have.
            if (j < 0 || !(*out)[size_t(j)])
                continue;
            ChosenCounts &c = (*(*out)[size_t(j)])[size_t(g)];
            // Counted before the score is looked at: 40 choosers of whom two have no score give
            // chosen 40 and sat 38.
            ++c.chosen;
            const qint32 score = image.score(j, i);
            if (score == kNoScore)
                continue;
            ++c.sat;
            const Subject &subject = image.subjects()[j];
            c.sums.add(score, subject.excellent, subject.pass);
        }
    }
    return Status::success();
}

} // namespace tessarin
