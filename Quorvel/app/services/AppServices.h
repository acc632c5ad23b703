#pragma once

#include "Quorvel/app/services/ApplicationLocation.h"
#include "Quorvel/app/services/ICameraCapture.h"
#include "Quorvel/app/services/IFontCatalog.h"
#include "Quorvel/app/services/IOutputPipeline.h"
#include "Quorvel/app/services/ISettings.h"
#include "Quorvel/app/services/ITemplateStore.h"
#include "Quorvel/app/services/IUrlOpener.h"
#include "Quorvel/app/services/IVirtualCameraSink.h"
#include "platform/ILoginItem.h"
#include "platform/Scheduler.h"
#include "platform/camera/ICameraAuthorization.h"
#include "platform/camera/ICameraWatcher.h"
#include "platform/hotkeys/IHotkeyBackend.h"
#include "platform/sysext/ISystemExtensionService.h"

namespace quorvel {

// Everything the application model and the extension manager reach outside
// themselves. The production wiring fills it with the real services; tests
// fill it with fakes and virtual time. The services outlive whoever holds
// the bundle.
struct AppServices {
    ITemplateStore &store;
    IOutputPipeline &pipeline;
    ICameraCapture &camera;
    IVirtualCameraSink &sink;
    ISystemExtensionService &systemExtensions;
    ISettings &settings;
    // Timers and the clock (seconds on the monotonic media clock).
    Scheduler &scheduler;
    ILoginItem &loginItem;
    ICameraAuthorization &cameraAuthorization;
    ICameraWatcher &cameraWatcher;
    IUrlOpener &urlOpener;
    IHotkeyBackend &hotkeys;
    IFontCatalog &fonts;
    ApplicationLocation location;
};

} // namespace quorvel
