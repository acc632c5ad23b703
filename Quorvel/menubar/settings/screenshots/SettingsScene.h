#pragma once

#include "Quorvel/app/AppModel.h"
#include "tools/fakes/BridgeStates.h"
#include "tools/fakes/FakeServices.h"

#include <memory>

namespace quorvel {

// An application model on the test fakes in a chosen state, for rendering
// the settings window: the camera extension's status and what the system
// reports about it, where the program runs from, the camera's mode,
// shortcuts the registration failed, and what the desktop made of the
// shortcuts. The fakes live as long as the model.
struct SettingsScene {
    enum class ShortcutDesktop {
        x11, // grabs the stored keys
        portal, // binds them through its portal: other keys for one, none for another
        noPortal, // a Wayland desktop without the portal (GNOME)
        plasma5, // a KDE Plasma 5 Wayland session, whose portal binds nothing
        portalGone, // its portal stopped after binding them
    };
    struct Options {
        ExtensionStatus::Kind extension = ExtensionStatus::Kind::installed;
        // The first properties answer has arrived.
        bool systemReport = true;
        bool outsidePrefix = false;
        bool failedHotkeys = false;
        ShortcutDesktop shortcutDesktop = ShortcutDesktop::x11;
        // What the extension says of its bridges; none: it does not say.
        std::optional<testing::Reach> reach;
    };

    explicit SettingsScene(const Options &options);
    ~SettingsScene();
    SettingsScene(const SettingsScene &) = delete;
    SettingsScene &operator=(const SettingsScene &) = delete;

    testing::FakeServices fakes;
    std::unique_ptr<AppModel> model;

private:
    void answerProperties();
    void answerShortcuts(ShortcutDesktop desktop);
};

} // namespace quorvel
