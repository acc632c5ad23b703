/*
 * Wires the fakes into the AppServices the application takes, and scripts two set-ups that need
 * several steps: an extension bundle on disk and the answer to an activation. The fakes are
 * members of FakeServices, so it has to outlive whatever uses them through services().
 */
#include "tools/fakes/FakeServices.h"

#include "tools/fakes/ExtensionBundles.h"

namespace quorvel::testing {

FakeServices::FakeServices()
    : location(ApplicationLocation{QStringLiteral("/usr/bin/quorvel"), QStringLiteral("/home/quorvel"), QString()})
{ }

FakeServices::~FakeServices() = default;

AppServices FakeServices::services()
{
    // The override pointers are read on each call, so a test sets them before calling services().
    // One that is null selects the fake.
    ISystemExtensionService &extensions = systemExtensionsOverride
        ? *systemExtensionsOverride
        : static_cast<ISystemExtensionService &>(systemExtensions);
    ILoginItem &login = loginItemOverride ? *loginItemOverride : static_cast<ILoginItem &>(loginItem);
    ITemplateStore &templateStore = storeOverride ? *storeOverride : static_cast<ITemplateStore &>(store);
    IFontCatalog &fontCatalog = fontsOverride ? *fontsOverride : static_cast<IFontCatalog &>(fonts);
    IHotkeyBackend &hotkeyBackend = hotkeysOverride ? *hotkeysOverride : static_cast<IHotkeyBackend &>(hotkeys);
    return AppServices{
        templateStore,       pipeline,      camera,    sink,          extensions,  settings, scheduler, login,
        cameraAuthorization, cameraWatcher, urlOpener, hotkeyBackend, fontCatalog, location};
}

void FakeServices::useExtensionBundle(const std::optional<QString> &build, const std::optional<QString> &identifier)
{
    // Replacing the directory object deletes the earlier folder with its bundle. The member keeps
    // the new folder on disk for as long as `location` points into it.
    m_bundles = std::make_unique<QTemporaryDir>();
    writeExtensionBundle(m_bundles->path(), build, identifier);
    location.extensionsFolder = m_bundles->path();
}

void FakeServices::answerActivationAs(ExtensionStatus::Kind kind)
{
    using Kind = ExtensionStatus::Kind;
    // Without an activation request there is nothing to answer, and the call does nothing.
    const auto request = systemExtensions.last(SystemExtensionRequestKind::activation);
    if (!request)
        return;
    const SystemExtensionRequestID id = request->request.id;
    switch (kind) {
    // This case and `failed` take the same path through fail(); only the error code, 11 or 9,
    // tells them apart.
    case Kind::notInstalled:
        systemExtensions.fail(id, 11);
        break;
    case Kind::needsApproval:
        systemExtensions.needsApproval(id);
        break;
    case Kind::rebootRequired:
        systemExtensions.finish(id, SystemExtensionResult::willCompleteAfterReboot);
        break;
    case Kind::failed:
        systemExtensions.fail(id, 9);
        break;
    case Kind::unknown:
    case Kind::installing:
    case Kind::installed:
    case Kind::wrongLocation:
        break;
    }
}

} // namespace quorvel::testing
