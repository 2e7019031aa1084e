/*
 * Keeps one process-wide list of menu entries, appended to by registration and handed out by
 * reference.
 */
#include "ui/MainMenuEntries.h"

namespace tessarin {

namespace {

QList<MainMenuEntry> &entries()
{
    static QList<MainMenuEntry> registered;
    return registered;
}

} // namespace

void registerMainMenuEntry(MainMenuEntry entry)
{
    // A linear search by objectName alone: a differing caption does not matter.
    for (const MainMenuEntry &known : entries()) {
        if (known.objectName == entry.objectName)
            return;
    }
    entries().append(std::move(entry));
}

const QList<MainMenuEntry> &registeredMainMenuEntries()
{
    return entries();
}

} // namespace tessarin
