/*
 * Installs, updates and removes the camera extension through system requests and condenses their
 * answers into one status. submit records each request's kind under its id; the callbacks that
 * report its progress look it up there and ignore ids they do not know. After an activation
 * finishes, the status stays at installing until cameraPresenceChanged sees the device. If that
 * takes too long, a properties request is sent and diagnose picks a status from the copies it
 * lists. The same answer can make updateIfOlder install the bundled build.
 */
#include "Quorvel/app/ExtensionManager.h"

#include "Quorvel/app/ExtensionTexts.h"
#include "platform/Logger.h"
#include "platform/sysext/SystemExtensionBundle.h"

#include <QFileInfo>
#include <QUrl>

namespace quorvel {

namespace {
// A decimal integer with an optional sign and nothing else; one that does not
// fit in 64 bits is not an integer.
std::optional<qint64> decimalInteger(const QString &text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
        start = 1;
    // Empty text and a lone sign have no digits: for "+", start and size are both 1.
    if (start >= text.size())
        return std::nullopt;
    // Each remaining character must be a digit, so "1.2" and " 12" are rejected before the
    // conversion, which is left to catch overflow only.
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}
} // namespace

ExtensionManager::ExtensionManager(const AppServices &services, QObject *parent) : QObject(parent), m_services(services)
{ }

ExtensionManager::~ExtensionManager()
{
    // submit hands this object to the service as delegate; a late answer must not reach it once it
    // is destroyed.
    m_services.systemExtensions.forgetDelegate(this);
}

void ExtensionManager::readBundle() const
{
    if (m_bundleRead)
        return;
    // Set before the search, so a folder without a bundle is not searched again; both values then
    // stay empty for the life of this object.
    m_bundleRead = true;
    if (const auto bundle = SystemExtensionBundle::first(m_services.location.extensionsFolder)) {
        m_bundledBuild = bundle->version;
        m_extensionIdentifier = bundle->identifier;
    }
}

const std::optional<QString> &ExtensionManager::bundledBuild() const
{
    readBundle();
    return m_bundledBuild;
}

const std::optional<QString> &ExtensionManager::extensionIdentifier() const
{
    readBundle();
    return m_extensionIdentifier;
}

bool ExtensionManager::isInApplicationsFolder() const
{
    return quorvel::isInApplicationsFolder(m_services.location.programPath, m_services.location.homeFolder);
}

bool ExtensionManager::openExtensionSettings()
{
    // Tried in the service's order until one opens; false means that none did.
    for (const QString &text : m_services.systemExtensions.settingsLocations()) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            continue;
        if (m_services.urlOpener.openUrl(url))
            return true;
    }
    return false;
}

void ExtensionManager::revealAppInFinder()
{
    // absolutePath drops the file name, so the folder is opened and not the program started.
    m_services.urlOpener.openUrl(QUrl::fromLocalFile(QFileInfo(m_services.location.programPath).absolutePath()));
}

void ExtensionManager::setStatus(const Status &status)
{
    // cameraPresenceChanged comes with every output poll; without this check each poll would send
    // both signals again.
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
    emit changed();
}

void ExtensionManager::setSystemInfo(const QString &info)
{
    if (m_systemInfo == info)
        return;
    m_systemInfo = info;
    emit systemInfoChanged();
    emit changed();
}

void ExtensionManager::submit(SystemExtensionRequestKind kind)
{
    ISystemExtensionService &service = m_services.systemExtensions;
    // The identifier is dereferenced unchecked, so install, uninstall and checkProperties each
    // make sure it exists before they call this.
    const SystemExtensionRequest request = service.makeRequest(kind, *extensionIdentifier());
    // Noted first, so even an answer given during submit is read correctly.
    m_requests[request.id] = kind;
    service.submit(request, this);
}

void ExtensionManager::install()
{
    if (!isInApplicationsFolder()) {
        setStatus(Status::Kind::wrongLocation);
        return;
    }
    if (!extensionIdentifier()) {
        setStatus(Status::failed(ExtensionTexts::missingExtension()));
        return;
    }
    // Leftovers of earlier requests are cleared: the uninstall flag would keep a present camera
    // from showing as installed, and an old waiting time could start a diagnosis too early.
    m_isUninstalling = false;
    m_awaitingDeviceSince.reset();
    setStatus(Status::Kind::installing);
    submit(SystemExtensionRequestKind::activation);
}

