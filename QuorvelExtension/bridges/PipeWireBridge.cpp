/*
 * Offers the camera as a PipeWire video source and counts the links from its node as consumers.
 * Connecting, disconnecting, retries and client reports run on m_control. PipeWire's callbacks run
 * on the session's loop thread and post their results to m_control with the attempt number, so
 * that results of a replaced session are dropped. Pictures take a third path: offer() passes them
 * to the worker, whose send() converts them into a stream buffer. m_sessionMutex keeps the session
 * alive during send() and is taken before the loop's lock.
 */
#include "QuorvelExtension/bridges/PipeWireBridge.h"

#include "QuorvelExtension/ExtensionLog.h"
#include "QuorvelExtension/bridges/BridgeConverter.h"
#include "QuorvelExtension/bridges/BridgeWorker.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace quorvel {

namespace {

// Serves both as the list of offers and as the set that formatChanged() accepts. A new entry also
// needs its case in videoFormat(), and coloursOf() treats whatever is not bgrx as limited range
// YUV.
constexpr BridgeFormat::Pixels offeredPixels[]
    = {BridgeFormat::Pixels::yuy2, BridgeFormat::Pixels::nv12, BridgeFormat::Pixels::bgrx};

constexpr spa_rectangle offeredSizes[] = {{1280, 720}, {1920, 1080}, {2560, 1440}};

struct Colours {
    spa_video_color_range range;
    spa_video_color_matrix matrix;
};

// What the converter writes (libyuv's YUV is BT.601 in limited range), said
// in the format so that consumers need not guess from the picture's size.
Colours coloursOf(BridgeFormat::Pixels pixels)
{
    if (pixels == BridgeFormat::Pixels::bgrx)
        return {SPA_VIDEO_COLOR_RANGE_0_255, SPA_VIDEO_COLOR_MATRIX_RGB};
    return {SPA_VIDEO_COLOR_RANGE_16_235, SPA_VIDEO_COLOR_MATRIX_BT601};
}

spa_video_format videoFormat(BridgeFormat::Pixels pixels)
{
    switch (pixels) {
    case BridgeFormat::Pixels::bgrx:
        return SPA_VIDEO_FORMAT_BGRx;
    case BridgeFormat::Pixels::yuy2:
        return SPA_VIDEO_FORMAT_YUY2;
    case BridgeFormat::Pixels::nv12:
        return SPA_VIDEO_FORMAT_NV12;
    }
    return SPA_VIDEO_FORMAT_UNKNOWN;
}

// Bridges share one pw_init(), which has to come before other PipeWire calls.
void initialisePipeWire()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

} // namespace

// One connection attempt and the PipeWire objects it made. Pointers may be null, since connect()
// also drops sessions that were only partly built. The listeners hold the session's plain address,
// so it lives on the heap and must not be copied or moved itself.
struct PipeWireBridge::Session {
    PipeWireBridge *bridge = nullptr;
    std::uint64_t attempt = 0;
    pw_thread_loop *loop = nullptr;
    pw_context *context = nullptr;
    pw_core *core = nullptr;
    pw_registry *registry = nullptr;
    pw_stream *stream = nullptr;
    spa_hook coreListener{};
    spa_hook registryListener{};
    spa_hook streamListener{};
    // Holds links between other nodes too: the id of our node may not be known yet when a link is
    // announced, so the choice is left to recount().
    std::map<std::uint32_t, std::uint32_t> links; // link id → its output node
    // Set at the first sign of a lost connection, so that further errors do not post lost() again.
    bool lost = false;
    // Loop thread, or under the loop's lock: the negotiated format, none
    // before a consumer chose one.
    std::optional<BridgeFormat> format;

    ~Session() { teardown(); }

