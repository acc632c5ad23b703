#pragma once

#include "Quorvel/pipeline/VideoStream.h"

#include <cstdint>
#include <memory>

namespace quorvel {

class WebMFrameReader;

// A VP9 WebM or Matroska file played through WebMFrameReader: libvpx
// decodes colour and alpha, which are written into the frame buffer
// premultiplied in one pass. It shows the frames a conversion of the file
// would keep: those that decode, each later than the one before.
class WebMVideoStream final : public VideoStream {
public:
    // Null unless the file is a WebM or Matroska file of VP9 video that
    // the reader takes (it holds the whole file, as a conversion does).
    static std::unique_ptr<WebMVideoStream> open(const QString &path);
    ~WebMVideoStream() override;

    double duration() const override { return m_duration; }
    std::optional<Frame> next(const Buffers &buffers) override;
    void rewind() override;
    void seekPast(double time) override;

private:
    explicit WebMVideoStream(std::unique_ptr<WebMFrameReader> reader);
    // The frame's time in seconds from the first frame, never before it.
    double timeOf(std::int64_t index) const;

    std::unique_ptr<WebMFrameReader> m_reader;
    double m_duration = 0;
    // The last frame shown, in seconds; below 0 before the first.
    double m_lastShown = -1;
    // Frames up to this time are decoded but not drawn.
    double m_skipUntil = -1;
};

} // namespace quorvel
