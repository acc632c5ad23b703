/*
 * Offers two actions for the selected templates while another one is being edited: adding all
 * their layers to that target, or deleting them. refresh() keeps a copy of the open template as
 * the target, and both actions refer to it. It runs again when the selection, the open template or
 * the template list changes. Deleting goes through a confirmation box first, and the work itself
 * is left to TemplateCardRules.
 */
#include "Quorvel/editor/sidebar/SelectionActionsCard.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/sidebar/CardButtonTitle.h"
#include "Quorvel/editor/sidebar/DestructiveConfirmation.h"
#include "Quorvel/editor/sidebar/TemplateCardRules.h"

#include <QBoxLayout>

namespace quorvel {

SelectionActionsCard::SelectionActionsCard(TemplateEdits &model, EditorSelection &selection, QWidget *parent)
    : FloatingCard(parent), m_model(model), m_selection(selection)
{
    m_title = new ElidedLabel(QString(), this);
    m_title->setTextStyle(UiTextStyle::headline);
    rows()->addWidget(m_title);
    m_hint = new ElidedLabel(TemplateCardRules::selectionHint(), this);
    m_hint->setTextStyle(UiTextStyle::caption);
    m_hint->setRole(UiColorRole::secondaryLabel);
    rows()->addWidget(m_hint);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_addAll = new GlassButton(QString(), this);
    m_addAll->setProminent(true);
    m_addAll->setCompact(true);
    m_addAll->setSymbol(QStringLiteral("plus.square.on.square"));
    // A click on the card then leaves the keyboard focus where it was.
    m_addAll->setFocusPolicy(Qt::NoFocus);
    m_addAll->setToolTip(QStringLiteral("Adds copies of every selected template's layers to the template you're "
                                        "editing"));
    m_delete = new GlassButton(QStringLiteral("Delete\u2026"), this);
    m_delete->setCompact(true);
    m_delete->setFocusPolicy(Qt::NoFocus);
    m_delete->setToolTip(QStringLiteral("Delete all the selected templates"));
    buttons->addWidget(m_addAll);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    rows()->addLayout(buttons);

    connect(m_addAll, &QPushButton::clicked, this, &SelectionActionsCard::addAllToTarget);
    connect(m_delete, &QPushButton::clicked, this, &SelectionActionsCard::askDelete);
    connect(&m_selection, &EditorSelection::selectedTemplateIDsChanged, this, &SelectionActionsCard::refresh);
    connect(&m_selection, &EditorSelection::openTemplateIDChanged, this, &SelectionActionsCard::refresh);
    // A renamed target has to show up in the button's title, and the selection's signals don't
    // stand for changes to the list.
    connect(&m_model.list(), &TemplateList::templatesChanged, this, &SelectionActionsCard::refresh);
    refresh();
}

SelectionActionsCard::~SelectionActionsCard()
{
    // The box is a child of the window, so it has to be closed here. Rejecting it skips the
    // deletion and runs just the closing callback.
    if (m_confirmation)
        m_confirmation->reject();
}

void SelectionActionsCard::refresh()
{
    // When no template is open, the last target is kept, so the title and the actions still have
    // one to work with.
    if (std::optional<Template> target = m_selection.openTemplateValue())
        m_target = std::move(target);
    // Until a first target is known, the title and the button stay blank.
    if (!m_target)
        return;
    m_title->setText(TemplateCardRules::selectionTitle(m_selection.selectedTemplateIDs().size()));
    const int deleteWidth = m_delete->sizeHint().width();
    // The name gets what is left of the row: 312 of content, less the gap of 8 and the Delete
    // button. If that button is 70 wide, 234 remain for prefix, name and closing quote together.
    CardButtonTitle::fit(*m_addAll, TemplateCardRules::addAllToPrefix(), m_target->name, QStringLiteral("\u201D"),
                         contentWidth() - 8 - deleteWidth);
}

void SelectionActionsCard::addAllToTarget()
{
    if (!m_target)
        return;
    const QList<QUuid> added
        = TemplateCardRules::addAllToTarget(m_model, m_selection.selectedTemplateIDs(), m_target->id);
    // Passes on the ids that the rules returned for the new layers, so the selection can react to
    // them.
    m_selection.layersAdded(added);
}

void SelectionActionsCard::askDelete()
{
    // The message below reads the target, so there must be one; an open box also blocks a second.
    if (!m_target || m_confirmation)
        return;
    // Stays true from here until the closing callback, which runs after the confirm callback, so
    // it is still set during the deletion.
    m_confirmDelete = true;
    const qsizetype count = m_selection.selectedTemplateIDs().size();
    QPointer<SelectionActionsCard> self(this);
    m_confirmation = DestructiveConfirmation::present(
        TemplateCardRules::deleteTitle(count),
        TemplateCardRules::deleteMessage(m_selection.selectedTemplateIDs(), *m_target),
        TemplateCardRules::deleteButtonTitle(count),
        [self] {
            // The box can outlast the card, so both callbacks check for it first.
            if (self)
                self->deleteSelection();
        },
        [self] {
            if (self)
                self->m_confirmDelete = false;
        },
        window());
}

void SelectionActionsCard::deleteSelection()
{
    // Uses the kept target's id, which tells the rules which template is being edited.
    if (m_target)
        TemplateCardRules::deleteSelection(m_model, m_selection, m_target->id);
}

} // namespace quorvel
