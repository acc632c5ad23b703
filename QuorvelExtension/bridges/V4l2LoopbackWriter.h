#pragma once

#include "QuorvelExtension/bridges/BridgeFormat.h"
#include "QuorvelExtension/bridges/FrameBridge.h"
#include "QuorvelExtension/bridges/ReaderCounter.h"
#include "platform/SerialQueue.h"
#include "platform/vcam/BridgeState.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quorvel {

class BridgeConverter;
class BridgeWorker;
class DeviceIo;

// Writes the camera into a v4l2loopback node, where programs that read V4L2
// cameras find it. Readers are counted from the module's usage events where
// it sends them, else from opens and closes of the node.
class V4l2LoopbackWriter final : public FrameBridge {
public:
    struct Options {
        QString devicePath; // empty: the loopback node labelled "Quorvel"
        BridgeFormat format{BridgeFormat::Pixels::yuy2, 1280, 720};
        bool alwaysReading = false; // one permanent reader while the node is open
    };

    static constexpr const char *driverName = "v4l2 loopback";
    static constexpr const char *cardLabel = "Quorvel";
    // The module's client-usage event (its payload: the reader count).
    static constexpr std::uint32_t clientUsageEvent = 0x08000000 + 0x08E00000 + 1;
    static constexpr double rescanDelaySeconds = 0.5;
    static const QString missingMessage;
    // The writer's state and the node it writes (or refused).
    using StateChange = std::function<void(vcam::BridgeState::Loopback state, const QString &node)>;

    V4l2LoopbackWriter(DeviceIo &io, Options options, ClientChange clientChange, StateChange stateChange = {});
    ~V4l2LoopbackWriter() override;

    void start() override;
    void stop() override;
    void offer(const BridgeFrame &frame) override;

    bool isWriting();
    QString nodePath();
    int readers() const { return m_readers; }

private:
    void look();
    bool configure(int fd);
    void startWriting(int fd, const QString &path);
    void closeDevice();
    void writeFailed(int fd, int error);
    void accessSeen(bool opened, std::uint64_t nowNs);
    void advanceReaders();
    void dequeueEvents();
    void setReaders(int count);
    void setState(vcam::BridgeState::Loopback state, const QString &node);
    void write(const BridgeFrame &frame);

    DeviceIo &m_io;
    const Options m_options;
    const ClientChange m_clientChange;
    const StateChange m_stateChange;
    std::atomic<int> m_readers{0};

    std::mutex m_fdMutex; // the worker writes under it
    int m_fd = -1;
    bool m_failed = false;

    std::unique_ptr<BridgeConverter> m_converter; // only on the worker
    SerialQueue m_control{QStringLiteral("quorvel.ext.loopback")};
    std::unique_ptr<BridgeWorker> m_worker;

    // Only on m_control:
    bool m_running = false;
    QString m_node;
    bool m_usageEvents = false;
    bool m_saidMissing = false;
    bool m_rescanPending = false;
    ReaderCounter m_counter;
    int m_reported = 0;
    std::optional<std::pair<vcam::BridgeState::Loopback, QString>> m_state;
};

} // namespace quorvel
