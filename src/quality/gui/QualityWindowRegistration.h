#pragma once

namespace tessarin {

// Adds the quality analysis's parts of the windows below it: its check box in
// the analysis window (chkQuality, for the run item of registerQuality()) with
// its settings frame (FrameQuality). Its own window is opened from the main
// window's menu. Called once at program start (by registerSubsystems());
// calling it again changes nothing.
void registerQualityWindows();

} // namespace tessarin
