// quorvel-camera-reader: opens the Quorvel camera as a call application
// would, counts the frames it gets and saves one as PNG.

#include "QuorvelExtension/ExtensionProvider.h"
#include "platform/Clock.h"
#include "platform/vcam/SourceReader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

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
    // Placed after the switch, so a value outside the three kinds still gets a name.
    return "unknown";
}

constexpr int defaultFrames = 90;

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    // Flushed at once, so a program reading through a pipe sees each line as it happens.
    std::fflush(stdout);
}

// Looks for the camera until it answers or `waitMs` has passed.
std::unique_ptr<vcam::SourceReader> openReader(const QString &uid, const QString &name, int waitMs, QString *error)
{
    // QDeadlineTimer takes -1 to mean never, so negative waits are raised to 0. With 0 the camera
    // is still tried once, because the deadline is checked after the attempt.
    QDeadlineTimer deadline(std::max(0, waitMs));
    for (;;) {
        auto reader = vcam::SourceReader::open(uid, name, QStringLiteral(".Video"), error);
        if (reader || deadline.hasExpired())
            return reader;
        QThread::msleep(50);
    }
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
    const QCommandLineOption framesOption(
        QStringLiteral("frames"),
        QStringLiteral("Stop after <n> frames (default 90; 0 for no limit, the default with --seconds)."),
        QStringLiteral("n"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("Stop after <s> seconds (default: no limit)."),
                                           QStringLiteral("s"), QStringLiteral("0"));
    const QCommandLineOption pngOption(QStringLiteral("png"), QStringLiteral("Save the last intact frame to <file>."),
                                       QStringLiteral("file"));
    const QCommandLineOption uidOption(
        QStringLiteral("uid"),
        QStringLiteral("Device unique id (default: Quorvel's, %1).").arg(cameraIdentity::deviceID),
        QStringLiteral("uid"), cameraIdentity::deviceID);
    const QCommandLineOption nameOption(
        QStringLiteral("name"),
        QStringLiteral("Device name, when no uid matches (default: %1).").arg(cameraIdentity::deviceName),
        QStringLiteral("name"), cameraIdentity::deviceName);
    const QCommandLineOption holdOption(QStringLiteral("hold"),
                                        QStringLiteral("Never give frames back (a stuck reader)."));
    const QCommandLineOption delayOption(QStringLiteral("release-delay"),
                                         QStringLiteral("Wait <ms> before giving each frame back (default 0)."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption printOption(QStringLiteral("print"), QStringLiteral("Print one line per frame."));
    const QCommandLineOption timingOption(
        QStringLiteral("timing"), QStringLiteral("With --print, add when each frame arrived (host clock, ns)."));
    const QCommandLineOption waitOption(
        QStringLiteral("wait"),
        QStringLiteral("Give up when no frame comes for <ms>, also while the camera is not there yet or restarts "
                       "(default 5000)."),
        QStringLiteral("ms"), QStringLiteral("5000"));
    parser.addOptions({framesOption, secondsOption, pngOption, uidOption, nameOption, holdOption, delayOption,
                       printOption, timingOption, waitOption});
    parser.process(app);

    // Text that is not a number gives 0, which means no time limit.
    const double seconds = parser.value(secondsOption).toDouble();
    // A duration alone reads for that long; a frame count alone, or neither, stops at the count.
    const int maxFrames = parser.isSet(framesOption) ? parser.value(framesOption).toInt()
        : seconds > 0                                ? 0
                                                     : defaultFrames;
    const int releaseDelay = parser.value(delayOption).toInt();
    // At least 1 ms, since a wait of 0 would end the reading loop before its first frame.
    const int wait = std::max(1, parser.value(waitOption).toInt());
    const bool hold = parser.isSet(holdOption);
    const bool print = parser.isSet(printOption);
    const bool timing = parser.isSet(timingOption);
    const QString uid = parser.value(uidOption);
    const QString name = parser.value(nameOption);

    const double start = mediaTime();
    // The added millisecond makes up for the cut-off fraction: with 0.4 ms left the result is 1,
    // not 0. With --seconds 2 and half a second gone it is 1501. Without a duration it returns the
    // full wait, so it does not shorten the limits it is combined with.
    const auto timeLeftMs = [&] { return seconds > 0 ? int((seconds - (mediaTime() - start)) * 1000) + 1 : wait; };
    QString error;
    // The camera may not be there yet: it is looked for until --wait runs out.
    auto reader = openReader(uid, name, std::min(wait, timeLeftMs()), &error);
    if (!reader) {
        std::fprintf(stderr, "quorvel-camera-reader: %s\n", qPrintable(error));
        return 2;
    }
    say(QStringLiteral("started"));

    int frames = 0;
    // Indexed by the numeric value of the frame kind; the final report reads the slots as app,
    // starting and placeholder, so the order of the enum matters.
    int counts[3] = {0, 0, 0};
    int torn = 0;
    int reopened = 0;
    QImage last;
    double lastFrame = mediaTime();
    while ((maxFrames <= 0 || frames < maxFrames) && (seconds <= 0 || mediaTime() - start < seconds)) {
        // Measured from the last frame and not restarted by a reopen, so a camera that keeps
        // coming back without sending anything still runs out of time. With a wait of 5000 and the
        // last frame 1.2 s ago, 3800 ms are left.
        const int idleLeftMs = wait - int((mediaTime() - lastFrame) * 1000);
        if (idleLeftMs <= 0)
            break;
        if (!reader->isOpen()) {
            // The extension stopped or was replaced: read its successor.
            reader.reset();
            // The search for a successor gets only what remains of the idle wait and the total
            // duration, not a fresh --wait.
            reader = openReader(uid, name, std::min(idleLeftMs, timeLeftMs()), &error);
            if (!reader)
                break;
            ++reopened;
            say(QStringLiteral("reopened"));
            // Goes back to the top because the search may have used up most of either limit.
            continue;
        }
        // Waits at most 100 ms at a time, so a closed reader is noticed soon even with a long
        // --wait. The lower bound of 1 covers a duration that ran out since the loop condition was
        // checked.
        const auto frame = reader->next(std::max(1, std::min({idleLeftMs, timeLeftMs(), 100})));
        // Taken before any printing or copying, so the arrival time does not include this
        // program's own work.
        const std::uint64_t receivedNs = hostTimeNanos();
        if (!frame)
            continue;
        lastFrame = mediaTime();
        ++frames;
        // The unsigned comparison guards the array: an unknown kind counts as a frame but in none
        // of the three totals.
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
            // QImage only wraps the frame's memory here; the deep copy lets the picture outlive
            // the release below.
            QImage copy = QImage(frame->pixels(), int(frame->width()), int(frame->height()), int(frame->stride()),
                                 QImage::Format_ARGB32_Premultiplied)
                              .copy();
            // Checked after copying, because the pixels could change while they are being copied,
            // and an earlier check would miss that. A torn copy leaves the previous good picture
            // in place. Torn frames are counted only with --png.
            if (frame->intact())
                last = copy;
            else
                ++torn;
        }
        if (hold)
            continue;
        if (releaseDelay > 0)
            QThread::msleep(unsigned(releaseDelay));
        // Comes last, as the copy and the intact check still read the frame.
        reader->release(*frame);
    }
    const double elapsed = mediaTime() - start;
    // If no intact frame arrived there is nothing to save. A failed save is reported but does not
    // change the exit code.
    if (parser.isSet(pngOption) && !last.isNull() && !last.save(parser.value(pngOption), "PNG"))
        std::fprintf(stderr, "quorvel-camera-reader: cannot write %s\n", qPrintable(parser.value(pngOption)));
    say(QStringLiteral("frames: %1 app: %2 starting: %3 placeholder: %4 torn: %5 seconds: %6")
            .arg(frames)
            .arg(counts[0])
            .arg(counts[1])
            .arg(counts[2])
            .arg(torn)
            .arg(elapsed, 0, 'f', 2)
        + (reopened > 0 ? QStringLiteral(" reopened: %1").arg(reopened) : QString()));
    // 0 means at least one frame arrived and 3 that the camera opened but sent none; the earlier
    // return of 2 means it could not be opened at all.
    return frames > 0 ? 0 : 3;
}
