/*
 * Drives a V4L2 capture node, from listing its modes to delivering converted frames. open reads
 * the capabilities and modes, setActiveFormat picks one while the stream is off, and
 * startStreaming maps the driver's buffers and starts a thread running captureLoop. That thread
 * waits for frames, converts the newest and calls the handler. stopStreaming wakes and joins the
 * thread before it releases the buffers, so the mode, buffers and handler need no lock: they stay
 * unchanged while the thread runs.
 */
#include "platform/camera/V4l2Camera.h"

#include "platform/Clock.h"
#include "platform/camera/FrameConverter.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

// Repeats a call that a signal interrupted; for other failures errno is left for the caller to
// read.
int xioctl(int fd, unsigned long request, void *argument)
{
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

QString errorText(int code)
{
    char buffer[256];
    // The GNU form returns the text, which may or may not live in `buffer`.
    const char *text = strerror_r(code, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

double rateOf(const v4l2_fract &interval)
{
    // A zero on either side gives no usable rate and could divide by zero; frameRates drops
    // discrete intervals that come out as 0.
    if (interval.numerator == 0 || interval.denominator == 0)
        return 0;
    // Cameras state intervals in 100 ns steps; 333333/10000000 is meant as 30.
    return std::round(double(interval.denominator) / double(interval.numerator) * 1000.0) / 1000.0;
}

// MJPEG must be decompressed for each frame, so it ranks behind the other formats.
int formatRank(std::uint32_t pixelFormat)
{
    return pixelFormat == V4L2_PIX_FMT_MJPEG ? 1 : 0;
}

constexpr unsigned bufferCount = 4;

// Asks for mmap buffers (0 frees them); how many the driver gave, or -1.
int requestBuffers(int fd, unsigned count)
{
    v4l2_requestbuffers request{};
    request.count = count;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The driver writes the number it granted back into count, and that may differ from the number
    // asked for.
    return xioctl(fd, VIDIOC_REQBUFS, &request) == -1 ? -1 : int(request.count);
}

} // namespace

V4l2Camera::V4l2Camera(const QString &path, const QString &uniqueID, const QString &name)
    : m_path(path), m_uniqueID(uniqueID), m_name(name)
{ }

V4l2Camera::~V4l2Camera()
{
    // The thread must end and the buffers be unmapped while the descriptor is still open.
    stopStreaming();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool V4l2Camera::open(QString *error)
{
    // Opening again keeps the descriptor and the modes already read.
    if (m_fd >= 0)
        return true;
    const QByteArray path = m_path.toLocal8Bit();
    m_fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        if (error)
            *error = errorText(errno);
        return false;
    }
    v4l2_capability caps{};
    if (xioctl(m_fd, VIDIOC_QUERYCAP, &caps) == -1) {
        // Saved first, because close may overwrite errno.
        const int code = errno;
        ::close(m_fd);
        m_fd = -1;
        if (error)
            *error = errorText(code);
        return false;
    }
    const std::uint32_t deviceCaps = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    // A node that cannot capture still opens successfully; isUsable is what reports it.
    m_captureCapable = (deviceCaps & V4L2_CAP_VIDEO_CAPTURE) && (deviceCaps & V4L2_CAP_STREAMING);
    if (m_captureCapable) {
        enumerateFormats();
        // Until a mode is set the device streams in the one it has.
        v4l2_format current{};
        current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // If the driver's current mode cannot be converted, m_active is left as it was.
        if (xioctl(m_fd, VIDIOC_G_FMT, &current) == 0 && FrameConverter::isSupported(current.fmt.pix.pixelformat)) {
            m_active.width = int(current.fmt.pix.width);
            m_active.height = int(current.fmt.pix.height);
            m_active.pixelFormat = current.fmt.pix.pixelformat;
            m_bytesPerLine = int(current.fmt.pix.bytesperline);
        }
    }
    return true;
}

bool V4l2Camera::isUsable() const
{
    return m_fd >= 0 && m_captureCapable && !m_formats.empty();
}

void V4l2Camera::enumerateFormats()
{
    m_formats.clear();
    for (std::uint32_t index = 0;; ++index) {
        v4l2_fmtdesc description{};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Drivers refuse an index past the last entry, which ends the list; another failure ends
        // it too.
        if (xioctl(m_fd, VIDIOC_ENUM_FMT, &description) == -1)
            break;
        if (!FrameConverter::isSupported(description.pixelformat))
            continue;
        std::vector<std::pair<int, int>> sizes;
        for (std::uint32_t sizeIndex = 0;; ++sizeIndex) {
            v4l2_frmsizeenum size{};
            size.index = sizeIndex;
            size.pixel_format = description.pixelformat;
            if (xioctl(m_fd, VIDIOC_ENUM_FRAMESIZES, &size) == -1)
                break;
            // Discrete sizes come one per index, while a range is described in full by its first
            // entry, hence the continue here and the break below.
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                sizes.emplace_back(int(size.discrete.width), int(size.discrete.height));
                continue;
            }
            // A range of sizes: offer the common ones it holds and its largest.
            const auto &range = size.stepwise;
            const auto fits = [&](std::uint32_t w, std::uint32_t h) {
                // A step of 0 is taken as 1, since the remainder below would otherwise divide by
                // zero.
                const std::uint32_t stepW = range.step_width ? range.step_width : 1;
                const std::uint32_t stepH = range.step_height ? range.step_height : 1;
                // The bounds are tested first so that the unsigned subtractions cannot wrap. With
                // a minimum height of 120 and a step of 16, 1080 fits (960 % 16 is 0) but 720 does
                // not (600 % 16 is 8).
                return w >= range.min_width && w <= range.max_width && h >= range.min_height && h <= range.max_height
                    && (w - range.min_width) % stepW == 0 && (h - range.min_height) % stepH == 0;
            };
            for (const auto &[w, h] : {std::pair{1920u, 1080u}, {1280u, 720u}, {640u, 480u}})
                if (fits(w, h))
                    sizes.emplace_back(int(w), int(h));
            // The largest size may be one of the common ones just added; the search before
            // push_back keeps it from being listed twice.
            sizes.emplace_back(int(range.max_width), int(range.max_height));
            break;
        }
        for (const auto &[width, height] : sizes) {
            CameraFormat format;
            format.width = width;
            format.height = height;
            format.pixelFormat = description.pixelformat;
            format.frameRateRanges = frameRates(description.pixelformat, width, height);
            if (std::find(m_formats.begin(), m_formats.end(), format) == m_formats.end())
                m_formats.push_back(format);
        }
    }
    orderFormats(m_formats);

    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Remembers whether the driver accepts a frame interval, so that setActiveFormat asks for a
    // rate only where it can be set.
    m_canSetFrameRate
        = xioctl(m_fd, VIDIOC_G_PARM, &parameters) == 0 && (parameters.parm.capture.capability & V4L2_CAP_TIMEPERFRAME);
}

std::vector<FrameRateRange> V4l2Camera::frameRates(std::uint32_t pixelFormat, int width, int height) const
{
    std::vector<FrameRateRange> ranges;
    for (std::uint32_t index = 0;; ++index) {
        v4l2_frmivalenum interval{};
        interval.index = index;
        interval.pixel_format = pixelFormat;
        interval.width = std::uint32_t(width);
        interval.height = std::uint32_t(height);
        if (xioctl(m_fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == -1)
            break;
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            const double rate = rateOf(interval.discrete);
            if (rate > 0)
                ranges.push_back({rate, rate});
            continue;
        }
        // The longest interval is the lowest rate.
        ranges.push_back({rateOf(interval.stepwise.max), rateOf(interval.stepwise.min)});
        // One entry describes the whole range, so there is no further index to ask for.
        break;
    }
    return ranges;
}

void V4l2Camera::orderFormats(std::vector<CameraFormat> &formats)
{
    // The sort is stable, so the driver's order survives within a rank: MJPEG 1080, YUYV 480,
    // MJPEG 480 becomes YUYV 480, MJPEG 1080, MJPEG 480.
    std::stable_sort(formats.begin(), formats.end(), [](const CameraFormat &a, const CameraFormat &b) {
        return formatRank(a.pixelFormat) < formatRank(b.pixelFormat);
    });
}

bool V4l2Camera::setActiveFormat(const CameraFormat &format, std::optional<double> frameRate, QString *error)
{
    // The capture thread reads m_active and m_bytesPerLine without a lock, so they must not change
    // while it runs. A camera that is not open gets the same error.
    if (m_fd < 0 || m_streaming) {
        if (error)
            *error = errorText(EBUSY);
        return false;
    }
    v4l2_format request{};
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.fmt.pix.width = std::uint32_t(format.width);
    request.fmt.pix.height = std::uint32_t(format.height);
    request.fmt.pix.pixelformat = format.pixelFormat;
    request.fmt.pix.field = V4L2_FIELD_NONE;
    if (xioctl(m_fd, VIDIOC_S_FMT, &request) == -1) {
        if (error)
            *error = errorText(errno);
        return false;
    }
    // Drivers adjust rather than refuse; anything but the asked mode would be
    // converted with the wrong geometry.
    if (request.fmt.pix.pixelformat != format.pixelFormat || int(request.fmt.pix.width) != format.width
        || int(request.fmt.pix.height) != format.height) {
        if (error)
            *error = errorText(EINVAL);
        return false;
    }
    // Taken from the driver's answer, not worked out from the width, because rows may be padded at
    // their end.
    m_bytesPerLine = int(request.fmt.pix.bytesperline);
    m_active = format;
    if (frameRate && m_canSetFrameRate) {
        v4l2_streamparm parameters{};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parameters.parm.capture.timeperframe.numerator = 1;
        // The interval is one over the rate rounded to a whole number, so 29.97 is asked for as
        // 1/30.
        parameters.parm.capture.timeperframe.denominator = std::uint32_t(std::lround(*frameRate));
        xioctl(m_fd, VIDIOC_S_PARM, &parameters); // a camera that keeps its own rate still works
    }
    return true;
}

bool V4l2Camera::startStreaming(FrameHandler handler, QString *error)
{
    if (m_streaming)
        return true;
    // Undoes a partly finished start. Callers pass errno as the argument, so it is read before
    // releaseBuffers makes calls that could change it.
    const auto fail = [&](int code) {
        releaseBuffers();
        if (error)
            *error = errorText(code);
        return false;
    };
    if (m_fd < 0 || m_active.width <= 0)
        return fail(EINVAL);

    const int granted = requestBuffers(m_fd, bufferCount);
    if (granted < 0)
        return fail(errno);
    // With a single buffer the driver would have nothing to fill while a frame is being converted.
    if (granted < 2)
        return fail(ENOMEM);
    for (std::uint32_t index = 0; index < std::uint32_t(granted); ++index) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (xioctl(m_fd, VIDIOC_QUERYBUF, &buffer) == -1)
            return fail(errno);
        void *start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buffer.m.offset);
        if (start == MAP_FAILED)
            return fail(errno);
        // Stored before queueing, so that a failure there still unmaps it. The position in
        // m_buffers equals the driver's buffer index, which captureLoop relies on.
        m_buffers.push_back({start, buffer.length});
        if (xioctl(m_fd, VIDIOC_QBUF, &buffer) == -1)
            return fail(errno);
    }
    // captureLoop polls without a timeout, so it needs a descriptor that stopStreaming can write
    // to in order to wake it.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        return fail(errno);
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_fd, VIDIOC_STREAMON, &type) == -1)
        return fail(errno);
    // The handler and the flag are set before the thread exists, so the thread sees both from its
    // first frame.
    m_handler = std::move(handler);
    m_streaming = true;
    m_thread = std::thread([this] { captureLoop(); });
    return true;
}

