#pragma once

namespace tessarin {

class DialogService;
class Session;

// What every window is given: the shared session and the dialog service.
struct AppContext
{
    Session *session = nullptr;
    DialogService *dialogs = nullptr;
};

} // namespace tessarin
