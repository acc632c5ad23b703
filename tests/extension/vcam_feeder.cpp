// A producer for the cross-process tests: feeds the camera's sink with
// uniform frames 30 times a second until it is killed. The argument is one
// byte value for every byte, an opaque colour as "blue,green,red", or "bars"
// for 75 % colour bars.

#include "tests/extension/ExtensionTestSupport.h"

#include "platform/Clock.h"
#include "platform/vcam/Registry.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace quorvel;

// Turns the argument into one to three byte values or the bars choice, finds the camera's device
// and its sink stream, then queues the same picture over and over while the connection stays open.
// Each stage needs the one before it, and the exit code tells which failed: 1 for the argument, 2
// for the device, 3 for the connection, 4 for starting the sink.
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
    parser.addPositionalArgument(
        QStringLiteral("value"),
        QStringLiteral("The byte every pixel byte holds (0-255, 200 by default), an opaque colour as "
                       "\"blue,green,red\", or \"bars\" for colour bars."));
    parser.process(app);
    const QStringList values = parser.positionalArguments();
    const bool bars = values.size() == 1 && values.first() == QLatin1String("bars");
    // "bars" is split too and leaves no bytes, which is why the check below exempts it.
    const QStringList parts = values.isEmpty() ? QStringList{QStringLiteral("200")} : values.first().split(u',');
    std::vector<std::uint8_t> bytes;
    for (const QString &part : parts) {
        bool valid = false;
        const int byte = part.toInt(&valid);
        if (!valid || byte < 0 || byte > 255)
            break;
        bytes.push_back(std::uint8_t(byte));
    }
    // Parsing stops at the first bad part, so a count mismatch reveals it: "10,x,30" leaves one
    // byte for three parts. "10,20" parses fully but is neither one byte nor three.
    if (!bars
        && (values.size() > 1 || bytes.size() != std::size_t(parts.size())
            || (bytes.size() != 1 && bytes.size() != 3))) {
        std::fputs("quorvel-vcam-feeder: give one byte (0 to 255) or a colour as blue,green,red\n", stderr);
        return 1;
    }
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
    // Output to a pipe is normally buffered, so without the flush a waiting reader might not see
    // the line while the loop runs.
    std::fflush(stdout);
    double next = mediaTime();
    while (connection->isOpen()) {
        // With a full queue this turn's frame is skipped, but the schedule below still advances.
        if (sink->count() < sink->capacity())
            if (auto slot = sink->acquire()) {
                if (bars)
                    testing::fillColourBars(slot->pixels, slot->width, slot->height, slot->stride);
                else if (bytes.size() == 3)
                    testing::fillColour(*slot, bytes[0], bytes[1], bytes[2]);
                else
                    testing::fillFrame(*slot, bytes[0]);
                sink->enqueue(*slot, hostTimeNanos());
            }
        // Counting from the previous deadline rather than from now keeps drawing time from adding
        // up: a turn that takes 10 ms sleeps about 23 ms. A late turn gets no sleep until the
        // schedule is caught up.
        next += 1.0 / 30;
        const double wait = next - mediaTime();
        if (wait > 0)
            QThread::usleep(unsigned(wait * 1e6));
    }
    return 0;
}
