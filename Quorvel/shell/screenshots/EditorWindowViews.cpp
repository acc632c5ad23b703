// The editor window, registered with quorvel-screenshot: the placeholder, an
// open user template, a built-in template untouched and edited, and the busy
// capsule, each with the template list and the inspector column as the
// application builds them (AppViews). They run on the "app-model" fixture.

#include "Quorvel/app/AppModel.h"
#include "Quorvel/controls/TemplateBinding.h"
#include "Quorvel/editor/CanvasView.h"
#include "Quorvel/editor/EditorWindow.h"
#include "Quorvel/editor/TemplateEditor.h"
#include "Quorvel/shell/AppViews.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QLayout>

namespace quorvel {

namespace {

enum class Pose { placeholder, userTemplate, builtIn, editedBuiltIn, busy };

// Builds the real editor window, then drives its model and selection into the pose. The steps
// depend on order: a template is opened first, then edited, and the layer selection comes last
// because it reads the template as it stands by then. Returns null when a service is absent or the
// root view is not an EditorWindow.
std::unique_ptr<QWidget> editorWindow(ScreenshotContext &context, Pose pose)
{
    AppModel *model = context.services.get<AppModel>();
    ISettings *settings = context.services.get<ISettings>();
    if (!model || !settings)
        return nullptr;
    std::unique_ptr<QWidget> root = AppViews::editor(*model, *settings, *context.clock);
    auto *window = qobject_cast<EditorWindow *>(root.get());
    if (!window)
        return nullptr;
    const int width = context.width > 0 ? context.width : EditorWindow::defaultWindowSize.width();
    // The height follows the width in the default window's proportions. Multiplying before
    // dividing keeps the integer division from cutting the ratio down to a whole number.
    window->setFixedSize(width,
                         width * EditorWindow::defaultWindowSize.height() / EditorWindow::defaultWindowSize.width());

    const QList<Template> templates = model->templates();
    switch (pose) {
    case Pose::placeholder:
        // An empty model leaves the window with nothing to open, which is what brings up the
        // placeholder.
        model->setTemplates({});
        break;
    case Pose::userTemplate:
    case Pose::busy:
        // Takes the first template in the model's order, so the fixture has to hold at least one
        // and list a user template first.
        window->selection().openTemplate(templates.first().id);
        break;
    case Pose::builtIn:
    case Pose::editedBuiltIn:
        for (const Template &tpl : templates) {
            // A set libraryID is what marks a template as built-in here; the first such one is
            // opened and the search ends.
            if (tpl.libraryID) {
                window->selection().openTemplate(tpl.id);
                break;
            }
        }
        break;
    }
    if (pose == Pose::editedBuiltIn) {
        if (TemplateEditor *editor = window->templateEditor()) {
            Template edited = editor->templateBinding().value();
            // Moves the first layer by 120, for example from y = 300 to y = 180. This changes a
            // local copy, so nothing shows until setValue() hands it back through the binding.
            if (!edited.layers.isEmpty())
                edited.layers.first().frame.y -= 120;
            editor->templateBinding().setValue(edited);
        }
    }
    if (pose == Pose::busy)
        model->setBusyMessage(QStringLiteral("Converting \u201Cinterview.webm\u201D \u2013 42%"));
    // Applies to each pose that has an editor; without an open template the pointer may be null.
    if (TemplateEditor *editor = window->templateEditor()) {
        const QDateTime wall = context.wallClock;
        // A fixed time keeps date and clock layers the same from one capture to the next. The
        // lambda holds its own copy, so it does not depend on the context staying alive.
        editor->canvas()->previewRenderer().setDateSource([wall] { return wall; });
        if (!editor->templateBinding().value().layers.isEmpty())
            window->selection().setSelectedLayerID(editor->templateBinding().value().layers.first().id);
    }
    return root;
}

// Captures the pose by value and builds no window yet; that happens when the returned view's
// function is called.
ScreenshotView view(const char *name, const char *description, Pose pose)
{
    return ScreenshotView{QString::fromLatin1(name), QString::fromUtf8(description), 1360, QStringLiteral("app-model"),
                          [pose](ScreenshotContext &context) { return editorWindow(context, pose); }};
}

// Constructed during static initialization, so linking this code in is enough to register the
// views.
const ScreenshotRegistration registration({
    view("editor", "the editor window with a user template open on the canvas over the camera", Pose::userTemplate),
    view("editor.placeholder", "the editor window with no template to open", Pose::placeholder),
    view("editor.builtin", "the editor window with a built-in template open", Pose::builtIn),
    view("editor.edited", "the editor window with a built-in template edited", Pose::editedBuiltIn),
    view("editor.busy", "the editor window while a video is converted", Pose::busy),
});

} // namespace

} // namespace quorvel
