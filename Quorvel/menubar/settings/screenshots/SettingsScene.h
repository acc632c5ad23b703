#pragma once

#include "Quorvel/app/AppModel.h"
#include "tests/support/BridgeStates.h"
#include "tests/support/FakeServices.h"

#include <memory>

namespace quorvel {

// An application model on the test fakes in a chosen state, for rendering
// the settings window: the camera extension's status and what the system
// reports about it, where the program runs from, the camera's mode and
// effects, and shortcuts the registration failed. The fakes live as long as
// the model.
struct SettingsScene {
    struct Options {
        ExtensionStatus::Kind extension = ExtensionStatus::Kind::installed;
        // The first properties answer has arrived.
        bool systemReport = true;
        bool outsidePrefix = false;
        bool failedHotkeys = false;
        // The camera's mode allows effects, and two are in force.
        bool videoEffects = false;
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
};

} // namespace quorvel
