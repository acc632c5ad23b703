/*
 * Turns a scanned pack into templates. The entry point run installs the pack's fonts and then
 * takes one of two paths, loose files or chosen scenes, which add templates and problems to a
 * shared ImportResult and note stored media in a shared MediaState. Cancelling and failing both
 * travel as exceptions up to run, which then takes back the stored media and returns no templates.
 * After a successful run the result still holds its assets until releaseAssets or discardAssets
 * ends that.
 */
#include "Quorvel/importer/PackImporter.h"

#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/PackAssetStore.h"
#include "Quorvel/importer/PackNames.h"
#include "Quorvel/importer/PackScan.h"
#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/FontFamilyCache.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <new>

namespace quorvel {

namespace {

constexpr double designWidth = 1920;
constexpr double designHeight = 1080;

void report(const PackImporter::Progress &progress, const QString &line, double fraction)
{
    if (progress)
        progress(line, fraction);
}

// Whether a frame shares some of the design canvas grown by 4 on each side.
// A frame without width or height inside it counts, one that only touches
// its edge does not; a frame that is not a number never does.
bool meetsCanvas(const LayerFrame &frame)
{
    return frame.x < designWidth + 4 && frame.x + frame.width > -4 && frame.y < designHeight + 4
        && frame.y + frame.height > -4;
}

void scaleText(PackItem &item, double factor)
{
    if (auto *text = std::get_if<PackItem::Text>(&item.kind)) {
        text->content.style.fontSize *= factor;
        text->content.style.stroke.width *= factor;
    }
}

Layer newLayer(const QString &name, LayerContent content, const LayerFrame &frame)
{
    // Opacity 1, no fades and the default (switched off) shadow come with a
    // new layer.
    return Layer(name, std::move(content), frame);
}

// What a stopped run tells about the error that stopped it.
QString stoppedLine(const QString &reason)
{
    return QStringLiteral("The import stopped because of an unexpected error (%1), so nothing was imported.")
        .arg(reason);
}

} // namespace

// Enlarges the whole scene about the camera until the camera covers the design canvas. A 480 × 270
// camera centred at (1600, 900) needs a factor of 4, so an item at (1600, 800) lands at (960,
// 140), provided maxWebcamFillFactor allows 4.
QList<PackItem> PackImporter::fillWithWebcam(QList<PackItem> items, const PackItem &camera)
{
    const double cw = camera.size.width(), ch = camera.size.height();
    // Written as a negation so that a size that is not a number also leaves the items alone, and
    // no division by a tiny or zero side follows.
    if (!(cw > 1) || !(ch > 1))
        return items;
    const double factor = std::min(std::max(designWidth / cw, designHeight / ch), ImportLimits::maxWebcamFillFactor);
    const QPointF centre = camera.center;
    for (PackItem &item : items) {
        item.center = QPointF((item.center.x() - centre.x()) * factor + designWidth / 2,
                              (item.center.y() - centre.y()) * factor + designHeight / 2);
        item.size *= factor;
        scaleText(item, factor);
    }
    return items;
}

QStringList PackImporter::installFonts(const QStringList &fonts, const CancellationToken &cancel)
{
    QStringList installed;
    // Replaced whole from this thread; receivers elsewhere get the change
    // signal queued, so nothing waits for the main thread. The list follows
    // whatever was installed, also when the run is cancelled halfway.
    const auto refresh = [&] {
        if (m_fontFamilies && !installed.isEmpty())
            m_fontFamilies->refresh();
    };
    try {
        for (const QString &font : fonts) {
            cancel.throwIfCancelled();
            if (m_store.installFont(font))
                installed << QFileInfo(font).completeBaseName();
        }
    } catch (...) {
        refresh();
        throw;
    }
    refresh();
    return installed;
}

// Each chosen scene becomes at most one template. Positions and sizes are scaled first, the
// optional webcam fill works on the scaled items, and each item then becomes a layer.
void PackImporter::importScenes(const PackScan &scan, const QSet<QUuid> &sceneIDs, bool fillWithWebcam,
                                double canvasWidth, const Progress &progress, const CancellationToken &cancel,
                                ImportResult &result, MediaState &media)
{
    QList<const PackScene *> chosen;
    qsizetype total = 0;
    for (const PackScene &scene : scan.scenes) {
        if (sceneIDs.contains(scene.id)) {
            chosen << &scene;
            total += scene.items.size();
        }
    }
    // Brings pack pixels to the 1920 wide design canvas, with the same factor for both directions:
    // a 1280 wide pack gives 1.5. A width that is not finite gives a factor of 1, and widths below
    // 1 count as 1.
    const double scale = designWidth / (std::isfinite(canvasWidth) ? std::max(1.0, canvasWidth) : designWidth);
    qsizetype handled = 0;
    for (const PackScene *scene : chosen) {
        QList<PackItem> items = scene->items;
        for (PackItem &item : items) {
            // Font size and stroke width are left out here and scaled when the layer's content is
            // made, so the pack scale reaches them once.
            item.center *= scale;
            item.size *= scale;
        }
        if (fillWithWebcam) {
            const auto camera = std::find_if(items.cbegin(), items.cend(), [](const PackItem &item) {
                return item.visible && std::holds_alternative<PackItem::Camera>(item.kind);
            });
            if (camera != items.cend())
                items = PackImporter::fillWithWebcam(items, *camera);
        }

        Template made(scene->name);
        for (const PackItem &item : items) {
            cancel.throwIfCancelled();
            report(progress, QStringLiteral("Importing “%1” – %2").arg(scene->name, item.name),
                   double(handled + 1) / double(std::max<qsizetype>(1, total)));
            ++handled;

            // Items are placed by centre, layers by top left corner: centre (960, 540) and size
            // 400 × 200 give x 760 and y 440.
            const LayerFrame frame{item.center.x() - item.size.width() / 2, item.center.y() - item.size.height() / 2,
                                   item.size.width(), item.size.height()};
            if (!meetsCanvas(frame))
                continue;
            // Stays empty when importMedia gives nothing; the item is then passed over and the
            // scene goes on without it.
            std::optional<LayerContent> content;
            if (const auto *image = std::get_if<PackItem::Image>(&item.kind)) {
                if (const auto imported = importMedia(image->file, item.crop, true, result.problems, media, &cancel))
                    content = imported->content;
            } else if (const auto *video = std::get_if<PackItem::Video>(&item.kind)) {
                if (const auto imported
                    = importMedia(video->file, std::nullopt, video->loop, result.problems, media, &cancel))
                    content = imported->content;
            } else if (const auto *text = std::get_if<PackItem::Text>(&item.kind)) {
                // A webcam fill has already multiplied the item's own copy, so both factors apply:
                // size 48 with a fill of 4 and a scale of 1.5 ends at 288.
                TextContent scaled = text->content;
                scaled.style.fontSize *= scale;
                scaled.style.stroke.width *= scale;
                content = scaled;
            } else if (const auto *colour = std::get_if<PackItem::Color>(&item.kind)) {
                content = ShapeContent{ShapeType::rectangle, 0, Fill::solid(colour->color), Stroke{}};
            } else {
                // Camera is the one kind left here; a kind added to PackItem::Kind would also end
                // up as a camera unless it gets a branch above.
                content = CameraContent{ImageFit::fill, ShapeType::rectangle, 0, Stroke{false, RGBA{1, 1, 1, 1}, 6}};
            }
            if (!content)
                continue;
            Layer layer = newLayer(item.name, std::move(*content), frame);
            layer.rotation = item.rotation;
            layer.isHidden = !item.visible;
            made.layers << std::move(layer);
        }
        if (!made.layers.isEmpty())
            result.templates << std::move(made);
    }
}

void PackImporter::importFiles(const PackScan &scan, const QSet<QString> &files, bool combineFiles,
                               const Progress &progress, const CancellationToken &cancel, ImportResult &result,
                               MediaState &media)
{
    // Goes through looseFiles rather than the set, because a QSet has no order and names unknown
    // to the scan are to be ignored.
    QStringList chosen;
    for (const QString &file : scan.looseFiles) {
        if (files.contains(file))
            chosen << file;
    }
    const qsizetype count = chosen.size();
    QList<Layer> collected;
    for (qsizetype i = 0; i < count; ++i) {
        cancel.throwIfCancelled();
        const QFileInfo info(chosen[i]);
        report(progress,
               QStringLiteral("Importing “%1” (%2 of %3)")
                   .arg(PackNames::shown(info.fileName()), QString::number(i + 1), QString::number(count)),
               double(i) / double(count));
        const auto imported = importMedia(chosen[i], std::nullopt, true, result.problems, media, &cancel);
        if (!imported)
            continue;
        const double w = imported->size.width(), h = imported->size.height();
        LayerFrame frame;
        // Near 16:9 and at least 1200 wide fills the canvas: 1920 × 1088 has a ratio of about
        // 1.765, within 0.02 of 1.778. A 1024 × 576 file has the right ratio but is too narrow.
        if (std::abs(w / std::max(1.0, h) - 16.0 / 9.0) < 0.02 && w >= 1200) {
            frame = LayerFrame{0, 0, designWidth, designHeight};
        } else {
            // Never enlarged; bottom left, 60 from the left and bottom edges.
            const double k = std::min(900 / h, std::min(1600 / w, 1.0));
            // The bottom edge sits at 1080 - 60 = 1020. A 3000 × 2000 picture gets k = 0.45, hence
            // 1350 × 900 at (60, 120).
            frame = LayerFrame{60, 1020 - h * k, w * k, h * k};
        }
        Layer layer = newLayer(PackNames::shown(info.completeBaseName()), imported->content, frame);
        if (combineFiles) {
            collected << std::move(layer);
        } else {
            Template made(layer.name);
            made.layers << std::move(layer);
            result.templates << std::move(made);
        }
    }
    if (!combineFiles || collected.isEmpty())
        return;
    // Largest first, which the hiding below relies on, as it spares index 0; equal areas keep the
    // scan's order. Widths from 1900 up come from the full canvas frame alone, since the other
    // frames are at most 1600 wide.
    std::stable_sort(collected.begin(), collected.end(), [](const Layer &a, const Layer &b) {
        return a.frame.width * a.frame.height > b.frame.width * b.frame.height;
    });
    // Of several full-width pictures only the largest stays visible.
    for (qsizetype i = 1; i < collected.size(); ++i)
        collected[i].isHidden = collected[i].frame.width >= 1900;
    Template made(scan.name);
    made.layers = std::move(collected);
    result.templates << std::move(made);
}

ImportResult PackImporter::run(const PackScan &scan, const QSet<QUuid> &sceneIDs, const QSet<QString> &files,
                               bool fillWithWebcam, bool combineFiles, const Progress &progress, double canvasWidth,
                               const CancellationToken &cancel)
{
    // result and media are declared outside the try block, so what was stored before an exception
    // is still known to the clean-up.
    ImportResult result;
    MediaState media;
    std::optional<QString> stopped;
    // The handlers go from special to general: bad_alloc derives from std::exception and would
    // otherwise get the general text.
    try {
        result.fontsInstalled = installFonts(scan.fonts, cancel);
        if (scan.format == PackScan::Format::files)
            importFiles(scan, files, combineFiles, progress, cancel, result, media);
        else
            importScenes(scan, sceneIDs, fillWithWebcam, canvasWidth, progress, cancel, result, media);
    } catch (const ImportCancelled &) {
        result.cancelled = true;
    } catch (const ImportError &error) {
        stopped = error.message() + QStringLiteral(" The import stopped, so nothing was imported.");
    } catch (const std::bad_alloc &) {
        stopped = stoppedLine(QStringLiteral("not enough memory"));
    } catch (const std::exception &error) {
        stopped = stoppedLine(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        stopped = stoppedLine(QStringLiteral("unknown cause"));
    }

    result.videosConverted = media.converted;
    if (result.cancelled || stopped) {
        // Nothing half-imported: templates that are not returned must not
        // leave their pictures and videos behind.
        for (const QString &asset : std::as_const(media.written)) {
            m_store.removeAsset(asset);
            m_store.releaseAsset(asset);
        }
        result.templates.clear();
        result.videosConverted = 0;
        if (stopped)
            result.problems << *stopped;
    } else {
        // The holds pass to the caller, who has to end them with releaseAssets or discardAssets.
        result.heldAssets = media.written;
    }
    // Comes after cancelled and failed runs too, so receivers must look at the result for the
    // outcome.
    report(progress, QStringLiteral("Done"), 1);
    return result;
}

// Ends the holds but leaves the assets in the store. The cleared list makes a second call, or a
// later discardAssets, do nothing.
void PackImporter::releaseAssets(ImportResult &result)
{
    for (const QString &asset : std::as_const(result.heldAssets))
        m_store.releaseAsset(asset);
    result.heldAssets.clear();
}

void PackImporter::discardAssets(ImportResult &result)
{
    for (const QString &asset : std::as_const(result.heldAssets)) {
        m_store.removeAsset(asset);
        m_store.releaseAsset(asset);
    }
    result.heldAssets.clear();
}

} // namespace quorvel
