#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace quorvel {

class TemplateList;
class DestructiveConfirmation;
class EditorSelection;
class GlassButton;

// The editor's detail while several templates are selected and none is
// open: how many, combining them into one template, or deleting them all
// after a confirmation.
class MultipleTemplatesView : public QWidget {
    Q_OBJECT
public:
    // The model and the selection outlive the view.
    MultipleTemplatesView(TemplateList &model, EditorSelection &selection, QWidget *parent = nullptr);
    ~MultipleTemplatesView() override;

    bool confirmDelete() const { return m_confirmation != nullptr; }

    void combine();
    void askDelete();
    void deleteAll();

    GlassButton *combineButton() const { return m_combine; }
    GlassButton *deleteButton() const { return m_delete; }
    DestructiveConfirmation *confirmation() const { return m_confirmation; }

private:
    void refresh();

    TemplateList &m_model;
    EditorSelection &m_selection;
    QPointer<DestructiveConfirmation> m_confirmation;
    QLabel *m_heading;
    GlassButton *m_combine;
    GlassButton *m_delete;
};

} // namespace quorvel
