#pragma once

namespace tessarin {

// Fills the catalogues of the lower floors from above, the same way for both
// programs: each subsystem that plugs into the run, the exports, the report,
// the windows or the demo registers its parts through its own registration.
// Called first thing by `tessarin` and `tessarin-cli`, before any window,
// command or run; a new subsystem adds its registration here.
//
// The parts without windows: the analysis run's items, the workbooks of the
// export of all tables, the report's chapters, the demo's additions. Enough
// for programs and tests that use the core alone.
void registerSubsystemCores();

// Everything: the parts above, and those of the windows (the analysis
// window's boxes and settings frames, the chart window's kinds, the main
// window's items).
void registerSubsystems();

} // namespace tessarin
