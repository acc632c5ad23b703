/*
 * Brings one picture or video of a pack into the asset store and remembers the outcome in the
 * run's MediaState. importMedia asks the cache and the list of failures first, then takes one of
 * three ways: video import, a new PNG of the cropped part, or plain picture import. Each new asset
 * passes through keep, so it is held and listed in written, and discard undoes this when the asset
 * proves unusable. An ImportError ends as one line of problems and a remembered failure.
 */
#include "Quorvel/importer/PackImporter.h"

#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/PackAssetStore.h"
#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/FileExtensions.h"
#include "Quorvel/store/ImageDecoder.h"

#include <QFileInfo>

#include <cmath>

namespace quorvel {

namespace {

// Seventeen significant digits tell any two different doubles apart, so crops that differ slightly
// don't share a media key.
QString number(double value)
{
    return QString::number(value, 'g', 17);
}

} // namespace

// Without a crop the key ends in the bar, as in "a.png|"; a crop gives "a.png|0,0,100,50".
QString PackImporter::mediaKey(const QString &path, const std::optional<QRectF> &crop)
{
    QString key = path + QLatin1Char('|');
    if (crop)
        key += QStringList{number(crop->x()), number(crop->y()), number(crop->width()), number(crop->height())}.join(
            QLatin1Char(','));
    return key;
}

std::optional<QImage> PackImporter::croppedPicture(const QString &path, const QRectF &crop)
{
    if (!std::isfinite(crop.x()) || !std::isfinite(crop.y()) || !std::isfinite(crop.width())
        || !std::isfinite(crop.height()))
        return std::nullopt;
    ImageDecoder decoder(path);
    if (decoder.frameCount() != 1)
        return std::nullopt;
    const auto frame = decoder.frame(0);
    if (!frame || frame->image.isNull())
        return std::nullopt;
    const QImage &picture = frame->image;

    // Cut to the picture first: outside it there is nothing to keep (a plain
    // copy would pad it with transparency), and the numbers stay small.
    const QRectF wanted = crop.normalized();
    const double left = std::max(wanted.left(), 0.0), top = std::max(wanted.top(), 0.0);
    const double right = std::min(wanted.right(), double(picture.width()));
    const double bottom = std::min(wanted.bottom(), double(picture.height()));
    if (!(right > left) || !(bottom > top))
        return std::nullopt;
    // Edges from 10.4 to 20.2 give x = 10 and a width of 21 - 10 = 11. The right and bottom edges
    // were cut to whole picture sizes, so rounding up can't pass them.
    const int x = int(std::floor(left)), y = int(std::floor(top));
    const QRect pixels(x, y, int(std::ceil(right)) - x, int(std::ceil(bottom)) - y);
    return picture.copy(pixels);
}

void PackImporter::keep(const QString &assetID, MediaState &media)
{
    m_store.holdAsset(assetID);
    media.written << assetID;
}

// Expects an asset that went through keep, whose hold and entry in written it takes back.
void PackImporter::discard(const QString &assetID, MediaState &media)
{
    m_store.removeAsset(assetID);
    m_store.releaseAsset(assetID);
    media.written.removeAll(assetID);
}

std::optional<PackImporter::Media> PackImporter::importMedia(const QString &path, const std::optional<QRectF> &crop,
                                                             bool loop, QStringList &problems, MediaState &media,
                                                             const CancellationToken *cancel)
{
    const QString key = mediaKey(path, crop);
    // The key leaves out the loop flag, so the flag is set on the copy and the cached entry stays
    // as it was.
    if (const auto cached = media.cache.constFind(key); cached != media.cache.cend()) {
        Media result = *cached;
        // One asset serves looping and non-looping items alike.
        if (auto *video = std::get_if<VideoContent>(&result.content))
            video->loop = loop;
        return result;
    }
    if (media.failed.contains(key))
        return std::nullopt;

    // Marks the key as failed along with the message, so later items with the same file and crop
    // give nothing without repeating the problem line.
    const auto fail = [&](const QString &message) -> std::optional<Media> {
        media.failed.insert(key);
        problems << message;
        return std::nullopt;
    };

    try {
        const QString extension = QFileInfo(path).suffix().toLower();
        if (videoExtensions().contains(extension)) {
            const ImportedVideo video = m_store.importVideo(path, [cancel] { return cancel && cancel->isCancelled(); });
            keep(video.assetID, media);
            if (extension == QLatin1String("webm") || extension == QLatin1String("mkv"))
                ++media.converted;
            const Media made{VideoContent{video.assetID, ImageFit::stretch, 0, loop}, QSizeF(video.size)};
            media.cache.insert(key, made);
            return made;
        }

        if (crop) {
            if (const auto picture = croppedPicture(path, *crop)) {
                const QString assetID = m_store.newAssetID(QStringLiteral("png"));
                // Held before the file is written, so the asset is already in the run's keeping
                // when it appears; a failed write discards it and passes the error on.
                keep(assetID, media);
                try {
                    m_store.writePNG(*picture, assetID);
                } catch (...) {
                    discard(assetID, media);
                    throw;
                }
                const Media made{ImageContent{assetID, ImageFit::stretch, 0}, QSizeF(picture->size())};
                media.cache.insert(key, made);
                return made;
            }
        }

        // Also reached with a crop when croppedPicture gave nothing, as for an animated picture:
        // the whole file is then imported and cached under the key with the crop.
        const QString assetID = m_store.importImage(path);
        keep(assetID, media);
        const QSize size = m_store.image(assetID).size();
        if (size.isEmpty()) {
            // Copied but undecodable: no layer could ever show it.
            discard(assetID, media);
            return fail(QStringLiteral("The file “%1” couldn't be opened because it isn't a picture that Quorvel "
                                       "can read.")
                            .arg(QFileInfo(path).fileName()));
        }
        const Media made{ImageContent{assetID, ImageFit::stretch, 0}, QSizeF(size)};
        media.cache.insert(key, made);
        return made;
    } catch (const ImportError &error) {
        return fail(error.message());
    }
}

} // namespace quorvel
