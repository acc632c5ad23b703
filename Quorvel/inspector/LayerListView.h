#pragma once

#include "Quorvel/app/TemplateLens.h"
#include "Quorvel/inspector/InspectorPart.h"

class QMenu;

namespace quorvel {

class TemplateEdits;
class EditorSelection;
class ElidedLabel;
class IconButton;
class InspectorRows;
class LayerListModel;
class LayerRowsView;

// The content of the "Layers" section: a row per layer, front-most first
// (select, hide or show, drag onto another row to reorder, a menu per row),
// the text shown without layers, and while a layer is selected the toolbar
// (forward, backward, duplicate, delete). Every operation finds its layer by
// id when it runs, in the template as it is then: a menu chosen after its
// layer went changes nothing. Copy and paste go through the model's layer
// clipboard, "Copy to Template" to the other template directly.
class LayerListView : public InspectorPart {
    Q_OBJECT
public:
    LayerListView(TemplateEdits &model, const TemplateLens &lens, EditorSelection &selection,
                  QWidget *parent = nullptr);

    void refresh() override;

    // The operations, by layer id.
    void select(const QUuid &layerID);
    void toggleHidden(const QUuid &layerID);
    // The first line of a drop on a row; false when it is no layer id.
    bool dropLayer(const QString &text, const QUuid &targetID);
    void moveLayer(const QUuid &draggedID, const QUuid &targetID);
    void bringForward(const QUuid &layerID);
    void sendBackward(const QUuid &layerID);
    void duplicateLayer(const QUuid &layerID);
    void deleteLayer(const QUuid &layerID);
    void copyLayer(const QUuid &layerID);
    void pasteLayers();
    void copyToTemplate(const QUuid &layerID, const QUuid &targetID);

    // The row's menu, its actions holding ids (made on every right-click).
    QMenu *makeContextMenu(const QUuid &layerID, QWidget *parent);

    LayerListModel *model() const { return m_rowsModel; }
    LayerRowsView *rows() const { return m_rows; }
    ElidedLabel *emptyText() const { return m_empty; }
    QWidget *toolbar() const { return m_toolbar; }
    IconButton *forwardButton() const { return m_forward; }
    IconButton *backwardButton() const { return m_backward; }
    IconButton *duplicateButton() const { return m_duplicate; }
    IconButton *deleteButton() const { return m_delete; }

private:
    QWidget *makeToolbar();
    // Writes a changed template; none leaves it alone.
    void write(const std::optional<Template> &changed) const;

    TemplateEdits &m_model;
    TemplateLens m_lens;
    EditorSelection &m_selection;
    InspectorRows *m_list;
    ElidedLabel *m_empty;
    LayerListModel *m_rowsModel;
    LayerRowsView *m_rows;
    QWidget *m_toolbar;
    IconButton *m_forward = nullptr;
    IconButton *m_backward = nullptr;
    IconButton *m_duplicate = nullptr;
    IconButton *m_delete = nullptr;
};

} // namespace quorvel
