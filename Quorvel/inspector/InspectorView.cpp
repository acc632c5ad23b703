/*
 * Builds the scrolling inspector column and keeps it in step with the drafts, the template list
 * and the selected layer. Signals from all three end in refresh(), which reads the template anew
 * through the lens, replaces the layer inspector if the selected id differs from the one shown,
 * and then has the parts refresh themselves. The sections are given the same lens and, where they
 * need it, the same selection, so they need no links to each other.
 */
#include "Quorvel/inspector/InspectorView.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassStyle.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/MediaServices.h"
#include "Quorvel/editor/TemplateEditor.h"
#include "Quorvel/inspector/BackgroundSection.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorMetrics.h"
#include "Quorvel/inspector/InspectorRules.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/LayerInspector.h"
#include "Quorvel/inspector/LayerListView.h"
#include "Quorvel/inspector/TemplatePropertiesSection.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace quorvel {

InspectorView::InspectorView(TemplateEdits &edits, HotkeyControl &hotkeys, const QUuid &templateID,
                             EditorSelection &selection, std::optional<PictureAccess> pictures, QWidget *parent)
    : MaterialSurface(UiMaterial::window, parent),
      m_edits(edits),
      m_lens(edits, templateID),
      m_selection(selection),
      m_scroll(new QScrollArea(this)),
      m_form(new QWidget),
      m_layerSlot(new QVBoxLayout)
{
    // Buttons in the column are compact glass unless they choose otherwise.
    GlassStyle::setCompactDefault(this, true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form follows the viewport's width, so with the horizontal bar off the sections must fit
    // that width; only extra height scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_form->setAutoFillBackground(false);

    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(InspectorMetrics::columnPaddingX, InspectorMetrics::columnPaddingY,
                               InspectorMetrics::columnPaddingX, InspectorMetrics::columnPaddingY);
    column->setSpacing(InspectorMetrics::sectionSpacing);

    m_templateSection = new TemplatePropertiesSection(edits.list(), hotkeys, m_lens);
    column->addWidget(m_templateSection);

    m_layersSection = new InspectorSection(InspectorRules::layersHeader);
    m_layerList = new LayerListView(edits, m_lens, selection);
    m_layersSection->addRows(m_layerList);
    m_layersSection->setFooter(InspectorRules::layersFooter);
    column->addWidget(m_layersSection);

    m_layerSlot->setContentsMargins(0, 0, 0, 0);
    // The slot joins the column before anything is put in it, so its widgets become children of
    // m_form as soon as they are added. It also fixes the place where later layer inspectors
    // appear, between the layer list and the background.
    column->addLayout(m_layerSlot);
    m_hint = new InspectorSection;
    m_hint->addRow(InspectorKit::note(InspectorRules::noLayerSelected, UiTextStyle::body));
    m_layerSlot->addWidget(m_hint);

    m_background = new BackgroundSection(m_lens, selection,
                                         pictures ? *pictures : PictureAccess::of(MediaServices::production()));
    column->addWidget(m_background);
    // Takes up the spare height, keeping the sections at the top when the form is shorter than the
    // viewport.
    column->addStretch(1);
    // QScrollArea needs the form's layout to be in place before this call, or the form would not
    // become visible.
    m_scroll->setWidget(m_form);

    connect(&edits, &TemplateEdits::draftsChanged, this, &InspectorView::refresh);
    connect(&edits.list(), &TemplateList::templatesChanged, this, &InspectorView::refresh);
    connect(&selection, &EditorSelection::selectedLayerIDChanged, this, &InspectorView::refresh);
    // The signals tell only of later changes, so the state at the start has to be fetched here.
    refresh();
}

// The returned function holds references, so the edits, hotkeys and selection must outlive it as
// well as the views it makes. The template id and picture access are taken from the editor given
// at each call.
std::function<QWidget *(TemplateEditor &)> InspectorView::editorFactory(TemplateEdits &edits, HotkeyControl &hotkeys,
                                                                        EditorSelection &selection)
{
    // The window owns the column it asks for and outlives it, with its
    // selection.
    return [&edits, &hotkeys, &selection](TemplateEditor &editor) -> QWidget * {
        return new InspectorView(edits, hotkeys, editor.templateID(), selection,
                                 PictureAccess::of(editor.mediaServices()));
    };
}

void InspectorView::refresh()
{
    const std::optional<Template> tpl = m_lens.read();
    const std::optional<qsizetype> index
        = tpl ? InspectorRules::selectedLayerIndex(*tpl, m_selection.selectedLayerID()) : std::nullopt;
    // Another layer gets a fresh inspector bound to its id.
    const std::optional<QUuid> shownID
        = m_layerInspector ? std::optional<QUuid>(m_layerInspector->layerID()) : std::nullopt;
    const std::optional<QUuid> selectedID = index ? std::optional<QUuid>(tpl->layers[*index].id) : std::nullopt;
    // Two empty ids compare equal, and so do two equal ones, so an ordinary edit of the layer
    // keeps its inspector and widgets. Going from layer A to layer B replaces it; going from A to
    // no layer only retires it.
    if (shownID != selectedID) {
        InspectorKit::retire(m_layerInspector);
        // Cleared by hand, because a QPointer empties itself only once its object is really
        // destroyed, and the checks below must not see the old inspector.
        m_layerInspector = nullptr;
        if (selectedID) {
            m_layerInspector = new LayerInspector(m_edits, m_lens.layer(*selectedID));
            m_layerSlot->addWidget(m_layerInspector);
            // Shown now, not on the next turn of the event loop.
            m_layerInspector->show();
        }
    }
    // Set after the swap, so the hint and a layer inspector never show together.
    m_hint->setVisible(!m_layerInspector);

    m_templateSection->refresh();
    m_layerList->refresh();
    // An inspector made above has already refreshed itself in its constructor; this call matters
    // for one that was kept.
    if (m_layerInspector)
        m_layerInspector->refresh();
    m_background->refresh();
}

} // namespace quorvel
