/*
 * Opens a HEIF file held in memory and decodes its top-level images one at a time into QImages.
 * The constructor parses the container once; frameSize and decode then look up a fresh handle for
 * each call. A failure shows as an invalid reader, an empty size or a null image, never as an
 * exception from this code.
 */
#include "Quorvel/store/HeifReader.h"

#include <libheif/heif.h>

#include <vector>

namespace quorvel {

namespace {

std::vector<heif_item_id> topLevelIDs(heif_context *context)
{
    const int count = heif_context_get_number_of_top_level_images(context);
    std::vector<heif_item_id> ids(size_t(std::max(count, 0)));
    if (count > 0)
        heif_context_get_list_of_top_level_image_IDs(context, ids.data(), count);
    return ids;
}

struct HandleDeleter {
    void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image *i) const { heif_image_release(i); }
};
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;

// Gives an empty handle for an index out of range or an image libheif can't open, so callers need
// a single check.
Handle handleAt(heif_context *context, int index)
{
    const auto ids = topLevelIDs(context);
    if (index < 0 || size_t(index) >= ids.size())
        return {};
    heif_image_handle *handle = nullptr;
    if (heif_context_get_image_handle(context, ids[size_t(index)], &handle).code != heif_error_Ok)
        return {};
    return Handle(handle);
}

} // namespace

bool HeifReader::mayBeHeif(const QByteArray &head)
{
    const auto result = heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size()));
    return result == heif_filetype_yes_supported || result == heif_filetype_maybe;
}

HeifReader::HeifReader(const QByteArray &data, int maxSide) : m_data(data), m_maxSide(maxSide)
{
    // Loads libheif's decoder plugins once for the process.
    static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
    Q_UNUSED(initialised);
    heif_context *context = heif_context_alloc();
    if (!context)
        return;
    heif_context_set_maximum_image_size_limit(context, maxSide);
    // The context points into m_data, so m_data must stay unchanged while the context lives. The
    // destructor's body frees the context before the members are destroyed.
    if (heif_context_read_from_memory_without_copy(context, m_data.constData(), size_t(m_data.size()), nullptr).code
        != heif_error_Ok) {
        heif_context_free(context);
        return;
    }
    // Set only after a successful read, so isValid is false and the frame count stays 0 on each
    // earlier return.
    m_context = context;
    m_count = int(topLevelIDs(context).size());
}

HeifReader::~HeifReader()
{
    if (m_context)
        heif_context_free(m_context);
}

QSize HeifReader::frameSize(int index) const
{
    if (!m_context)
        return {};
    const Handle handle = handleAt(m_context, index);
    if (!handle)
        return {};
    return QSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
}

QImage HeifReader::decode(int index) const
{
    if (!m_context)
        return {};
    const Handle handle = handleAt(m_context, index);
    if (!handle)
        return {};
    const int w = heif_image_handle_get_width(handle.get()), h = heif_image_handle_get_height(handle.get());
    // Checked before decoding, so an oversized picture is refused before its pixels are unpacked.
    if (w <= 0 || h <= 0 || w > m_maxSide || h > m_maxSide)
        return {};
    heif_image *raw = nullptr;
    if (heif_decode_image(handle.get(), &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, ImageDeleter> image(raw);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The size is taken from the decoded plane, not from the handle, so that it matches the buffer
    // the view reads. Rows may be padded, which is why the stride is passed on as well.
    const int pw = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int ph = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || pw <= 0 || ph <= 0)
        return {};
    const QImage view(plane, pw, ph, stride, QImage::Format_RGBA8888);
    // The view only borrows libheif's buffer, which is released on return. Converting to a
    // different format makes a copy that owns its pixels, so the result stays valid.
    return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace quorvel
