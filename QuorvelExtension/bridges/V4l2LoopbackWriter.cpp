/*
 * Finds a loopback node, fixes its picture format, writes converted frames into it and reports how
 * many programs read it. Looking for nodes, counting readers and changing state run on m_control,
 * while frames are converted and written on the worker; m_fd and m_failed are shared between the
 * two under m_fdMutex. look leads through configure to startWriting, and when no node fits it
 * watches for node changes and runs again. A failed write is passed from the worker to m_control,
 * which closes the node and looks once more. Frames are accepted only while the reader count is
 * above zero.
 */
#include "QuorvelExtension/bridges/V4l2LoopbackWriter.h"

#include "QuorvelExtension/ExtensionLog.h"
#include "QuorvelExtension/bridges/BridgeConverter.h"
#include "QuorvelExtension/bridges/BridgeWorker.h"
#include "platform/Clock.h"
#include "platform/loopback/DeviceIo.h"

#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quorvel {

const QString V4l2LoopbackWriter::missingMessage = QStringLiteral(
    "No v4l2loopback device labelled Quorvel. Install v4l2loopback-dkms and load it with: sudo modprobe v4l2loopback "
    "devices=1 card_label=Quorvel exclusive_caps=1.");

namespace {

QString text(const std::uint8_t *bytes, std::size_t size)
{
    const auto *chars = reinterpret_cast<const char *>(bytes);
    // The V4L2 name fields have a fixed size, so the search for the terminator stops at the end of
    // the field.
    return QString::fromUtf8(chars, qsizetype(strnlen(chars, size)));
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A black picture in the chosen format (limited-range YUV).
std::vector<std::uint8_t> blackPicture(const BridgeFormat &format)
{
    // 128 is neutral chroma and 16 is black luma. YUY2 alternates luma and chroma, so its even
    // bytes become 16; the other layout starts with a full luma plane, which for 1280 by 720 is
    // the first 921600 bytes.
    std::vector<std::uint8_t> bytes(format.frameBytes(), 128);
    if (format.pixels == BridgeFormat::Pixels::yuy2) {
        for (std::size_t i = 0; i < bytes.size(); i += 2)
            bytes[i] = 16;
    } else {
        std::memset(bytes.data(), 16, std::size_t(format.width) * std::size_t(format.height));
    }
    return bytes;
}

} // namespace

V4l2LoopbackWriter::V4l2LoopbackWriter(DeviceIo &io, Options options, ClientChange clientChange,
                                       StateChange stateChange)
    : m_io(io),
      m_options(std::move(options)),
      m_clientChange(std::move(clientChange)),
      m_stateChange(std::move(stateChange)),
      m_converter(std::make_unique<BridgeConverter>())
{
    // The format is set before the worker exists, so no frame can reach a converter without one.
    m_converter->setFormat(m_options.format);
    m_worker = std::make_unique<BridgeWorker>([this](const BridgeFrame &frame) { write(frame); });
}

V4l2LoopbackWriter::~V4l2LoopbackWriter()
{
    stop();
    // The worker goes first, while the converter, the mutex and the control queue that its
    // callback uses still exist.
    m_worker.reset();
}

void V4l2LoopbackWriter::start()
{
    m_control.sync([this] {
        if (m_running)
            return;
        m_running = true;
        look();
    });
}

void V4l2LoopbackWriter::stop()
{
    m_control.sync([this] {
        if (!m_running)
            return;
        m_running = false;
        m_io.watchNodes({});
        closeDevice();
        setState(vcam::BridgeState::Loopback::off, QString());
    });
    // The device is closed by now, so a frame the worker is still converting finds m_fd at -1 in
    // write and is dropped.
    m_worker->flush();
}

void V4l2LoopbackWriter::offer(const BridgeFrame &frame)
{
    // Without readers a frame is dropped here, before the cost of conversion. m_readers is atomic,
    // so the check needs neither the queue nor the mutex.
    if (m_readers > 0)
        m_worker->offer(frame);
}

bool V4l2LoopbackWriter::isWriting()
{
    std::lock_guard lock(m_fdMutex);
    return m_fd >= 0 && !m_failed;
}

QString V4l2LoopbackWriter::nodePath()
{
    QString path;
    m_control.sync([&] { path = m_node; });
    return path;
}

void V4l2LoopbackWriter::look()
{
    // Cleared before the early return, so that a later node change can schedule another look. A
    // delayed look may also arrive after stop or after a node was taken, and then does nothing.
    m_rescanPending = false;
    if (!m_running || !m_node.isEmpty())
        return;
    const bool named = !m_options.devicePath.isEmpty();
    const QStringList candidates = named ? QStringList{m_options.devicePath} : m_io.videoNodes();
    QString refusal;
    QString refusedNode;
    for (const QString &path : candidates) {
        const int fd = m_io.open(path);
        // A node that cannot be opened records no refusal; if no other node is refused or taken,
        // the state becomes missing.
        if (fd < 0)
            continue;
        v4l2_capability caps{};
        const bool queried = m_io.ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
        const QString driver = queried ? text(caps.driver, sizeof caps.driver) : QString();
        const QString card = queried ? text(caps.card, sizeof caps.card) : QString();
        // Never write into a node that is not a loopback: it may be a real camera.
        if (driver != QLatin1String(driverName) || (!named && card != QLatin1String(cardLabel))) {
            // A named device may carry a different card label but must still have the loopback
            // driver. In a search, nodes that fail the test are passed over without a refusal,
            // since ordinary cameras turn up there too.
            m_io.close(fd);
            if (named) {
                refusal = QStringLiteral("%1 is not a v4l2loopback device").arg(path);
                refusedNode = path;
            }
            continue;
        }
        if (!configure(fd)) {
            m_io.close(fd);
            refusal = QStringLiteral("%1 does not take %2").arg(path, m_options.format.text());
            refusedNode = path;
            continue;
        }
        startWriting(fd, path);
        return;
    }
    if (!refusal.isEmpty())
        setState(vcam::BridgeState::Loopback::refused, refusedNode);
    else
        setState(vcam::BridgeState::Loopback::missing, named ? m_options.devicePath : QString());
    // Repeated looks log only once; startWriting clears the flag, so losing a node later can be
    // told apart from never having had one.
    if (!m_saidMissing) {
        m_saidMissing = true;
        ExtensionLog::info(!refusal.isEmpty() ? refusal
                               : named        ? QStringLiteral("No device at %1").arg(m_options.devicePath)
                                              : missingMessage);
    }
    m_io.watchNodes([this] {
        // Node changes that arrive during the half-second delay share one look.
        m_control.async([this] {
            if (m_rescanPending)
                return;
            // A node's permissions are set just after it appears.
            m_rescanPending = true;
            m_control.asyncAfter(rescanDelaySeconds, [this] { look(); });
        });
    });
}

bool V4l2LoopbackWriter::configure(int fd)
{
    const BridgeFormat &format = m_options.format;
    v4l2_format wanted{};
    wanted.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    wanted.fmt.pix.width = std::uint32_t(format.width);
    wanted.fmt.pix.height = std::uint32_t(format.height);
    wanted.fmt.pix.pixelformat = format.pixels == BridgeFormat::Pixels::nv12 ? V4L2_PIX_FMT_NV12 : V4L2_PIX_FMT_YUYV;
    wanted.fmt.pix.field = V4L2_FIELD_NONE;
    wanted.fmt.pix.bytesperline = std::uint32_t(format.stride());
    wanted.fmt.pix.sizeimage = std::uint32_t(format.frameBytes());
    // sRGB pictures; libyuv's conversion is BT.601 in limited range. Said
    // in full so that readers need not guess from the size.
    wanted.fmt.pix.colorspace = V4L2_COLORSPACE_SRGB;
    wanted.fmt.pix.xfer_func = V4L2_XFER_FUNC_SRGB;
    wanted.fmt.pix.ycbcr_enc = V4L2_YCBCR_ENC_601;
    wanted.fmt.pix.quantization = V4L2_QUANTIZATION_LIM_RANGE;
    // VIDIOC_S_FMT overwrites its argument with what the driver chose, and may succeed with other
    // values than those asked for. The copy keeps the request for the comparison below.
    v4l2_format set = wanted;
    if (m_io.ioctl(fd, VIDIOC_S_FMT, &set) != 0)
        return false;
    // Another writer may have fixed a format the device now keeps.
    if (set.fmt.pix.width != wanted.fmt.pix.width || set.fmt.pix.height != wanted.fmt.pix.height
        || set.fmt.pix.pixelformat != wanted.fmt.pix.pixelformat)
        return false;
    v4l2_streamparm rate{};
    rate.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    // This is the time per frame as a fraction: 1/30 of a second, or 30 frames a second. A refusal
    // does not make configure fail.
    rate.parm.output.timeperframe = {1, 30};
    m_io.ioctl(fd, VIDIOC_S_PARM, &rate); // advisory: readers see the rate
    return true;
}

void V4l2LoopbackWriter::startWriting(int fd, const QString &path)
{
    m_io.watchNodes({});
    m_node = path;
    m_saidMissing = false;
    {
        // The descriptor is stored before the first picture is written, because writeFailed
        // ignores any descriptor other than m_fd and would otherwise skip a failure below.
        std::lock_guard lock(m_fdMutex);
        m_fd = fd;
        m_failed = false;
    }
    ExtensionLog::info(QStringLiteral("Writing the camera to %1 as %2").arg(path, m_options.format.text()));
    setState(vcam::BridgeState::Loopback::writing, path);
    // With exclusive_caps the node is offered as a camera only once it holds
    // a picture.
    const std::vector<std::uint8_t> black = blackPicture(m_options.format);
    const long written = m_io.write(fd, black.data(), black.size());
    // A failed write returns the negated errno, so the sign is flipped before it is turned into
    // text.
    if (written < 0) {
        writeFailed(fd, int(-written));
        return;
    }
    // No usage or access watch is set up on this path, so the count stays at one until closeDevice
    // clears it.
    if (m_options.alwaysReading) {
        setReaders(1);
        return;
    }
    v4l2_event_subscription subscription{};
    subscription.type = clientUsageEvent;
    // Asks for an event with the present count straight away, so programs that already have the
    // node open are not missed.
    subscription.flags = V4L2_EVENT_SUB_FL_SEND_INITIAL;
    m_usageEvents = m_io.ioctl(fd, VIDIOC_SUBSCRIBE_EVENT, &subscription) == 0;
    if (m_usageEvents) {
        m_io.watchEvents(fd, [this] { m_control.async([this] { dequeueEvents(); }); });
        return;
    }
    m_counter.reset();
    m_io.watchAccess(path, [this](bool opened) {
        // The time is taken before queueing, so a busy m_control does not distort how long an open
        // appears to last.
        const std::uint64_t now = hostTimeNanos();
        m_control.async([this, opened, now] { accessSeen(opened, now); });
    });
}

void V4l2LoopbackWriter::closeDevice()
{
    m_io.watchAccess(QString(), {});
    m_io.watchEvents(-1, {});
    int fd = -1;
    {
        // Taking the descriptor out under the lock means the worker either finishes its write
        // first or sees -1. The close can then happen outside the lock without a write reaching a
        // closed descriptor.
        std::lock_guard lock(m_fdMutex);
        fd = std::exchange(m_fd, -1);
        m_failed = false;
    }
    if (fd >= 0)
        m_io.close(fd);
    m_node.clear();
    m_usageEvents = false;
    m_counter.reset();
    // Sends one false client change for each reader still reported, and makes offer drop further
    // frames.
    setReaders(0);
}

void V4l2LoopbackWriter::writeFailed(int fd, int error)
{
    if (!m_running)
        return;
    {
        // The report may have waited in the queue while the device was closed or replaced; it is
        // then out of date and must not close the current one.
        std::lock_guard lock(m_fdMutex);
        if (m_fd != fd)
            return;
    }
    // Logged before closeDevice, which clears m_node.
    ExtensionLog::info(QStringLiteral("Stopped writing the camera to %1: %2").arg(m_node, errorText(error)));
    closeDevice();
    // The line above says enough; looking again stays quiet.
    m_saidMissing = true;
    look();
}

void V4l2LoopbackWriter::accessSeen(bool opened, std::uint64_t nowNs)
{
    // A callback queued before the node was closed can still run afterwards, and must not count
    // readers for it.
    if (!m_running || m_node.isEmpty() || m_usageEvents)
        return;
    if (opened)
        m_counter.opened(nowNs);
    else
        m_counter.closed(nowNs);
    setReaders(m_counter.readers());
    if (const auto deadline = m_counter.nextDeadline()) {
        // The min turns a deadline already passed into a delay of zero instead of a wrapped
        // unsigned value. An open at 10 s has its deadline at 12 s; seen at 10.2 s, it gives 1.8
        // s, and the extra millisecond lets the timer fire after the deadline.
        const double delay = double(*deadline - std::min(*deadline, hostTimeNanos())) / 1e9;
        m_control.asyncAfter(delay + 0.001, [this] { advanceReaders(); });
    }
}

void V4l2LoopbackWriter::advanceReaders()
{
    if (!m_running || m_node.isEmpty() || m_usageEvents)
        return;
    m_counter.advance(hostTimeNanos());
    setReaders(m_counter.readers());
}

void V4l2LoopbackWriter::dequeueEvents()
{
    int fd = -1;
    {
        std::lock_guard lock(m_fdMutex);
        fd = m_fd;
    }
    if (!m_running || fd < 0 || !m_usageEvents)
        return;
    // Ends when no further event can be dequeued, or after 64, so a long run of events cannot hold
    // up the queue without limit.
    for (int i = 0; i < 64; ++i) {
        v4l2_event event{};
        if (m_io.ioctl(fd, VIDIOC_DQEVENT, &event) != 0)
            break;
        if (event.type != clientUsageEvent)
            continue;
        std::uint32_t count = 0;
        std::memcpy(&count, event.u.data, sizeof count);
        // The cap is applied before the conversion to int, so a count of 4294967295 becomes 1000
        // rather than a negative number, and the loops in setReaders stay short.
        setReaders(int(std::min<std::uint32_t>(count, 1000)));
    }
}

void V4l2LoopbackWriter::setReaders(int count)
{
    // m_readers changes first, so offer already accepts frames when a new client is announced.
    // Clients are reported one step at a time: going from 1 to 3 makes two true calls.
    m_readers = count;
    while (m_reported < count) {
        ++m_reported;
        m_clientChange(true);
    }
    while (m_reported > count) {
        --m_reported;
        m_clientChange(false);
    }
}

void V4l2LoopbackWriter::setState(vcam::BridgeState::Loopback state, const QString &node)
{
    auto next = std::make_pair(state, node);
    // m_state starts empty, so the first state is always reported; after that only a change of
    // state or node is.
    if (m_state == next)
        return;
    m_state = std::move(next);
    if (m_stateChange)
        m_stateChange(state, node);
}

void V4l2LoopbackWriter::write(const BridgeFrame &frame)
{
    // Conversion runs outside the lock, so closeDevice has to wait for a device write at most, not
    // for a conversion.
    const std::uint8_t *converted = m_converter->convert(frame);
    if (!converted)
        return;
    std::lock_guard lock(m_fdMutex);
    if (m_fd < 0 || m_failed)
        return;
    const long written = m_io.write(m_fd, converted, m_options.format.frameBytes());
    // A full or interrupted device costs only this picture; the next frame tries again.
    if (written >= 0 || written == -EAGAIN || written == -EINTR)
        return;
    // Blocks further writes until m_control has dealt with the failure, so one broken descriptor
    // is reported once.
    m_failed = true;
    const int fd = m_fd;
    const int error = int(-written);
    // This must not wait for m_control: closeDevice and writeFailed take m_fdMutex there, which is
    // still held here, and both sides would block.
    m_control.async([this, fd, error] { writeFailed(fd, error); });
}

} // namespace quorvel