    // Must not run on the loop thread, because pw_thread_loop_stop() joins it. The stream,
    // registry and core go under the loop's lock, in the reverse order of their creation. The lock
    // is then released before the stop, as the loop thread may need it to finish, and the context
    // goes once no thread runs on it.
    void teardown()
    {
        if (loop)
            pw_thread_loop_lock(loop);
        if (stream) {
            // Consumers see the node and their links go before the
            // connection closes, not a source that falls silent.
            pw_stream_disconnect(stream);
            spa_hook_remove(&streamListener);
            pw_stream_destroy(stream);
            stream = nullptr;
        }
        if (registry) {
            spa_hook_remove(&registryListener);
            pw_proxy_destroy(reinterpret_cast<pw_proxy *>(registry));
            registry = nullptr;
        }
        if (core) {
            spa_hook_remove(&coreListener);
            pw_core_disconnect(core);
            core = nullptr;
        }
        if (loop) {
            pw_thread_loop_unlock(loop);
            pw_thread_loop_stop(loop);
        }
        if (context) {
            pw_context_destroy(context);
            context = nullptr;
        }
        if (loop) {
            pw_thread_loop_destroy(loop);
            loop = nullptr;
        }
    }

    // Loop thread: the consumers are the links from our node.
    void recount()
    {
        // Without a node id the count is 0. With node 31 and links 40 → 31, 41 → 31 and 42 → 7, it
        // is 2.
        const std::uint32_t node = stream ? pw_stream_get_node_id(stream) : SPA_ID_INVALID;
        int count = 0;
        if (node != SPA_ID_INVALID)
            count
                = int(std::count_if(links.begin(), links.end(), [&](const auto &link) { return link.second == node; }));
        // The task takes copies and not the session, which may be destroyed before m_control gets
        // to it.
        PipeWireBridge *owner = bridge;
        const std::uint64_t from = attempt;
        owner->m_control.async([owner, count, from] {
            if (owner->m_attempt == from && owner->m_running)
                owner->setConsumers(count);
        });
    }

    // Loop thread. The loss is posted and not handled here, because lost() destroys the session,
    // and that joins this very thread.
    void daemonLost()
    {
        if (lost)
            return;
        lost = true;
        PipeWireBridge *owner = bridge;
        const std::uint64_t from = attempt;
        owner->m_control.async([owner, from] {
            if (owner->m_attempt == from)
                owner->lost();
        });
    }

