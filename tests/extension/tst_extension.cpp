/*
 * Runs the camera device inside the test process and checks it from both ends: readers open its
 * video stream, while producers start its sink and feed frames filled with one value, so that each
 * frame seen can be traced to its sender. A test using the device first makes a RuntimeFolder,
 * then a Device, then readers and producers; they are destroyed in reverse, so clients go before
 * the device and the folder goes last. Waits run against deadlines, and frames that a busy reader
 * may miss are fed again instead of being counted as lost. Two card tests need no device and
 * examine the drawn pixels directly.
 */
#include "tests/extension/ExtensionTestSupport.h"

#include "QuorvelExtension/ExtensionLog.h"
#include "QuorvelExtension/ExtensionProvider.h"
#include "QuorvelExtension/PlaceholderCard.h"
#include "QuorvelExtension/QuorvelDeviceSource.h"
#include "platform/Clock.h"
#include "platform/Logger.h"
#include "platform/vcam/Registry.h"
#include "platform/vcam/SourceReader.h"

#include <QGuiApplication>
#include <QImage>
#include <QScopeGuard>
#include <QtTest>

#include <functional>
#include <thread>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Publishes in the constructor and looks the device up afterwards, since the registry entry
// depends on the publishing. A failure does not throw: it stays visible in `published` and in an
// empty `entry`.
struct Device {
    explicit Device(bool drawCards = true) : source(cameraIdentity::deviceName, drawCards)
    {
        QString error;
        published = source.publish(&error);
        entry = vcam::Registry::find(cameraIdentity::deviceID, QString());
    }
    // Relies on the stream order that identityIsPublished checks: index 0 is the video stream,
    // index 1 the sink. Both accessors dereference `entry`, so the lookup must have succeeded
    // before they are called.
    std::uint32_t video() const { return entry->streams[0].objectID; }
    std::uint32_t sink() const { return entry->streams[1].objectID; }
    QuorvelDeviceSource source;
    bool published = false;
    std::optional<vcam::DeviceEntry> entry;
};

// The caller owns the reader and may get null, so the tests check it first. Destroying the reader
// ends its use of the stream; clientCountPropertyAndEvents relies on that to bring the count down.
std::unique_ptr<vcam::SourceReader> openReader()
{
    return vcam::SourceReader::open(cameraIdentity::deviceID, cameraIdentity::deviceName, QStringLiteral(".Video"));
}

// Collects log lines for the life of the value.
class LogCapture {
public:
    // The handler keeps `this`, so the object must stay where it is while the sink is set. Made
    // before a Device, it also hears whatever publishing logs.
    LogCapture()
    {
        Logger::setSink([this](const QString &line) {
            std::lock_guard lock(mutex);
            lines.append(line);
        });
    }
    // Replaces the handler before the mutex and the list are destroyed, because the handler uses
    // both.
    ~LogCapture() { Logger::setSink({}); }
    // Returns a copy under the lock and leaves the lines in place, so a second call would return
    // the earlier ones again.
    QStringList take()
    {
        std::lock_guard lock(mutex);
        return lines;
    }
    std::mutex mutex;
    QStringList lines;
};

QRgb pixel(const QImage &image, int x, int y)
{
    return image.pixel(x, y);
}

// Reads until `wanted` takes a frame or the deadline passes. A reader that
// still holds two frames is passed by, so under load a frame fed once may
// never reach it: when `quietMs` go by without the wanted frame while the
// sink has nothing in flight, `refeed` sends it again.
bool readUntil(vcam::SourceReader &reader, vcam::SinkQueue &sink, const QDeadlineTimer &deadline,
               const std::function<bool(const vcam::ReceivedFrame &)> &wanted, const std::function<bool()> &refeed,
               int quietMs = 300)
{
    // Unwanted frames do not restart this timer; a steady run of cards therefore cannot hold up
    // feeding again. With the 50 ms wait below, the check comes about 50 ms late at worst on a
    // machine that keeps up.
    QDeadlineTimer quiet(quietMs);
    while (!deadline.hasExpired()) {
        if (auto frame = reader.next(50)) {
            // `wanted` must take what it needs from the pixels now: after the release the memory
            // may be used for another frame. The release happens for unwanted frames too,
            // otherwise the reader would soon hold two and be passed by.
            const bool done = wanted(*frame);
            reader.release(*frame);
            if (done)
                return true;
        }
        // Waiting for an empty sink keeps repeats from piling up behind a frame still in flight.
        if (quiet.hasExpired() && sink.count() == 0) {
            if (!refeed())
                return false;
            quiet.setRemainingTime(quietMs);
        }
    }
    return false;
}

} // namespace

