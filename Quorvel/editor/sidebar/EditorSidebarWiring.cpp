/*
 * Fills an editor window with its sidebar, its view for several selected templates and a factory
 * for its floating cards. They all work on the window's own selection object, so a change made in
 * one reaches the others through it. The sidebar and the view are built right away, while cards
 * are made when the factory is called.
 */
#include "Quorvel/editor/sidebar/EditorSidebarWiring.h"

#include "Quorvel/app/HotkeyControl.h"
#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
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

TemplateSidebar *EditorSidebarWiring::install(EditorWindow &window, TemplateEdits &edits, HotkeyControl &hotkeys,
                                              const Clock &clock)
{
    EditorSelection &selection = window.selection();
    auto *sidebar = new TemplateSidebar(edits, hotkeys, selection);
    // The panels are made for this sidebar, so it has to exist first.
    sidebar->setFileServices(TemplateFilePanels::standard(sidebar));
    // The edits are captured by reference and used when a sheet is presented, long after this
    // method has returned.
    sidebar->setImportPackPresenter(
        [&edits](QWidget *parentWindow, std::function<void(const QList<Template> &)> onImported) -> QWidget * {
            return ImportPackPresenter::present(parentWindow, edits, std::move(onImported));
        });
    window.setSidebar(sidebar);
    window.setMultipleTemplatesView(new MultipleTemplatesView(edits.list(), selection));
    window.setCardFactory([&edits, &selection, &clock](EditorSelection::Card kind, QWidget *parent) -> QWidget * {
        switch (kind) {
        case EditorSelection::Card::preview:
            return new TemplatePreviewCard(edits, selection, clock, parent);
        case EditorSelection::Card::selectionActions:
            return new SelectionActionsCard(edits, selection, parent);
        // No card is a valid answer: the factory then returns null instead of a widget.
        case EditorSelection::Card::none:
            break;
        }
        return nullptr;
    });
    return sidebar;
}

} // namespace quorvel
