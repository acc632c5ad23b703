#pragma once

#include "Quorvel/app/ExtensionStatus.h"
#include "Quorvel/app/services/AppServices.h"

#include <QObject>

#include <map>
#include <optional>

namespace quorvel {

// Installs, replaces, removes and diagnoses the camera extension through the
// system-extension service, and turns what it hears into one status with a
// help sentence, a one-line summary of the installed copies, and messages
// that tell the user what to do. It replaces an installed extension once per
// run when this installation carries a newer build, and diagnoses why the
// camera has not appeared 15 seconds after an activation finished.
//
// Main thread only. Every request is noted with its kind before it is
// submitted, and answers are read by that note: an answer for a request the
// manager does not know does nothing.
class ExtensionManager final : public QObject, private ISystemExtensionDelegate {
    Q_OBJECT
public:
    using Status = ExtensionStatus;

    // Seconds the device may take to appear after an activation finished.
    static constexpr double deviceGraceSeconds = 15.0;

    explicit ExtensionManager(const AppServices &services, QObject *parent = nullptr);
    ~ExtensionManager() override;

    const Status &status() const { return m_status; }
    // What the service reports about the installed copies; absent until the
    // first properties answer.
    const std::optional<QString> &systemInfo() const { return m_systemInfo; }
    bool isUninstalling() const { return m_isUninstalling; }
    std::optional<double> awaitingDeviceSince() const { return m_awaitingDeviceSince; }
    bool diagnoseAfterPropertyCheck() const { return m_diagnoseAfterPropertyCheck; }
    bool didRequestUpdate() const { return m_didRequestUpdate; }
    // The build and bundle identifier of the extension in this installation;
    // read on first use and remembered, also when absent.
    const std::optional<QString> &bundledBuild() const;
    const std::optional<QString> &extensionIdentifier() const;

    void install();
    void uninstall();
    void cameraPresenceChanged(bool present);
    void checkProperties(bool diagnose);
    void showApprovalNeeded();

    // Whether the program runs from an installed prefix.
    bool isInApplicationsFolder() const;
    // The running program, whose place that decides.
    const QString &programPath() const { return m_services.location.programPath; }
    // Opens the first of the service's places that opens.
    bool openExtensionSettings();
    // Opens the program's folder in the file manager.
    void revealAppInFinder();

signals:
    void statusChanged();
    void systemInfoChanged();
    // After either of the two above.
    void changed();

private:
    SystemExtensionReplacementAction actionForReplacingExtension(SystemExtensionRequestID request,
                                                                 const SystemExtensionProperties &existing,
                                                                 const SystemExtensionProperties &extension) override;
    void requestNeedsUserApproval(SystemExtensionRequestID request) override;
    void requestDidFinish(SystemExtensionRequestID request, SystemExtensionResult result) override;
    void requestFoundProperties(SystemExtensionRequestID request,
                                const QList<SystemExtensionProperties> &properties) override;
    void requestDidFail(SystemExtensionRequestID request, const SystemExtensionError &error) override;

    void setStatus(const Status &status);
    void setSystemInfo(const QString &info);
    void submit(SystemExtensionRequestKind kind);
    void readBundle() const;
    // True when the automatic update was requested now.
    bool updateIfOlder(const QList<SystemExtensionProperties> &copies);
    void diagnose(const QList<SystemExtensionProperties> &copies);

    AppServices m_services;
    Status m_status;
    std::optional<QString> m_systemInfo;
    bool m_isUninstalling = false;
    std::optional<double> m_awaitingDeviceSince;
    bool m_diagnoseAfterPropertyCheck = false;
    bool m_didRequestUpdate = false;
    std::map<SystemExtensionRequestID, SystemExtensionRequestKind> m_requests;

    mutable bool m_bundleRead = false;
    mutable std::optional<QString> m_bundledBuild;
    mutable std::optional<QString> m_extensionIdentifier;
};

} // namespace quorvel
