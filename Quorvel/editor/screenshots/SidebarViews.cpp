// The template list, the two floating cards and the multi-selection view,
// registered with quorvel-screenshot on the "app-model" fixture.

#include "Quorvel/app/AppModel.h"
#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/editor/EditorBackdrop.h"
#include "Quorvel/editor/EditorPreviewRenderer.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/sidebar/FloatingCard.h"
#include "Quorvel/editor/sidebar/MultipleTemplatesView.h"
#include "Quorvel/editor/sidebar/SelectionActionsCard.h"
#include "Quorvel/editor/sidebar/TemplateListView.h"
#include "Quorvel/editor/sidebar/TemplatePreviewCard.h"
#include "Quorvel/editor/sidebar/TemplateSidebar.h"
#include "Quorvel/editor/sidebar/TemplateSidebarModel.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QBoxLayout>

namespace quorvel {

namespace {

// The fixed media time until settled, a minute later after that: the card
// starts at the fixed time and its thumbnail shows the layers after their
// fade-ins, as a user sees it once the card has settled.
class SettledClock final : public Clock {
public:
    explicit SettledClock(const Clock &fixed) : m_start(fixed.now()) { }
    double now() const override { return m_settled ? m_start + 60 : m_start; }
    void settle() { m_settled = true; }

private:
    double m_start;
    bool m_settled = false;
};

// A surface that keeps the window's selection for what it shows.
class SelectionHost : public MaterialSurface {
public:
    SelectionHost(AppModel &model, UiMaterial material)
        : MaterialSurface(material), selection([&model](const QUuid &id) { return model.savedTemplate(id); })
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    ~SelectionHost() override
    {
        // What shows the selection goes before it.
        while (QLayoutItem *item = layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
    EditorSelection selection;
    std::unique_ptr<SettledClock> clock;
};

std::optional<Template> named(const AppModel &model, const QString &name)
{
    for (const Template &t : model.templates()) {
        if (t.name == name)
            return t;
    }
    return std::nullopt;
}

QUuid idNamed(const AppModel &model, const QString &name)
{
    const std::optional<Template> t = named(model, name);
    return t ? t->id : QUuid();
}

// The fixture's list with a built-in template in the "Interviews" folder (so
// it is listed twice), a second, collapsed folder, and long shortcuts: one
// beside a short name, one beside a name that leaves them no room.
void arrangeFolders(AppModel &model)
{
    QList<Template> list = model.templates();
    for (Template &t : list) {
        if (t.libraryID && t.name == QStringLiteral("Name Tag"))
            t.folder = QStringLiteral("Interviews");
        if (t.name.startsWith(QStringLiteral("Sponsor")))
            t.folder = QStringLiteral("Promos");
        if (t.name == QStringLiteral("Guest Name"))
            t.hotkey = Hotkey{111, 0x100 | 0x200, QStringLiteral("\u21E7\u2318F12")};
        if (t.name == QStringLiteral("Host Name")) {
            t.name = QStringLiteral("Host Name and Affiliation");
            t.hotkey = Hotkey{23, 0x1000 | 0x800, QStringLiteral("\u2303\u23255")};
        }
    }
    model.setTemplates(list);
}

std::unique_ptr<QWidget> sidebar(ScreenshotContext &context)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    arrangeFolders(*model);
    auto host = std::make_unique<SelectionHost>(*model, UiMaterial::window);
    auto *view = new TemplateSidebar(*model, host->selection);
    view->setImportPackPresenter([](QWidget *, auto) { return nullptr; });
    host->layout()->addWidget(view);
    const int width = context.width > 0 ? context.width : 240;
    host->setFixedSize(width, 600);

    // "Evening Show" open with an unsaved change; the built-in template of
    // the folder and "Host Name" selected, so the open one shows its pencil.
    const QUuid show = idNamed(*model, QStringLiteral("Evening Show"));
    host->selection.openTemplate(show);
    if (std::optional<Template> edited = model->editableTemplate(show)) {
        edited->layers.removeLast();
        model->recordEdit(*edited);
    }
    host->selection.setSelectedTemplateIDs(
        {idNamed(*model, QStringLiteral("Host Name and Affiliation")), idNamed(*model, QStringLiteral("Name Tag"))});
    view->sidebarModel().setFolderExpanded(QStringLiteral("Promos"), false);
    view->list()->setFocus();
    return host;
}

// A card on the editor's backdrop, with room around it.
std::unique_ptr<QWidget> cardHost(ScreenshotContext &context, bool preview)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    auto host = std::make_unique<SelectionHost>(*model, UiMaterial::underPage);
    host->layout()->setContentsMargins(24, 24, 24, 24);
    host->selection.openTemplate(idNamed(*model, QStringLiteral("Evening Show")));
    QWidget *card = nullptr;
    if (preview) {
        host->selection.setSelectedTemplateIDs({idNamed(*model, QStringLiteral("Guest Name"))});
        host->clock = std::make_unique<SettledClock>(*context.clock);
        auto *previewCard = new TemplatePreviewCard(*model, host->selection, *host->clock);
        host->clock->settle();
        const QDateTime wall = context.wallClock;
        previewCard->renderer().setDateSource([wall] { return wall; });
        card = previewCard;
    } else {
        host->selection.setSelectedTemplateIDs({idNamed(*model, QStringLiteral("Evening Show")),
                                                idNamed(*model, QStringLiteral("Morning Call")),
                                                idNamed(*model, QStringLiteral("Host Name"))});
        card = new SelectionActionsCard(*model, host->selection);
    }
    host->layout()->addWidget(card);
    host->adjustSize();
    return host;
}

std::unique_ptr<QWidget> multipleSelection(ScreenshotContext &context)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    auto host = std::make_unique<SelectionHost>(*model, UiMaterial::window);
    host->selection.setSelectedTemplateIDs({idNamed(*model, QStringLiteral("Morning Call")),
                                            idNamed(*model, QStringLiteral("Guest Name")),
                                            idNamed(*model, QStringLiteral("Host Name"))});
    host->layout()->addWidget(new MultipleTemplatesView(*model, host->selection));
    const int width = context.width > 0 ? context.width : 760;
    host->setFixedSize(width, 480);
    return host;
}

const ScreenshotRegistration registration({
    ScreenshotView{QStringLiteral("sidebar"),
                   QStringLiteral("the template list: its sections, a built-in template in a folder listed twice and "
                                  "selected with another, the open template edited, a collapsed folder"),
                   240, QStringLiteral("app-model"), sidebar},
    ScreenshotView{QStringLiteral("previewCard"),
                   QStringLiteral("the preview card of a template in a folder over the open template"), 0,
                   QStringLiteral("app-model"), [](ScreenshotContext &context) { return cardHost(context, true); }},
    ScreenshotView{QStringLiteral("selectionCard"),
                   QStringLiteral("the card for three selected templates, the open one among them"), 0,
                   QStringLiteral("app-model"), [](ScreenshotContext &context) { return cardHost(context, false); }},
    ScreenshotView{QStringLiteral("multipleSelection"),
                   QStringLiteral("the editor's detail for three selected templates with none open"), 760,
                   QStringLiteral("app-model"), multipleSelection},
});

} // namespace

} // namespace quorvel
