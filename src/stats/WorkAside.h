#pragma once

#include <functional>
#include <future>

namespace tessarin {

// Starts `work` on another thread, so that it runs on another core while this
// one writes; when no thread can be had, does it here before returning. The
// future is then invalid. Otherwise get() (or the future's destructor) waits
// for the work, which must touch no connection and nothing the caller changes
// meanwhile.
std::future<void> startAside(std::function<void()> work);

} // namespace tessarin
