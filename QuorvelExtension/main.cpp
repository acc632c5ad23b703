#include "QuorvelExtension/ExtensionLog.h"
#include "QuorvelExtension/ExtensionProvider.h"
#include "QuorvelExtension/bridges/BridgeOptions.h"
#include "QuorvelExtension/bridges/CameraBridges.h"
#include "platform/TerminationSignals.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {
// An orderly stop that has not finished by then is cut short.
constexpr unsigned stopDeadlineSeconds = 10;
} // namespace

int main(int argc, char **argv)
{
    // The cards are drawn off screen; the extension needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-camera-extension"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Publishes the Quorvel virtual camera until it is stopped (SIGTERM or SIGINT)."));
    parser.addHelpOption();
    parser.addVersionOption();
    quorvel::BridgeOptions::addTo(parser);
    parser.process(app);
    QString optionError;
    const auto bridgeOptions = quorvel::BridgeOptions::from(parser, &optionError);
    if (!bridgeOptions) {
        std::fprintf(stderr, "%s\n", qPrintable(optionError));
        return EXIT_FAILURE;
    }
    quorvel::TerminationSignals::ignoreBrokenPipes();
    // A second request, or a stop that hangs, ends the process at once.
    quorvel::TerminationSignals stopRequests(stopDeadlineSeconds);
    if (!stopRequests.isInstalled())
        return EXIT_FAILURE;
    QObject::connect(&stopRequests, &quorvel::TerminationSignals::requested, &app, [] { QCoreApplication::quit(); });

    quorvel::QuorvelProviderSource provider;
    QString error;
    if (!provider.start(&error)) {
        quorvel::ExtensionLog::info(QStringLiteral("Failed to add device: ") + error);
        return EXIT_FAILURE;
    }
    // Other programs find the camera through PipeWire and v4l2loopback.
    quorvel::CameraBridges bridges(provider.deviceSource(), *bridgeOptions);
    // Runs until the host stops the extension; leaving unpublishes the device.
    return app.exec();
}
