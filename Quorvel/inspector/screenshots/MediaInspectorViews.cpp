// The inspectors of picture, ticker, clock, video and webcam layers,
// registered with quorvel-screenshot. Each view sets the kind's inspector
// side by side in the states worth seeing, on the "app-model" fixture.

#include "Quorvel/app/AppModel.h"
#include "Quorvel/app/services/IFontCatalog.h"
#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/inspector/CameraInspector.h"
#include "Quorvel/inspector/ClockInspector.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/ImageInspector.h"
#include "Quorvel/inspector/InspectorMetrics.h"
#include "Quorvel/inspector/TickerInspector.h"
#include "Quorvel/inspector/VideoInspector.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

// Shows layer inspectors working on real layers of the fixture's model. Each maker takes the
// AppModel from the context, has addLayer() put a layer into the first template, narrows the
// returned LayerLens to the kind's content and hands the finished inspector to Columns. Pictures,
// animations and video sizes come from small lookups defined in the makers, not from asset files.
// A maker gives up with null when there is no model or no layer could be added.
constexpr int columnWidth = 300;

// The layer in the model's first template, by id.
std::optional<LayerLens> addLayer(AppModel &model, const QString &name, LayerContent content,
                                  LayerFrame frame = {660, 340, 600, 400})
{
    // Works on a copy of the list and goes on with ids alone, so nothing here depends on the model
    // keeping its templates in place while it adds the layer.
    const QList<Template> templates = model.templates();
    if (templates.isEmpty())
        return std::nullopt;
    const QUuid templateID = templates.first().id;
    // The lens uses the id that addLayers() reports; an empty answer means nothing was added and
    // ends in no lens.
    const QList<QUuid> ids = model.addLayers({Layer(name, std::move(content), frame)}, templateID);
    if (ids.isEmpty())
        return std::nullopt;
    return LayerLens(model, templateID, ids.first());
}

// Inspector columns side by side on the window's material, each as wide as
// the editor's column.
class Columns : public MaterialSurface {
public:
    Columns() : m_row(new QHBoxLayout(this))
    {
        m_row->setContentsMargins(InspectorMetrics::columnPaddingX, InspectorMetrics::columnPaddingY,
                                  InspectorMetrics::columnPaddingX, InspectorMetrics::columnPaddingY);
        // A gap is the right padding of one column plus the left padding of the next. Together
        // with the outer margins, n columns come to n times columnWidth whatever the padding: four
        // make 1200.
        m_row->setSpacing(2 * InspectorMetrics::columnPaddingX);
    }
    // Takes ownership of the part through a column widget of its own, so inspectors of different
    // heights don't stretch each other.
    void add(InspectorPart *part)
    {
        auto *column = new QWidget;
        column->setFixedWidth(columnWidth - 2 * InspectorMetrics::columnPaddingX);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        part->setParent(column);
        layout->addWidget(part);
        // Takes up spare height, so the part stays at the top at its own height.
        layout->addStretch(1);
        m_row->addWidget(column, 0, Qt::AlignTop);
    }

private:
    QHBoxLayout *m_row;
};

// A logo-like picture: a rounded violet badge with a white ring.
QImage logoPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the area around the badge is never painted, so it has
    // to be cleared.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size.width(), size.height());
    fill.setColorAt(0, QColor(26, 92, 250));
    fill.setColorAt(1, QColor(122, 56, 237));
    // Insets of 10% at the sides and 15% above and below. For 1280 by 720 that is 128 and 108,
    // leaving a box of 1024 by 504.
    const QRectF box
        = QRectF(QPointF(), QSizeF(size))
              .adjusted(size.width() * 0.1, size.height() * 0.15, -size.width() * 0.1, -size.height() * 0.15);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, box.height() * 0.3, box.height() * 0.3);
    p.setPen(QPen(Qt::white, box.height() * 0.08));
    p.setBrush(Qt::NoBrush);
    // The ring is measured by the box's height alone, so it stays a circle in a wide picture: a
    // height of 504 gives a diameter of 252, centred at 640, 360.
    const double d = box.height() * 0.5;
    p.drawEllipse(QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d));
    return image;
}

std::unique_ptr<QWidget> imageInspectors(ScreenshotContext &context)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    PictureAccess pictures;
    // Knows two ids and gives a null image for the rest, which is how "gone.png" becomes a missing
    // file.
    pictures.picture = [](const QString &assetID) {
        if (assetID == QLatin1String("logo.png"))
            return logoPicture({1280, 720});
        if (assetID == QLatin1String("spin.gif"))
            return logoPicture({480, 480});
        return QImage();
    };
    // Answers at once with a finished future. Any id but "spin.gif" ends in an exception, so the
    // still logo and the missing file both count as not animated.
    const ImageInspector::AnimationLookup animations = [](const QString &assetID) {
        if (assetID == QLatin1String("spin.gif"))
            return QtFuture::makeReadyFuture(ImageInspector::Animation{24, 2.4});
        return QtFuture::makeExceptionalFuture<ImageInspector::Animation>(
            std::make_exception_ptr(std::runtime_error("still")));
    };
    auto view = std::make_unique<Columns>();
    // No asset at all and an id with no picture behind it are different states, hence the
    // optional: "Empty" has no id, while "Gone" has one that finds nothing.
    const QList<std::pair<QString, std::optional<QString>>> poses{
        {QStringLiteral("Empty"), std::nullopt},
        {QStringLiteral("Logo"), QStringLiteral("logo.png")},
        {QStringLiteral("Spinner"), QStringLiteral("spin.gif")},
        {QStringLiteral("Gone"), QStringLiteral("gone.png")}};
    for (const auto &[name, asset] : poses) {
        // Each pose gets a layer of its own, because the inspectors read through the lens and
        // would otherwise all show the same content.
        const std::optional<LayerLens> layer = addLayer(*model, name, ImageContent{asset, ImageFit::fit, 12});
        if (!layer)
            return nullptr;
        // The frame belongs to the layer and not to its ImageContent, so the inspector needs a
        // second lens for it.
        view->add(new ImageInspector(contentLens<ImageContent>(*layer), layerField(*layer).member(&Layer::frame),
                                     pictures, animations));
    }
    return view;
}