void ExtensionManager::uninstall()
{
    if (!extensionIdentifier())
        return;
    // Until the answer comes, this keeps a camera that is still present from setting the status to
    // installed, and updateIfOlder from installing again.
    m_isUninstalling = true;
    submit(SystemExtensionRequestKind::deactivation);
}

void ExtensionManager::checkProperties(bool diagnose)
{
    if (!extensionIdentifier())
        return;
    // Only raised here, so a plain check sent after a diagnosing one does not cancel the
    // diagnosis.
    if (diagnose)
        m_diagnoseAfterPropertyCheck = true;
    submit(SystemExtensionRequestKind::properties);
}

void ExtensionManager::cameraPresenceChanged(bool present)
{
    using Kind = Status::Kind;
    if (present) {
        m_awaitingDeviceSince.reset();
        // A restart that is still owed stays in view until a new request.
        if (!m_isUninstalling && m_status.kind() != Kind::rebootRequired)
            setStatus(Kind::installed);
        return;
    }
    // During the wait an absent camera is expected and changes no status. Once more than
    // deviceGraceSeconds have passed, the time is cleared before the check, so later polls do not
    // ask again; the status stays at installing until the answer.
    if (m_awaitingDeviceSince) {
        if (m_services.scheduler.now() - *m_awaitingDeviceSince > deviceGraceSeconds) {
            m_awaitingDeviceSince.reset();
            checkProperties(true);
        }
        return;
    }
    const Kind kind = m_status.kind();
    // Only these three kinds follow the camera's absence. Installing, needsApproval,
    // rebootRequired and failed tell the user more, and the next poll would otherwise overwrite
    // them.
    if (kind == Kind::unknown || kind == Kind::notInstalled || kind == Kind::installed)
        setStatus(isInApplicationsFolder() ? Kind::notInstalled : Kind::wrongLocation);
}

void ExtensionManager::showApprovalNeeded()
{
    setStatus(Status::Kind::needsApproval);
    openExtensionSettings();
}

SystemExtensionReplacementAction ExtensionManager::actionForReplacingExtension(SystemExtensionRequestID,
                                                                               const SystemExtensionProperties &,
                                                                               const SystemExtensionProperties &)
{
    // This installation's extension always wins, whatever the builds.
    return SystemExtensionReplacementAction::replace;
}

void ExtensionManager::requestNeedsUserApproval(SystemExtensionRequestID request)
{
    if (m_requests.count(request))
        showApprovalNeeded();
}

void ExtensionManager::requestDidFinish(SystemExtensionRequestID request, SystemExtensionResult result)
{
    const auto it = m_requests.find(request);
    if (it == m_requests.end())
        return;
    const SystemExtensionRequestKind kind = it->second;
    // The kind is copied first, since erasing ends the iterator; a second answer for this id is
    // then ignored.
    m_requests.erase(it);
    const bool afterReboot = result == SystemExtensionResult::willCompleteAfterReboot;
    switch (kind) {
    case SystemExtensionRequestKind::properties:
        // The result of a properties request arrives in requestFoundProperties. Leaving here also
        // keeps the check at the end from following each check with another.
        return;
    case SystemExtensionRequestKind::deactivation:
        m_isUninstalling = false;
        setStatus(afterReboot ? Status::Kind::rebootRequired : Status::Kind::notInstalled);
        break;
    case SystemExtensionRequestKind::activation:
        if (afterReboot) {
            setStatus(Status::Kind::rebootRequired);
        } else {
            // Finished does not yet mean usable: the wait for the device starts now, and
            // cameraPresenceChanged ends it.
            m_awaitingDeviceSince = m_services.scheduler.now();
            setStatus(Status::Kind::installing);
        }
        break;
    }
    checkProperties(false);
}

