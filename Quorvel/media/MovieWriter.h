#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace quorvel {

// Writes one opaque video track into a QuickTime movie in HEVC (libx265)
// with libavformat and libavcodec. Frames come in as BGRA with their times;
// nothing is written in real time.
class MovieWriter {
public:
    struct Settings {
        int width = 0;
        int height = 0;
        std::int64_t averageBitRate = 0;
        // Frame times are counted in 1/timeScale s.
        int timeScale = 1000;
        // Average frames per second, for the encoder's rate control and key
        // frame spacing.
        double frameRate = 30.0;
    };

    // Opens the output file. Throws ImportError with the system's message.
    explicit MovieWriter(const QString &path);
    ~MovieWriter();
    MovieWriter(const MovieWriter &) = delete;
    MovieWriter &operator=(const MovieWriter &) = delete;

    // False when the encoder cannot be made for these settings.
    bool addVideoInput(const Settings &settings);
    // Writes the file header; the error text when that fails.
    std::optional<QString> startWriting();

    // Encodes one frame (QImage::Format_ARGB32 of the track's size; its
    // alpha is not written) shown from `time` for `duration`. False when this frame was not
    // taken; failed() tells whether the writer can take no more.
    bool append(const QImage &frame, std::int64_t time, std::int64_t duration);

    // Flushes the encoder and completes the file. False when the movie is
    // not complete; error() then says why, when the libraries said.
    bool finishWriting();

    bool failed() const;
    QString error() const;
    // Frames the encoder has handed to the file so far.
    std::int64_t writtenFrames() const;

    // Bits per second for HEVC: ten per pixel, within 4 to 60 Mbit/s.
    static std::int64_t hevcBitRate(std::int64_t width, std::int64_t height);
    // Frames from one key frame to the next: about two seconds, which keeps
    // seeking and looping cheap.
    static int keyFrameInterval(double frameRate);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorvel
