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

constexpr BridgeFormat::Pixels offeredPixels[]
    = {BridgeFormat::Pixels::yuy2, BridgeFormat::Pixels::nv12, BridgeFormat::Pixels::bgrx};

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

void initialisePipeWire()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

} // namespace

// The newest converted picture in the negotiated format, shared by the
// converting worker and PipeWire's loop thread.
struct PipeWireBridge::Pictures {
    std::mutex mutex;
    std::optional<BridgeFormat> format;
    std::vector<std::uint8_t> ready;
    bool fresh = false;
    std::uint64_t formatSerial = 0; // the worker drops pictures of an older format
};

struct PipeWireBridge::Session {
    PipeWireBridge *bridge = nullptr;
    std::shared_ptr<Pictures> pictures;
    std::uint64_t attempt = 0;
    pw_thread_loop *loop = nullptr;
    pw_context *context = nullptr;
    pw_core *core = nullptr;
    pw_registry *registry = nullptr;
    pw_stream *stream = nullptr;
    spa_hook coreListener{};
    spa_hook registryListener{};
    spa_hook streamListener{};
    std::map<std::uint32_t, std::uint32_t> links; // link id → its output node
    bool lost = false;

    ~Session() { teardown(); }

    void teardown()
    {
        if (loop)
            pw_thread_loop_lock(loop);
        if (stream) {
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
        const std::uint32_t node = stream ? pw_stream_get_node_id(stream) : SPA_ID_INVALID;
        int count = 0;
        if (node != SPA_ID_INVALID)
            count
                = int(std::count_if(links.begin(), links.end(), [&](const auto &link) { return link.second == node; }));
        PipeWireBridge *owner = bridge;
        const std::uint64_t from = attempt;
        owner->m_control.async([owner, count, from] {
            if (owner->m_attempt == from && owner->m_running)
                owner->setConsumers(count);
        });
    }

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

    void offerFormats()
    {
        std::uint8_t buffer[2048];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        spa_rectangle sizes[] = {{1280, 720}, {1280, 720}, {1920, 1080}, {2560, 1440}};
        spa_fraction rate{30, 1};
        const spa_pod *params[std::size(offeredPixels)];
        for (std::size_t i = 0; i < std::size(offeredPixels); ++i) {
            params[i] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
                &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
                SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
                SPA_FORMAT_VIDEO_format, SPA_POD_Id(videoFormat(offeredPixels[i])), SPA_FORMAT_VIDEO_size,
                SPA_POD_CHOICE_ENUM_Rectangle(4, &sizes[0], &sizes[1], &sizes[2], &sizes[3]),
                SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
        }
        const pw_stream_flags flags = pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS);
        pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, std::uint32_t(std::size(params)));
    }

    void formatChanged(const spa_pod *param)
    {
        std::optional<BridgeFormat> format;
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
        {
            std::lock_guard lock(pictures->mutex);
            pictures->format = format;
            pictures->fresh = false;
            ++pictures->formatSerial;
        }
        if (!format)
            return;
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

    // Loop thread: hands the newest picture to the graph.
    void process()
    {
        std::lock_guard lock(pictures->mutex);
        if (!pictures->fresh || !pictures->format)
            return;
        pw_buffer *buffer = pw_stream_dequeue_buffer(stream);
        if (!buffer)
            return;
        spa_data &data = buffer->buffer->datas[0];
        const std::size_t bytes = std::min<std::size_t>(pictures->ready.size(), data.maxsize);
        if (data.data && bytes > 0) {
            std::memcpy(data.data, pictures->ready.data(), bytes);
            data.chunk->offset = 0;
            data.chunk->stride = pictures->format->stride();
            data.chunk->size = std::uint32_t(bytes);
            pictures->fresh = false;
        } else {
            data.chunk->size = 0;
        }
        pw_stream_queue_buffer(stream, buffer);
    }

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
        session->links[id] = std::uint32_t(std::strtoul(output, nullptr, 10));
        session->recount();
    }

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
        session->recount();
    }

    static void onParamChanged(void *data, std::uint32_t id, const spa_pod *param)
    {
        if (id == SPA_PARAM_Format)
            static_cast<Session *>(data)->formatChanged(param);
    }

    static void onProcess(void *data) { static_cast<Session *>(data)->process(); }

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
        events.process = onProcess;
        return events;
    }();
};