class TestExtension : public QObject {
    Q_OBJECT
private slots:
    void identityIsPublished();
    void clientCountFollowsStartsAndStops();
    void clientCountPropertyAndEvents();
    void readerGetsPlaceholderCardsWhileNothingFeeds();
    void producerFramesAreForwardedThenCardsFollow();
    void framesWithoutReadersAreStillAcknowledged();
    void secondSinkStartEndsTheFirstChain();
    void withoutCardsTheDeviceStillWorks();
    void cardGeometry();
    void cardMessagesFitTheCard();
    void theStreamGoesBackToTheProducerItWasTakenFrom_data();
    void theStreamGoesBackToTheProducerItWasTakenFrom();
    void takenOverProducerGetsTheStreamBackWithoutACard();
};

// The expected values are written out here and not taken from cameraIdentity, so a changed
// constant there fails this test. The uid and name are also what openReader looks the camera up
// by.
void TestExtension::identityIsPublished()
{
    RuntimeFolder runtime;
    Device device;
    QVERIFY(device.published);
    QVERIFY(device.entry);
    const vcam::DeviceEntry &entry = *device.entry;
    QCOMPARE(entry.uid, QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F001"));
    QCOMPARE(entry.name, QStringLiteral("Quorvel"));
    QCOMPARE(entry.model, QStringLiteral("Quorvel Virtual Camera"));
    QCOMPARE(entry.manufacturer, QStringLiteral("Quorvel"));
    QCOMPARE(entry.transport, QStringLiteral("virt"));
    QCOMPARE(entry.streams.size(), 2);
    QCOMPARE(entry.streams[0].name, QStringLiteral("Quorvel.Video"));
    QCOMPARE(entry.streams[0].uuid, QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F002"));
    QCOMPARE(entry.streams[0].properties, QStringList{QStringLiteral("cocn")});
    QCOMPARE(entry.streams[1].name, QStringLiteral("Quorvel.Sink"));
    QCOMPARE(entry.streams[1].uuid, QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F003"));
    QCOMPARE(entry.streams[1].queueSize, 1);
    QCOMPARE(entry.format.width, 2560u);
    QCOMPARE(entry.format.height, 1440u);
    QCOMPARE(entry.format.fourcc, vcam::fourCharCode("BGRA"));
    QCOMPARE(entry.format.durationValue, 1);
    QCOMPARE(entry.format.durationScale, 30);
}

// Calls the start and stop methods directly, without any client connection, so each step is
// finished when the call returns and the log can be compared line by line. The rule under test is
// that the placeholder timer exists exactly while the count is above zero.
void TestExtension::clientCountFollowsStartsAndStops()
{
    RuntimeFolder runtime;
    LogCapture log;
    Device device;
    QuorvelDeviceSource &source = device.source;
    QVERIFY(!source.hasPlaceholderTimer());
    // The count must stop at 0 and not reach -1, or the next start would leave it at 0 with a
    // reader present. The call is still logged, which gives the first expected line below.
    source.sourceStreamStopped(); // a stop without a start
    QCOMPARE(source.sourceClientCount(), 0);
    source.sourceStreamStarted();
    QVERIFY(source.hasPlaceholderTimer());
    source.sourceStreamStarted();
    QCOMPARE(source.sourceClientCount(), 2);
    source.sourceStreamStopped();
    QCOMPARE(source.sourceClientCount(), 1);
    QVERIFY(source.hasPlaceholderTimer());
    source.sourceStreamStopped();
    QCOMPARE(source.sourceClientCount(), 0);
    QVERIFY(!source.hasPlaceholderTimer());
    source.sourceStreamStarted(); // a later start makes a new timer
    QVERIFY(source.hasPlaceholderTimer());
    source.sourceStreamStopped();
    // Seven calls give seven lines, each with the count after its change: 0, 1, 2, 1, 0, 1, 0. The
    // comparison is exact, so any other logged line fails it as well.
    const QString prefix = QString::fromLatin1(ExtensionLog::prefix);
    QCOMPARE(log.take(),
             (QStringList{prefix + "Source stream stopped, clients: 0", prefix + "Source stream started, clients: 1",
                          prefix + "Source stream started, clients: 2", prefix + "Source stream stopped, clients: 1",
                          prefix + "Source stream stopped, clients: 0", prefix + "Source stream started, clients: 1",
                          prefix + "Source stream stopped, clients: 0"}));
}

void TestExtension::clientCountPropertyAndEvents()
{
    RuntimeFolder runtime;
    Device device;
    auto app = vcam::Connection::open(*device.entry);
    QVERIFY(app);
    // An open connection that has started no stream is not counted.
    QCOMPARE(app->property(device.video(), vcam::selectorClientCount), std::optional<QByteArray>("0"));
    std::mutex mutex;
    QList<QByteArray> events;
    QVERIFY(app->addListener(device.video(), vcam::selectorClientCount, [&](const QByteArray &value) {
        std::lock_guard lock(mutex);
        events.append(value);
    }));
    // Returns a copy made under the lock, so the comparisons below never read the list while the
    // listener appends to it.
    auto seen = [&] {
        std::lock_guard lock(mutex);
        return events;
    };
    auto first = openReader();
    QVERIFY(first);
    // Each change is awaited before the next one is made, which fixes the order of events. Because
    // the whole list is compared, a repeated or skipped event fails too, not just a wrong final
    // count.
    QTRY_COMPARE_WITH_TIMEOUT(seen(), QList<QByteArray>{"1"}, 10000);
    auto second = openReader();
    QVERIFY(second);
    QTRY_COMPARE_WITH_TIMEOUT(seen(), (QList<QByteArray>{"1", "2"}), 10000);
    QCOMPARE(app->property(device.video(), vcam::selectorClientCount), std::optional<QByteArray>("2"));
    second.reset();
    QTRY_COMPARE_WITH_TIMEOUT(seen(), (QList<QByteArray>{"1", "2", "1"}), 10000);
    first.reset();
    QTRY_COMPARE_WITH_TIMEOUT(seen(), (QList<QByteArray>{"1", "2", "1", "0"}), 10000);
    QCOMPARE(app->property(device.video(), vcam::selectorClientCount), std::optional<QByteArray>("0"));
    // The sink has no client count at all, which is different from a count of "0".
    QCOMPARE(app->property(device.sink(), vcam::selectorClientCount), std::nullopt);
}

void TestExtension::readerGetsPlaceholderCardsWhileNothingFeeds()
{
    RuntimeFolder runtime;
    Device device;
    auto reader = openReader();
    QVERIFY(reader);
    const double start = mediaTime();
    int cards = 0;
    std::uint64_t lastPts = 0;
    // Two seconds at 30 cards a second make about 60. The bounds below accept half that rate and
    // about a tenth more.
    while (mediaTime() - start < 2.0) {
        auto frame = reader->next(5000);
        QVERIFY(frame);
        QCOMPARE(frame->kind, vcam::FrameKind::placeholderCard);
        // Strictly rising times rule out one card delivered twice; starting from 0 also demands a
        // nonzero time on the first.
        QVERIFY(frame->ptsNs > lastPts);
        QCOMPARE(frame->width(), 2560u);
        QCOMPARE(frame->height(), 1440u);
        lastPts = frame->ptsNs;
        ++cards;
        reader->release(*frame);
    }
    // 30 a second; loose bounds, the machine may be busy.
    QVERIFY2(cards >= 30 && cards <= 66, qPrintable(QString::number(cards)));
}

void TestExtension::producerFramesAreForwardedThenCardsFollow()
{
    RuntimeFolder runtime;
    Device device;
    auto reader = openReader();
    QVERIFY(reader);
    auto app = vcam::Connection::open(*device.entry);
    auto sink = app->startSink(device.sink(), 4);
    QVERIFY(sink);

    // Frames every 1/30 s reach the reader unchanged and in order. A card may
    // come between them only when the machine let half a second pass.
    QDeadlineTimer deadline(120000);
    std::uint64_t lastPts = 0;
    std::uint64_t lastHost = 0;
    int appFrames = 0;
    int earlyCards = 0;
    for (int i = 0; i < 30; ++i) {
        // The values run from 10 to 39, one per frame, so a smaller value than the current one
        // marks an earlier frame that was fed again.
        const std::uint8_t value = std::uint8_t(10 + i);
        // Holds the time of every attempt at this frame. A repeat carries a new time, so the frame
        // that arrives may match any of them, and the check further down asks for membership, not
        // for the first time.
        QList<std::uint64_t> fed{hostTimeNanos()};
        QVERIFY(feed(*sink, value, fed.last()));
        std::optional<vcam::ReceivedFrame> got;
        std::optional<std::uint8_t> gotValue;
        const bool shown = readUntil(
            *reader, *sink, deadline,
            [&](const vcam::ReceivedFrame &frame) {
                // Cards before the first producer frame are expected. After it, a card counts as
                // early if it came less than cardAfterNs after the last producer frame; one after
                // a longer pause is the device doing its job.
                if (frame.kind != vcam::FrameKind::app) {
                    if (appFrames > 0 && frame.hostNs - lastHost < QuorvelDeviceSource::cardAfterNs)
                        ++earlyCards;
                    return false;
                }
                // The pixels are read first and intact() is asked afterwards, so an overwrite
                // during the reading is noticed. An intact frame with mixed pixels is accepted
                // here on purpose: `gotValue` is then empty and the comparison after the loop
                // fails.
                const auto seen = uniformValue(frame);
                if (!frame.intact() || (seen && *seen < value))
                    return false; // overwritten after it was taken back, or an earlier frame fed again
                got = frame;
                gotValue = seen;
                return true;
            },
            [&] {
                fed.append(hostTimeNanos());
                return feed(*sink, value, fed.last());
            });
        QVERIFY2(shown, qPrintable(QStringLiteral("producer frame %1 never reached the reader").arg(i + 1)));
        QCOMPARE(gotValue, std::optional<std::uint8_t>(value));
        QVERIFY(fed.contains(got->ptsNs));
        QVERIFY(got->ptsNs > lastPts);
        // The host time may not lie before the producer's own time, and may not run backwards from
        // one frame to the next.
        QVERIFY(got->hostNs >= got->ptsNs && got->hostNs >= lastHost);
        lastPts = got->ptsNs;
        lastHost = got->hostNs;
        ++appFrames;
        QThread::msleep(33);
    }
    QCOMPARE(appFrames, 30);
    QCOMPARE(earlyCards, 0);

    // The sink stays started but nothing comes: "Starting camera…" after 0.5 s.
    std::optional<vcam::ReceivedFrame> firstCard;
    // Producer frames still on their way, such as repeats, may come first. Each moves `lastHost`
    // forward, so the half second is measured from the last producer frame the reader received and
    // not from the last one checked above.
    while (!firstCard && !deadline.hasExpired()) {
        auto frame = reader->next(5000);
        QVERIFY2(frame, "no frame within 5 s while waiting for a card");
        reader->release(*frame);
        if (frame->kind == vcam::FrameKind::app)
            lastHost = frame->hostNs;
        else
            firstCard = frame;
    }
    QVERIFY2(firstCard, "no card before the deadline");
    QCOMPARE(firstCard->kind, vcam::FrameKind::startingCard);
    QVERIFY(firstCard->hostNs - lastHost >= QuorvelDeviceSource::cardAfterNs);

    // The sink stops: the card asking to open the app.
    QVERIFY(app->stopStream(device.sink()));
    // Starting cards sent before the stop took effect may still arrive, so other kinds are passed
    // over until the placeholder card comes or ten seconds are up.
    QDeadlineTimer stopped(10000);
    bool placeholder = false;
    while (!placeholder && !stopped.hasExpired()) {
        auto frame = reader->next(5000);
        QVERIFY(frame);
        placeholder = frame->kind == vcam::FrameKind::placeholderCard;
        reader->release(*frame);
    }
    QVERIFY(placeholder);
}

// With no reader there is nobody to give the frames to, yet a producer depends on the
// acknowledgements to go on. Five frames must be acknowledged as 1 to 5, in order and without
// repeats, and the sink must end up with nothing in flight.
void TestExtension::framesWithoutReadersAreStillAcknowledged()
{
    RuntimeFolder runtime;
    Device device;
    auto app = vcam::Connection::open(*device.entry);
    auto sink = app->startSink(device.sink(), 2);
    QVERIFY(sink);
    std::mutex mutex;
    std::vector<std::uint64_t> acknowledged;
    sink->setScheduledOutputHandler([&](std::uint64_t sequence, std::uint64_t hostNs) {
        std::lock_guard lock(mutex);
        acknowledged.push_back(sequence);
        QVERIFY(hostNs > 0);
    });
    for (int i = 0; i < 5; ++i)
        QVERIFY(feed(*sink, std::uint8_t(i), hostTimeNanos()));
    // The macro evaluates the lambda anew on each try, so every comparison works on a fresh copy
    // taken under the lock.
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            std::lock_guard lock(mutex);
            return acknowledged;
        }(),
        (std::vector<std::uint64_t>{1, 2, 3, 4, 5}), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(sink->count(), 0, 10000);
}

void TestExtension::secondSinkStartEndsTheFirstChain()
{
    RuntimeFolder runtime;
    Device device;
    auto reader = openReader();
    QVERIFY(reader);
    auto first = vcam::Connection::open(*device.entry);
    auto firstSink = first->startSink(device.sink(), 3);
    QVERIFY(firstSink);
    QVERIFY(feed(*firstSink, 1, hostTimeNanos()));
    auto second = vcam::Connection::open(*device.entry);
    auto secondSink = second->startSink(device.sink(), 3);
    QVERIFY(secondSink);

    // Both keep sending; only the latest producer's frames may show.
    const ContinuousFeeder firstSender(firstSink, 1);
    QDeadlineTimer deadline(120000);
    int fromSecond = 0;
    int fromFirstAfterSwitch = 0;
    bool openAppCard = false;
    // `value` is captured by copy because the inner lambda is called after this one has returned,
    // when the parameter is gone. `showsValue` does the same with `wanted`.
    auto refeed = [&](std::uint8_t value) { return [&, value] { return feed(*secondSink, value, hostTimeNanos()); }; };
    // The predicate also keeps score: it notes any card asking to open the app, and frames of the
    // first producer that come too late.
    auto showsValue = [&](std::uint8_t wanted) {
        return [&, wanted](const vcam::ReceivedFrame &frame) {
            openAppCard = openAppCard || frame.kind == vcam::FrameKind::placeholderCard;
            if (frame.kind != vcam::FrameKind::app)
                return false;
            const auto value = uniformValue(frame);
            if (!frame.intact())
                return false; // overwritten after it was taken back
            if (value == std::optional<std::uint8_t>(wanted))
                return true;
            // A frame of 1 may still be on its way when the second producer starts. It is counted
            // as wrong only once a frame of 2 has been seen, that is, when the switch has shown.
            if (fromSecond > 0 && value == std::optional<std::uint8_t>(1))
                ++fromFirstAfterSwitch;
            return false;
        };
    };
    while (fromSecond < 20) {
        QVERIFY(feed(*secondSink, 2, hostTimeNanos()));
        QVERIFY2(readUntil(*reader, *secondSink, deadline, showsValue(2), refeed(2)),
                 qPrintable(QStringLiteral("frame %1 of the second producer never showed").arg(fromSecond + 1)));
        ++fromSecond;
        QThread::msleep(20);
    }
    QCOMPARE(fromFirstAfterSwitch, 0);

    // The replaced producer stopping does not stop the current one: its next
    // frame is still taken, and the card asking to open the app never shows.
    QVERIFY(first->stopStream(device.sink()));
    // Cleared so that only cards received from here on count. The new value 3 likewise sets the
    // next frame apart from frames of 2 still arriving from the loop above.
    openAppCard = false;
    QVERIFY(feed(*secondSink, 3, hostTimeNanos()));
    QVERIFY2(readUntil(*reader, *secondSink, deadline, showsValue(3), refeed(3)),
             "the current producer's frame after the replaced one stopped never showed");
    QCOMPARE(fromFirstAfterSwitch, 0);
    QVERIFY(!openAppCard);
}

void TestExtension::withoutCardsTheDeviceStillWorks()
{
    RuntimeFolder runtime;
    Device device(false);
    QVERIFY(!device.source.hasCard(QuorvelDeviceSource::placeholderCard));
    auto reader = openReader();
    QVERIFY(reader);
    // 600 ms is longer than the half second after which a card would otherwise show, so silence
    // here means there is none.
    QVERIFY(!reader->next(600)); // no card to show
    auto app = vcam::Connection::open(*device.entry);
    QCOMPARE(app->property(device.video(), vcam::selectorClientCount), std::optional<QByteArray>("1"));
    auto sink = app->startSink(device.sink(), 2);
    QVERIFY(feed(*sink, 77, hostTimeNanos()));
    // One feed is enough in this test: the reader has received nothing yet, so it holds no frames
    // that would make the device pass it by.
    auto frame = reader->next(5000);
    QVERIFY(frame);
    QCOMPARE(uniformValue(*frame), std::optional<std::uint8_t>(77));
}

void TestExtension::cardGeometry()
{
    QImage image(2560, 1440, QImage::Format_ARGB32_Premultiplied);
    // Magenta is far from every colour expected below, so an area the card leaves unpainted fails
    // the checks of dark places.
    image.fill(Qt::magenta);
    QVERIFY(
        makePlaceholderCard(image.bits(), 2560, 1440, int(image.bytesPerLine()), QStringLiteral("Starting camera…")));
    // Allows 3 steps per channel for rounding in the gradient, but demands full opacity.
    auto near = [](QRgb value, int r, int g, int b) {
        return std::abs(qRed(value) - r) <= 3 && std::abs(qGreen(value) - g) <= 3 && std::abs(qBlue(value) - b) <= 3
            && qAlpha(value) == 255;
    };
    // Gradient: the first colour at the top edge, the second at the bottom.
    QVERIFY(near(pixel(image, 5, 0), 26, 28, 41));
    QVERIFY(near(pixel(image, 5, 1439), 8, 8, 13));
    // Camera body spans x 1133.3–1346.7, y 520–680; the lens ends at x 1440.
    const QRgb body = pixel(image, 1240, 600);
    QVERIFY(qRed(body) > 200 && qRed(body) < 235);
    QVERIFY(qRed(pixel(image, 1430, 600)) > 200);
    QVERIFY(qRed(pixel(image, 1353, 600)) < 60); // the gap between body and lens
    QVERIFY(qRed(pixel(image, 1240, 510)) < 60);
    QVERIFY(qRed(pixel(image, 1240, 690)) < 60);
    QVERIFY(qRed(pixel(image, 1450, 600)) < 60);
    // Text: title above its baseline (826.7), message above its own (920),
    // nothing bright between them or below.
    auto brightInRows = [&](int from, int to) {
        // Counts pixels in the middle 960 columns. The background's red runs from about 26 to 8,
        // far below the threshold of 120, so only drawn text is counted.
        int count = 0;
        for (int y = from; y < to; ++y)
            for (int x = 800; x < 1760; ++x)
                if (qRed(pixel(image, x, y)) > 120)
                    ++count;
        return count;
    };
    QVERIFY(brightInRows(760, 827) > 100);
    QVERIFY(brightInRows(850, 878) == 0); // below the tail of the "Q"

    QVERIFY(brightInRows(880, 921) > 50);
    QVERIFY(brightInRows(935, 1200) == 0);
    // The message is drawn at 60 % white: no text pixel there reaches full white.
    int brightest = 0;
    // At 60 % white over a background red of about 15, a full text pixel comes to 0.6 × 255 + 0.4
    // × 15 = 159. The limit of 200 leaves room for that and still catches text drawn in full
    // white.
    for (int y = 880; y < 921; ++y)
        for (int x = 800; x < 1760; ++x)
            brightest = std::max(brightest, qRed(pixel(image, x, y)));
    QVERIFY(brightest < 200);
}

void TestExtension::cardMessagesFitTheCard()
{
    for (const char *message : {QuorvelDeviceSource::placeholderMessage, QuorvelDeviceSource::startingMessage}) {
        QImage image(2560, 1440, QImage::Format_ARGB32_Premultiplied);
        QVERIFY(makePlaceholderCard(image.bits(), 2560, 1440, int(image.bytesPerLine()), QString::fromUtf8(message)));
        // The message's row: drawn whole, with room to spare at both sides.
        int left = image.width();
        // With `left` at the width and `right` at -1, a row without any text leaves them crossed,
        // and the first check below fails instead of passing on an empty card.
        int right = -1;
        for (int y = 880; y < 935; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(pixel(image, x, y)) > 80) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY2(right > left, message);
        // Keeps a tenth of the width free at each side: 256 of 2560 pixels on the left, and
        // nothing from 2304 on at the right. Text that is too long, and so cut off at the edges,
        // would fail.
        QVERIFY2(left > 256 && right < 2304,
                 qPrintable(QStringLiteral("%1: %2 to %3").arg(message).arg(left).arg(right)));
    }
}

void TestExtension::theStreamGoesBackToTheProducerItWasTakenFrom_data()
{
    // Steps: a producer's letter and + (starts the sink), - (stops it) or !
    // (goes away). Fed: the producer whose frames the readers see afterwards;
    // none: nobody's.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("fed");
    QTest::newRow("nobody replaced") << QStringLiteral("A+ A-") << QString();
    QTest::newRow("the taker stops") << QStringLiteral("A+ B+ B-") << QStringLiteral("A");
    QTest::newRow("the taker goes away") << QStringLiteral("A+ B+ B!") << QStringLiteral("A");
    QTest::newRow("the replaced one stopped first") << QStringLiteral("A+ B+ A- B-") << QString();
    QTest::newRow("the replaced one went away first") << QStringLiteral("A+ B+ A! B-") << QString();
    QTest::newRow("a chain of takeovers") << QStringLiteral("A+ B+ C+ C-") << QStringLiteral("B");
    QTest::newRow("back down the chain") << QStringLiteral("A+ B+ C+ C- B-") << QStringLiteral("A");
    // B stops while C has the stream, so it must be dropped from the middle of the chain. When C
    // then stops, the stream passes over B and goes to A.
    QTest::newRow("one of the chain leaves") << QStringLiteral("A+ B+ C+ B- C-") << QStringLiteral("A");
    QTest::newRow("a replaced one stops, the taker not") << QStringLiteral("A+ B+ C+ A-") << QStringLiteral("C");
    // A's second start takes the stream from B, and A's earlier place in the chain must not
    // survive it. When A stops, B is the one waiting.
    QTest::newRow("the first starts again") << QStringLiteral("A+ B+ A+ A-") << QStringLiteral("B");
}

void TestExtension::theStreamGoesBackToTheProducerItWasTakenFrom()
{
    QFETCH(QString, steps);
    QFETCH(QString, fed);
    RuntimeFolder runtime;
    Device device;
    QVERIFY(device.published);
    auto reader = openReader();
    QVERIFY(reader);
    struct Producer {
        std::shared_ptr<vcam::Connection> connection;
        std::shared_ptr<vcam::SinkQueue> sink;
        bool stopped = false;
    };
    std::map<QChar, Producer> producers;
    for (const QString &step : steps.split(u' ')) {
        Producer &producer = producers[step[0]];
        switch (step[1].toLatin1()) {
        case '+':
            // A producer that starts again does so on the connection it already has, as the last
            // row of the data needs.
            if (!producer.connection)
                producer.connection = vcam::Connection::open(*device.entry);
            QVERIFY(producer.connection);
            producer.sink = producer.connection->startSink(device.sink(), 2);
            QVERIFY(producer.sink);
            producer.stopped = false;
            break;
        case '-':
            QVERIFY(producer.connection->stopStream(device.sink()));
            producer.stopped = true;
            break;
        case '!':
            // Unlike the case above, no stop is requested: the producer simply lets go of its
            // connection.
            producer.connection.reset();
            producer.stopped = true;
            break;
        }
    }
    device.source.provider().clientQueue().sync([] {});

    // Nobody is sent away to start again: every producer still started keeps
    // its stream, and each offers a frame of its own letter.
    for (auto &[name, producer] : producers) {
        if (producer.stopped)
            continue;
        QVERIFY2(producer.sink->isOpen(), qPrintable(QStringLiteral("%1 was stopped").arg(name)));
        // The letter's own code is the frame's value, for example 65 for A, so the value read back
        // names the producer directly.
        QVERIFY(feed(*producer.sink, std::uint8_t(name.toLatin1()), hostTimeNanos()));
    }
    // When nobody's frames are expected, the whole wait is the proof, so it is kept short.
    // Otherwise it is just an upper limit, since the loop ends at the first producer frame.
    QDeadlineTimer deadline(fed.isEmpty() ? 1500 : 20000);
    std::optional<std::uint8_t> shown;
    while (!shown && !deadline.hasExpired()) {
        auto frame = reader->next(100);
        if (!frame)
            continue;
        if (frame->kind == vcam::FrameKind::app)
            shown = uniformValue(*frame);
        reader->release(*frame);
        // Feeds the expected producer's frame again in case the reader was passed by, but only
        // when that sink has nothing in flight. The result is not checked here; a frame that never
        // shows fails at the deadline.
        if (!shown && !fed.isEmpty() && producers[fed[0]].sink->count() == 0)
            feed(*producers[fed[0]].sink, std::uint8_t(fed[0].toLatin1()), hostTimeNanos());
    }
    if (fed.isEmpty()) {
        QVERIFY2(!shown, qPrintable(QStringLiteral("frame %1 shown").arg(QChar(*shown))));
        return;
    }
    QVERIFY2(shown, "no producer's frame was shown");
    QCOMPARE(QChar(*shown), fed[0]);
}

// The application keeps feeding while another producer has taken the camera
// over; when that one leaves, readers see the application's next frame with
// no card in between, and never the frame that waited meanwhile.
void TestExtension::takenOverProducerGetsTheStreamBackWithoutACard()
{
    RuntimeFolder runtime;
    Device device;
    auto reader = openReader();
    QVERIFY(reader);
    auto app = vcam::Connection::open(*device.entry);
    auto appSink = app->startSink(device.sink(), 3);
    QVERIFY(appSink);
    ContinuousFeeder appSender(appSink, 1);
    QDeadlineTimer deadline(60000);
    const auto readUntilValue
        = [&](std::uint8_t wanted, const std::function<bool(const vcam::ReceivedFrame &)> &check) {
              // Nothing is fed again in this loop, as ContinuousFeeder keeps sending on its own
              // thread of work.
              while (!deadline.hasExpired()) {
                  auto frame = reader->next(100);
                  if (!frame)
                      continue;
                  // Both answers are worked out before the release, while the pixels still belong
                  // to this frame. A frame that `check` turns down ends the wait even if it has
                  // the wanted value.
                  const bool ok = check(*frame);
                  const bool found = frame->kind == vcam::FrameKind::app && uniformValue(*frame) == wanted;
                  reader->release(*frame);
                  if (!ok)
                      return false;
                  if (found)
                      return true;
              }
              return false;
          };
    const auto anything = [](const vcam::ReceivedFrame &) { return true; };
    QVERIFY2(readUntilValue(1, anything), "the application's frames never showed");

    // Another producer takes over and feeds.
    auto other = vcam::Connection::open(*device.entry);
    auto otherSink = other->startSink(device.sink(), 3);
    QVERIFY(otherSink);
    const auto refeed = [&] { return feed(*otherSink, 2, hostTimeNanos()); };
    QVERIFY(refeed());
    QVERIFY2(readUntil(
                 *reader, *otherSink, deadline,
                 [](const vcam::ReceivedFrame &frame) {
                     return frame.kind == vcam::FrameKind::app && uniformValue(frame) == std::uint8_t(2);
                 },
                 refeed),
             "the other producer's frames never showed");
    // The application's frames from now on are 3; one of 1 may wait queued.
    appSender.setValue(3);
    // Another frame right before the stop keeps the pause short, so a card seen afterwards comes
    // from the handover and not from half a second without frames.
    QVERIFY(refeed());
    QVERIFY(other->stopStream(device.sink()));

    // Names what came too early. It stays empty when the wait merely ran out, which lets the
    // failure message tell the two apart.
    QString seen;
    const bool back = readUntilValue(3, [&](const vcam::ReceivedFrame &frame) {
        if (frame.kind != vcam::FrameKind::app) {
            seen = QStringLiteral("a card");
            return false;
        }
        // The value is read before intact() is asked. A frame of 1 that was overwritten meanwhile
        // proves nothing, so it is passed over, as are late frames of 2.
        if (uniformValue(frame) == std::uint8_t(1) && frame.intact()) {
            seen = QStringLiteral("the frame that waited");
            return false;
        }
        return true;
    });
    QVERIFY2(back,
             qPrintable(seen.isEmpty() ? QStringLiteral("the application's frames did not come back")
                                       : QStringLiteral("%1 showed before them").arg(seen)));
    // The application has used this one sink throughout; getting the stream back must not require
    // it to start again.
    QVERIFY(appSink->isOpen());
}

int main(int argc, char **argv)
{
    // Drawing the card texts uses Qt's fonts, which need a QGuiApplication to exist before any
    // test runs.
    QGuiApplication app(argc, argv);
    TestExtension test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_extension.moc"
