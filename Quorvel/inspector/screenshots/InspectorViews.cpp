// The inspector column, registered with quorvel-screenshot at the column's
// widths (280, 300 and 420 with --width): a user template with a layer of
// every kind, a built-in one without a selection, each layer kind selected,
// and the background kinds with and without the webcam warning. They run on
// the "app-model" fixture and draw the whole form, unscrolled.

#include "Quorvel/app/AppModel.h"
#include "Quorvel/app/services/IFontCatalog.h"
#include "Quorvel/editor/CanvasView.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/EditorWindow.h"
#include "Quorvel/editor/TemplateEditor.h"
#include "Quorvel/inspector/ClockInspector.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/InspectorView.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>

namespace quorvel {

namespace {

// Turns each pose into an inspector widget whose content doesn't depend on what the fixture's
// template holds, apart from the built-in one. The path runs from the registration at the end
// through view(), which binds a Pose, to inspector(), which picks a template, edits a copy,
// records it in the model and only then builds an InspectorHost on the same id. The selection is
// set last, on the host. editorWindow() is a second path that shows the template as it stands.
// Both return null when a service or a fitting template is missing.
enum class Pose {
    userTemplate,
    builtIn,
    shape,
    text,
    image,
    ticker,
    clock,
    video,
    camera,
    empty,
    colour,
    gradient,
    picture,
    warning
};

// A view that owns the selection its inspector shows.
class InspectorHost : public QWidget {
public:
    // The selection looks templates up through a reference to the model, so the model must outlive
    // this widget.
    InspectorHost(AppModel &model, const QUuid &templateID, PictureAccess pictures)
        : m_selection([&model](const QUuid &id) { return model.savedTemplate(id); })
    {
        // The template is opened before the view exists, so InspectorView receives a selection
        // that already points at its template.
        m_selection.openTemplate(templateID);
        m_view = new InspectorView(model, templateID, m_selection, std::move(pictures), this);
        // The host is as tall as the whole form, so there is nothing to scroll, and a visible bar
        // would take width from the column.
        m_view->scrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
    }

    EditorSelection &selection() { return m_selection; }
    InspectorView *view() const { return m_view; }

    // The whole form, unscrolled.
    bool hasHeightForWidth() const override { return true; }
    // Asks the form inside the scroll area, as the area's own hint needn't cover all its content.
    // The larger of two answers wins: a form that needs 900 at this width but hints 820 gives 900,
    // and one without height-for-width gives -1, so its hint is used.
    int heightForWidth(int width) const override
    {
        QLayout *form = m_view->form()->layout();
        // Brings pending layout changes up to date first; otherwise the heights below could be
        // those of an earlier state.
        form->activate();
        const int forWidth = form->hasHeightForWidth() ? form->totalHeightForWidth(width) : -1;
        return std::max(forWidth, form->totalSizeHint().height());
    }
    // The height belongs to a width of 300; when inspector() fixes another width, heightForWidth()
    // has to supply the matching height.
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

private:
    EditorSelection m_selection;
    // Owned through Qt's parent link, since the constructor passes this as the parent.
    InspectorView *m_view;
};

// Paints a sunset with two hills. The ellipses reach past the image on purpose: the first spans x
// -120 to 400 and y 250 to 510 in a 640 by 360 picture, so only its upper part shows.
QImage samplePicture()
{
    QImage image(640, 360, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 360);
    sky.setColorAt(0, QColor(246, 166, 110));
    sky.setColorAt(1, QColor(92, 72, 140));
    // Covers the whole image, which is needed because QImage leaves the pixels of a new image
    // uninitialised.
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 34, 60));
    painter.drawEllipse(QRectF(-120, 250, 520, 260));
    painter.drawEllipse(QRectF(260, 270, 560, 240));
    return image;
}

// Stands in for the file dialog and the asset store. Choosing yields nothing, importing hands the
// path back as the id, and any id that isn't empty gives the same painted picture, so "logo.png"
// and "sunset.png" need no files.
PictureAccess samplePictures()
{
    PictureAccess access;
    access.choose = [] { return std::optional<QString>(); };
    access.import = [](const QString &path) { return path; };
    access.report = [](const QString &) {};
    access.picture = [](const QString &assetID) { return assetID.isEmpty() ? QImage() : samplePicture(); };
    return access;
}

