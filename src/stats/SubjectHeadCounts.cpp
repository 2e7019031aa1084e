/*
 * Keeps one process-wide hook and asks it for the counts, making sure a successful call yields one
 * entry per subject of the image.
 */
#include "stats/SubjectHeadCounts.h"

#include "stats/ExamImage.h"

namespace tessarin {

namespace {

SubjectHeadCountsHook &hook()
{
    static SubjectHeadCountsHook registered;
    return registered;
}

} // namespace

void registerSubjectHeadCounts(SubjectHeadCountsHook h)
{
    if (!hook())
        hook() = std::move(h);
}

Status chosenSubjectCounts(Database &db, const ExamImage &image, ChosenSubjectCounts *out)
{
    out->assign(size_t(image.subjects().size()), std::nullopt);
    if (!hook())
        return Status::success();
    if (Status s = hook()(db, image, out); !s)
        return s;
    // Entries the hook left off come back empty, and surplus ones are cut.
    out->resize(size_t(image.subjects().size()));
    return Status::success();
}

} // namespace tessarin
