#pragma once

#include "platform/hotkeys/IHotkeyBackend.h"

#include <memory>

namespace quorvel {

// The backend this session supports: key grabs on Qt's X connection under
// X11 and XWayland, refusals with the reason elsewhere. Needs the
// application object to exist.
class SystemHotkeyBackend {
public:
    static std::unique_ptr<IHotkeyBackend> create();
};

} // namespace quorvel
