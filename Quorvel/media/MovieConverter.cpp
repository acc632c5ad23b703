#include "Quorvel/media/MovieConverter.h"

#include "Quorvel/media/MovieWriter.h"
#include "Quorvel/media/WebMFrameReader.h"
#include "Quorvel/media/WebMWriter.h"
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
    { }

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
    // Frames the movie shows.
    std::int64_t appended = 0;
    QString error;
};

QString cannotCreate(const QString &name)
{
    return QStringLiteral("Couldn't create a movie for “%1”.").arg(name);
}

// Encodes the reader's frames as HEVC into `path`.
Pass writeMovie(WebMFrameReader &reader, const QString &path, const QString &name,
                const MovieConverter::Progress &progress, const MovieConverter::CancelCheck &cancelled)
{
    const WebMParser::Movie &movie = reader.movie();
    Pass pass;
    MovieWriter writer(path);
    MovieWriter::Settings settings;
    settings.width = int(reader.width());
    settings.height = int(reader.height());
    settings.averageBitRate = MovieWriter::hevcBitRate(reader.width(), reader.height());
    settings.timeScale = movieTimeScale(movie, reader.frameDuration(reader.frameCount() - 1));
    settings.frameRate = averageFrameRate(movie);
    if (!writer.addVideoInput(settings))
        throw ImportError(cannotCreate(name));
    if (const auto error = writer.startWriting())
        throw ImportError(error->isEmpty() ? cannotCreate(name) : *error);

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
                }
            }
        }
        if (i % 10 == 0 && progress)
            progress(double(i + 1) / double(count));
    }
    pass.completed = writer.finishWriting() && writer.writtenFrames() > 0;
    pass.error = writer.error();
    return pass;
}

// Where a frame of the kept stream starts: its time from the first frame,
// never before it.
std::int64_t keptTime(const WebMFrameReader &reader, std::int64_t index)
{
    const std::int64_t time = reader.movie().frames[size_t(index)].time;
    const std::int64_t first = reader.movie().frames.front().time;
    std::int64_t offset = 0;
    if (__builtin_sub_overflow(time, first, &offset))
        return time > first ? INT64_MAX : 0;
    return std::max<std::int64_t>(offset, 0);
}

// The coarsest clock of at most a millisecond a tick that holds every frame
// time exactly.
std::int64_t keptTimecodeScale(const WebMFrameReader &reader)
{
    std::int64_t scale = 1'000'000;
    for (std::int64_t i = 0; i < reader.frameCount() && scale > 1; ++i)
        scale = std::gcd(scale, keptTime(reader, i));
    return scale;
}

// Writes the reader's coded frames with their alpha into a WebM file at
// `path`. Every colour frame is decoded first, as the player will decode it,
// which counts the frames that show; the alpha frames decide nothing here
// (a frame whose alpha fails shows opaque) and are carried undecoded. Every
// frame is written, whether it shows a picture or not: a frame that shows
// nothing may still be one the next frames refer to, so the player's
// decoders must meet the stream as it stands. The player drops the same
// frames as a conversion would: those without a picture, and those whose
// time is not later than the last one shown.
Pass keepStream(WebMFrameReader &reader, const QString &path, const MovieConverter::Progress &progress,
                const MovieConverter::CancelCheck &cancelled)
{
    const WebMParser::Movie &movie = reader.movie();
    const std::int64_t count = reader.frameCount();
    WebMWriter::Track track;
    track.width = int(reader.width());
    track.height = int(reader.height());
    track.alpha = reader.hasAlpha();
    track.timecodeScale = keptTimecodeScale(reader);
    // The lone or last frame keeps the duration the reader gives it.
    track.defaultDuration = reader.frameDuration(count - 1);
    for (std::int64_t i = 0; i < count; ++i) {
        std::int64_t end = 0;
        if (__builtin_add_overflow(keptTime(reader, i), reader.frameDuration(i), &end))
            end = INT64_MAX;
        track.duration = std::max(track.duration, end);
    }
    WebMWriter writer(path, track);
    reader.setDecodesAlpha(false);

    Pass pass;
    std::optional<std::int64_t> lastTime;
    for (std::int64_t i = 0; i < count; ++i) {
        if (cancelled && cancelled())
            throw ImportCancelled();
        const WebMFrameReader::Frame frame = reader.decodeNext(nullptr);
        const std::int64_t time = keptTime(reader, i);
        if (frame.decoded && (!lastTime || time > *lastTime)) {
            ++pass.appended;
            lastTime = time;
        }
        const WebMParser::Frame &coded = movie.frames[size_t(i)];
        std::optional<std::span<const std::uint8_t>> alpha;
        if (coded.alpha)
            alpha = reader.bytesOf(*coded.alpha);
        if (!writer.add(reader.bytesOf(coded.colour), alpha, time, coded.isKey))
            break;
        if (i % 10 == 0 && progress)
            progress(double(i + 1) / double(count));
    }
    pass.completed = writer.finish() && pass.appended > 0;
    pass.error = writer.error();
    return pass;
}

} // namespace

QString MovieConverter::partialPath(const QString &destination)
{
    return destination + QStringLiteral(".part");
}

QSize MovieConverter::convert(const QString &source, const Destination &destination, const Progress &progress,
                              const CancelCheck &cancelled)
{
    const QString name = QFileInfo(source).fileName();
    // Reading, parsing, the codec and size checks and both decoders.
    WebMFrameReader reader(source);
    // HEVC is written from the source's straight colour.
    reader.setStraightAlpha(true);

    const bool keep = reader.hasAlpha();
    const QString path = destination(keep ? keptStreamExtension : movieExtension);
    PartialFile partial(partialPath(path));
    const Pass pass = keep ? keepStream(reader, partial.path(), progress, cancelled)
                           : writeMovie(reader, partial.path(), name, progress, cancelled);

    // A movie without a frame in it would import as a video that shows
    // nothing.
    if (pass.completed) {
        if (const auto error = partial.moveTo(path))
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
