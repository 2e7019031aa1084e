#pragma once

#include "gaokao/GaokaoSettings.h"
#include "store/Status.h"

#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class Database;
class ExamImage;
class ExamNumberIndex;

// Whether a score row's student takes a subject only some students take.
enum class SubjectChoice : quint8 {
    NoRecord,  // no Xkb row for his 考号, or one that no longer fits the settings
    Chosen,    // his Xkb row chooses the subject
    NotChosen, // his Xkb row chooses other subjects
};

// Per subject of the image: nothing for a subject every student takes (a 必考
// subject, or every subject of an exam without 选科 settings), else per score
// row of the image his choice of it, from Xkb by 考号 (`numbers`: the image's).
using SubjectChoices = std::vector<std::optional<std::vector<SubjectChoice>>>;
Status readSubjectChoices(Database &db, const ExamImage &image, const ExamNumberIndex &numbers, SubjectChoices *out);

// The same taken from Xkb's rows as another pass over them reads them: each
// first score row of a 考号 takes the 组合 of the first Xkb row of that 考号
// with one; the 组合 of a region are few, each parsed once, and one that no
// longer parses chooses nothing known.
class SubjectChoiceReader
{
  public:
    // `settings`: a 新高考 exam's, read from the same subject list as `image`.
    SubjectChoiceReader(const GaokaoSettings &settings, const ExamImage &image, const ExamNumberIndex &numbers);
    // One Xkb row: its 考号 and 组合 (null: missing), and the score row of the
    // 考号 (ExamNumberIndex::find) or -1.
    void add(std::string_view examNumber, bool hasCombination, std::string_view combination, qint64 scoreRow);
    void finish(SubjectChoices *out) const;

  private:
    static constexpr int kNone = -1, kUnknown = -2;
    const GaokaoSettings &m_settings;
    const ExamImage &m_image;
    const ExamNumberIndex &m_numbers;
    std::vector<int> m_imageIndex;          // per settings subject
    std::vector<int> m_choiceOf;            // per score row: index into m_chosen, or kNone/kUnknown
    std::vector<std::string> m_texts;       // the 组合 seen
    std::vector<int> m_parsedAs;            // per text: index into m_chosen, or kUnknown
    std::vector<std::vector<int>> m_chosen; // per parsed 组合: image subject indexes
};

} // namespace tessarin