Layer layerOf(const QString &name, LayerContent content, LayerFrame frame)
{
    return Layer(name, std::move(content), frame);
}

// One layer of every kind, the webcam behind all.
QList<Layer> everyKind()
{
    TextContent name;
    name.text = QStringLiteral("Anna Berg");
    ImageContent logo;
    logo.assetID = QStringLiteral("logo.png");
    Layer faded = layerOf(QStringLiteral("Lower third"), ShapeContent{}, {80, 820, 900, 160});
    faded.fadeIn = 0.5;
    faded.shadow.enabled = true;
    Layer hidden = layerOf(QStringLiteral("Breaking news ticker"), TickerContent{}, {0, 1000, 1920, 80});
    hidden.isHidden = true;
    // The order matters to inspector(): it removes the first entry to lose the webcam and takes
    // index 2, the "Name" text, for the user template. Each kind appears once, so a search by kind
    // has one hit.
    return {layerOf(QStringLiteral("Webcam"), CameraContent{}, {240, 135, 1440, 810}),
            faded,
            layerOf(QStringLiteral("Name"), name, {120, 850, 700, 90}),
            layerOf(QStringLiteral("Logo"), logo, {1640, 60, 220, 120}),
            hidden,
            layerOf(QStringLiteral("Clock"), ClockContent{}, {1700, 960, 180, 70}),
            layerOf(QStringLiteral("Intro clip"), VideoContent{}, {0, 0, 1920, 1080})};
}

// A template counts as built in when it has a library id. The result is a copy, so the caller can
// edit it without touching the model.
std::optional<Template> firstWhere(const AppModel &model, bool builtIn)
{
    for (const Template &tpl : model.templates())
        if (tpl.libraryID.has_value() == builtIn)
            return tpl;
    return std::nullopt;
}

// The numbers are positions of the alternatives in LayerContent, compared with content.index(),
// and must change with that order. They aren't positions in everyKind(): an image is 2 here but
// entry 3 there.
std::size_t kindOf(Pose pose)
{
    switch (pose) {
    case Pose::shape:
        return 0;
    case Pose::text:
        return 1;
    case Pose::image:
        return 2;
    case Pose::ticker:
        return 3;
    case Pose::clock:
        return 4;
    case Pose::video:
        return 5;
    default:
        return 6;
    }
}

// Clock layers' previews show the fixed date and time, not the real one.
void useFixedWallClock(const QDateTime &wall)
{
    // Replaces the maker for clock content as a whole, not for one view, so it has to run before
    // the host is built. The time is captured by value because the maker can be called after the
    // context is gone.
    ContentInspectors::setMaker(contentCase<ClockContent>(),
                                [wall](const ContentInspectorContext &context, QWidget *parent) -> InspectorPart * {
                                    return new ClockInspector(
                                        contentLens<ClockContent>(context.layer), context.model.fonts().familyCache(),
                                        [wall] { return wall; }, {}, parent);
                                });
}

std::unique_ptr<QWidget> inspector(ScreenshotContext &context, Pose pose)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    useFixedWallClock(context.wallClock);
    std::optional<Template> tpl = firstWhere(*model, pose == Pose::builtIn);
    if (!tpl)
        return nullptr;

    // The poses edit the template's draft, as the editor would.
    Template edited = *tpl;
    // Stays empty for the built-in, empty and background poses, which then show no layer selected.
    std::optional<QUuid> selected;
    switch (pose) {
    case Pose::builtIn:
        break;
    case Pose::empty:
        edited.layers.clear();
        break;
    case Pose::colour:
    case Pose::gradient:
    case Pose::picture:
    case Pose::warning: {
        TemplateBackground background;
        // The colour and warning poses both fall through to a plain colour; they differ only in
        // the layers set below.
        background.kind = pose == Pose::gradient ? BackgroundKind::gradient
            : pose == Pose::picture              ? BackgroundKind::image
                                                 : BackgroundKind::color;
        background.fill = pose == Pose::gradient ? Fill::defaultGradient() : Fill::solid(RGBA{0.12, 0.2, 0.36, 1});
        if (pose == Pose::picture)
            background.assetID = QStringLiteral("sunset.png");
        edited.background = background;
        edited.layers = everyKind();
        // Without a webcam layer the full-frame camera hides the background.
        if (pose == Pose::warning)
            edited.layers.removeFirst();
        break;
    }
    default:
        edited.layers = everyKind();
        // The user template keeps this choice. For the other poses entry 0 is a starting value
        // that the loop replaces: Pose::image gives kind 2, which matches "Logo".
        selected = edited.layers[pose == Pose::userTemplate ? 2 : 0].id;
        for (const Layer &layer : edited.layers)
            if (pose != Pose::userTemplate && layer.content.index() == kindOf(pose))
                selected = layer.id;
        break;
    }
    // The built-in pose leaves the copy equal, so no edit is recorded for a built-in template.
    if (edited != *tpl)
        model->recordEdit(edited);

    auto host = std::make_unique<InspectorHost>(*model, tpl->id, samplePictures());
    if (selected)
        host->selection().setSelectedLayerID(selected);
    // Without a requested width the host keeps the 300 of its size hint.
    if (context.width > 0)
        host->setFixedWidth(context.width);
    return host;
}

