/*
 * Gathers the fakes into one AppServices with a fixed application location, and can point that
 * location at a temporary extension bundle.
 */
#include "tests/support/FakeServices.h"

#include "tests/support/ExtensionBundles.h"

namespace quorvel::testing {

FakeServices::FakeServices()
    : location(ApplicationLocation{QStringLiteral("/usr/bin/quorvel"), QStringLiteral("/home/quorvel"), QString()})
{ }

FakeServices::~FakeServices() = default;

AppServices FakeServices::services()
{
    // Chosen at each call, so an override has to be set before services() is called.
    ISystemExtensionService &extensions = systemExtensionsOverride
        ? *systemExtensionsOverride
        : static_cast<ISystemExtensionService &>(systemExtensions);
    return AppServices{
        store,         pipeline,  camera,  sink,  extensions, settings, scheduler, loginItem, cameraAuthorization,
        cameraWatcher, urlOpener, hotkeys, fonts, location};
}

void FakeServices::useExtensionBundle(const std::optional<QString> &build, const std::optional<QString> &identifier)
{
    // Replacing the QTemporaryDir deletes the previous folder, so paths from an earlier call stop
    // being valid.
    m_bundles = std::make_unique<QTemporaryDir>();
    writeExtensionBundle(m_bundles->path(), build, identifier);
    location.extensionsFolder = m_bundles->path();
}

} // namespace quorvel::testing
