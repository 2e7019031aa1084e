#pragma once

namespace tessarin {

// Registers the pictures compiled into the GUI library (":/icons/…",
// ":/pictures/…"). A static library's resources are only linked in when
// something asks for them; every window that shows a picture calls this.
void ensureResources();

} // namespace tessarin