// The editor window as the application builds it, the column beside the
// canvas with the first layer selected.
std::unique_ptr<QWidget> editorWindow(ScreenshotContext &context)
{
    AppModel *model = context.services.get<AppModel>();
    ISettings *settings = context.services.get<ISettings>();
    if (!model || !settings)
        return nullptr;
    const std::optional<Template> tpl = firstWhere(*model, false);
    if (!tpl)
        return nullptr;
    auto window = std::make_unique<EditorWindow>(*model, *settings, *context.clock);
    // Set before a template is opened, and bound to the window's own selection, so that column and
    // canvas follow the same layer.
    window->setInspectorFactory(InspectorView::editorFactory(*model, window->selection()));
    const int width = context.width > 0 ? context.width : EditorWindow::defaultWindowSize.width();
    // Keeps the default window's proportions. Multiplying before dividing avoids losing the ratio
    // to integer division, and the default width gives exactly the default height.
    window->setFixedSize(width,
                         width * EditorWindow::defaultWindowSize.height() / EditorWindow::defaultWindowSize.width());
    // Comes before templateEditor() is asked for, whose result may still be null and is checked.
    window->selection().openTemplate(tpl->id);
    if (TemplateEditor *editor = window->templateEditor()) {
        const QDateTime wall = context.wallClock;
        editor->canvas()->previewRenderer().setDateSource([wall] { return wall; });
    }
    if (!tpl->layers.isEmpty())
        window->selection().setSelectedLayerID(tpl->layers.first().id);
    return window;
}

ScreenshotView view(const char *name, const char *description, Pose pose)
{
    return ScreenshotView{QString::fromLatin1(name), QString::fromUtf8(description), 300, QStringLiteral("app-model"),
                          [pose](ScreenshotContext &context) { return inspector(context, pose); }};
}

// Runs during static initialisation, before main() has made an application object, so the entries
// hold functions and no widget is created here.
const ScreenshotRegistration registration({
    ScreenshotView{QStringLiteral("inspector.editor"),
                   QStringLiteral("the editor window with its inspector column, a layer selected"), 1360,
                   QStringLiteral("app-model"), editorWindow},
    view("inspector", "the inspector column of a user template with a text layer selected", Pose::userTemplate),
    view("inspector.builtin", "the inspector column of a built-in template, no layer selected", Pose::builtIn),
    view("inspector.empty", "the inspector column of a template without layers", Pose::empty),
    view("inspector.shape", "the inspector column with a shape layer (shadow on, fading in) selected", Pose::shape),
    view("inspector.text", "the inspector column with a text layer selected", Pose::text),
    view("inspector.image", "the inspector column with an image layer selected", Pose::image),
    view("inspector.ticker", "the inspector column with a hidden ticker layer selected", Pose::ticker),
    view("inspector.clock", "the inspector column with a clock layer selected", Pose::clock),
    view("inspector.video", "the inspector column with a video layer selected", Pose::video),
    view("inspector.webcam", "the inspector column with the webcam layer selected", Pose::camera),
    view("inspector.background.colour", "the background section with a colour", Pose::colour),
    view("inspector.background.gradient", "the background section with a gradient", Pose::gradient),
    view("inspector.background.picture", "the background section with a picture", Pose::picture),
    view("inspector.background.warning", "a colour background hidden by the full-frame webcam", Pose::warning),
});

} // namespace

} // namespace quorvel
