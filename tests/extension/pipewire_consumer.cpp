// A PipeWire camera consumer for the tests and the benchmark: asks for YUY2
// at 1280 × 720 (or --format YUY2|NV12|BGRx, --size WxH), links itself to the
// camera node through the link factory (as pw-link does, since the tests run
// no session manager) and prints one line per frame:
//   frame <n> <monotonic ns> <centre> <glyph point>
// each point as Y U V (B G R for BGRx). The glyph point is where the
// placeholder card draws its white camera body. Like WebRTC's PipeWire
// camera, it reads the camera node's formats first and keeps only those of
// one fixed size ("offer <format> <W>x<H>", "offers <kept> of <all>"), then
// asks for one of them with a fixed size and rate. It says "camera gone"
// when the node goes, and "state <name>" when its stream's state changes.
// With --stamps it prints "stamp <number> <monotonic ns>" per frame instead,
// the number read from the blocks the delay benchmark draws (FrameStamp.h).

#include "tests/extension/FrameStamp.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The single state object of the program: main creates it on its stack and hands its address to
// the callbacks as their data pointer. The stream is connected without the realtime flag, so its
// callbacks run on the main loop like the others and the fields need no lock.
struct Consumer {
    pw_main_loop *loop = nullptr;
    pw_core *core = nullptr;
    pw_registry *registry = nullptr;
    pw_stream *stream = nullptr;
    pw_proxy *link = nullptr;
    spa_hook registryListener{};
    spa_hook streamListener{};
    spa_hook linkListener{};
    // Set when the camera node is first bound. From then on it also serves as the mark that a
    // camera was found, so a second node of the same name is ignored.
    pw_proxy *cameraProxy = nullptr;
    spa_hook cameraListener{};
    int offersKept = 0;
    int offersAll = 0;
    std::uint32_t wantedFormat = SPA_VIDEO_FORMAT_YUY2;
    // The three ids stay invalid until the registry announces their objects; tryLink waits for
    // both ports.
    std::uint32_t cameraNode = SPA_ID_INVALID;
    std::uint32_t cameraPort = SPA_ID_INVALID;
    std::uint32_t ownPort = SPA_ID_INVALID;
    // Filled by onParamChanged. Its contents mean something only once formatKnown is true, and
    // take drops pictures until then.
    spa_video_info_raw format{};
    bool formatKnown = false;
    // Counts the buffers that held a whole picture, not every buffer dequeued.
    long frames = 0;
    // Zero means no timer: the loop then runs until the stream fails.
    double seconds = 0;
    bool quiet = false;
    bool stamps = false;
};

// The monotonic clock is shared by the processes of one machine, so these times can be set against
// those another process took from it. Two seconds and 5 ns give 2000000005.
std::uint64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000ull + std::uint64_t(ts.tv_nsec);
}

const char *formatName(std::uint32_t format)
{
    switch (format) {
    case SPA_VIDEO_FORMAT_YUY2:
        return "YUY2";
    case SPA_VIDEO_FORMAT_NV12:
        return "NV12";
    case SPA_VIDEO_FORMAT_BGRx:
        return "BGRx";
    default:
        return "other";
    }
}

