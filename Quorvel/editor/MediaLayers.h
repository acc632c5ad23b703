#pragma once

#include "Quorvel/editor/MediaServices.h"
#include "Quorvel/model/Layer.h"

#include <QPointF>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class TemplateEdits;
class MediaStore;

// Pictures and videos as new layers fitted to the design canvas, the texts
// and filters of the open panels, and the makers that import a file and
// build its layer. Paths are local file paths; points are in design units.
namespace MediaLayers {

// Fitting: a medium is never enlarged and always fits within 1920 × 1080;
// centred on the canvas, or on the point (unclamped).
double videoScale(const QSizeF &size);
double pictureScale(const QSizeF &size);
LayerFrame place(const QSizeF &size, double scale, const std::optional<QPointF> &point);

// The file's name without its extension.
QString layerName(const QString &path);
// WebM and Matroska are converted; anything else is copied.
bool isConverting(const QString &path);
bool isVideo(const QString &path);
// Only a regular local file is ever read (not a pipe, device or folder).
bool isRegularFile(const QString &path);

// Whole new layers, shown, unturned, opaque, without fades or shadow.
Layer imageLayer(const QString &assetID, const QString &name, const QSize &pixelSize,
                 const std::optional<QPointF> &point);
Layer videoLayer(const QString &assetID, const QString &name, const QSize &size, const std::optional<QPointF> &point);

// The busy texts of a video: while it is added or converted, and the
// percentage of a conversion (the whole part, 42 for 0.427).
QString startText(const QString &name, bool converting);
QString progressText(const QString &name, double progress);

enum class Panel { video, image, media };
QString panelMessage(Panel panel);
// Lower-case extensions the panel allows, pictures before videos.
QStringList panelExtensions(Panel panel);
// The file dialog's filter: the message's kind and every extension in lower
// and upper case (Linux file names are case-sensitive).
QString nameFilter(Panel panel);

// A picture file as a new asset, with the checks every way a picture comes
// in shares (drops, the toolbar, Replace Image…, the background picture): a
// regular file, which the store takes (within the decoder's bounds) and
// which decodes. Throws ImportError with the message to show. On the calling
// (main) thread.
struct ImportedPicture {
    QString assetID;
    QSize pixelSize;
};
ImportedPicture importPicture(const QString &path, MediaStore &store);

// Imports the picture and makes its layer, on the calling (main) thread. A
// file that is no regular file, an import that fails and a picture that
// does not decode add nothing and are reported with an alert.
std::optional<Layer> makeImageLayer(const QString &path, const std::optional<QPointF> &point,
                                    const MediaServices &services);

// Imports or converts the video off the main thread, showing its busy text
// (with the percentage of a conversion), and hands the layer, or none after
// a failure reported with an alert, to `done` on the main thread. Nothing
// is handed over once the model is gone; `done` should hold ids, not
// widgets.
using VideoLayerDone = std::function<void(std::optional<Layer>)>;
void makeVideoLayer(const QString &path, const std::optional<QPointF> &point, TemplateEdits &model,
                    const MediaServices &services, VideoLayerDone done);

} // namespace MediaLayers

} // namespace quorvel
