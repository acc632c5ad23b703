#pragma once

#include "Quorvel/app/ExtensionStatus.h"
#include "Quorvel/app/services/AppServices.h"
#include "Quorvel/app/services/MemorySettings.h"
#include "platform/VirtualScheduler.h"
#include "tools/fakes/CallLog.h"
#include "tools/fakes/FakeCameraAuthorization.h"
#include "tools/fakes/FakeCameraCapture.h"
#include "tools/fakes/FakeCameraWatcher.h"
#include "tools/fakes/FakeFontCatalog.h"
#include "tools/fakes/FakeHotkeyBackend.h"
#include "tools/fakes/FakeLoginItem.h"
#include "tools/fakes/FakeOutputPipeline.h"
#include "tools/fakes/FakeSystemExtensionService.h"
#include "tools/fakes/FakeTemplateStore.h"
#include "tools/fakes/FakeUrlOpener.h"
#include "tools/fakes/FakeVirtualCameraSink.h"

#include <QTemporaryDir>

#include <memory>

namespace quorvel::testing {

// Every service of the application as a fake that records its calls (into
// one shared `log`, in order) and answers as the test scripts it, with the
// settings in memory and time on a VirtualScheduler. The application model
// and the extension manager run on it headless.
class FakeServices {
public:
    static constexpr const char *extensionIdentifier = "com.fenmoor.quorvel.Extension";

    FakeServices();
    ~FakeServices();
    FakeServices(const FakeServices &) = delete;
    FakeServices &operator=(const FakeServices &) = delete;

    CallLog log;
    FakeTemplateStore store{log};
    FakeOutputPipeline pipeline{log};
    FakeCameraCapture camera{log};
    FakeVirtualCameraSink sink{log};
    FakeSystemExtensionService systemExtensions{log};
    MemorySettings settings;
    VirtualScheduler scheduler;
    FakeLoginItem loginItem{log};
    FakeCameraAuthorization cameraAuthorization{log};
    FakeCameraWatcher cameraWatcher;
    FakeUrlOpener urlOpener{log};
    FakeHotkeyBackend hotkeys{log};
    FakeFontCatalog fonts{log};
    // An installed program under /usr/bin, with no extension bundle until
    // useExtensionBundle makes one.
    ApplicationLocation location;
    // Set to run on a real service instead of the fake: the extension host,
    // an autostart file, the system's fonts, a store on disk, shortcuts
    // through a desktop portal.
    ISystemExtensionService *systemExtensionsOverride = nullptr;
    ITemplateStore *storeOverride = nullptr;
    ILoginItem *loginItemOverride = nullptr;
    IFontCatalog *fontsOverride = nullptr;
    IHotkeyBackend *hotkeysOverride = nullptr;

    AppServices services();

    // Writes an extension bundle into a temporary folder and points the
    // location's extensions folder at it. An absent build or identifier
    // leaves that key out of the manifest.
    void useExtensionBundle(const std::optional<QString> &build,
                            const std::optional<QString> &identifier = QString::fromLatin1(extensionIdentifier));

    // Answers the start-up's newest activation request so the extension
    // manager ends in `kind`; kinds that need no answer leave it waiting.
    void answerActivationAs(ExtensionStatus::Kind kind);

private:
    std::unique_ptr<QTemporaryDir> m_bundles;
};

} // namespace quorvel::testing