// The camera's formats as WebRTC's PipeWire camera reads them: an entry whose
// size is a choice instead of one value is dropped.
void onCameraParam(void *data, int, std::uint32_t id, std::uint32_t, std::uint32_t, const spa_pod *param)
{
    auto &c = *static_cast<Consumer *>(data);
    // Other parameters and empty answers are no offers and must not change either count.
    if (id != SPA_PARAM_EnumFormat || !param)
        return;
    // Counted before the checks below, so the total includes the entries that are dropped.
    ++c.offersAll;
    const spa_pod_prop *size = spa_pod_find_prop(param, nullptr, SPA_FORMAT_VIDEO_size);
    const spa_pod_prop *format = spa_pod_find_prop(param, nullptr, SPA_FORMAT_VIDEO_format);
    if (!size || !format)
        return;
    std::uint32_t items = 0;
    std::uint32_t choice = 0;
    // Unwraps a choice into its values and reports its kind; a plain value comes back as one item
    // of kind None. The type is checked before the body is read as a rectangle.
    const spa_pod *value = spa_pod_get_values(&size->value, &items, &choice);
    if (value->type != SPA_TYPE_Rectangle || choice != SPA_CHOICE_None)
        return;
    const auto *rectangle = static_cast<const spa_rectangle *>(SPA_POD_BODY(value));
    // Overwrites items and choice, which is fine here because the size has been judged already. An
    // entry that leaves its pixel format open is dropped too.
    const spa_pod *formatValue = spa_pod_get_values(&format->value, &items, &choice);
    if (formatValue->type != SPA_TYPE_Id || choice != SPA_CHOICE_None)
        return;
    ++c.offersKept;
    std::printf("offer %s %ux%u\n", formatName(*static_cast<const std::uint32_t *>(SPA_POD_BODY(formatValue))),
                rectangle->width, rectangle->height);
    // Stdout is buffered in blocks when it goes to a pipe; without the flush a waiting reader
    // would see the line late.
    std::fflush(stdout);
}

// Answers the sync that onGlobal sends after asking for the formats. The sequence number is not
// compared; instead a done event counts only when a camera is bound and has sent at least one
// format, so a camera without formats prints no summary.
void onCoreDone(void *data, std::uint32_t id, int)
{
    auto &c = *static_cast<Consumer *>(data);
    if (id != PW_ID_CORE || !c.cameraProxy || c.offersAll == 0)
        return;
    std::printf("offers %d of %d\n", c.offersKept, c.offersAll);
    std::fflush(stdout);
}

// Runs after registry events and state changes, and acts on the first call that finds both ports
// known. The link pointer then keeps later calls from making a second link.
void tryLink(Consumer &c)
{
    // Ports named explicitly: the camera's one output port may already feed
    // another consumer, and the factory would not pick a busy port itself.
    if (c.link || c.cameraPort == SPA_ID_INVALID || c.ownPort == SPA_ID_INVALID)
        return;
    const std::uint32_t own = pw_stream_get_node_id(c.stream);
    // Without lingering, the link goes away with this client instead of staying behind in the
    // daemon.
    pw_properties *props = pw_properties_new(PW_KEY_OBJECT_LINGER, "false", nullptr);
    pw_properties_setf(props, PW_KEY_LINK_OUTPUT_NODE, "%u", c.cameraNode);
    pw_properties_setf(props, PW_KEY_LINK_OUTPUT_PORT, "%u", c.cameraPort);
    pw_properties_setf(props, PW_KEY_LINK_INPUT_NODE, "%u", own);
    pw_properties_setf(props, PW_KEY_LINK_INPUT_PORT, "%u", c.ownPort);
    // The dictionary is only lent for this call, so the properties are freed right after it. The
    // line "linked" tells that the request was sent; the stream's state shows what came of it.
    c.link = static_cast<pw_proxy *>(
        pw_core_create_object(c.core, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &props->dict, 0));
    pw_properties_free(props);
    std::puts("linked");
    std::fflush(stdout);
}

