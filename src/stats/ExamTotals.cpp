/*
 * Settles which totals a run counts, the hook's or else the image's raw sums, ranks them where no
 * ranks came with them, and sums them per group.
 */
#include "stats/ExamTotals.h"

#include "stats/ExamImage.h"

namespace tessarin {

namespace {

ExamTotalsHook &hook()
{
    // Built on the first call, so registration works even during another file's static
    // initialisation.
    static ExamTotalsHook registered;
    return registered;
}

} // namespace

void registerExamTotals(ExamTotalsHook h)
{
    if (!hook())
        hook() = std::move(h);
}

GroupTotals sumTotalsPerGroup(const ExamImage &image, const ExamTotals &totals)
{
    const size_t groups = size_t(image.groupCount());
    GroupTotals out{std::vector<qint64>(groups, 0), std::vector<qint64>(groups, 0),
                    std::vector<unsigned char>(groups, 0)};
    for (qint64 i = 0; i < image.studentCount(); ++i) {
        if (!totals.counts(i))
            continue;
        const size_t g = size_t(image.group(i));
        if (image.named(i))
            ++out.named[g];
        // A named row without a total still counts in named: totals 4505 and kNoScore give named
        // 2, tenths 4505, any 1. The any flag tells a sum of 0 from no total.
        if (const qint32 total = totals.totals[size_t(i)]; total != kNoScore) {
            out.tenths[g] += total;
            out.any[g] = 1;
        }
    }
    return out;
}

Status computeExamTotals(Database &db, const ExamImage &image, std::unique_ptr<ExamTotals> *out)
{
    out->reset();
    if (hook()) {
        if (Status s = hook()(db, image, out); !s)
            return s;
    }
    if (!*out) {
        *out = std::make_unique<ExamTotals>();
        (*out)->totals = image.totals();
    }
    ExamTotals &totals = **out;
    // inRegion alone decides: a hook that leaves it empty has its ranks computed here, without
    // regard to categories.
    if (totals.ranks.inRegion.empty())
        rankInScopes(totals.totals, image.rankScopes(), &totals.ranks);
    return Status::success();
}

} // namespace tessarin
