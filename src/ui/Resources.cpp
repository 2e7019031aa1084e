#include "ui/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initTessarinResources()
{
    Q_INIT_RESOURCE(tessarin);
}

namespace tessarin {

void ensureResources()
{
    static const bool done = [] {
        initTessarinResources();
        return true;
    }();
    (void)done;
}

} // namespace tessarin