    // One entry per pixel format and size, each size fixed, as camera nodes
    // of V4L2 devices offer them: WebRTC's PipeWire camera drops entries
    // whose size is a choice, and with them a camera that has no other.
    void offerFormats()
    {
        // The pods in params lie inside this buffer, so it has to last until pw_stream_connect()
        // returns and has to hold all nine entries (three pixel formats by three sizes).
        std::uint8_t buffer[8192];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        std::vector<const spa_pod *> params;
        for (BridgeFormat::Pixels pixels : offeredPixels)
            for (const spa_rectangle &size : offeredSizes)
                params.push_back(enumFormat(builder, BridgeFormat{pixels, int(size.width), int(size.height)}));
        // Buffers are filled by the worker before it starts a cycle, so the
        // loop thread has nothing to do in process().
        const pw_stream_flags flags = pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS);
        // The driver flag lets send() start the cycles itself, and the mapping flag provides the
        // pointer in datas[0].data that send() writes through.
        pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params.data(), std::uint32_t(params.size()));
    }

    // The returned pod lies in the builder's buffer. The rate of 30/1 is only what the format
    // states; nothing here paces the pictures by it.
    static const spa_pod *enumFormat(spa_pod_builder &builder, const BridgeFormat &format)
    {
        const spa_rectangle size{std::uint32_t(format.width), std::uint32_t(format.height)};
        const spa_fraction rate{30, 1};
        const Colours colours = coloursOf(format.pixels);
        return static_cast<const spa_pod *>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format, SPA_POD_Id(videoFormat(format.pixels)), SPA_FORMAT_VIDEO_size,
            SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate), SPA_FORMAT_VIDEO_colorRange,
            SPA_POD_Id(colours.range), SPA_FORMAT_VIDEO_colorMatrix, SPA_POD_Id(colours.matrix),
            SPA_FORMAT_VIDEO_transferFunction, SPA_POD_Id(SPA_VIDEO_TRANSFER_SRGB), SPA_FORMAT_VIDEO_colorPrimaries,
            SPA_POD_Id(SPA_VIDEO_COLOR_PRIMARIES_BT709)));
    }

    // Loop thread. A null param clears the format, and send() then writes nothing until another is
    // agreed. Otherwise the param has to parse as raw video in one of the offered pixel formats
    // and pass isValid(); if it does not, the format stays empty and no buffers are asked for.
    void formatChanged(const spa_pod *param)
    {
        format.reset();
        if (param) {
            spa_video_info_raw info{};
            std::uint32_t mediaType = 0;
            std::uint32_t mediaSubtype = 0;
            if (spa_format_parse(param, &mediaType, &mediaSubtype) >= 0 && mediaType == SPA_MEDIA_TYPE_video
                && mediaSubtype == SPA_MEDIA_SUBTYPE_raw && spa_format_video_raw_parse(param, &info) >= 0) {
                for (BridgeFormat::Pixels pixels : offeredPixels)
                    if (videoFormat(pixels) == info.format)
                        format = BridgeFormat{pixels, int(info.size.width), int(info.size.height)};
            }
            if (format && !format->isValid())
                format.reset();
        }
        if (!format)
            return;
        // Asks for buffers of one block that holds a whole picture, four by preference and between
        // two and eight at the consumer's choice. Size and stride come from the same format that
        // send() later fills by.
        std::uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod *params[1];
        params[0] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
            SPA_POD_Int(int(format->frameBytes())), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(format->stride()),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
        pw_stream_update_params(stream, params, 1);
        ExtensionLog::info(QStringLiteral("PipeWire consumer format: ") + format->text());
    }

    // Only a broken pipe or a reset on the core itself means that the connection is gone. Other
    // errors are logged and the session goes on.
    static void onCoreError(void *data, std::uint32_t id, int, int result, const char *message)
    {
        auto *session = static_cast<Session *>(data);
        if (id == PW_ID_CORE && (result == -EPIPE || result == -ECONNRESET)) {
            session->daemonLost();
            return;
        }
        ExtensionLog::debug(QStringLiteral("PipeWire error: %1").arg(QString::fromUtf8(message ? message : "")));
    }

    static void onGlobal(void *data, std::uint32_t id, std::uint32_t, const char *type, std::uint32_t,
                         const spa_dict *props)
    {
        auto *session = static_cast<Session *>(data);
        if (!type || std::strcmp(type, PW_TYPE_INTERFACE_Link) != 0 || !props)
            return;
        const char *output = spa_dict_lookup(props, PW_KEY_LINK_OUTPUT_NODE);
        if (!output)
            return;
        // The property is decimal text, so "57" is stored as 57. An id announced again overwrites
        // its entry and is not counted twice.
        session->links[id] = std::uint32_t(std::strtoul(output, nullptr, 10));
        session->recount();
    }

    // Removals arrive for objects of other types too and carry only the id, so the result of
    // erase() tells whether it was a known link.
    static void onGlobalRemove(void *data, std::uint32_t id)
    {
        auto *session = static_cast<Session *>(data);
        if (session->links.erase(id) > 0)
            session->recount();
    }

    static void onStateChanged(void *data, pw_stream_state, pw_stream_state state, const char *error)
    {
        auto *session = static_cast<Session *>(data);
        if (state == PW_STREAM_STATE_ERROR)
            ExtensionLog::info(QStringLiteral("PipeWire stream error: ") + QString::fromUtf8(error ? error : ""));
        // The node gets its id during a state change, perhaps after links to it were announced, so
        // they are counted again here.
        session->recount();
    }

    static void onParamChanged(void *data, std::uint32_t id, const spa_pod *param)
    {
        if (id == SPA_PARAM_Format)
            static_cast<Session *>(data)->formatChanged(param);
    }

    // The listener keeps a pointer to this table, not a copy, so the table has to outlive the
    // sessions.
    static inline const pw_core_events coreEvents = [] {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.error = onCoreError;
        return events;
    }();

    static inline const pw_registry_events registryEvents = [] {
        pw_registry_events events{};
        events.version = PW_VERSION_REGISTRY_EVENTS;
        events.global = onGlobal;
        events.global_remove = onGlobalRemove;
        return events;
    }();

    static inline const pw_stream_events streamEvents = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = onStateChanged;
        events.param_changed = onParamChanged;
        return events;
    }();
};

PipeWireBridge::PipeWireBridge(ClientChange clientChange, StateChange stateChange)
    : m_clientChange(std::move(clientChange)), m_stateChange(std::move(stateChange))
{
    initialisePipeWire();
    m_converter = std::make_unique<BridgeConverter>();
    // The handler uses m_converter on the worker's thread, so the converter is made first.
    m_worker = std::make_unique<BridgeWorker>([this](const BridgeFrame &frame) { send(frame); });
}

