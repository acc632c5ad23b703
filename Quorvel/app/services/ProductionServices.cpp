/*
 * Builds the concrete services once, in one private structure, and hands them out together as an
 * AppServices value. The pipeline is built over the renderer, the sink and the cameras, and thin
 * service objects then wrap the pipeline and the sink. Destruction first stops the pipeline, then
 * disconnects the sink, and after that releases the parts.
 */
#include "Quorvel/app/services/ProductionServices.h"

#include "Quorvel/app/services/CameraCaptureService.h"
#include "Quorvel/app/services/DesktopUrlOpener.h"
#include "Quorvel/app/services/OutputPipelineService.h"
#include "Quorvel/app/services/SettingsFile.h"
#include "Quorvel/app/services/SystemFontCatalog.h"
#include "Quorvel/app/services/TemplateStoreService.h"
#include "Quorvel/app/services/VirtualCameraSinkService.h"
#include "Quorvel/pipeline/OutputPipeline.h"
#include "Quorvel/pipeline/OverlayRenderer.h"
#include "Quorvel/pipeline/VirtualCameraSink.h"
#include "Quorvel/store/TemplateStore.h"
#include "platform/MainThreadScheduler.h"
#include "platform/XdgLoginItem.h"
#include "platform/camera/CameraBackend.h"
#include "platform/camera/CameraWatcher.h"
#include "platform/camera/V4l2CameraAuthorization.h"
#include "platform/hotkeys/SystemHotkeyBackend.h"
#include "platform/sysext/SystemExtensionHost.h"

namespace quorvel {

// Members are built in the order they stand here and destroyed in reverse, so a member may use
// only those above it. The pipeline needs renderer, sink and cameras first, and the extension host
// and login item need location.
struct ProductionServices::Parts {
    ApplicationLocation location = ApplicationLocation::current();
    SettingsFile settings{SettingsFile::defaultPath()};
    MainThreadScheduler scheduler;
    TemplateStoreService store{TemplateStore::shared()};

    OverlayRenderer renderer;
    VirtualCameraSink sink;
    // Shared by the pipeline and the camera service, so both work with the same backend.
    std::shared_ptr<CameraBackend> cameras = CameraBackend::fromEnvironment();
    OutputPipeline pipeline{renderer, sink, cameras};
    OutputPipelineService pipelineService{pipeline};
    CameraCaptureService cameraService{pipeline.camera(), cameras};
    VirtualCameraSinkService sinkService{sink};

    SystemExtensionHost systemExtensions{SystemExtensionPaths::fromEnvironment(location.programPath)};
    CameraWatcher cameraWatcher;
    DesktopUrlOpener urlOpener;
    SystemFontCatalog fonts;
    XdgLoginItem loginItem{XdgLoginItem::defaultFolder(), location.programPath};
    V4l2CameraAuthorization cameraAuthorization;
    std::unique_ptr<IHotkeyBackend> hotkeys = SystemHotkeyBackend::create();
};

ProductionServices::ProductionServices() : m_parts(std::make_unique<Parts>())
{ }

ProductionServices::~ProductionServices()
{
    // Stopped before the sink is disconnected, while all the parts still exist: m_parts is
    // released after this body.
    m_parts->pipeline.stop();
    m_parts->sink.disconnect();
}

AppServices ProductionServices::services()
{
    Parts &p = *m_parts;
    // The values are matched by position, so their order must follow the declaration of
    // AppServices. The hotkey backend is dereferenced and must not be null here.
    return AppServices{
        p.store,     p.pipelineService,     p.cameraService, p.sinkService, p.systemExtensions, p.settings, p.scheduler,
        p.loginItem, p.cameraAuthorization, p.cameraWatcher, p.urlOpener,   *p.hotkeys,         p.fonts,    p.location};
}

} // namespace quorvel
