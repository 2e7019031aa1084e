#pragma once

namespace tessarin {

// Starts the desktop program: parses --data-dir, opens the login window and
// runs the event loop until the last window closes.
int runApplication(int argc, char **argv);

} // namespace tessarin
