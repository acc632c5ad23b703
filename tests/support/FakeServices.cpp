#include "tests/support/FakeServices.h"

#include "platform/sysext/SystemExtensionBundle.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel::testing {

FakeServices::FakeServices()
    : location(ApplicationLocation{QStringLiteral("/usr/bin/quorvel"), QStringLiteral("/home/quorvel"), QString()})
{ }

FakeServices::~FakeServices() = default;

AppServices FakeServices::services()
{
    ISystemExtensionService &extensions = systemExtensionsOverride
        ? *systemExtensionsOverride
        : static_cast<ISystemExtensionService &>(systemExtensions);
    return AppServices{
        store,         pipeline,  camera,  sink,  extensions, settings, scheduler, loginItem, cameraAuthorization,
        cameraWatcher, urlOpener, hotkeys, fonts, location};
}

void FakeServices::useExtensionBundle(const std::optional<QString> &build, const std::optional<QString> &identifier)
{
    m_bundles = std::make_unique<QTemporaryDir>();
    const QString bundle = m_bundles->filePath(QStringLiteral("quorvel-camera-extension")
                                               + QLatin1String(SystemExtensionBundle::suffix));
    QDir().mkpath(bundle);
    QJsonObject manifest;
    if (identifier)
        manifest.insert(QStringLiteral("bundleIdentifier"), *identifier);
    if (build)
        manifest.insert(QStringLiteral("bundleVersion"), *build);
    manifest.insert(QStringLiteral("executable"), QStringLiteral("quorvel-camera-extension"));
    QFile file(bundle + u'/' + QLatin1String(SystemExtensionBundle::manifestName));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(manifest).toJson());
    location.extensionsFolder = m_bundles->path();
}

} // namespace quorvel::testing
