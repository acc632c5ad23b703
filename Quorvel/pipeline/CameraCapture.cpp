/*
 * Opens one camera, picks its format and passes its frames from the device's thread to the video
 * queue. The public calls post blocks to the session queue, where Session configures, starts and
 * stops the device. A frame travels from the device's handler into FrameRelay's single slot and
 * from there to the frame callback. Blocks hold Session and FrameRelay weakly, so they do nothing
 * once these are gone. Two mutexes guard the slot and the callbacks, and the two flags read from
 * other threads are atomic. The static functions at the end hold the format rules that configure
 * applies.
 */
#include "Quorvel/pipeline/CameraCapture.h"

#include "Quorvel/pipeline/VirtualCameraIdentity.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace quorvel {

namespace {

QString sizeText(const CameraFormat &format)
{
    return QString::number(format.width) + QChar(0x00D7) + QString::number(format.height);
}

const QString effectFreeSuffix = QStringLiteral(", video-effect-free mode");
const QString noEffectFreeModeSuffix = QStringLiteral(" \u2013 this camera has no mode without video effects");
const QString standardSuffix = QStringLiteral(", standard mode");

} // namespace

// Hands frames from the device's thread to the video queue, keeping only the
// newest one that waits.
struct CameraCapture::FrameRelay {
    std::mutex mutex;
    FrameCallback onFrame;
    std::optional<CameraFrame> pending;

    static void push(const std::shared_ptr<FrameRelay> &relay, SerialQueue &videoQueue, CameraFrame frame)
    {
        bool post;
        {
            std::lock_guard lock(relay->mutex);
            // Only the frame that fills the empty slot queues a delivery. If A and then B arrive
            // before it runs, A queues it, B replaces A, and the one delivery hands over B. A slow
            // callback therefore meets one waiting frame, not a growing queue.
            post = !relay->pending.has_value();
            relay->pending = std::move(frame);
        }
        if (post)
            videoQueue.async([weak = std::weak_ptr<FrameRelay>(relay)] {
                if (const auto self = weak.lock())
                    self->deliver();
            });
    }

    void deliver()
    {
        std::optional<CameraFrame> frame;
        FrameCallback callback;
        {
            std::lock_guard lock(mutex);
            // Emptying the slot before the callback runs lets the next push queue a new delivery.
            // The callback is copied and called without the lock, so it may call setOnFrame
            // itself, and the device's thread need not wait for it.
            frame.swap(pending);
            callback = onFrame;
        }
        if (frame && callback)
            callback(*frame);
    }

    void dropPending()
    {
        std::lock_guard lock(mutex);
        pending.reset();
    }
};

// The capture session. Everything but the callbacks' setters and the flags
// runs on the session queue.
struct CameraCapture::Session {
    std::shared_ptr<CameraBackend> backend;
    SerialQueue *videoQueue = nullptr;
    std::shared_ptr<FrameRelay> relay;

    std::mutex callbackMutex;
    ErrorCallback onError;
    FormatCallback onFormatChosen;
    std::atomic<bool> avoidVideoEffects{true};
    std::atomic<bool> running{false};

    std::shared_ptr<CameraDevice> currentInput;
    // Set even when opening the camera fails, so that reconfigure can try the same one again;
    // empty until the first start and after a lost camera is forgotten.
    std::optional<QString> currentDeviceID;
    bool streamFailed = false;

    ~Session()
    {
        if (currentInput)
            currentInput->stopStreaming();
    }

    void reportError(const QString &message)
    {
        // Calling a copy outside the lock lets the callback replace itself through setOnError,
        // which takes this same mutex.
        ErrorCallback callback;
        {
            std::lock_guard lock(callbackMutex);
            callback = onError;
        }
        if (callback)
            callback(message);
    }

    void reportFormat(const QString &mode, bool effectsPossible)
    {
        FormatCallback callback;
        {
            std::lock_guard lock(callbackMutex);
            callback = onFormatChosen;
        }
        if (callback)
            callback(mode, effectsPossible);
    }

    bool startStreaming()
    {
        QString error;
        // The handler holds the relay and the queue but not the session, so a streaming device
        // does not keep the session alive and ~Session can still stop it.
        const bool started = currentInput->startStreaming(
            [relay = relay, video = videoQueue](const QImage &image, double time) {
                FrameRelay::push(relay, *video, CameraFrame{image, time});
            },
            &error);
        if (!started)
            reportError(error);
        return started;
    }

    void startRunning()
    {
        if (startStreaming())
            running = true;
    }