void V4l2Camera::stopStreaming()
{
    // The thread is joined first because it reads the buffers and the handler that are cleared
    // below. A thread cannot join itself, so this must not be called from the frame handler. A
    // thread that already ended after a loss is still joinable and is collected here too.
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_fd >= 0 && !m_buffers.empty()) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(m_fd, VIDIOC_STREAMOFF, &type);
    }
    releaseBuffers();
    m_handler = nullptr;
    // The flag falls only here, so after a loss isStreaming stays true until the stream is
    // stopped.
    m_streaming = false;
}

bool V4l2Camera::isLost() const
{
    if (m_lost)
        return true;
    // A camera that was never opened does not count as lost.
    if (m_fd < 0)
        return false;
    // An unplugged device keeps its descriptor, which then answers ENODEV.
    v4l2_capability caps{};
    if (xioctl(m_fd, VIDIOC_QUERYCAP, &caps) == -1 && (errno == ENODEV || errno == ENXIO))
        return true;
    // The node is gone, or now belongs to another device.
    struct stat node { };
    struct stat opened { };
    // Only a missing path means the node is gone; other failures, such as a denied permission, do
    // not count as a loss.
    if (::stat(m_path.toLocal8Bit().constData(), &node) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    // st_rdev is the device number: if the path now carries another than the open descriptor, the
    // name was given to a different device.
    return ::fstat(m_fd, &opened) == 0 && node.st_rdev != opened.st_rdev;
}

void V4l2Camera::releaseBuffers()
{
    // Unmapping comes before the request for zero buffers, since the driver can refuse to free
    // memory that is still mapped.
    for (const Buffer &buffer : m_buffers)
        ::munmap(buffer.start, buffer.length);
    if (!m_buffers.empty() && m_fd >= 0)
        requestBuffers(m_fd, 0);
    m_buffers.clear();
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
        m_wakeFd = -1;
    }
}