// The registry reports the objects that already exist and then each new one, so the consumer may
// start before or after the camera. A node is bound and asked for its formats, a port only has its
// id noted.
void onGlobal(void *data, std::uint32_t id, std::uint32_t, const char *type, std::uint32_t, const spa_dict *props)
{
    auto &c = *static_cast<Consumer *>(data);
    if (!props)
        return;
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
        const char *name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
        if (name && std::strcmp(name, "quorvel-camera") == 0 && !c.cameraProxy) {
            c.cameraNode = id;
            // The listener keeps a pointer to this table, so it must outlive the call; hence
            // static. Starting from an all-zero table leaves the unused callbacks null.
            static const pw_node_events nodeEvents = [] {
                pw_node_events events{};
                events.version = PW_VERSION_NODE_EVENTS;
                events.param = onCameraParam;
                return events;
            }();
            c.cameraProxy
                = static_cast<pw_proxy *>(pw_registry_bind(c.registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
            pw_proxy_add_object_listener(c.cameraProxy, &c.cameraListener, &nodeEvents, &c);
            // Asks for all formats from index 0 without a filter; each one arrives in
            // onCameraParam.
            pw_node_enum_params(reinterpret_cast<pw_node *>(c.cameraProxy), 0, SPA_PARAM_EnumFormat, 0, UINT32_MAX,
                                nullptr);
            // Must follow the request above: the daemon handles messages in order, so the done
            // event comes after the formats and marks the end of the list.
            pw_core_sync(c.core, PW_ID_CORE, 0);
        }
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) {
        const char *node = spa_dict_lookup(props, PW_KEY_NODE_ID);
        const char *direction = spa_dict_lookup(props, PW_KEY_PORT_DIRECTION);
        if (!node || !direction)
            return;
        // A port names its node by an id written as text. The camera's output and this stream's
        // input are kept; ports of other nodes match neither test.
        const auto owner = std::uint32_t(std::strtoul(node, nullptr, 10));
        if (owner == c.cameraNode && std::strcmp(direction, "out") == 0)
            c.cameraPort = id;
        else if (owner == pw_stream_get_node_id(c.stream) && std::strcmp(direction, "in") == 0)
            c.ownPort = id;
    }
    tryLink(c);
}

// Only reports the loss. The ids and the proxy stay set and the loop goes on, so a camera that
// appears later is not bound.
void onGlobalRemove(void *data, std::uint32_t id)
{
    auto &c = *static_cast<Consumer *>(data);
    if (id != c.cameraNode)
        return;
    std::puts("camera gone");
    std::fflush(stdout);
}

void onStateChanged(void *data, pw_stream_state, pw_stream_state state, const char *error)
{
    auto &c = *static_cast<Consumer *>(data);
    if (!c.quiet) {
        std::printf("state %s\n", pw_stream_state_as_string(state));
        std::fflush(stdout);
    }
    // Printed even when quiet, as it ends the run: the loop returns and main still prints its
    // "done" line and cleans up.
    if (state == PW_STREAM_STATE_ERROR) {
        std::printf("error %s\n", error ? error : "");
        pw_main_loop_quit(c.loop);
        return;
    }
    tryLink(c);
}

void onParamChanged(void *data, std::uint32_t id, const spa_pod *param)
{
    auto &c = *static_cast<Consumer *>(data);
    // A null param means the format was cleared; the last one parsed is then kept.
    if (id != SPA_PARAM_Format || !param)
        return;
    if (spa_format_video_raw_parse(param, &c.format) < 0)
        return;
    c.formatKnown = true;
    std::printf("format %u %u %s\n", c.format.size.width, c.format.size.height, formatName(c.format.format));
    std::fflush(stdout);
}

void take(Consumer &c, pw_buffer *buffer);

// Reads one point in the channel order of the format: Y U V, or B G R for BGRx. The point must lie
// inside the picture, since nothing here checks it.
void sample(const Consumer &c, const std::uint8_t *pixels, int stride, int x, int y, int out[3])
{
    const int width = int(c.format.size.width);
    const int height = int(c.format.size.height);
    const std::uint8_t *row = pixels + std::size_t(y) * std::size_t(stride);
    switch (c.format.format) {
    case SPA_VIDEO_FORMAT_NV12: {
        // The chroma plane follows the luma plane with the same stride, one U V pair for each 2 ×
        // 2 pixels. At 1280 × 720 with stride 1280, point (640, 360) has its luma at byte 461440
        // and its U at 921600 + 180 × 1280 + 640 = 1152640, with V right after it.
        const std::uint8_t *chroma
            = pixels + std::size_t(stride) * std::size_t(height) + std::size_t(y / 2) * std::size_t(stride);
        out[0] = row[x];
        out[1] = chroma[(x / 2) * 2];
        out[2] = chroma[(x / 2) * 2 + 1];
        break;
    }
    case SPA_VIDEO_FORMAT_BGRx:
        for (int i = 0; i < 3; ++i)
            out[i] = row[std::size_t(x) * 4 + std::size_t(i)];
        break;
    default: {
        // Two pixels share four bytes, Y U Y V. For x = 641 the pair starts at byte 1280 of the
        // row, and the odd column takes its luma from byte 1282.
        const std::uint8_t *pair = row + std::size_t(x / 2) * 4;
        out[0] = x % 2 == 0 ? pair[0] : pair[2];
        out[1] = pair[1];
        out[2] = pair[3];
        break;
    }
    }
    (void)width;
}

// Bytes a picture of the negotiated format fills, its stride given.
std::size_t pictureBytes(const Consumer &c, int stride)
{
    // NV12 adds half a plane of chroma: 1280 × 720 with stride 1280 needs 921600 + 460800 =
    // 1382400 bytes. YUY2 with stride 2560 needs 1843200.
    const std::size_t plane = std::size_t(stride) * c.format.size.height;
    return c.format.format == SPA_VIDEO_FORMAT_NV12 ? plane + plane / 2 : plane;
}

void onProcess(void *data)
{
    auto &c = *static_cast<Consumer *>(data);
    // Every buffer that waits is a frame; a late call may find more than one.
    while (pw_buffer *buffer = pw_stream_dequeue_buffer(c.stream))
        take(c, buffer);
}

// Each path has to queue the buffer back, the early return for stamps included; the pool is
// finite, and a stream whose buffers are kept runs dry.
void take(Consumer &c, pw_buffer *buffer)
{
    const spa_data &d = buffer->buffer->datas[0];
    const int width = int(c.format.size.width);
    const int height = int(c.format.size.height);
    // Bytes per pixel in the first plane, needed only for the stride of tightly packed rows when
    // the chunk names none: 1280 × 2 = 2560 for YUY2.
    const int bytesPerPixel = c.format.format == SPA_VIDEO_FORMAT_BGRx ? 4
        : c.format.format == SPA_VIDEO_FORMAT_NV12                     ? 1
                                                                       : 2;
    const int stride = d.chunk->stride > 0 ? d.chunk->stride : width * bytesPerPixel;
    // Before a format is agreed, or with a buffer that is unmapped or too short for a whole
    // picture, nothing is read or counted.
    if (c.formatKnown && d.data && d.chunk->size >= pictureBytes(c, stride)) {
        const auto *pixels = static_cast<const std::uint8_t *>(d.data) + d.chunk->offset;
        int centre[3];
        int glyph[3];
        ++c.frames;
        if (c.stamps) {
            // Luma, or green for BGRx, tells a block's bit.
            const int channel = c.format.format == SPA_VIDEO_FORMAT_BGRx ? 1 : 0;
            // The points read asks for are scaled to the negotiated size: at 1280 × 720 the first
            // block's centre is (64, 64). A block that is neither dark nor light makes the number
            // -1, which is printed like any other.
            const auto number = quorvel::FrameStamp::read(width, height, [&](int x, int y) {
                int value[3];
                sample(c, pixels, stride, x, y, value);
                return value[channel];
            });
            std::printf("stamp %ld %llu\n", number, static_cast<unsigned long long>(nowNs()));
            std::fflush(stdout);
            pw_stream_queue_buffer(c.stream, buffer);
            return;
        }
        sample(c, pixels, stride, width / 2, height / 2, centre);
        // The glyph point is given on a 2560 × 1440 picture and scaled down: (620, 300) at 1280 ×
        // 720.
        sample(c, pixels, stride, width * 1240 / 2560, height * 600 / 1440, glyph);
        if (!c.quiet)
            std::printf("frame %ld %llu %d %d %d %d %d %d\n", c.frames, static_cast<unsigned long long>(nowNs()),
                        centre[0], centre[1], centre[2], glyph[0], glyph[1], glyph[2]);
        std::fflush(stdout);
    }
    pw_stream_queue_buffer(c.stream, buffer);
}

void onTimeout(void *data, std::uint64_t)
{
    pw_main_loop_quit(static_cast<Consumer *>(data)->loop);
}

} // namespace

