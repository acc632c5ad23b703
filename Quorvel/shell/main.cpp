// quorvel: the tray application.

#include "Quorvel/app/services/ProductionServices.h"
#include "Quorvel/app/services/SystemFontCatalog.h"
#include "Quorvel/controls/QuorvelStyle.h"
#include "Quorvel/shell/QuorvelApp.h"
#include "platform/FontConfiguration.h"
#include "platform/Logger.h"
#include "platform/ProgramPath.h"
#include "platform/TerminationSignals.h"
#include "platform/files/PrivateFolder.h"
#include "platform/session/ActivationToken.h"
#include "platform/session/SingleInstance.h"

#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>

#include <cstdlib>

using namespace quorvel;

namespace {
// A stop request (SIGTERM, SIGINT, SIGHUP) that has not ended the program by
// then ends it at once; so does a second one.
constexpr unsigned stopDeadlineSeconds = 10;
// How long a later start keeps trying to reach the first one.
constexpr int instanceTimeoutMs = 5000;
} // namespace

int main(int argc, char **argv)
{
    // Before Qt lists or resolves any font, so no fallback is chosen without
    // the aliases of the families the built-in templates name.
    QString aliasError;
    if (!FontConfiguration::loadFile(SystemFontCatalog::aliasFileFor(currentProgramPath()), &aliasError))
        Logger::log(QStringLiteral("font aliases not loaded, named families fall back to the defaults: ") + aliasError);

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quorvel/quorvel.svg")));
    // One look for every control; light or dark as the desktop is.
    QApplication::setStyle(new QuorvelStyle);

    TerminationSignals::ignoreBrokenPipes();
    TerminationSignals stopRequests(stopDeadlineSeconds);
    QObject::connect(&stopRequests, &TerminationSignals::requested, &app, [](int signalNumber) {
        Logger::log(QStringLiteral("quitting on signal %1").arg(signalNumber));
        QCoreApplication::quit();
    });

    // One instance per user: a second would grab the same shortcuts and feed
    // the same camera. A later start tells the first and leaves.
    SingleInstance instance(files::userRuntimeFolder(), QStringLiteral("quorvel"));
    // Lets the running one bring its window forward on Wayland.
    instance.setActivationToken(ActivationToken::ofThisStart());
    QString instanceError;
    switch (instance.claim(instanceTimeoutMs, &instanceError)) {
    case SingleInstance::Role::first:
        break;
    case SingleInstance::Role::later:
        Logger::log(QStringLiteral("already running; the running instance was told"));
        return EXIT_SUCCESS;
    case SingleInstance::Role::failed:
        Logger::log(QStringLiteral("cannot start: ") + instanceError);
        return EXIT_FAILURE;
    }

    int status = EXIT_SUCCESS;
    {
        ProductionServices production;
        QuorvelApp quorvel(production.services());
        QObject::connect(&instance, &SingleInstance::activationRequested, &quorvel, &QuorvelApp::activationRequested);
        quorvel.start(QSystemTrayIcon::isSystemTrayAvailable());
        status = app.exec();
        // The pending save is written; then the output stops and the sink
        // lets go as the services go. The camera extension keeps running.
        quorvel.shutdown();
    }
    return status;
}
