/*
 * Decides what the camera's readers see: frames from the current producer, or a card when none has
 * arrived for a while. A chain of one-frame consume calls forwards frames to the source stream and
 * the bridges while the source has clients; a timer, alive for the same span, looks at the time of
 * the last frame and fills gaps with cards. Both meet on the state queue, which guards the client
 * count, the current producer, the timer and that time. A generation number tells the live chain
 * from older ones. The bridge list and the bridge state have mutexes of their own.
 */
#include "QuorvelExtension/QuorvelDeviceSource.h"

#include "QuorvelExtension/ExtensionLog.h"
#include "QuorvelExtension/ExtensionProvider.h"
#include "QuorvelExtension/PlaceholderCard.h"
#include "QuorvelExtension/QuorvelSinkStream.h"
#include "QuorvelExtension/QuorvelSourceStream.h"
#include "QuorvelExtension/bridges/FrameBridge.h"
#include "platform/Clock.h"

namespace quorvel {

namespace {
constexpr int sourceIndex = 0;
constexpr int sinkIndex = 1;

vcam::DeviceDescription describeDevice(const QString &deviceName)
{
    vcam::DeviceDescription device;
    device.uid = cameraIdentity::deviceID;
    device.name = deviceName;
    device.model = cameraIdentity::deviceModel;
    device.manufacturer = cameraIdentity::manufacturer;
    device.transport = cameraIdentity::transport;
    vcam::StreamEntry source;
    source.uuid = cameraIdentity::sourceStreamUUID;
    source.name = cameraIdentity::sourceStreamName;
    source.direction = vcam::Direction::source;
    source.properties = {cameraIdentity::clientCountProperty};
    vcam::StreamEntry sink;
    sink.uuid = cameraIdentity::sinkStreamUUID;
    sink.name = cameraIdentity::sinkStreamName;
    sink.direction = vcam::Direction::sink;
    sink.queueSize = 1;
    // The order must match sourceIndex and sinkIndex, which address these entries everywhere
    // below.
    device.streams = {source, sink};
    device.properties = {cameraIdentity::bridgesProperty};
    device.format.width = cameraIdentity::frameWidth;
    device.format.height = cameraIdentity::frameHeight;
    device.format.durationValue = 1;
    device.format.durationScale = 30;
    device.cardCount = 2;
    return device;
}
} // namespace

QuorvelDeviceSource::QuorvelDeviceSource(const QString &deviceName, bool drawCards)
    : m_provider(std::make_unique<vcam::Provider>(describeDevice(deviceName)))
{
    m_sourceStream = std::make_unique<QuorvelSourceStream>(*this, *m_provider, sourceIndex);
    m_sinkStream = std::make_unique<QuorvelSinkStream>(*this, sinkIndex);
    m_provider->setStreamSource(sourceIndex, m_sourceStream.get());
    m_provider->setStreamSource(sinkIndex, m_sinkStream.get());
    m_provider->setLogHandler([](const QString &line) { ExtensionLog::info(line); });
    m_provider->setDeviceProperty([this](std::uint32_t selector) -> std::optional<QByteArray> {
        const auto state = bridgeState();
        // Until the first setBridgeState there is no state, and the property has no value.
        if (selector != vcam::selectorBridges || !state)
            return std::nullopt;
        return state->toText();
    });
    if (!drawCards)
        return;
    // Each card is drawn once here and later sent by its index. The pixel pointer is kept only for
    // a card that was drawn, which is how tapCard knows to skip the others.
    auto draw = [&](std::uint32_t card, const QString &message) {
        std::uint8_t *pixels = m_provider->beginCard(card);
        const bool drawn = makePlaceholderCard(pixels, cameraIdentity::frameWidth, cameraIdentity::frameHeight,
                                               int(m_provider->cardStride()), message);
        m_provider->endCard(card);
        if (drawn)
            m_cardPixels[card] = pixels;
        return drawn;
    };
    m_hasPlaceholder = draw(placeholderCard, QString::fromUtf8(placeholderMessage));
    m_hasStarting = draw(startingCard, QString::fromUtf8(startingMessage));
}

QuorvelDeviceSource::~QuorvelDeviceSource()
{
    // The order matters: unpublishing comes first, then the flag turns callbacks and ticks that
    // still arrive into no-ops, and the empty syncs wait for work queued ahead of them. The
    // provider goes last because ticks and consume callbacks use it.
    m_provider->unpublish();
    m_closing = true;
    m_provider->clientQueue().sync([] {});
    m_provider->frameQueue().sync([] {});
    std::unique_ptr<DispatchTimer> timer;
    // Only moved out on the state queue and destroyed after it, since a running tick may be
    // waiting for that queue.
    m_stateQueue.sync([&] { timer = std::move(m_placeholderTimer); });
    timer.reset();
    m_timerQueue.sync([] {});
    m_provider.reset();
}

bool QuorvelDeviceSource::publish(QString *error)
{
    return m_provider->publish(error);
}

long QuorvelDeviceSource::sourceClientCount()
{
    long count = 0;
    m_stateQueue.sync([&] { count = m_sourceClientCount; });
    return count;
}

bool QuorvelDeviceSource::hasPlaceholderTimer()
{
    bool present = false;
    m_stateQueue.sync([&] { present = m_placeholderTimer != nullptr; });
    return present;
}

// The first client creates the timer and later ones share it. The count is copied inside the
// block, so the number published and logged is the one this start produced.
void QuorvelDeviceSource::sourceStreamStarted()
{
    long count = 0;
    m_stateQueue.sync([&] {
        m_sourceClientCount += 1;
        if (!m_placeholderTimer)
            startPlaceholderTimer();
        count = m_sourceClientCount;
    });
    m_sourceStream->publishClientCount(count);
    ExtensionLog::info(QStringLiteral("Source stream started, clients: %1").arg(count));
}

void QuorvelDeviceSource::sourceStreamStopped()
{
    long count = 0;
    std::unique_ptr<DispatchTimer> stopped;
    m_stateQueue.sync([&] {
        // Two clients become one and one becomes none; a surplus stop at zero stays at zero
        // instead of going negative.
        m_sourceClientCount = m_sourceClientCount >= 2 ? m_sourceClientCount - 1 : 0;
        if (m_sourceClientCount == 0)
            stopped = std::move(m_placeholderTimer);
        count = m_sourceClientCount;
    });
    // Cancelled off the state queue: cancelling waits for a running tick,
    // which itself waits on the state queue.
    stopped.reset();
    m_sourceStream->publishClientCount(count);
    ExtensionLog::info(QStringLiteral("Source stream stopped, clients: %1").arg(count));
}

// Must be called on the state queue, as sourceStreamStarted does, because it sets
// m_placeholderTimer. The ticks themselves run on the timer queue.
void QuorvelDeviceSource::startPlaceholderTimer()
{
    m_placeholderTimer = std::make_unique<DispatchTimer>(m_timerQueue, tickSeconds, 0.002, [this] {
        if (!m_closing)
            placeholderTick();
    });
    m_placeholderTimer->start();
    // The first tick is due at once, not one period later.
    DispatchTimer *timer = m_placeholderTimer.get();
    // The timer may have been stopped or replaced before this block runs, so its address is
    // compared with the current one and never dereferenced.
    m_timerQueue.async([this, timer] {
        bool current = false;
        m_stateQueue.sync([&] { current = m_placeholderTimer.get() == timer; });
        if (current && !m_closing)
            placeholderTick();
    });
}

void QuorvelDeviceSource::placeholderTick()
{
    const std::uint64_t now = hostTimeNanos();
    // Decided and sent in one step on the state queue: a sink frame taken
    // meanwhile is forwarded after the card, never followed by a stale one.
    m_stateQueue.sync([&] {
        const std::uint64_t last = m_lastSinkFrameHostTime;
        // `now` was read before waiting for the state queue, so a frame may have been stamped
        // since. With now = 100 and last = 120 the unsigned difference would wrap to a huge age
        // and send a card over a live picture; zero prevents that.
        const std::uint64_t age = last > now ? 0 : now - last;
        if (age < cardAfterNs)
            return;
        // A producer that has started but is not delivering gets the starting card; with no
        // producer it is the placeholder.
        const std::uint32_t card = m_sinkStarted ? startingCard : placeholderCard;
        if (hasCard(card))
            sendToSource(card);
    });
}

void QuorvelDeviceSource::sendToSource(std::uint32_t card)
{
    // One clock reading serves as both times of the card and as the bridges' timestamp, so all
    // receivers agree on it.
    const std::uint64_t pts = hostTimeNanos();
    m_provider->sendCard(sourceIndex, card,
                         card == startingCard ? vcam::FrameKind::startingCard : vcam::FrameKind::placeholderCard, pts,
                         pts);
    tapCard(card, pts);
}

void QuorvelDeviceSource::addBridge(FrameBridge *bridge)
{
    std::lock_guard lock(m_bridgeMutex);
    m_bridges.push_back(bridge);
}

// Offers are made under this same mutex, so once this returns no offer to the bridge is running or
// will follow. The list does not own its bridges: one must be removed before it is destroyed.
void QuorvelDeviceSource::removeBridge(FrameBridge *bridge)
{
    std::lock_guard lock(m_bridgeMutex);
    std::erase(m_bridges, bridge);
}

void QuorvelDeviceSource::setBridgeState(const vcam::BridgeState &state)
{
    {
        std::lock_guard lock(m_bridgeStateMutex);
        // An unchanged state is not announced again. The first one always differs from the empty
        // optional, so it is.
        if (m_bridgeState == state)
            return;
        m_bridgeState = state;
    }
    // Notified after the lock is released, because the property handler reads the state through
    // bridgeState, which takes the same mutex.
    m_provider->notifyDevicePropertyChanged(vcam::selectorBridges, state.toText());
}

std::optional<vcam::BridgeState> QuorvelDeviceSource::bridgeState() const
{
    std::lock_guard lock(m_bridgeStateMutex);
    return m_bridgeState;
}

void QuorvelDeviceSource::tapFrame(const vcam::SinkFrame &frame)
{
    std::lock_guard lock(m_bridgeMutex);
    // With no bridge listening, no lease is taken and the slot is not held longer than needed. The
    // slot number is checked before it is used to find pixels.
    if (m_bridges.empty() || !frame.ring || frame.slot >= frame.ring->slotCount())
        return;
    BridgeFrame picture;
    picture.pixels = frame.ring->pixels(frame.slot);
    picture.width = int(frame.ring->width());
    picture.height = int(frame.ring->height());
    picture.stride = int(frame.ring->stride());
    picture.ptsNs = frame.ptsNs;
    // The lease keeps the producer off this slot until every bridge is done.
    picture.keep = std::make_shared<vcam::SinkFrame>(frame);
    for (FrameBridge *bridge : m_bridges)
        bridge->offer(picture);
}

// Unlike a sink frame, a card needs no lease: its pixels are drawn in the constructor and no
// producer writes to them. The card number in the picture lets a bridge tell it from a frame.
void QuorvelDeviceSource::tapCard(std::uint32_t card, std::uint64_t ptsNs)
{
    std::lock_guard lock(m_bridgeMutex);
    if (m_bridges.empty() || card > startingCard || !m_cardPixels[card])
        return;
    BridgeFrame picture;
    picture.pixels = m_cardPixels[card];
    picture.width = cameraIdentity::frameWidth;
    picture.height = cameraIdentity::frameHeight;
    picture.stride = int(m_provider->cardStride());
    picture.ptsNs = ptsNs;
    picture.card = int(card);
    for (FrameBridge *bridge : m_bridges)
        bridge->offer(picture);
}

// The latest producer wins and the one it displaces is remembered. If A feeds and B starts, B is
// current and A is on the list; if A then starts again, A leaves the list and B joins it. Raising
// the generation ends the older chain even when the same client starts twice.
void QuorvelDeviceSource::sinkStarted(vcam::ClientID client)
{
    std::uint64_t generation = 0;
    m_stateQueue.sync([&] {
        std::erase(m_replacedSinkClients, client);
        if (m_sinkStarted && m_sinkClient != 0 && m_sinkClient != client)
            m_replacedSinkClients.push_back(m_sinkClient);
        m_sinkStarted = true;
        m_sinkClient = client;
        generation = ++m_sinkGeneration;
    });
    consumeSinkBuffer(client, generation);
}

void QuorvelDeviceSource::sinkStopped(vcam::ClientID client)
{
    std::optional<vcam::ClientID> resumed;
    std::uint64_t generation = 0;
    m_stateQueue.sync([&] {
        // A producer that was replaced by a later start stops only itself.
        if (client != m_sinkClient) {
            std::erase(m_replacedSinkClients, client);
            return;
        }
        // Ends the stopped client's chain. The list is used from its end: with A, B and C started
        // in turn, C stopping resumes B and leaves A waiting.
        generation = ++m_sinkGeneration;
        if (m_replacedSinkClients.empty()) {
            m_sinkStarted = false;
            m_sinkClient = 0;
            return;
        }
        // The producer it took over still feeds (the application keeps its
        // stream started): it is consumed from again at once, so readers
        // see its next frame rather than cards while it would restart.
        resumed = m_replacedSinkClients.back();
        m_replacedSinkClients.pop_back();
        m_sinkClient = *resumed;
    });
    if (!resumed)
        return;
    // What it queued while replaced is stale; its next frame is not.
    m_provider->discardQueued(sinkIndex, *resumed);
    consumeSinkBuffer(*resumed, generation);
}

// One link of the chain: it asks for a single frame, and the callback asks for the next with the
// same client and generation. A chain that a start or stop has overtaken fails the check here and
// ends, so callers need not cancel it.
void QuorvelDeviceSource::consumeSinkBuffer(vcam::ClientID client, std::uint64_t generation)
{
    if (m_closing)
        return;
    bool current = false;
    m_stateQueue.sync([&] { current = m_sinkStarted && m_sinkGeneration == generation && m_sinkClient == client; });
    if (!current)
        return;
    m_provider->consume(
        sinkIndex, client, [this, client, generation](std::optional<vcam::SinkFrame> frame, const QString &error) {
            if (m_closing)
                return;
            if (!frame) {
                if (!error.isEmpty())
                    ExtensionLog::debug(QStringLiteral("consumeSampleBuffer: ") + error);
                // Waiting before the retry keeps an empty or failing queue from spinning; the
                // retry goes through the same check, so a stopped chain does not go on.
                m_timerQueue.asyncAfter(retrySeconds,
                                        [this, client, generation] { consumeSinkBuffer(client, generation); });
                return;
            }
            std::uint64_t hostNs = 0;
            long clients = 0;
            bool current = false;
            // The frame's time is read on the state queue: a card the tick sent
            // before is older, and a tick after it sees the frame and sends none.
            m_stateQueue.sync([&] {
                hostNs = hostTimeNanos();
                current = m_sinkGeneration == generation && m_sinkClient == client;
                // Stamped even when no client is watching, so a client that connects while frames
                // flow does not get a card first.
                if (current)
                    m_lastSinkFrameHostTime = hostNs;
                clients = m_sourceClientCount;
            });
            // A frame of a replaced chain is acknowledged but never shown.
            if (current && clients > 0) {
                m_provider->sendFrame(sourceIndex, *frame, hostNs);
                tapFrame(*frame);
            }
            // Acknowledged in every case, shown or not, with the same host time the source stream
            // was given.
            m_provider->notifyScheduledOutput(sinkIndex, client, frame->sequence, hostNs);
            consumeSinkBuffer(client, generation);
        });
}

} // namespace quorvel