    void stopRunning()
    {
        if (!running)
            return;
        // The session can be running without an input, after a change to a camera that could not
        // be opened.
        if (currentInput)
            currentInput->stopStreaming();
        running = false;
        // Dropped only after the device is told to stop; in the other order a new frame could fill
        // the slot again in between.
        relay->dropPending();
    }

    void start(const QString &uniqueID)
    {
        // A camera that was unplugged keeps a dead input; forgetting it makes
        // the camera open afresh once it is back.
        if (currentInput && currentInput->isLost()) {
            currentInput->stopStreaming();
            currentInput.reset();
            currentDeviceID.reset();
        }
        // An id with no input means the last attempt failed, so starting the same camera again
        // retries it. A session that already runs gets its new stream from commitConfiguration
        // inside configure; startRunning below serves one that is not running.
        if (!currentDeviceID || *currentDeviceID != uniqueID || !currentInput)
            configure(uniqueID);
        if (!running && currentInput)
            startRunning();
    }

    void reconfigure()
    {
        if (!currentDeviceID)
            return;
        const bool wasRunning = running;
        configure(*currentDeviceID);
        if (wasRunning && !running && currentInput && !streamFailed)
            startRunning();
    }

    // A running session keeps running across a change of input: the new
    // input streams as soon as the configuration is done.
    void commitConfiguration()
    {
        streamFailed = false;
        if (running && currentInput && !currentInput->isStreaming() && !startStreaming()) {
            streamFailed = true;
            running = false;
        }
    }

    void configure(const QString &uniqueID)
    {
        if (currentInput) {
            currentInput->stopStreaming();
            currentInput.reset();
        }
        currentDeviceID = uniqueID;

        // Every way out from here on goes through commitConfiguration, which clears streamFailed
        // and, in a running session, starts the new input if there is one.
        const std::shared_ptr<CameraDevice> device = backend->deviceWithUniqueID(uniqueID);
        if (!device) {
            reportError(QStringLiteral("Camera not found"));
            commitConfiguration();
            return;
        }
        QString error;
        if (!device->open(&error)) {
            reportError(error);
            commitConfiguration();
            return;
        }
        if (!device->isUsable()) {
            reportError(QStringLiteral("Can't use ") + device->localizedName());
            commitConfiguration();
            return;
        }
        currentInput = device;

        const std::vector<CameraFormat> formats = device->formats();
        // Read once, so that a setAvoidVideoEffects call from another thread meanwhile cannot make
        // the choice of format and the reported text disagree.
        const bool avoid = avoidVideoEffects;
        if (avoid) {
            if (const auto format = effectFreeFormat(formats)) {
                if (!device->setActiveFormat(*format, frameRateFor(*format), &error))
                    reportError(error);
                else
                    reportFormat(sizeText(*format) + effectFreeSuffix, false);
                commitConfiguration();
                return;
            }
        }
        if (const auto preset = presetFormat(formats)) {
            if (!device->setActiveFormat(*preset, frameRateFor(*preset), &error)) {
                reportError(error);
                commitConfiguration();
                return;
            }
        }
        // The device is asked, since an empty format list gives no preset and leaves it on the
        // mode it had. With avoid set, this point is reached only when no effect-free format was
        // found.
        const CameraFormat active = device->activeFormat();
        reportFormat(sizeText(active) + (avoid ? noEffectFreeModeSuffix : standardSuffix), active.effectsSupported());
        commitConfiguration();
    }
};

CameraCapture::CameraCapture(std::shared_ptr<CameraBackend> backend)
    : m_videoQueue(QStringLiteral("quorvel.video")),
      m_sessionQueue(QStringLiteral("quorvel.session")),
      m_relay(std::make_shared<FrameRelay>()),
      m_session(std::make_shared<Session>())
{
    m_session->backend = std::move(backend);
    // The raw pointer holds because m_videoQueue is declared before m_sessionQueue and so
    // destroyed after it, when no session block can run any more.
    m_session->videoQueue = &m_videoQueue;
    m_session->relay = m_relay;
}

CameraCapture::~CameraCapture()
{
    // Nothing may reach the owner any more, even from work already running.
    setOnFrame(nullptr);
    setOnError(nullptr);
    setOnFormatChosen(nullptr);
    m_relay->dropPending();
    // Queued blocks hold the session weakly and now find it gone; one that is
    // running keeps it until it ends, and the session queue is joined below.
    m_session.reset();
    m_relay.reset();
}

void CameraCapture::setOnFrame(FrameCallback callback)
{
    std::lock_guard lock(m_relay->mutex);
    m_relay->onFrame = std::move(callback);
}

