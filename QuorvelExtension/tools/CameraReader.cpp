// quorvel-camera-reader: opens the Quorvel camera as a call application
// would, counts the frames it gets and saves one as PNG.

#include "QuorvelExtension/ExtensionProvider.h"
#include "platform/Clock.h"
#include "platform/vcam/SourceReader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QImage>
#include <QThread>

#include <cstdio>

using namespace quorvel;

namespace {
const char *kindName(vcam::FrameKind kind)
{
    switch (kind) {
    case vcam::FrameKind::app:
        return "app";
    case vcam::FrameKind::startingCard:
        return "starting";
    case vcam::FrameKind::placeholderCard:
        return "placeholder";
    }
    return "unknown";
}

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-camera-reader"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reads the Quorvel virtual camera and reports what arrives."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption framesOption(QStringLiteral("frames"), QStringLiteral("Stop after <n> frames."),
                                          QStringLiteral("n"), QStringLiteral("90"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Stop after <s> seconds."),
                                           QStringLiteral("s"), QStringLiteral("0"));
    const QCommandLineOption pngOption(QStringLiteral("png"), QStringLiteral("Save the last intact frame to <file>."),
                                       QStringLiteral("file"));
    const QCommandLineOption uidOption(QStringLiteral("uid"), QStringLiteral("Device unique id."), QStringLiteral("uid"),
                                       cameraIdentity::deviceID);
    const QCommandLineOption nameOption(QStringLiteral("name"), QStringLiteral("Device name, when no uid matches."),
                                        QStringLiteral("name"), cameraIdentity::deviceName);
    const QCommandLineOption holdOption(QStringLiteral("hold"), QStringLiteral("Never give frames back (a stuck reader)."));
    const QCommandLineOption delayOption(QStringLiteral("release-delay"),
                                         QStringLiteral("Wait <ms> before giving each frame back."), QStringLiteral("ms"),
                                         QStringLiteral("0"));
    const QCommandLineOption printOption(QStringLiteral("print"), QStringLiteral("Print one line per frame."));
    const QCommandLineOption timingOption(QStringLiteral("timing"),
                                          QStringLiteral("With --print, add when each frame arrived (host clock, ns)."));
    const QCommandLineOption waitOption(QStringLiteral("wait"),
                                        QStringLiteral("Give up when no frame comes for <ms>."), QStringLiteral("ms"),
                                        QStringLiteral("5000"));
    parser.addOptions({framesOption, secondsOption, pngOption, uidOption, nameOption, holdOption, delayOption,
                       printOption, timingOption, waitOption});
    parser.process(app);

    const int maxFrames = parser.value(framesOption).toInt();
    const double seconds = parser.value(secondsOption).toDouble();
    const int releaseDelay = parser.value(delayOption).toInt();
    const int wait = std::max(1, parser.value(waitOption).toInt());
    const bool hold = parser.isSet(holdOption);
    const bool print = parser.isSet(printOption);
    const bool timing = parser.isSet(timingOption);

    QString error;
    auto reader = vcam::SourceReader::open(parser.value(uidOption), parser.value(nameOption), QStringLiteral(".Video"),
                                           &error);
    if (!reader) {
        std::fprintf(stderr, "quorvel-camera-reader: %s\n", qPrintable(error));
        return 2;
    }
    say(QStringLiteral("started"));

    const double start = mediaTime();
    int frames = 0;
    int counts[3] = {0, 0, 0};
    int torn = 0;
    QImage last;
    while ((maxFrames <= 0 || frames < maxFrames) && (seconds <= 0 || mediaTime() - start < seconds)) {
        const int remainingMs = seconds > 0 ? int((seconds - (mediaTime() - start)) * 1000) + 1 : wait;
        const auto frame = reader->next(std::min(wait, std::max(1, remainingMs)));
        const std::uint64_t receivedNs = hostTimeNanos();
        if (!frame) {
            if (!reader->isOpen() || seconds <= 0 || remainingMs > wait)
                break;
            continue;
        }
        ++frames;
        if (std::uint32_t(frame->kind) < 3)
            ++counts[std::uint32_t(frame->kind)];
        if (print) {
            QString line = QStringLiteral("frame %1 %2 %3 %4 %5")
                               .arg(frames)
                               .arg(QString::fromLatin1(kindName(frame->kind)))
                               .arg(frame->sequence)
                               .arg(frame->ptsNs)
                               .arg(frame->hostNs);
            if (timing)
                line += u' ' + QString::number(receivedNs);
            say(line);
        }
        if (parser.isSet(pngOption)) {
            QImage copy = QImage(frame->pixels(), int(frame->width()), int(frame->height()), int(frame->stride()),
                                 QImage::Format_ARGB32_Premultiplied)
                              .copy();
            if (frame->intact())
                last = copy;
            else
                ++torn;
        }
        if (hold)
            continue;
        if (releaseDelay > 0)
            QThread::msleep(unsigned(releaseDelay));
        reader->release(*frame);
    }
    const double elapsed = mediaTime() - start;
    if (parser.isSet(pngOption) && !last.isNull() && !last.save(parser.value(pngOption), "PNG"))
        std::fprintf(stderr, "quorvel-camera-reader: cannot write %s\n", qPrintable(parser.value(pngOption)));
    say(QStringLiteral("frames: %1 app: %2 starting: %3 placeholder: %4 torn: %5 seconds: %6")
            .arg(frames)
            .arg(counts[0])
            .arg(counts[1])
            .arg(counts[2])
            .arg(torn)
            .arg(elapsed, 0, 'f', 2));
    return frames > 0 ? 0 : 3;
}
