// A producer for the cross-process tests: feeds the camera's sink with
// uniform frames 30 times a second until it is killed.

#include "tests/extension/ExtensionTestSupport.h"

#include "platform/Clock.h"
#include "platform/vcam/Registry.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace quorvel;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-vcam-feeder"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Feeds the Quorvel camera's sink with uniform frames, 30 a second, until it is killed."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("value"),
                                 QStringLiteral("The byte every pixel holds (0-255, 200 by default)."));
    parser.process(app);
    const QStringList values = parser.positionalArguments();
    bool valid = true;
    const int chosen = values.isEmpty() ? 200 : values.first().toInt(&valid);
    if (!valid || chosen < 0 || chosen > 255 || values.size() > 1) {
        std::fputs("quorvel-vcam-feeder: the value is one byte, 0 to 255\n", stderr);
        return 1;
    }
    const auto value = std::uint8_t(chosen);
    const auto device = vcam::Registry::find(QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F001"), QString());
    if (!device)
        return 2;
    auto connection = vcam::Connection::open(*device);
    if (!connection)
        return 3;
    std::uint32_t sinkStream = 0;
    for (const auto &stream : device->streams)
        if (stream.name.endsWith(QStringLiteral(".Sink")))
            sinkStream = stream.objectID;
    auto sink = connection->startSink(sinkStream, 4);
    if (!sink)
        return 4;
    std::puts("feeding");
    std::fflush(stdout);
    double next = mediaTime();
    while (connection->isOpen()) {
        if (sink->count() < sink->capacity())
            if (auto slot = sink->acquire()) {
                testing::fillFrame(*slot, value);
                sink->enqueue(*slot, hostTimeNanos());
            }
        next += 1.0 / 30;
        const double wait = next - mediaTime();
        if (wait > 0)
            QThread::usleep(unsigned(wait * 1e6));
    }
    return 0;
}
