#pragma once

#include "Quorvel/editor/sidebar/FloatingCard.h"
#include "Quorvel/model/Template.h"

#include <QPointer>

#include <optional>

namespace quorvel {

class TemplateEdits;
class DestructiveConfirmation;
class EditorSelection;
class ElidedLabel;
class GlassButton;

// The card over the editor while several templates are selected: how many,
// "Add All to “…”" (the layers of every other selected template, drafts
// where they exist, in list order) and "Delete…" with its confirmation.
// The card takes no keyboard focus.
class SelectionActionsCard : public FloatingCard {
    Q_OBJECT
public:
    // The model and the selection outlive the card.
    SelectionActionsCard(TemplateEdits &model, EditorSelection &selection, QWidget *parent = nullptr);
    // An open confirmation goes with the card, confirming nothing.
    ~SelectionActionsCard() override;

    const std::optional<Template> &target() const { return m_target; }
    bool confirmDelete() const { return m_confirmDelete; }

    void addAllToTarget();
    // Shows the confirmation; its destructive button deletes the selection.
    void askDelete();
    void deleteSelection();

    ElidedLabel *titleLabel() const { return m_title; }
    ElidedLabel *hintLabel() const { return m_hint; }
    GlassButton *addAllButton() const { return m_addAll; }
    GlassButton *deleteButton() const { return m_delete; }
    DestructiveConfirmation *confirmation() const { return m_confirmation; }

private:
    void refresh();

    TemplateEdits &m_model;
    EditorSelection &m_selection;
    std::optional<Template> m_target;
    bool m_confirmDelete = false;
    QPointer<DestructiveConfirmation> m_confirmation;

    ElidedLabel *m_title;
    ElidedLabel *m_hint;
    GlassButton *m_addAll;
    GlassButton *m_delete;
};

} // namespace quorvel