int main(int argc, char **argv)
{
    Consumer c;
    spa_rectangle size{1280, 720};
    // Unknown options are skipped, and so is an option whose value is missing at the end of the
    // line. Taking a value advances i, so the value is not read as an option itself.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quiet") == 0)
            c.quiet = true;
        else if (std::strcmp(argv[i], "--stamps") == 0)
            c.stamps = c.quiet = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            c.seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
            std::sscanf(argv[++i], "%ux%u", &size.width, &size.height);
        else if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc) {
            const char *name = argv[++i];
            c.wantedFormat = std::strcmp(name, "NV12") == 0 ? SPA_VIDEO_FORMAT_NV12
                : std::strcmp(name, "BGRx") == 0            ? SPA_VIDEO_FORMAT_BGRx
                                                            : SPA_VIDEO_FORMAT_YUY2;
        }
    }
    pw_init(&argc, &argv);
    c.loop = pw_main_loop_new(nullptr);
    pw_context *context = pw_context_new(pw_main_loop_get_loop(c.loop), nullptr, 0);
    c.core = pw_context_connect(context, nullptr, 0);
    // Exit code 2 and this line let a caller tell a missing daemon from a finished run, which
    // returns 0.
    if (!c.core) {
        std::puts("no daemon");
        return 2;
    }
    // This table and the two below live on main's stack. The listeners point to them, which holds
    // because main does not return before the loop has ended and the objects are destroyed.
    pw_registry_events registryEvents{};
    registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
    registryEvents.global = onGlobal;
    registryEvents.global_remove = onGlobalRemove;
    c.registry = pw_core_get_registry(c.core, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(c.registry, &c.registryListener, &registryEvents, &c);
    pw_core_events coreEvents{};
    coreEvents.version = PW_VERSION_CORE_EVENTS;
    coreEvents.done = onCoreDone;
    spa_hook coreListener{};
    pw_core_add_listener(c.core, &coreListener, &coreEvents, &c);

    pw_stream_events streamEvents{};
    streamEvents.version = PW_VERSION_STREAM_EVENTS;
    streamEvents.state_changed = onStateChanged;
    streamEvents.param_changed = onParamChanged;
    streamEvents.process = onProcess;
    c.stream = pw_stream_new(c.core, "quorvel-test-consumer",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                               PW_KEY_MEDIA_ROLE, "Camera", nullptr));
    // Added before the stream connects, so that its first state change is reported too.
    pw_stream_add_listener(c.stream, &c.streamListener, &streamEvents, &c);
    // The format is built inside this array and params points into it, so both must last until
    // pw_stream_connect has returned.
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    // A fixed size and rate, as WebRTC asks for the capability it chose.
    spa_fraction rate{30, 1};
    const spa_pod *params[1];
    params[0] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(c.wantedFormat),
        SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
    // No autoconnect flag is given, so the stream waits for the link tryLink makes. Mapping the
    // buffers is what gives take a data pointer to read through.
    pw_stream_connect(c.stream, PW_DIRECTION_INPUT, PW_ID_ANY, pw_stream_flags(PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    if (c.seconds > 0) {
        spa_source *timer = pw_loop_add_timer(pw_main_loop_get_loop(c.loop), onTimeout, &c);
        // Splits the seconds into whole and nanosecond parts: 2.5 becomes 2 s and 500000000 ns.
        // With no interval the timer fires once.
        timespec value{time_t(c.seconds), long((c.seconds - double(time_t(c.seconds))) * 1e9)};
        pw_loop_update_timer(pw_main_loop_get_loop(c.loop), timer, &value, nullptr, false);
    }
    // Blocks until onTimeout or a stream error quits the loop; the callbacks run in here.
    pw_main_loop_run(c.loop);
    std::printf("done %ld\n", c.frames);
    std::fflush(stdout);
    // Taken down in the reverse order of dependence: proxies and stream before the core they talk
    // through, the core before its context, the context before the loop it runs on.
    if (c.link)
        pw_proxy_destroy(c.link);
    if (c.cameraProxy)
        pw_proxy_destroy(c.cameraProxy);
    pw_stream_destroy(c.stream);
    pw_proxy_destroy(reinterpret_cast<pw_proxy *>(c.registry));
    pw_core_disconnect(c.core);
    pw_context_destroy(context);
    pw_main_loop_destroy(c.loop);
    pw_deinit();
    return 0;
}
