#pragma once

#include "Quorvel/editor/CanvasDrag.h"
#include "Quorvel/editor/CanvasGridSettings.h"
#include "Quorvel/editor/CanvasRedraw.h"
#include "Quorvel/editor/CanvasSurface.h"
#include "Quorvel/editor/EditorPreviewRenderer.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class QTimer;

namespace quorvel {

class FrameStore;
class TemplateBinding;

// The design canvas: the edited template at the largest 16:9 size that fits,
// over a checkerboard and optionally the camera, with outlines, handles, the
// drag label, grid and guides. A press selects; a drag moves the selected
// layer or resizes it by a corner, snapping as the grid settings say. Every
// change goes whole through the template binding; the rules live in
// CanvasGeometry, CanvasDrag and CanvasSnapping.
class CanvasView : public QWidget {
    Q_OBJECT
public:
    // What may be dropped on the canvas and what a drop does; the point is
    // in design units.
    struct DropHandler {
        std::function<bool(const QMimeData &)> accepts;
        std::function<void(const QMimeData &, const QPointF &designPoint)> drop;
    };

    static const QString hintText;
    static const QString helpText;
    // Around the space the canvas is fitted into: the hint line sits in the
    // bottom margin.
    static constexpr QMargins padding{14, 6, 14, 24};
    static constexpr int redrawInterval = 34; // ms: under 30 pictures a second

    // The binding outlives the canvas; `clock` is the media clock the fades
    // count on.
    explicit CanvasView(TemplateBinding &binding, const Clock &clock = MonotonicClock::instance(),
                        QWidget *parent = nullptr);
    ~CanvasView() override;

    const std::optional<QUuid> &selectedLayerID() const { return m_selectedLayerID; }
    void setSelectedLayerID(const std::optional<QUuid> &id);
    const std::optional<QUuid> &hoveredLayerID() const { return m_hoveredLayerID; }

    double previewActivatedAt() const { return m_activatedAt; }
    void setPreviewActivatedAt(double activatedAt);
    bool showCamera() const { return m_showCamera; }
    void setShowCamera(bool show);
    const CanvasGridSettings &grid() const { return m_grid; }
    void setGrid(const CanvasGridSettings &grid);

    // The camera snapshots shown under the design while showCamera is on.
    void setCameraFrames(const FrameStore *frames);
    void setDropHandler(DropHandler handler) { m_drop = std::move(handler); }
    // Frames of a picture asset; the shared asset library by default.
    void setFrameCount(CanvasRedraw::FrameCount frameCount) { m_frameCount = std::move(frameCount); }
    EditorPreviewRenderer &previewRenderer() { return *m_renderer; }
    // Another renderer in place of the canvas's own (one over other assets).
    void setPreviewRenderer(std::unique_ptr<EditorPreviewRenderer> renderer);

    // Where the canvas lies in the widget, and its points per design unit.
    CanvasFit fit() const;
    const CanvasGuides &guides() const { return m_drag.guides(); }
    bool isDragging() const { return m_drag.isActive(); }
    bool isDropTarget() const { return m_dropTarget; }
    CanvasCursor canvasCursor() const { return m_cursor; }
    bool isRedrawing() const;
    // Pictures rendered since the canvas was made.
    int renderCount() const { return m_renderCount; }

    // The pointer, in widget coordinates: the mouse events come here, and so
    // can previews that pose the canvas mid-drag.
    void pointerPressed(const QPointF &position, Qt::KeyboardModifiers modifiers);
    void pointerDragged(const QPointF &position, Qt::KeyboardModifiers modifiers);
    void pointerReleased();
    void pointerHovered(const std::optional<QPointF> &position);

signals:
    // The user picked another layer (or none) on the canvas.
    void selectedLayerIDChanged();
    void guidesChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // One change of the drag (its first begins it).
    void applyDrag(const QPointF &position, Qt::KeyboardModifiers modifiers);
    QPointF toDesign(const QPointF &position) const;
    bool onSurface(const QPointF &position) const;
    void templateChanged();
    void invalidatePicture();
    void refreshSurface(const CanvasFit &fit);
    void updateRedrawTimer();
    void setCanvasCursor(CanvasCursor cursor);
    void setHovered(const std::optional<QUuid> &id);
    void setDropTarget(bool target);
    void paintHint(QPainter &painter);

    TemplateBinding &m_binding;
    const Clock &m_clock;
    std::unique_ptr<EditorPreviewRenderer> m_renderer;
    CanvasRedraw::FrameCount m_frameCount;
    QPointer<const FrameStore> m_cameraFrames;
    DropHandler m_drop;

    std::optional<QUuid> m_selectedLayerID;
    std::optional<QUuid> m_hoveredLayerID;
    double m_activatedAt = 0;
    bool m_showCamera = true;
    CanvasGridSettings m_grid;

    CanvasDrag m_drag;
    QPointF m_pressDesign; // where the drag began, in design units
    QPointF m_pressPosition; // and in widget points
    bool m_pointerOnSurface = false;
    bool m_dropTarget = false;
    CanvasCursor m_cursor = CanvasCursor::arrow;

    // The surface under the chrome: the picture rendered again whenever the
    // template, the camera, the time, the size or the grid changed.
    CanvasSurface m_surface;
    bool m_pictureStale = true;
    int m_renderCount = 0;
    QTimer *m_redraw;
};

} // namespace quorvel