// stop() ends the session and its callbacks. Resetting the worker then joins its thread while the
// members that send() uses still exist.
PipeWireBridge::~PipeWireBridge()
{
    stop();
    m_worker.reset();
}

void PipeWireBridge::start()
{
    m_control.sync([this] {
        // A second start() must not open another session beside the running one.
        if (m_running)
            return;
        m_running = true;
        connect();
    });
}

void PipeWireBridge::stop()
{
    m_control.sync([this] {
        m_running = false;
        // Makes queued recounts, loss reports and retries stale, since each compares the number it
        // captured with m_attempt.
        ++m_attempt;
        disconnect();
        setState(vcam::BridgeState::PipeWire::off);
    });
    // Drops a waiting picture and lets a running send() finish, so the worker holds no frame when
    // stop() returns.
    m_worker->flush();
}

void PipeWireBridge::offer(const BridgeFrame &frame)
{
    // Without consumers no picture is queued, which spares the conversion.
    if (m_consumers > 0)
        m_worker->offer(frame);
}

// Runs on m_control, from start() or a retry. The session is built in a local variable and moved
// to m_session only once its stream exists, so send() cannot meet a partly built one.
void PipeWireBridge::connect()
{
    if (!m_running)
        return;
    const std::uint64_t attempt = ++m_attempt;
    auto session = std::make_unique<Session>();
    session->bridge = this;
    session->attempt = attempt;
    session->loop = pw_thread_loop_new("quorvel-pipewire", nullptr);
    if (session->loop)
        session->context = pw_context_new(pw_thread_loop_get_loop(session->loop), nullptr, 0);
    if (session->context && pw_thread_loop_start(session->loop) == 0) {
        // The loop thread is running from here on, so PipeWire calls on its objects need the
        // loop's lock.
        pw_thread_loop_lock(session->loop);
        session->core = pw_context_connect(session->context, nullptr, 0);
        pw_thread_loop_unlock(session->loop);
    }
    // Covers a failure of any step above, since each step is skipped when the one before it
    // failed.
    if (!session->core) {
        // Read before session.reset(), whose clean-up may change errno.
        const int error = errno;
        session.reset();
        setState(vcam::BridgeState::PipeWire::unavailable);
        if (!m_saidUnavailable) {
            m_saidUnavailable = true;
            ExtensionLog::info(QStringLiteral("PipeWire is not available (%1); trying again every %2 s")
                                   .arg(QString::fromLocal8Bit(std::strerror(error)))
                                   .arg(retrySeconds));
        }
        // Does nothing if stop() or a newer connect() has raised m_attempt in the meantime.
        m_control.asyncAfter(retrySeconds, [this, attempt] {
            if (m_attempt == attempt)
                connect();
        });
        return;
    }
    // Held until the formats are offered, so that no callback runs while the listeners and the
    // stream are still being set up.
    pw_thread_loop_lock(session->loop);
    pw_core_add_listener(session->core, &session->coreListener, &Session::coreEvents, session.get());
    session->registry = pw_core_get_registry(session->core, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(session->registry, &session->registryListener, &Session::registryEvents, session.get());
    pw_properties *props
        = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_ROLE, "Camera", PW_KEY_MEDIA_CLASS, "Video/Source",
                            PW_KEY_NODE_NAME, nodeName, PW_KEY_NODE_DESCRIPTION, "Quorvel", nullptr);
    session->stream = pw_stream_new(session->core, "Quorvel", props);
    if (session->stream) {
        pw_stream_add_listener(session->stream, &session->streamListener, &Session::streamEvents, session.get());
        session->offerFormats();
    }
    pw_thread_loop_unlock(session->loop);
    if (!session->stream) {
        ExtensionLog::info(QStringLiteral("PipeWire refused the camera's stream"));
        session.reset();
        setState(vcam::BridgeState::PipeWire::unavailable);
        return;
    }
    m_saidUnavailable = false;
    ExtensionLog::info(QStringLiteral("Camera offered to PipeWire as \"Quorvel\""));
    {
        std::lock_guard lock(m_sessionMutex);
        m_session = std::move(session);
    }
    setState(vcam::BridgeState::PipeWire::offered);
}

