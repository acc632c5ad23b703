#pragma once

#include "platform/SerialQueue.h"
#include "platform/camera/CameraDevice.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace quorvel {

// How a synthetic camera behaves; the failure texts make it fail that step.
struct SyntheticCameraBehaviour {
    std::vector<CameraFormat> formats; // empty: the one 1280 × 720, 30 fps BGRA mode
    QString openError;
    bool usable = true;
    QString formatError;
    QString streamError;
};

// A camera without hardware: a moving test pattern, 1280 × 720 BGRA at 30
// frames a second, whatever mode is chosen. For tests and benchmarks only; no
// camera list offers it.
class SyntheticCamera final : public CameraDevice {
public:
    static constexpr int frameWidth = 1280;
    static constexpr int frameHeight = 720;
    static constexpr double frameRate = 30;

    SyntheticCamera(const QString &uniqueID, const QString &name, SyntheticCameraBehaviour behaviour = {});
    ~SyntheticCamera() override;

    static CameraFormat nativeFormat();
    // Frame `index` of the pattern: colour bars with a white block that moves
    // eight pixels a frame.
    static QImage pattern(std::uint64_t index);

    QString uniqueID() const override { return m_uniqueID; }
    QString localizedName() const override { return m_name; }
    bool open(QString *error) override;
    bool isUsable() const override;
    std::vector<CameraFormat> formats() const override;
    bool setActiveFormat(const CameraFormat &format, std::optional<double> frameRate, QString *error) override;
    CameraFormat activeFormat() const override;
    bool startStreaming(FrameHandler handler, QString *error) override;
    void stopStreaming() override;
    bool isStreaming() const override;
    bool isLost() const override;

    // The camera is unplugged: frames stop, and it cannot be opened or
    // streamed again.
    void markLost();

    // What the capture did with it, for tests.
    int openCount() const;
    int streamStarts() const;
    std::optional<double> chosenFrameRate() const;

private:
    void produce(std::uint64_t generation, SerialQueue::TimePoint due);
    // Frame `index` in a buffer nobody else holds any more, redrawn where
    // its block moved, as a driver fills its buffers in turn.
    QImage nextFrame(std::uint64_t index);

    const QString m_uniqueID;
    const QString m_name;
    const SyntheticCameraBehaviour m_behaviour;
    mutable std::mutex m_mutex;
    bool m_open = false;
    int m_openCount = 0;
    int m_streamStarts = 0;
    CameraFormat m_active;
    std::optional<double> m_frameRate;
    bool m_streaming = false;
    bool m_lost = false;
    std::uint64_t m_generation = 0;
    std::uint64_t m_frameIndex = 0;
    FrameHandler m_handler;
    struct Buffer {
        QImage image;
        int blockLeft = 0;
    };
    std::vector<Buffer> m_buffers; // the synthetic queue's only
    SerialQueue m_queue{QStringLiteral("quorvel.synthetic")};
};

} // namespace quorvel