PipeWireBridge::PipeWireBridge(ClientChange clientChange)
    : m_clientChange(std::move(clientChange)), m_pictures(std::make_shared<Pictures>())
{
    initialisePipeWire();
    m_converter = std::make_unique<BridgeConverter>();
    m_worker = std::make_unique<BridgeWorker>([this](const BridgeFrame &frame) { convert(frame); });
}

PipeWireBridge::~PipeWireBridge()
{
    stop();
    m_worker.reset();
}

void PipeWireBridge::start()
{
    m_control.sync([this] {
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
        ++m_attempt;
        disconnect();
    });
    m_worker->flush();
}

void PipeWireBridge::offer(const BridgeFrame &frame)
{
    if (m_consumers > 0)
        m_worker->offer(frame);
}

void PipeWireBridge::connect()
{
    if (!m_running)
        return;
    const std::uint64_t attempt = ++m_attempt;
    auto session = std::make_unique<Session>();
    session->bridge = this;
    session->pictures = m_pictures;
    session->attempt = attempt;
    session->loop = pw_thread_loop_new("quorvel-pipewire", nullptr);
    if (session->loop)
        session->context = pw_context_new(pw_thread_loop_get_loop(session->loop), nullptr, 0);
    if (session->context && pw_thread_loop_start(session->loop) == 0) {
        pw_thread_loop_lock(session->loop);
        session->core = pw_context_connect(session->context, nullptr, 0);
        pw_thread_loop_unlock(session->loop);
    }
    if (!session->core) {
        const int error = errno;
        session.reset();
        if (!m_saidUnavailable) {
            m_saidUnavailable = true;
            ExtensionLog::info(QStringLiteral("PipeWire is not available (%1); trying again every %2 s")
                                   .arg(QString::fromLocal8Bit(std::strerror(error)))
                                   .arg(retrySeconds));
        }
        m_control.asyncAfter(retrySeconds, [this, attempt] {
            if (m_attempt == attempt)
                connect();
        });
        return;
    }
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
        return;
    }
    m_saidUnavailable = false;
    ExtensionLog::info(QStringLiteral("Camera offered to PipeWire as \"Quorvel\""));
    std::lock_guard lock(m_sessionMutex);
    m_session = std::move(session);
}

void PipeWireBridge::disconnect()
{
    std::unique_ptr<Session> session;
    {
        std::lock_guard lock(m_sessionMutex);
        session = std::move(m_session);
    }
    session.reset();
    {
        std::lock_guard lock(m_pictures->mutex);
        m_pictures->format.reset();
        m_pictures->fresh = false;
        ++m_pictures->formatSerial;
    }
    setConsumers(0);
}

void PipeWireBridge::lost()
{
    ExtensionLog::info(QStringLiteral("Lost the connection to PipeWire; trying again every %1 s").arg(retrySeconds));
    m_saidUnavailable = true;
    disconnect();
    const std::uint64_t attempt = ++m_attempt;
    m_control.asyncAfter(retrySeconds, [this, attempt] {
        if (m_attempt == attempt)
            connect();
    });
}

void PipeWireBridge::setConsumers(int count)
{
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

void PipeWireBridge::convert(const BridgeFrame &frame)
{
    std::optional<BridgeFormat> format;
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(m_pictures->mutex);
        format = m_pictures->format;
        serial = m_pictures->formatSerial;
    }
    if (!format)
        return;
    m_converter->setFormat(*format);
    m_converted.resize(format->frameBytes());
    if (!m_converter->convert(frame, m_converted.data()))
        return;
    {
        std::lock_guard lock(m_pictures->mutex);
        if (m_pictures->formatSerial != serial)
            return;
        // The ready picture and the worker's buffer trade places: no copy.
        m_pictures->ready.swap(m_converted);
        m_pictures->fresh = true;
    }
    std::lock_guard lock(m_sessionMutex);
    if (!m_session || !m_session->stream)
        return;
    pw_thread_loop_lock(m_session->loop);
    if (pw_stream_is_driving(m_session->stream))
        pw_stream_trigger_process(m_session->stream);
    pw_thread_loop_unlock(m_session->loop);
}

} // namespace quorvel