void CameraCapture::setOnError(ErrorCallback callback)
{
    std::lock_guard lock(m_session->callbackMutex);
    m_session->onError = std::move(callback);
}

void CameraCapture::setOnFormatChosen(FormatCallback callback)
{
    std::lock_guard lock(m_session->callbackMutex);
    m_session->onFormatChosen = std::move(callback);
}

void CameraCapture::setAvoidVideoEffects(bool avoid)
{
    m_session->avoidVideoEffects = avoid;
}

bool CameraCapture::avoidVideoEffects() const
{
    return m_session->avoidVideoEffects;
}

void CameraCapture::start(const QString &uniqueID)
{
    m_sessionQueue.async([weak = std::weak_ptr<Session>(m_session), uniqueID] {
        if (const auto session = weak.lock())
            session->start(uniqueID);
    });
}

void CameraCapture::stop()
{
    m_sessionQueue.async([weak = std::weak_ptr<Session>(m_session)] {
        if (const auto session = weak.lock())
            session->stopRunning();
    });
}

void CameraCapture::reconfigure()
{
    m_sessionQueue.async([weak = std::weak_ptr<Session>(m_session)] {
        if (const auto session = weak.lock())
            session->reconfigure();
    });
}

bool CameraCapture::isRunning() const
{
    return m_session->running;
}

std::vector<CameraInfo> CameraCapture::availableCameras()
{
    return availableCameras(*CameraBackend::system());
}

std::vector<CameraInfo> CameraCapture::availableCameras(CameraBackend &backend)
{
    const QString ownID = virtualCameraDeviceIDText();
    std::vector<CameraInfo> cameras;
    for (const CameraDeviceInfo &device : backend.devices()) {
        if (device.uniqueID == ownID || device.localizedName == virtualCameraName)
            continue;
        cameras.push_back({device.uniqueID, device.localizedName});
    }
    return cameras;
}

bool CameraCapture::isEffectFreeCandidate(const CameraFormat &format)
{
    return format.width >= 1280 && !format.frameRateRanges.empty() && format.topFrameRate() >= 24
        && !format.portraitEffectSupported && !format.studioLightSupported;
}

int CameraCapture::formatPenalty(const CameraFormat &format)
{
    // Distance from 1920 × 1080 in pixels per side, plus 500 below 30 fps. Full HD at 24 fps costs
    // 500 and 1280 × 720 at 30 fps costs 640 + 360 = 1000, so the larger picture wins despite its
    // rate.
    int penalty = std::abs(format.width - 1920) + std::abs(format.height - 1080);
    if (format.topFrameRate() < 30)
        penalty += 500;
    return penalty;
}

std::optional<CameraFormat> CameraCapture::effectFreeFormat(const std::vector<CameraFormat> &formats)
{
    std::optional<CameraFormat> best;
    int bestPenalty = 0;
    for (const CameraFormat &format : formats) {
        if (!isEffectFreeCandidate(format))
            continue;
        const int penalty = formatPenalty(format);
        // Strictly less, so the earlier of two equal formats in the device's list stays.
        if (!best || penalty < bestPenalty) {
            best = format;
            bestPenalty = penalty;
        }
    }
    return best;
}

std::optional<CameraFormat> CameraCapture::presetFormat(const std::vector<CameraFormat> &formats)
{
    const auto bestOfSize = [&](int width, int height) -> std::optional<CameraFormat> {
        std::optional<CameraFormat> best;
        for (const CameraFormat &format : formats) {
            if (format.width != width || format.height != height)
                continue;
            if (format.topFrameRate() >= 30)
                return format;
            // Reached only below 30 fps: the fastest of these is kept, the earlier one on a tie.
            if (!best || format.topFrameRate() > best->topFrameRate())
                best = format;
        }
        return best;
    };
    for (const auto &[width, height] : {std::pair{1920, 1080}, std::pair{1280, 720}})
        if (auto format = bestOfSize(width, height))
            return format;
    // Areas are compared in 64 bits, as the product of two large sides may not fit an int. The
    // size found is searched once more, because another entry of that size may run faster. An
    // empty list leaves largest null and gives no format.
    const CameraFormat *largest = nullptr;
    for (const CameraFormat &format : formats)
        if (!largest || qint64(format.width) * format.height > qint64(largest->width) * largest->height)
            largest = &format;
    return largest ? bestOfSize(largest->width, largest->height) : std::nullopt;
}

std::optional<double> CameraCapture::frameRateFor(const CameraFormat &format)
{
    for (const FrameRateRange &range : format.frameRateRanges)
        if (range.contains(30))
            return 30.0;
    return std::nullopt;
}

} // namespace quorvel
