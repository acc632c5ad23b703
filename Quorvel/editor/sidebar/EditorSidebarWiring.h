#pragma once

#include "platform/Clock.h"

namespace quorvel {

class EditorWindow;
class HotkeyControl;
class TemplateEdits;
class TemplateSidebar;

// Puts the template list, the multi-selection view and the floating cards
// into an editor window, with the template store's files and the
// overlay-pack sheet.
class EditorSidebarWiring {
public:
    // The model's parts and the clock outlive the window. Returns the
    // sidebar.
    static TemplateSidebar *install(EditorWindow &window, TemplateEdits &edits, HotkeyControl &hotkeys,
                                    const Clock &clock = MonotonicClock::instance());
    // Over the parts of the application model, handed out by `model`.
    template<typename Model>
    static TemplateSidebar *install(EditorWindow &window, Model &model, const Clock &clock = MonotonicClock::instance())
    {
        return install(window, model.edits(), model.hotkeys(), clock);
    }
};

} // namespace quorvel
