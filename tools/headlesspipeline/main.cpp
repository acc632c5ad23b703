// quorvel-headless-pipeline: the application's output path without its
// windows. It composites a template with one known layer over a synthetic
// camera, feeds the virtual camera's sink and polls once a second the way the
// application does: connect when the device is there, reconnect when it was
// replaced, run the output while a call application reads the camera.
//
// Prints one line per event: "connected <device>", "disconnected", "count <n>"
// (or "count none"), "notified", "output on", "output off".

#include "tools/headlesspipeline/KnownTemplate.h"

#include "Quorvel/model/Template.h"
#include "Quorvel/pipeline/OutputPipeline.h"
#include "Quorvel/pipeline/OverlayRenderer.h"
#include "Quorvel/pipeline/VirtualCameraSink.h"
#include "Quorvel/store/AssetLibrary.h"
#include "platform/camera/SyntheticCameraBackend.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

using namespace quorvel;

namespace {

const QString cameraID = QStringLiteral("synthetic-headless");

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

class Poller {
public:
    Poller(VirtualCameraSink &sink, OutputPipeline &pipeline) : m_sink(sink), m_pipeline(pipeline) { }

    void poll()
    {
        const auto found = VirtualCameraSink::findDevice();
        const std::uint32_t connected = m_sink.connectedDeviceID();
        if (connected != 0 && (!found || *found != connected)) {
            m_sink.disconnect();
            say(QStringLiteral("disconnected"));
        }
        if (!m_sink.isConnected() && found && m_sink.connect())
            say(QStringLiteral("connected %1").arg(m_sink.connectedDeviceID()));

        const auto count = m_sink.clientCount();
        if (!m_reported || count != m_count) {
            say(count ? QStringLiteral("count %1").arg(*count) : QStringLiteral("count none"));
            m_count = count;
            m_reported = true;
        }
        // An unreadable count while connected counts as in use.
        const bool wanted = count ? *count > 0 : m_sink.isConnected();
        if (wanted && !m_pipeline.isRunning()) {
            m_pipeline.start(cameraID);
            say(QStringLiteral("output on"));
        } else if (!wanted && m_pipeline.isRunning()) {
            m_pipeline.stop();
            say(QStringLiteral("output off"));
        }
    }

private:
    VirtualCameraSink &m_sink;
    OutputPipeline &m_pipeline;
    std::optional<qint64> m_count;
    bool m_reported = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-headless-pipeline"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Feeds the Quorvel camera from a synthetic camera and a template."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    auto cameras = std::make_shared<SyntheticCameraBackend>();
    cameras->addCamera(cameraID, QStringLiteral("Synthetic Camera"));
    // The template holds only shapes: no asset is ever looked up, so no
    // store folder is read or made.
    auto noFile = [](const QString &) -> std::optional<QString> { return std::nullopt; };
    AssetLibrary assets(noFile);
    OverlayRenderer renderer(&assets, noFile);
    VirtualCameraSink sink;
    OutputPipeline pipeline(renderer, sink, cameras);
    pipeline.setTemplate(headless::knownTemplate());

    Poller poller(sink, pipeline);
    sink.onClientCountChange = [&poller] {
        say(QStringLiteral("notified"));
        poller.poll();
    };
    QTimer timer;
    timer.setInterval(1000);
    QObject::connect(&timer, &QTimer::timeout, &app, [&poller] { poller.poll(); });
    timer.start();
    poller.poll();
    say(QStringLiteral("ready"));
    const int result = app.exec();
    pipeline.stop();
    return result;
}
