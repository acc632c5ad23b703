#include "Quorvel/editor/sidebar/EditorSidebarWiring.h"

#include "Quorvel/app/AppModel.h"

#include "Quorvel/editor/EditorWindow.h"
#include "Quorvel/editor/sidebar/MultipleTemplatesView.h"
#include "Quorvel/editor/sidebar/SelectionActionsCard.h"
#include "Quorvel/editor/sidebar/TemplateFilePanels.h"
#include "Quorvel/editor/sidebar/TemplatePreviewCard.h"
#include "Quorvel/editor/sidebar/TemplateSidebar.h"
#include "Quorvel/importer/ImportSheetModel.h"
#include "Quorvel/importer/sheet/ImportPackPresenter.h"
#include "Quorvel/importer/sheet/ImportPackSheet.h"

namespace quorvel {

TemplateSidebar *EditorSidebarWiring::install(EditorWindow &window, AppModel &model, const Clock &clock)
{
    EditorSelection &selection = window.selection();
    auto *sidebar = new TemplateSidebar(model, selection);
    sidebar->setFileServices(TemplateFilePanels::standard(sidebar));
    sidebar->setImportPackPresenter(
        [&model](QWidget *parentWindow, std::function<void(const QList<Template> &)> onImported) -> QWidget * {
            return ImportPackPresenter::present(parentWindow, model, std::move(onImported));
        });
    window.setSidebar(sidebar);
    window.setMultipleTemplatesView(new MultipleTemplatesView(model, selection));
    window.setCardFactory([&model, &selection, &clock](EditorSelection::Card kind, QWidget *parent) -> QWidget * {
        switch (kind) {
        case EditorSelection::Card::preview:
            return new TemplatePreviewCard(model, selection, clock, parent);
        case EditorSelection::Card::selectionActions:
            return new SelectionActionsCard(model, selection, parent);
        case EditorSelection::Card::none:
            break;
        }
        return nullptr;
    });
    return sidebar;
}

} // namespace quorvel
