#include "Quorvel/importer/PackItem.h"

#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/PackFileBytes.h"
#include "Quorvel/media/MediaLimits.h"
#include "Quorvel/media/WebMParser.h"
#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/ImageDecoder.h"
#include "Quorvel/store/VideoProbe.h"
#include "platform/files/FileStatus.h"

#include <QFileInfo>

namespace quorvel {

namespace {

// Only regular files are opened: a FIFO or a device named in a pack would
// block the probe or never end.
bool isRegularFile(const QString &path)
{
    return files::fileKindFollowingLinks(path) == files::FileKind::regular;
}

// The first video track's declared size, when the bytes hold one at least a
// pixel wide.
std::optional<QSizeF> webMSize(const QByteArray &bytes, const QString &name)
{
    try {
        const auto movie = WebMParser::parse(
            std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())), name);
        if (movie.width < 1)
            return std::nullopt;
        return QSizeF(double(movie.width), double(movie.height));
    } catch (const ImportError &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<QSizeF> PackItem::probeImageSize(const QString &path)
{
    if (!isRegularFile(path))
        return std::nullopt;
    ImageDecoder decoder(path);
    if (decoder.frameCount() < 1 || !decoder.fitsBounds())
        return std::nullopt;
    const QSize size = decoder.storedSize();
    if (size.width() < 1 || size.height() < 1)
        return std::nullopt;
    return QSizeF(size);
}

std::optional<QSizeF> PackItem::probeVideoSize(const QString &path)
{
    if (!isRegularFile(path))
        return std::nullopt;
    const QFileInfo info(path);
    const QString extension = info.suffix().toLower();
    if (extension == QLatin1String("webm") || extension == QLatin1String("mkv")) {
        // The tracks come first in nearly every file, so the start usually
        // answers; a start whose size is incomplete sends us to the whole file.
        const PackFileBytes start = PackFileBytes::readStart(path, ImportLimits::videoProbePrefixBytes);
        if (!start.isRead())
            return std::nullopt;
        const auto size = webMSize(start.bytes, info.fileName());
        if ((size && size->height() >= 1) || start.bytes.size() < ImportLimits::videoProbePrefixBytes)
            return size;
        const PackFileBytes whole = PackFileBytes::read(path, MediaLimits::maxFileBytes);
        if (!whole.isRead())
            return std::nullopt;
        return webMSize(whole.bytes, info.fileName());
    }
    try {
        const QSize size = VideoProbe::displaySize(path);
        return QSizeF(size);
    } catch (const ImportError &) {
        return std::nullopt;
    }
}

} // namespace quorvel
