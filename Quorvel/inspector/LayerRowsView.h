#pragma once

#include "Quorvel/inspector/LayerRowRules.h"

#include <QListView>

#include <functional>

namespace quorvel {

class LayerListModel;
class LayerRowDelegate;

// The rows of the layer list, an item view: a click selects a row's layer,
// the eye hides or shows it, a row is dragged onto another to reorder, and
// a right-click asks for the row's menu. It answers no keys itself (the
// editor's key handling treats focus here as focus in a list, so no key
// reaches the canvas), keeps no selection of its own (it shows the editor's
// selected layer), and reports what the user does; the layer list acts.
class LayerRowsView : public QListView {
    Q_OBJECT
public:
    explicit LayerRowsView(LayerListModel *model, QWidget *parent = nullptr);

    LayerListModel *layerModel() const { return m_model; }
    LayerRowDelegate *rowDelegate() const { return m_delegate; }

    const std::optional<QUuid> &selectedLayerID() const { return m_selected; }
    void setSelectedLayerID(const std::optional<QUuid> &id);

    // The row under a drag in progress, and where its indicator is drawn.
    const std::optional<QUuid> &dropTargetID() const { return m_dropTarget; }
    std::optional<LayerRowRules::DropEdge> dropEdge() const { return m_dropEdge; }
    // Tells where a dragged layer would land on a row (set by the list).
    using DropEdgeRule
        = std::function<std::optional<LayerRowRules::DropEdge>(const std::optional<QUuid> &dragged, const QUuid &)>;
    void setDropEdgeRule(DropEdgeRule rule) { m_dropEdgeRule = std::move(rule); }

    enum class EyeState { idle, hovered, pressed };
    EyeState eyeState(const QUuid &id) const;

    QRect rowRect(int row) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Inset of a row's highlight from the list's edges.
    static constexpr int rowInsetX = 4;

signals:
    void rowClicked(const QUuid &layerID);
    void eyeClicked(const QUuid &layerID);
    void contextMenuRequested(const QUuid &layerID, const QPoint &globalPos);
    // A drop of text onto a row; the list answers whether it took it.
    void dropped(const QString &text, const QUuid &targetID, bool *accepted);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QUuid idAt(const QPoint &point) const;
    bool onEye(const QPoint &point, QUuid *id = nullptr) const;
    void setHoveredEye(const std::optional<QUuid> &id);
    void setDropTarget(const std::optional<QUuid> &id, const std::optional<QUuid> &dragged);
    QPixmap dragPreview(const QModelIndex &index) const;
    void rowsChanged();

    LayerListModel *m_model;
    LayerRowDelegate *m_delegate;
    std::optional<QUuid> m_selected;
    std::optional<QUuid> m_dropTarget;
    std::optional<LayerRowRules::DropEdge> m_dropEdge;
    DropEdgeRule m_dropEdgeRule;
    std::optional<QUuid> m_hoveredEye;
    std::optional<QUuid> m_pressedEye;
    std::optional<QUuid> m_pressedRow;
    QPoint m_pressPoint;
};

} // namespace quorvel
