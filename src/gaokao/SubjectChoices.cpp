/*
 * Works out, for each subject of an exam image and each of its score rows, whether the student
 * chose that subject. readSubjectChoices() passes the rows of Xkb one by one to a
 * SubjectChoiceReader, whose add() notes for a score row which parsed 组合 applies, and finish()
 * then spreads these notes over one column per subject, so it has to come after the last add().
 * The reader holds its settings, image and number index by reference, and they must outlive it.
 */
#include "gaokao/SubjectChoices.h"

#include "gaokao/Selections.h"
#include "stats/ExamImage.h"
#include "stats/UnitOrder.h"
#include "store/Database.h"
#include "store/RowStream.h"

namespace tessarin {

// Subjects are matched by name, and a subject of the settings that the image lacks keeps index -1,
// which finish() has to test for.
SubjectChoiceReader::SubjectChoiceReader(const GaokaoSettings &settings, const ExamImage &image,
                                         const ExamNumberIndex &numbers)
    : m_settings(settings)
    , m_image(image)
    , m_numbers(numbers)
    , m_imageIndex(size_t(settings.subjects.size()), -1)
    , m_choiceOf(size_t(image.studentCount()), kNone)
{
    // The image's subjects by the settings' (both read from Kmszb).
    for (qsizetype k = 0; k < settings.subjects.size(); ++k) {
        for (qsizetype j = 0; j < image.subjects().size(); ++j) {
            if (image.subjects()[j].name == settings.subjects[k].name)
                m_imageIndex[size_t(k)] = int(j);
        }
    }
}

// A row without a 组合 leaves its score row open for a later Xkb row, whereas a text that fails to
// parse settles it as kUnknown.
void SubjectChoiceReader::add(std::string_view examNumber, bool hasCombination, std::string_view combination,
                              qint64 scoreRow)
{
    if (!hasCombination || examNumber.empty() || scoreRow < 0 || m_choiceOf[size_t(scoreRow)] != kNone)
        return; // not in the score table, or a 考号's first Xkb row counts
    // m_texts and m_parsedAs grow together, so t serves both, and a text that failed is remembered
    // and not parsed again.
    size_t t = 0;
    while (t < m_texts.size() && m_texts[t] != combination)
        ++t;
    if (t == m_texts.size()) {
        m_texts.emplace_back(combination);
        Selection selection;
        int parsed = kUnknown;
        if (parseSelection(m_settings, QString::fromUtf8(combination.data(), qsizetype(combination.size())), &selection)
                .ok()) {
            std::vector<int> subjects;
            for (const int k : selection.chosen)
                subjects.push_back(m_imageIndex[size_t(k)]);
            // With the texts 物化生, an unreadable one and 史政地, m_parsedAs becomes 0, -2, 1: a failed
            // text takes no place in m_chosen.
            parsed = int(m_chosen.size());
            m_chosen.push_back(std::move(subjects));
        }
        m_parsedAs.push_back(parsed);
    }
    m_choiceOf[size_t(scoreRow)] = m_parsedAs[t];
}

void SubjectChoiceReader::finish(SubjectChoices *out) const
{
    out->assign(size_t(m_image.subjects().size()), std::nullopt);
    for (qsizetype k = 0; k < m_settings.subjects.size(); ++k) {
        if (!m_settings.isCompulsory(int(k)) && m_imageIndex[size_t(k)] >= 0)
            (*out)[size_t(m_imageIndex[size_t(k)])] =
                std::vector<SubjectChoice>(size_t(m_image.studentCount()), SubjectChoice::NoRecord);
    }
    for (qint64 i = 0; i < m_image.studentCount(); ++i) {
        if (!m_image.hasExamNumber(i))
            continue;
        // Score rows that share a 考号 all read the choice noted at the first of them.
        const int choice = m_choiceOf[size_t(m_numbers.firstRowOf(i))];
        // kNone and kUnknown are both negative, and such rows stay NoRecord.
        if (choice < 0)
            continue;
        // Every choosable subject is first set to NotChosen, then the chosen ones overwrite it;
        // the other order would erase them.
        for (auto &subject : *out) {
            if (subject)
                (*subject)[size_t(i)] = SubjectChoice::NotChosen;
        }
        for (const int j : m_chosen[size_t(choice)]) {
            if (j >= 0 && (*out)[size_t(j)])
                (*(*out)[size_t(j)])[size_t(i)] = SubjectChoice::Chosen;
        }
    }
}

Status readSubjectChoices(Database &db, const ExamImage &image, const ExamNumberIndex &numbers, SubjectChoices *out)
{
    out->assign(size_t(image.subjects().size()), std::nullopt);
    if (!isGaokaoExam(db))
        return Status::success();
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(db, &settings); !s)
        return s;
    SubjectChoiceReader reader(settings, image, numbers);
    // Without the table the reader gets no rows, and finish() still makes the columns, filled with
    // NoRecord.
    if (db.tableExists(QStringLiteral("Xkb"))) {
        qint64 previous = -1;
        // The order by rowid settles which row of a repeated 考号 is the first.
        if (Status s = forEachRow(db, QStringLiteral("考号, 组合"), QStringLiteral("FROM Xkb ORDER BY rowid"),
                                  [&](const RowValues &row) {
                                      if (row.isNull(0) || row.utf8(0).empty())
                                          return Status::success();
                                      // `previous` keeps the last score row found; a 考号 without
                                      // one leaves it unchanged.
                                      const qint64 at = numbers.find(row.utf8(0), previous);
                                      if (at >= 0)
                                          previous = at;
                                      reader.add(row.utf8(0), !row.isNull(1),
                                                 row.isNull(1) ? std::string_view() : row.utf8(1), at);
                                      return Status::success();
                                  });
            !s)
            return s;
    }
    reader.finish(out);
    return Status::success();
}

} // namespace tessarin
