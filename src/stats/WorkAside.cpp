/*
 * Launches the work with std::async, and calls it in place if that throws std::system_error.
 */
#include "stats/WorkAside.h"

#include <system_error>
#include <utility>

namespace tessarin {

std::future<void> startAside(std::function<void()> work)
{
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error &) {
        work();
        return {};
    }
}

} // namespace tessarin
