#include "QuorvelExtension/ExtensionLog.h"
#include "QuorvelExtension/ExtensionProvider.h"
#include "QuorvelExtension/bridges/BridgeOptions.h"
#include "QuorvelExtension/bridges/CameraBridges.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};
// An orderly stop that has not finished by then is cut short.
constexpr unsigned stopDeadlineSeconds = 10;

void onSignal(int signal)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
    // A second signal ends the process at once, and so does the alarm when
    // the orderly stop hangs: a stop request always ends it.
    std::signal(signal, SIG_DFL);
    alarm(stopDeadlineSeconds);
}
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
    std::signal(SIGPIPE, SIG_IGN);
    if (pipe2(signalPipe, O_CLOEXEC) != 0)
        return EXIT_FAILURE;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGHUP, onSignal);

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
