#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace quorvel {

// Writes one VP9 video track into a WebM file, frame by frame as coded: a
// frame with an alpha frame as a block group that carries it as its block
// addition (the way browsers and libvpx store VP9 with alpha), any other as
// a simple block. Clusters start at key frames; cues point at them.
class WebMWriter {
public:
    struct Track {
        int width = 0;
        int height = 0;
        // Frames may carry alpha; the track says so.
        bool alpha = false;
        // Nanoseconds per tick of the file's clock; every frame time is a
        // multiple of it.
        std::int64_t timecodeScale = 1'000'000;
        // Nanoseconds a frame lasts when no later frame ends it; 0 for none.
        std::int64_t defaultDuration = 0;
        // Nanoseconds from the start to the end of the last frame.
        std::int64_t duration = 0;
    };

    // Opens the file and writes the track's header. Throws ImportError with
    // the system's message.
    WebMWriter(const QString &path, const Track &track);
    ~WebMWriter();
    WebMWriter(const WebMWriter &) = delete;
    WebMWriter &operator=(const WebMWriter &) = delete;

    // Adds a frame shown from `time` (nanoseconds, not negative). False once
    // writing failed; error() says why.
    bool add(std::span<const std::uint8_t> frame, std::optional<std::span<const std::uint8_t>> alpha, std::int64_t time,
             bool isKey);
    // Writes what is left and completes the file; false when it is not
    // complete.
    bool finish();

    QString error() const { return m_error; }

private:
    void flushCluster();
    void write(const QByteArray &bytes);

    QFile m_file;
    Track m_track;
    QString m_error;
    // Where the segment's size is written once known, and where its body
    // begins (cue positions count from there).
    qint64 m_segmentSizeAt = 0;
    qint64 m_segmentStart = 0;
    // The cluster being filled, its time in ticks, and whether a key frame
    // starts it.
    QByteArray m_cluster;
    std::int64_t m_clusterTime = 0;
    bool m_clusterStartsWithKey = false;
    std::optional<std::int64_t> m_lastTime;
    QByteArray m_cues;
};

} // namespace quorvel
