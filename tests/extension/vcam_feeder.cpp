// A producer for the cross-process tests: feeds the camera's sink with
// uniform frames 30 times a second until it is killed. The argument is one
// byte value for every byte, or an opaque colour as "blue,green,red".

#include "tests/extension/ExtensionTestSupport.h"

#include "platform/Clock.h"
#include "platform/vcam/Registry.h"

#include <QCoreApplication>

#include <cstdio>

using namespace quorvel;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::uint8_t value = argc > 1 ? std::uint8_t(std::atoi(argv[1])) : 200;
    const QList<QByteArray> colour = argc > 1 ? QByteArray(argv[1]).split(',') : QList<QByteArray>();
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
                if (colour.size() == 3)
                    testing::fillColour(*slot, std::uint8_t(colour[0].toInt()), std::uint8_t(colour[1].toInt()),
                                        std::uint8_t(colour[2].toInt()));
                else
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
