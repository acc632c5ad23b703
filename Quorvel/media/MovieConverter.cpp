#include "Quorvel/media/MovieConverter.h"

#include "Quorvel/media/MovieWriter.h"
#include "Quorvel/media/WebMFrameReader.h"
#include "Quorvel/model/ImportCancelled.h"
#include "Quorvel/model/ImportError.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>

namespace quorvel {

namespace {

constexpr std::int64_t nanosPerSecond = WebMFrameReader::timeScale;

// The coarsest clock that holds every frame's offset exactly, and the last
// frame's duration to the millisecond (a track's default duration is often a
// fraction such as 1/30 s), so that the movie keeps the source's times;
// microseconds at the finest.
int movieTimeScale(const WebMParser::Movie &movie, std::int64_t lastDuration)
{
    constexpr std::int64_t nanosPerMilli = 1'000'000;
    std::int64_t step = 0;
    if (lastDuration > 0) {
        const std::int64_t millis = lastDuration / nanosPerMilli + (lastDuration % nanosPerMilli >= nanosPerMilli / 2);
        step = std::clamp<std::int64_t>(millis, 1, INT64_MAX / nanosPerMilli) * nanosPerMilli;
    }
    const std::int64_t first = movie.frames.front().time;
    for (const auto &frame : movie.frames) {
        std::int64_t offset = 0;
        if (__builtin_sub_overflow(frame.time, first, &offset) || offset == INT64_MIN)
            return 1'000'000;
        step = std::gcd(step, offset < 0 ? -offset : offset);
    }
    if (step == 0)
        return 1000;
    const std::int64_t scale = nanosPerSecond / std::gcd(step, nanosPerSecond);
    return int(std::min<std::int64_t>(scale, 1'000'000));
}

// Nearest tick of a clock of `scale` ticks per second.
std::int64_t ticksFromNanos(std::int64_t nanos, int scale)
{
    const __int128 product = __int128(nanos) * scale;
    __int128 ticks = product / nanosPerSecond;
    const __int128 rest = product % nanosPerSecond;
    if (2 * (rest < 0 ? -rest : rest) >= nanosPerSecond)
        ticks += product < 0 ? -1 : 1;
    return std::int64_t(ticks); // |nanos| bounds it: scale is at most 10^9
}

double averageFrameRate(const WebMParser::Movie &movie)
{
    const auto count = movie.frames.size();
    const double span = double(movie.frames.back().time) - double(movie.frames.front().time);
    if (count < 2 || !(span > 0))
        return 30.0;
    return std::clamp(double(count - 1) * double(nanosPerSecond) / span, 1.0, 240.0);
}

// Removes the partial movie unless it became the destination.
class PartialFile {
public:
    explicit PartialFile(QString path) : m_path(std::move(path)) { QFile::remove(m_path); }
    ~PartialFile()
    {
        if (!m_kept)
            QFile::remove(m_path);
    }
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    const QString &path() const { return m_path; }
    // Replaces the destination in one step; the system's message on failure.
    std::optional<QString> moveTo(const QString &destination)
    {
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(m_path).toStdString(), QFile::encodeName(destination).toStdString(),
                                error);
        if (error)
            return QString::fromStdString(error.message());
        m_kept = true;
        return std::nullopt;
    }

private:
    QString m_path;
    bool m_kept = false;
};

// Decodes frames on a thread of its own a few frames ahead of the encoder,
// so that decoding and encoding overlap.
class DecodeAhead {
public:
    explicit DecodeAhead(WebMFrameReader &reader)
        : m_thread([this, &reader] {
              try {
                  while (!reader.atEnd()) {
                      WebMFrameReader::DecodedFrame frame = reader.decodeNext();
                      std::unique_lock lock(m_mutex);
                      m_changed.wait(lock, [this] { return m_stopped || m_frames.size() < capacity; });
                      if (m_stopped)
                          return;
                      m_frames.push_back(std::move(frame));
                      m_changed.notify_all();
                  }
              } catch (...) {
                  std::lock_guard lock(m_mutex);
                  m_error = std::current_exception();
                  m_changed.notify_all();
              }
          })
    {
    }

    ~DecodeAhead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
            m_changed.notify_all();
        }
        m_thread.join();
    }

    DecodeAhead(const DecodeAhead &) = delete;
    DecodeAhead &operator=(const DecodeAhead &) = delete;

    // The next frame in file order; only as many calls as the reader has frames.
    WebMFrameReader::DecodedFrame next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_frames.empty() || m_error; });
        if (m_frames.empty())
            std::rethrow_exception(m_error);
        WebMFrameReader::DecodedFrame frame = std::move(m_frames.front());
        m_frames.pop_front();
        m_changed.notify_all();
        return frame;
    }

private:
    // Few: a frame of the largest accepted size is a quarter of a gigabyte.
    static constexpr std::size_t capacity = 2;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<WebMFrameReader::DecodedFrame> m_frames;
    std::exception_ptr m_error;
    bool m_stopped = false;
    std::thread m_thread; // last: starts once the members above exist
};

struct Pass {
    bool completed = false;
    // Given up: QuickTime Animation took more than its bound.
    bool overBound = false;
    std::int64_t appended = 0;
    std::int64_t written = 0;
    QString error;
};

