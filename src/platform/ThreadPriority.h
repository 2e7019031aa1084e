#pragma once

namespace tessarin::platform {

// Lets the calling thread give way to the program's other threads for the
// rest of its life: for work begun early whose result is wanted late, so that
// on a machine of few cores it takes the time the others leave. A thread
// cannot take its priority back, so only a thread that ends with its work
// calls this. Where the system refuses, the thread runs on as before.
void giveWayToOtherThreads();

} // namespace tessarin::platform
