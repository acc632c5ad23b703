#pragma once

#include "Quorvel/pipeline/FrameSink.h"
#include "Quorvel/pipeline/VirtualCameraIdentity.h"
#include "platform/vcam/BridgeState.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvel {

namespace vcam {
class Connection;
class SinkQueue;
struct DeviceEntry;
} // namespace vcam

struct SlotLeases;

// The application's end of the virtual camera: finds the device the camera
// extension publishes, starts its sink stream and hands it the output frames;
// reads how many call applications read the camera and reports changes.
//
// The output tick calls isConnected and enqueue on the video queue; every
// other call comes from the main thread.
class VirtualCameraSink final : public FrameSink {
public:
    // Frames the sink may have drawn but not yet given back by the device.
    static constexpr std::uint32_t slotCount = 4;

    VirtualCameraSink();
    ~VirtualCameraSink() override;

    VirtualCameraSink(const VirtualCameraSink &) = delete;
    VirtualCameraSink &operator=(const VirtualCameraSink &) = delete;

    // The object id of the virtual camera device (by unique id, else by
    // name; the first device that matches either), or none.
    static std::optional<std::uint32_t> findDevice();

    // True when connected afterwards, also when it already was. A sink stream
    // the device has ended is started again.
    bool connect();
    // Stops the sink stream and forgets the device; nothing when not connected.
    void disconnect();

    // Queues the frame when the sink's queue has room, else drops it. Never
    // waits for the device. A frame from acquireFrame goes without a copy.
    void enqueue(const QImage &frame) override;
    // A free frame slot of the device's shared memory, while the queue has
    // room and the device takes that size. Readers are shown the slot only
    // once it is enqueued, complete.
    QImage acquireFrame(QSize size) override;
    // False once the device has ended the sink stream or gone, so that the
    // owner's poll connects again.
    bool isConnected() const override;
    // 0 when not connected.
    std::uint32_t connectedDeviceID() const;

    // Call applications reading the camera; none when not connected or the
    // device answers nothing readable.
    std::optional<qint64> clientCount() const;

    // Where else the device publishes the camera (PipeWire, a loopback
    // node); none when not connected or the device does not say.
    std::optional<vcam::BridgeState> bridgeState() const;

    // Runs on the main thread when the device reports a new client count,
    // or a change of its bridges. Set it before connecting.
    std::function<void()> onClientCountChange;

    // A decimal integer with an optional sign and nothing else, in 64 bits.
    static std::optional<qint64> parseClientCount(const QByteArray &text);

private:
    // A property listener. Its flag turns false when it is removed, so a
    // change already on its way to the main thread is not delivered.
    struct Listener {
        std::shared_ptr<bool> active;
        std::uint32_t object = 0;
        std::uint32_t selector = 0;
        std::weak_ptr<vcam::Connection> connection;
    };

    void observeClientCount(const std::shared_ptr<vcam::Connection> &connection, std::uint32_t stream);
    void removeClientCountObserver();
    void observeBridges(const std::shared_ptr<vcam::Connection> &connection);
    void removeBridgesObserver();
    void observe(Listener &listener, const std::shared_ptr<vcam::Connection> &connection, std::uint32_t object,
                 std::uint32_t selector);
    void stopObserving(Listener &listener);

    // Guards the identifiers, the queue and its connection.
    mutable std::mutex m_lock;
    std::uint32_t m_deviceID = 0;
    std::uint32_t m_sinkStreamID = 0;
    std::uint32_t m_sourceStreamID = 0;
    std::shared_ptr<vcam::Connection> m_connection;
    std::shared_ptr<vcam::SinkQueue> m_queue;
    // Slots handed out by acquireFrame and not yet back; shared with the
    // frames, which may outlive the sink.
    std::shared_ptr<SlotLeases> m_leases;

    // Main thread only: the client count's listener and the bridges'.
    Listener m_countListener;
    Listener m_bridgesListener;

    // Lets callbacks that reach the main thread later see that the sink is gone.
    std::shared_ptr<VirtualCameraSink *> m_self;
};

} // namespace quorvel