// Writes the reader's frames into `path`. With a bound (bits per pixel of a
// frame; 0 gives up after the first frame), gives up as soon as the movie so
// far takes more than the bound allows its frames, counting at least one
// key-frame interval so that the opening key frame is paid for over its
// interval, as it is in a longer movie; a finished movie over the bound is
// given up too.
Pass writeMovie(WebMFrameReader &reader, const QString &path, MovieWriter::Codec codec, std::optional<double> bound,
                const QString &name, const MovieConverter::Progress &progress,
                const MovieConverter::CancelCheck &cancelled)
{
    const WebMParser::Movie &movie = reader.movie();
    Pass pass;
    MovieWriter writer(path);
    MovieWriter::Settings settings;
    settings.codec = codec;
    settings.width = int(reader.width());
    settings.height = int(reader.height());
    settings.averageBitRate = MovieWriter::hevcBitRate(reader.width(), reader.height());
    settings.timeScale = movieTimeScale(movie, reader.frameDuration(reader.frameCount() - 1));
    settings.frameRate = averageFrameRate(movie);
    const QString cannotCreate = QStringLiteral("Couldn't create a movie for “%1”.").arg(name);
    if (!writer.addVideoInput(settings))
        throw ImportError(cannotCreate);
    if (const auto error = writer.startWriting())
        throw ImportError(error->isEmpty() ? cannotCreate : *error);

    const double bitsPerFrame = bound.value_or(0) * double(reader.width()) * double(reader.height());
    const std::int64_t keyInterval = MovieWriter::keyFrameInterval(settings.frameRate);
    const auto overBound = [&](std::int64_t frames) {
        return bound && double(writer.writtenBytes()) * 8 > bitsPerFrame * double(frames);
    };
    const auto toMovieTime = [&](std::int64_t nanos) { return ticksFromNanos(nanos, settings.timeScale); };
    std::optional<std::int64_t> lastTime;
    const std::int64_t count = reader.frameCount();
    DecodeAhead frames(reader);
    for (std::int64_t i = 0; i < count; ++i) {
        // Leaving here stops the decoder and drops the partial movie.
        if (cancelled && cancelled())
            throw ImportCancelled();
        const WebMFrameReader::DecodedFrame frame = frames.next();
        if (frame.image) {
            const std::int64_t time = toMovieTime(frame.presentationTime);
            if (!lastTime || time > *lastTime) {
                if (writer.failed())
                    break;
                // A frame shorter than the movie's clock tick would not be shown.
                const std::int64_t duration = std::max<std::int64_t>(1, toMovieTime(frame.duration));
                if (writer.append(*frame.image, time, duration)) {
                    ++pass.appended;
                    lastTime = time;
                    if (overBound(std::max(pass.appended, keyInterval))) {
                        pass.overBound = true;
                        return pass;
                    }
                }
            }
        }
        if (i % 10 == 0 && progress)
            progress(double(i + 1) / double(count));
    }
    pass.completed = writer.finishWriting();
    pass.written = writer.writtenFrames();
    pass.error = writer.error();
    pass.overBound = pass.completed && overBound(pass.written);
    return pass;
}

} // namespace

QString MovieConverter::partialPath(const QString &destination)
{
    return destination + QStringLiteral(".part");
}

QSize MovieConverter::convert(const QString &source, const QString &destination, const Progress &progress,
                              const CancelCheck &cancelled, double animationBound)
{
    const QString name = QFileInfo(source).fileName();
    // Reading, parsing, the codec and size checks and both decoders.
    WebMFrameReader reader(source);
    // The movie keeps straight alpha, as the source does.
    reader.setStraightAlpha(true);

    // A second pass starts the bar where the first left it.
    double reported = 0;
    const Progress forward = [&](double fraction) {
        if (progress && fraction > reported) {
            reported = fraction;
            progress(fraction);
        }
    };
    PartialFile partial(partialPath(destination));
    Pass pass;
    if (!reader.hasAlpha()) {
        pass = writeMovie(reader, partial.path(), MovieWriter::Codec::hevc, std::nullopt, name, forward, cancelled);
    } else {
        pass = writeMovie(reader, partial.path(), MovieWriter::Codec::animation, std::max(animationBound, 0.0), name,
                          forward, cancelled);
        if (pass.overBound) {
            // Busy pictures give themselves away within the first frames.
            WebMFrameReader again(source);
            again.setStraightAlpha(true);
            pass = writeMovie(again, partial.path(), MovieWriter::Codec::prores4444, std::nullopt, name, forward,
                              cancelled);
        }
    }

    // A movie without a frame in it would import as a video that shows
    // nothing.
    if (pass.completed && pass.written > 0) {
        if (const auto error = partial.moveTo(destination))
            throw ImportError(*error);
        if (progress)
            progress(1.0);
        return QSize(int(reader.width()), int(reader.height()));
    }
    if (pass.appended == 0) {
        throw ImportError(QStringLiteral("Quorvel couldn't decode the video in “%1”. Try exporting it again as VP9 "
                                         "WebM or as a MOV.")
                              .arg(name));
    }
    throw ImportError(pass.error.isEmpty() ? QStringLiteral("Couldn't finish converting “%1”.").arg(name) : pass.error);
}

} // namespace quorvel
