#pragma once

#include "Quorvel/app/AppModel.h"
#include "tools/fakes/BridgeStates.h"
#include "tools/fakes/FakeServices.h"

#include <memory>

namespace quorvel {

// An application model on the test fakes in a chosen state, for rendering
// the panel: the templates, the live one, the virtual camera's connection
// and clients, the camera extension's status, camera access and the preview
// picture. The fakes live as long as the model.
struct PanelScene {
    enum class Link { offline, ready, live };
    enum class Templates { none, three, many };

    struct Options {
        Link link = Link::live;
        ExtensionStatus::Kind extension = ExtensionStatus::Kind::installed;
        Templates templates = Templates::three;
        bool showLiveTemplate = true;
        bool previewPicture = true;
        bool mirror = false;
        bool accessDenied = false;
        bool cameraUnplugged = false;
        // What the extension says of its bridges; none: it does not say.
        std::optional<testing::Reach> reach;
    };

    explicit PanelScene(const Options &options);
    ~PanelScene();
    PanelScene(const PanelScene &) = delete;
    PanelScene &operator=(const PanelScene &) = delete;

    testing::FakeServices fakes;
    std::unique_ptr<AppModel> model;

    static QList<Template> templates(Templates which);
    // The synthetic camera's picture with a template composited over it, at
    // the output preview's size.
    static QImage previewPicture(const std::optional<Template> &live);
};

} // namespace quorvel