void ExtensionManager::requestDidFail(SystemExtensionRequestID request, const SystemExtensionError &error)
{
    const auto it = m_requests.find(request);
    if (it == m_requests.end())
        return;
    const SystemExtensionRequestKind kind = it->second;
    m_requests.erase(it);
    if (kind == SystemExtensionRequestKind::properties) {
        // A failed check leaves the status as it is and drops the diagnosis that was waiting for
        // its answer.
        m_diagnoseAfterPropertyCheck = false;
        return;
    }
    Logger::log(ExtensionTexts::requestFailedLogLine(error));
    m_isUninstalling = false;
    // The codes below have their meaning only within the system extension domain; an error from
    // elsewhere is shown in its own words.
    if (error.domain != SystemExtensionError::systemExtensionDomain()) {
        setStatus(Status::failed(error.localizedDescription));
        return;
    }
    namespace Code = SystemExtensionErrorCode;
    switch (error.code) {
    case Code::unsupportedParentBundleLocation:
        setStatus(Status::Kind::wrongLocation);
        return;
    case Code::requestCanceled:
        setStatus(Status::Kind::notInstalled);
        return;
    // A newer request has taken this one's place, and the status is left to its answer.
    case Code::requestSuperseded:
        return;
    default:
        setStatus(Status::failed(ExtensionTexts::requestFailed(error.code, error.localizedDescription)));
        return;
    }
}

void ExtensionManager::requestFoundProperties(SystemExtensionRequestID request,
                                              const QList<SystemExtensionProperties> &properties)
{
    const auto it = m_requests.find(request);
    if (it == m_requests.end() || it->second != SystemExtensionRequestKind::properties)
        return;
    // Once erased, a later requestDidFinish for the same id finds nothing and returns.
    m_requests.erase(it);

    setSystemInfo(ExtensionTexts::systemInfo(properties));
    if (updateIfOlder(properties))
        return; // a pending diagnosis waits for the next answer
    if (m_diagnoseAfterPropertyCheck) {
        m_diagnoseAfterPropertyCheck = false;
        diagnose(properties);
    }
}

bool ExtensionManager::updateIfOlder(const QList<SystemExtensionProperties> &copies)
{
    // At most one automatic update is made in the life of this object, and none during an
    // uninstall or from a wrong location.
    if (m_didRequestUpdate || m_isUninstalling || !isInApplicationsFolder())
        return false;
    for (const SystemExtensionProperties &copy : copies)
        if (copy.isUninstalling)
            return false;
    const auto bundled = bundledBuild() ? decimalInteger(*bundledBuild()) : std::nullopt;
    if (!bundled)
        return false;
    std::optional<qint64> newest;
    for (const SystemExtensionProperties &copy : copies)
        if (const auto build = decimalInteger(copy.bundleVersion))
            newest = newest ? std::max(*newest, *build) : *build;
    // Compared as numbers, and versions that are not plain integers are left out. Bundled 12 with
    // copies 9 and 10 gives newest 10 and installs; with a copy 12, or no readable version at all,
    // nothing happens.
    if (!newest || *newest >= *bundled)
        return false;
    // Set before install, because the activation ends in another properties check that leads back
    // here.
    m_didRequestUpdate = true;
    install();
    return true;
}

void ExtensionManager::diagnose(const QList<SystemExtensionProperties> &copies)
{
    QList<SystemExtensionProperties> active;
    bool anyUninstalling = false;
    for (const SystemExtensionProperties &copy : copies) {
        if (copy.isUninstalling)
            anyUninstalling = true;
        else
            active.append(copy);
    }
    const QString bundled = bundledBuild().value_or(QStringLiteral("?"));

    // The order of the tests decides: a copy awaiting approval comes before one being uninstalled,
    // and that before an enabled one.
    for (const SystemExtensionProperties &copy : active) {
        if (copy.isAwaitingUserApproval) {
            setStatus(Status::Kind::needsApproval);
            return;
        }
    }
    if (anyUninstalling) {
        setStatus(Status::Kind::rebootRequired);
        return;
    }
    for (const SystemExtensionProperties &copy : active) {
        // The first enabled copy settles it: the bundled build is running without a camera, or
        // another build is running in its place.
        if (!copy.isEnabled)
            continue;
        if (copy.bundleVersion == bundled)
            setStatus(Status::failed(ExtensionTexts::runningButNoCamera(bundled)));
        else
            setStatus(Status::failed(ExtensionTexts::olderBuildRunning(copy.bundleVersion, bundled)));
        return;
    }
    // No copy is enabled, awaiting approval or being removed. An empty list means the system kept
    // none; otherwise those left are switched off.
    setStatus(Status::failed(active.isEmpty() ? ExtensionTexts::notKept() : ExtensionTexts::switchedOff()));
}

} // namespace quorvel
