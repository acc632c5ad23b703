#pragma once

#include "platform/camera/CameraDevice.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {

// A V4L2 capture node (/dev/videoN): its modes, mmap streaming on a thread of
// its own, and the conversion of each frame to BGRA.
class V4l2Camera final : public CameraDevice {
public:
    V4l2Camera(const QString &path, const QString &uniqueID, const QString &name);
    ~V4l2Camera() override;

    V4l2Camera(const V4l2Camera &) = delete;
    V4l2Camera &operator=(const V4l2Camera &) = delete;

    QString uniqueID() const override { return m_uniqueID; }
    QString localizedName() const override { return m_name; }
    bool open(QString *error) override;
    bool isUsable() const override;
    std::vector<CameraFormat> formats() const override { return m_formats; }
    bool setActiveFormat(const CameraFormat &format, std::optional<double> frameRate, QString *error) override;
    CameraFormat activeFormat() const override { return m_active; }
    bool startStreaming(FrameHandler handler, QString *error) override;
    void stopStreaming() override;
    bool isStreaming() const override { return m_streaming; }
    bool isLost() const override;

    // At equal size formats that need no decoding come first, so the first of
    // equally good modes is the cheaper one.
    static void orderFormats(std::vector<CameraFormat> &formats);

private:
    struct Buffer {
        void *start = nullptr;
        std::size_t length = 0;
    };

    void enumerateFormats();
    std::vector<FrameRateRange> frameRates(std::uint32_t pixelFormat, int width, int height) const;
    void releaseBuffers();
    void captureLoop();

    QString m_path;
    QString m_uniqueID;
    QString m_name;
    int m_fd = -1;
    int m_wakeFd = -1;
    bool m_captureCapable = false;
    bool m_canSetFrameRate = false;
    std::vector<CameraFormat> m_formats;
    CameraFormat m_active;
    int m_bytesPerLine = 0;
    std::vector<Buffer> m_buffers;
    FrameHandler m_handler;
    std::thread m_thread;
    std::atomic<bool> m_streaming{false};
    // Set by the capture thread when the device stops answering.
    std::atomic<bool> m_lost{false};
};

} // namespace quorvel
