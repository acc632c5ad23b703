#pragma once

#include "platform/Clock.h"

namespace quorvel {

class AppModel;
class EditorWindow;
class TemplateSidebar;

// Puts the template list, the multi-selection view and the floating cards
// into an editor window, with the template store's files and the
// overlay-pack sheet.
class EditorSidebarWiring {
public:
    // The model and the clock outlive the window. Returns the sidebar.
    static TemplateSidebar *install(EditorWindow &window, AppModel &model,
                                    const Clock &clock = MonotonicClock::instance());
};

} // namespace quorvel