void V4l2Camera::captureLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) == -1) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Looked at before the camera's own events, so a stop wins over a frame that is ready.
        if (fds[1].revents)
            break;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            m_lost = true; // unplugged: the frames stop, and a later start opens it afresh
            break;
        }
        if (!(fds[0].revents & POLLIN))
            continue;

        // Take everything that is ready and keep only the newest, so a slow
        // conversion never lets frames pile up.
        v4l2_buffer newest{};
        bool haveFrame = false;
        bool deviceGone = false;
        for (;;) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (xioctl(m_fd, VIDIOC_DQBUF, &buffer) == -1) {
                // The descriptor is non-blocking, so EAGAIN just means the queue is empty. Other
                // errors are taken as a loss, but a frame already taken out is still delivered
                // before the loop ends.
                deviceGone = errno != EAGAIN;
                break;
            }
            // The older frame goes straight back to the driver: with buffers 0, 1 and 2 ready, 0
            // and 1 are queued again and 2 is converted.
            if (haveFrame)
                xioctl(m_fd, VIDIOC_QBUF, &newest);
            newest = buffer;
            haveFrame = true;
        }
        if (haveFrame) {
            QImage frame;
            // A frame the driver flagged as damaged is not converted, but its buffer is still
            // given back below.
            if (newest.index < m_buffers.size() && !(newest.flags & V4L2_BUF_FLAG_ERROR)) {
                const Buffer &mapped = m_buffers[newest.index];
                // Bounded by the mapping, so that the length passed on never exceeds the mapped
                // memory.
                const std::size_t used = std::min<std::size_t>(newest.bytesused, mapped.length);
                frame = FrameConverter::toBgra(m_active.pixelFormat, static_cast<const std::uint8_t *>(mapped.start),
                                               used, m_active.width, m_active.height, m_bytesPerLine);
            }
            const double time = mediaTime();
            // Given back once the conversion is done and before the handler runs, so a slow
            // handler does not keep a buffer from the driver.
            xioctl(m_fd, VIDIOC_QBUF, &newest);
            if (!frame.isNull() && m_handler)
                m_handler(frame, time);
        }
        if (deviceGone) {
            m_lost = true;
            break;
        }
    }
}

} // namespace quorvel