// The move waits for a send() in progress, which holds the mutex to its end, and later ones find
// no session. Destruction then happens outside the mutex. No callback is left to report the
// consumers gone, so setConsumers(0) does it.
void PipeWireBridge::disconnect()
{
    std::unique_ptr<Session> session;
    {
        std::lock_guard lock(m_sessionMutex);
        session = std::move(m_session);
    }
    session.reset();
    setConsumers(0);
}

void PipeWireBridge::lost()
{
    ExtensionLog::info(QStringLiteral("Lost the connection to PipeWire; trying again every %1 s").arg(retrySeconds));
    // The loss was just logged, so retries that fail stay quiet until a connection succeeds.
    m_saidUnavailable = true;
    disconnect();
    setState(vcam::BridgeState::PipeWire::unavailable);
    // Raised after the session is gone, so that recounts it still has queued no longer match.
    const std::uint64_t attempt = ++m_attempt;
    m_control.asyncAfter(retrySeconds, [this, attempt] {
        if (m_attempt == attempt)
            connect();
    });
}

// Brings the reports level with the count, one call per consumer: going from 1 to 3 calls
// m_clientChange(true) twice, and from 3 to 0 calls it with false three times. An unchanged count
// reports nothing.
void PipeWireBridge::setConsumers(int count)
{
    // What the consumers missed while they read, said when the last one goes.
    if (count > 0 && m_reportedConsumers == 0) {
        // The counters are not reset between consumers, so their values at the start are
        // subtracted at the end: 12 now and 15 later is logged as 3.
        m_droppedAtStart = m_worker->dropped();
        m_missedAtStart = m_missedBuffers;
    } else if (count == 0 && m_reportedConsumers > 0) {
        ExtensionLog::info(QStringLiteral("PipeWire consumers gone; pictures passed by while converting: %1, "
                                          "without a free buffer: %2")
                               .arg(m_worker->dropped() - m_droppedAtStart)
                               .arg(m_missedBuffers - m_missedAtStart));
    }
    // Set before the reports, so that offer() already goes by the new count while m_clientChange
    // runs.
    m_consumers = count;
    while (m_reportedConsumers < count) {
        ++m_reportedConsumers;
        m_clientChange(true);
    }
    while (m_reportedConsumers > count) {
        --m_reportedConsumers;
        m_clientChange(false);
    }
}

void PipeWireBridge::setState(vcam::BridgeState::PipeWire state)
{
    // Repeated failures to connect set the same state again and are reported once.
    if (m_state == state)
        return;
    m_state = state;
    if (m_stateChange)
        m_stateChange(state);
}

// Worker: the picture goes straight into a buffer of the stream, which goes
// out in the cycle started right after, not one cycle later. The loop's lock
// keeps the buffers in place while they are written, also when a consumer
// changes the format meanwhile.
void PipeWireBridge::send(const BridgeFrame &frame)
{
    // Held to the end, so that disconnect() cannot take the session away while its stream is in
    // use.
    std::lock_guard lock(m_sessionMutex);
    if (!m_session || !m_session->stream)
        return;
    pw_thread_loop_lock(m_session->loop);
    pw_stream *stream = m_session->stream;
    const std::optional<BridgeFormat> format = m_session->format;
    pw_buffer *buffer = format ? pw_stream_dequeue_buffer(stream) : nullptr;
    if (!buffer) {
        // A missing buffer counts as a missed picture only once a format is agreed; before that
        // none was asked for.
        if (format)
            ++m_missedBuffers;
        pw_thread_loop_unlock(m_session->loop);
        return;
    }
    spa_data &data = buffer->buffer->datas[0];
    m_converter->setFormat(*format);
    const bool filled = data.data && data.maxsize >= format->frameBytes()
        && m_converter->convert(frame, static_cast<std::uint8_t *>(data.data));
    data.chunk->offset = 0;
    data.chunk->stride = format->stride();
    data.chunk->size = filled ? std::uint32_t(format->frameBytes()) : 0;
    // A dequeued buffer has to be given back even when it was not filled, or the stream would have
    // one fewer. Its size is then 0 and no cycle is started for it.
    pw_stream_queue_buffer(stream, buffer);
    // When another node drives the graph, that node starts the cycles and the queued buffer waits
    // for the next one.
    if (filled && pw_stream_is_driving(stream))
        pw_stream_trigger_process(stream);
    pw_thread_loop_unlock(m_session->loop);
}

} // namespace quorvel