std::unique_ptr<QWidget> clockInspectors(ScreenshotContext &context)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    // Copied, because the inspectors keep the function that returns it and may call it after this
    // maker has ended.
    const QDateTime wall = context.wallClock;
    auto view = std::make_unique<Columns>();
    ClockContent preset;
    ClockContent custom;
    // The quoted part of the pattern is literal text. With the zone set below, a wall time of
    // 12:00 UTC falls at 21:00 in Tokyo.
    custom.format = QStringLiteral("EEE HH.mm 'in Tokyo'");
    custom.timeZoneID = QStringLiteral("Asia/Tokyo");
    for (const ClockContent &content : {preset, custom}) {
        const std::optional<LayerLens> layer = addLayer(*model, QStringLiteral("Clock"), content);
        if (!layer)
            return nullptr;
        view->add(new ClockInspector(
            contentLens<ClockContent>(*layer), model->fonts().familyCache(), [wall] { return wall; },
            QStringLiteral("en_GB")));
    }
    return view;
}

std::unique_ptr<QWidget> cameraInspectors(ScreenshotContext &context)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    // The list needs a name: looping over the layers of a temporary list's first template would
    // leave the loop reading freed memory.
    const QList<Template> templates = model->templates();
    if (templates.isEmpty())
        return nullptr;
    // The template's own webcam layer, or a new one.
    std::optional<LayerLens> layer;
    // The loop doesn't stop at a match, so with several webcam layers the last one is shown.
    for (const Layer &l : templates.first().layers)
        if (std::holds_alternative<CameraContent>(l.content))
            layer = LayerLens(*model, templates.first().id, l.id);
    if (!layer)
        layer = addLayer(*model, QStringLiteral("Webcam"), CameraContent{});
    if (!layer)
        return nullptr;
    auto view = std::make_unique<Columns>();
    view->add(new CameraInspector(contentLens<CameraContent>(*layer)));
    return view;
}

std::unique_ptr<QWidget> tickerInspectors(ScreenshotContext &context)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    // Passes its own frame, a strip 1920 wide and 80 high, in place of addLayer()'s default box of
    // 600 by 400.
    const std::optional<LayerLens> layer
        = addLayer(*model, QStringLiteral("News"), TickerContent{}, LayerFrame{0, 980, 1920, 80});
    if (!layer)
        return nullptr;
    auto view = std::make_unique<Columns>();
    view->add(new TickerInspector(contentLens<TickerContent>(*layer), model->fonts().familyCache()));
    return view;
}

std::unique_ptr<QWidget> videoInspectors(ScreenshotContext &context)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    // Sizes known at once: the intro's, and none for a deleted file.
    const VideoLayerWork::SizeLookup sizes = [](const QString &assetID) {
        // Follows the SizeLookup contract: a size for a video that can be read, a failed future
        // for one that can't.
        if (assetID == QLatin1String("intro.mov"))
            return QtFuture::makeReadyFuture(QSize(1920, 1080));
        return QtFuture::makeExceptionalFuture<QSize>(std::make_exception_ptr(std::runtime_error("missing")));
    };
    auto view = std::make_unique<Columns>();
    // One entry for each outcome of the lookup: "intro.mov" gets 1920 by 1080, "deleted.mov" gets
    // the failure.
    const QList<VideoContent> poses{VideoContent{QStringLiteral("intro.mov"), ImageFit::fit, 0, true},
                                    VideoContent{QStringLiteral("deleted.mov"), ImageFit::fill, 24, false}};
    for (const VideoContent &content : poses) {
        const std::optional<LayerLens> layer = addLayer(*model, QStringLiteral("Clip"), content);
        if (!layer)
            return nullptr;
        // Gets the model and the whole layer lens, unlike the other inspectors, since the actions
        // in VideoLayerWork take both.
        view->add(new VideoInspector(*model, *layer, MediaServices::production(), sizes));
    }
    // The answers arrive through the event loop, before the picture is taken.
    QCoreApplication::processEvents();
    return view;
}

// Passes 0 where the other view lists give a width. The makers here never read the context's
// width; the columns set their own.
ScreenshotView view(const char *name, const char *description,
                    std::function<std::unique_ptr<QWidget>(ScreenshotContext &)> make)
{
    return ScreenshotView{QString::fromLatin1(name), QString::fromUtf8(description), 0, QStringLiteral("app-model"),
                          std::move(make)};
}

// Holds only functions, so the layers are added to a model when a view is made and not when the
// program starts.
const ScreenshotRegistration registration({
    view("imageInspector", "picture layer inspectors: no picture, a still one, an animation, a missing file",
         imageInspectors),
    view("tickerInspector", "the news-ticker layer inspector", tickerInspectors),
    view("clockInspector", "clock layer inspectors: a preset in the computer's zone, a typed pattern in Tokyo",
         clockInspectors),
    view("videoInspector", "video layer inspectors: a video with its size, a deleted file", videoInspectors),
    view("cameraInspector", "the webcam layer inspector", cameraInspectors),
});

} // namespace

} // namespace quorvel
