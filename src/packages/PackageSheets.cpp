/*
 * Keeps one program-wide list of sheet providers sorted by position, and for an exam asks each in
 * turn for the function that makes a school's sheets. Registration has to come before preparation,
 * since only entries already listed are asked. The first provider that fails ends the pass.
 */
#include "packages/PackageSheets.h"

#include <algorithm>

namespace tessarin {

namespace {

QList<PackageSheets> &entries()
{
    static QList<PackageSheets> registered;
    return registered;
}

} // namespace

void registerPackageSheets(PackageSheets entry)
{
    QList<PackageSheets> &all = entries();
    if (std::any_of(all.cbegin(), all.cend(), [&](const PackageSheets &e) { return e.key == entry.key; }))
        return;
    // After every entry of the same or an earlier position.
    const auto at = std::upper_bound(all.begin(), all.end(), entry.position,
                                     [](int position, const PackageSheets &e) { return position < e.position; });
    // The binary search relies on the list being sorted already: with positions 10, 20, 20 a new
    // 20 goes in at index 3.
    all.insert(at, std::move(entry));
}

Status preparePackageSheets(Database &db, QList<SchoolSheetsFn> *out)
{
    out->clear();
    for (const PackageSheets &entry : std::as_const(entries())) {
        SchoolSheetsFn sheets;
        if (Status s = entry.prepare(db, &sheets); !s)
            return s;
        // An empty function means the entry has nothing for this exam, and calling it later would
        // throw.
        if (sheets)
            out->append(std::move(sheets));
    }
    return Status::success();
}

} // namespace tessarin
