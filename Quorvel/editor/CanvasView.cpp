/*
 * Shows the edited template and turns mouse and drop events into changes to it. Whatever alters
 * the picture marks it stale and asks for an update; paintEvent then renders it through
 * refreshSurface and draws outlines, handles, guides and the hint over the kept surface. Mouse
 * events pass through the pointer methods to applyDrag, which writes to the binding, and the
 * binding's valueChanged signal leads to templateChanged. A timer repeats the stale-and-repaint
 * cycle for as long as CanvasRedraw asks for it. Position and scale come from fit(), worked out
 * anew on each call, so painting and hit tests agree.
 */
#include "Quorvel/editor/CanvasView.h"

#include "Quorvel/controls/TemplateBinding.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/editor/CanvasChrome.h"
#include "Quorvel/pipeline/FrameStore.h"
#include "Quorvel/store/AssetLibrary.h"

#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

#include <cmath>

namespace quorvel {

const QString CanvasView::hintText = QStringLiteral(
    "Shift while resizing keeps proportions \u00B7 Alt while dragging turns off snapping \u00B7 arrows nudge \u00B7 "
    "Backspace deletes \u00B7 Ctrl+D duplicates \u00B7 Ctrl+Z undo");
const QString CanvasView::helpText = QStringLiteral("Click a layer to select it. Drag to move, drag a corner to "
                                                    "resize. Drop images, videos or a template from the sidebar here "
                                                    "to add them.");

namespace {

// Opposite corners share a diagonal, so four corners need two shapes. The last pair leaves the
// switch for the final return, which also gives a result for a value not listed.
Qt::CursorShape cursorShape(CanvasCursor cursor)
{
    switch (cursor) {
    case CanvasCursor::arrow:
        return Qt::ArrowCursor;
    case CanvasCursor::openHand:
        return Qt::OpenHandCursor;
    case CanvasCursor::closedHand:
        return Qt::ClosedHandCursor;
    case CanvasCursor::resizeTopLeft:
    case CanvasCursor::resizeBottomRight:
        return Qt::SizeFDiagCursor;
    case CanvasCursor::resizeTopRight:
    case CanvasCursor::resizeBottomLeft:
        break;
    }
    return Qt::SizeBDiagCursor;
}

CanvasModifiers modifiersOf(Qt::KeyboardModifiers modifiers)
{
    // Filled by position, Alt before Shift, so this has to follow the order in which
    // CanvasModifiers takes them.
    return {modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::ShiftModifier)};
}

} // namespace

CanvasView::CanvasView(TemplateBinding &binding, const Clock &clock, QWidget *parent)
    : QWidget(parent),
      m_binding(binding),
      m_clock(clock),
      m_renderer(std::make_unique<EditorPreviewRenderer>(clock)),
      m_frameCount([](const QString &assetID) { return AssetLibrary::shared().frameCount(assetID); }),
      m_redraw(new QTimer(this))
{
    // The margins shrink contentsRect(), which fit() and paintHint measure from.
    setContentsMargins(padding);
    // Without tracking, Qt sends moves only while a button is held, and hovering would not work.
    setMouseTracking(true);
    setAcceptDrops(true);
    // A click gives the canvas the focus, so the editor's keys apply; it
    // never takes keys itself.
    setFocusPolicy(Qt::ClickFocus);
    // Leaves at least 40 points each way for the canvas: 14 + 14 + 40 = 68 wide and 6 + 24 + 40 =
    // 70 high.
    setMinimumSize(padding.left() + padding.right() + 40, padding.top() + padding.bottom() + 40);
    m_redraw->setInterval(redrawInterval);
    // Each tick checks again whether another is needed, so the timer stops by itself once time
    // alone has ended the need.
    connect(m_redraw, &QTimer::timeout, this, [this] {
        invalidatePicture();
        updateRedrawTimer();
    });
    connect(&m_binding, &TemplateBinding::valueChanged, this, &CanvasView::templateChanged);
}

CanvasView::~CanvasView() = default;

// Selection shows only in the chrome, so a repaint is enough and the picture is not rendered
// again. Returning early on an equal value keeps a listener that writes the selection back from
// starting a loop.
void CanvasView::setSelectedLayerID(const std::optional<QUuid> &id)
{
    if (id == m_selectedLayerID)
        return;
    m_selectedLayerID = id;
    update();
    emit selectedLayerIDChanged();
}

void CanvasView::setPreviewRenderer(std::unique_ptr<EditorPreviewRenderer> renderer)
{
    // Refusing null keeps m_renderer always set, which previewRenderer() and refreshSurface rely
    // on. The old renderer is destroyed by the assignment, so references taken from
    // previewRenderer() end here.
    if (!renderer)
        return;
    m_renderer = std::move(renderer);
    invalidatePicture();
}

void CanvasView::setHovered(const std::optional<QUuid> &id)
{
    if (id == m_hoveredLayerID)
        return;
    m_hoveredLayerID = id;
    update();
}

void CanvasView::setPreviewActivatedAt(double activatedAt)
{
    if (activatedAt == m_activatedAt)
        return;
    // The time feeds both the rendered picture and the rule for the timer, so both are brought up
    // to date.
    m_activatedAt = activatedAt;
    invalidatePicture();
    updateRedrawTimer();
}

void CanvasView::setShowCamera(bool show)
{
    if (show == m_showCamera)
        return;
    m_showCamera = show;
    invalidatePicture();
    updateRedrawTimer();
}

void CanvasView::setGrid(const CanvasGridSettings &grid)
{
    if (grid == m_grid)
        return;
    // A new size with the grid hidden changes nothing visible. The settings are stored either way,
    // because applyDrag passes them on for snapping.
    const bool redraw = grid.showGrid != m_grid.showGrid || (grid.showGrid && grid.gridSize != m_grid.gridSize);
    m_grid = grid;
    if (redraw)
        invalidatePicture();
}

void CanvasView::setCameraFrames(const FrameStore *frames)
{
    // Not owned: the QPointer turns null if the store is destroyed, and refreshSurface then
    // renders without a camera.
    m_cameraFrames = frames;
    invalidatePicture();
}

CanvasFit CanvasView::fit() const
{
    const QRect area = contentsRect();
    CanvasFit fit = CanvasGeometry::fit(QSizeF(area.size()));
    fit.canvas.translate(area.topLeft());
    // Whole device pixels, so the surface is blitted without resampling.
    const double ratio = devicePixelRatioF();
    // At ratio 1.5 a left edge of 14.5 is 21.75 pixels, rounded to 22 and so moved to about 14.67
    // points. The canvas is moved, not resized, so the scale still holds.
    fit.canvas.moveTopLeft(
        QPointF(std::round(fit.canvas.left() * ratio) / ratio, std::round(fit.canvas.top() * ratio) / ratio));
    return fit;
}

QPointF CanvasView::toDesign(const QPointF &position) const
{
    const CanvasFit f = fit();
    // With the canvas at x = 14 and a scale of 0.5, widget x = 114 becomes design x = 200. Nothing
    // is clamped: positions off the canvas give points outside the design.
    return (position - f.canvas.topLeft()) / f.scale;
}

bool CanvasView::onSurface(const QPointF &position) const
{
    return fit().canvas.contains(position);
}

bool CanvasView::isRedrawing() const
{
    return m_redraw->isActive();
}

void CanvasView::templateChanged()
{
    // The new value can begin or end the need for repeated pictures, so the timer is judged again
    // as well.
    invalidatePicture();
    updateRedrawTimer();
}

void CanvasView::invalidatePicture()
{
    // Qt merges pending updates, so several calls before the next paint cost one rendering.
    m_pictureStale = true;
    update();
}

void CanvasView::updateRedrawTimer()
{
    const bool needed = isVisible()
        && CanvasRedraw::needsRedraw(m_binding.value(), m_drag.isActive(), m_showCamera, m_activatedAt, m_clock.now(),
                                     m_frameCount);
    // Starting an active QTimer restarts its interval. Calls arriving faster than the interval
    // would then put off the tick again and again, hence the check.
    if (needed && !m_redraw->isActive())
        m_redraw->start();
    else if (!needed && m_redraw->isActive())
        m_redraw->stop();
}

void CanvasView::setCanvasCursor(CanvasCursor cursor)
{
    m_cursor = cursor;
    setCursor(cursorShape(cursor));
}

void CanvasView::setDropTarget(bool target)
{
    if (target == m_dropTarget)
        return;
    m_dropTarget = target;
    update();
}

void CanvasView::refreshSurface(const CanvasFit &fit)
{
    const double ratio = devicePixelRatioF();
    const QImage *camera = nullptr;
    // An attached store may still have no image; that counts as no camera, both for the picture's
    // width and for the rendering.
    if (m_showCamera && m_cameraFrames && m_cameraFrames->hasImage())
        camera = &m_cameraFrames->image();
    const double width = CanvasGeometry::pictureWidth(fit.canvas.width(), ratio, camera != nullptr);
    std::optional<QImage> picture = m_renderer->render(m_binding.value(), camera, m_activatedAt, width);
    ++m_renderCount;
    // The grid size is in design units and compose wants points: 40 units at a scale of 0.5 are 20
    // points.
    const std::optional<double> grid
        = m_grid.showGrid ? std::optional<double>(m_grid.gridSize * fit.scale) : std::nullopt;
    // The opacity belongs to the rendering just made, so it is read after render(). If no picture
    // came back, a null image leaves the bare checkerboard.
    m_surface.compose(picture ? std::move(*picture) : QImage(), m_renderer->lastPictureIsOpaque(), grid);
    // Cleared even when rendering gave nothing, so a failure is not tried again until something
    // next marks the picture stale.
    m_pictureStale = false;
}

void CanvasView::paintEvent(QPaintEvent *)
{
    const CanvasFit f = fit();
    const double ratio = devicePixelRatioF();
    // setGeometry does not report a change, so the values before and after are compared. This
    // catches a new device pixel ratio even if no resize event comes with it.
    const QSize before = m_surface.pixelSize();
    const double beforeRatio = m_surface.ratio();
    m_surface.setGeometry(f.canvas.size(), ratio);
    if (m_surface.pixelSize() != before || m_surface.ratio() != beforeRatio)
        m_pictureStale = true;
    if (m_pictureStale)
        refreshSurface(f);

    const Template tpl = m_binding.value();
    const QSizeF size = f.canvas.size();
    const QColor accent = UiColors::of(this).accent;

    QPainter painter(this);
    // Drawn before the translation, since it takes the canvas's corner in widget coordinates.
    m_surface.paintShadow(painter, f.canvas.topLeft());
    painter.save();
    painter.translate(f.canvas.topLeft());
    painter.drawImage(QPointF(0, 0), m_surface.image());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Layers may reach past the canvas; their outlines and handles are cut at its edge.
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    for (const Layer &layer : tpl.layers) {
        if (layer.isHidden)
            continue;
        const bool selected = m_selectedLayerID == layer.id;
        if (selected || m_hoveredLayerID == layer.id)
            CanvasChrome::paintOutline(painter, layer, f.scale, selected, accent);
    }
    // Handles come after the loop so that no other layer's outline covers them.
    if (const std::optional<Layer> selected = CanvasGeometry::selectedLayer(tpl, m_selectedLayerID)) {
        CanvasChrome::paintHandles(painter, selected->frame, f.scale, accent);
        if (m_drag.isActive())
            CanvasChrome::paintDragLabel(painter, selected->frame, f.scale);
    }
    CanvasChrome::paintGuides(painter, m_drag.guides(), f.scale, size, ratio);
    painter.restore();

    // The clip is gone by now, but the origin is still the canvas's corner; the next restore
    // returns to widget coordinates for the hint.
    if (m_dropTarget)
        CanvasChrome::paintDropBorder(painter, size, accent);
    painter.restore();
    paintHint(painter);
}

void CanvasView::paintHint(QPainter &painter)
{
    const QFont font = TextStyles::font(UiTextStyle::caption2);
    const QFontMetricsF metrics(font);
    const QRectF area(contentsRect());
    // The line ends 17 points below the contents rectangle, within the bottom margin of 24.
    const double bottom = area.bottom() + 1 + 16;
    const QRectF box(area.left(), bottom - metrics.height(), area.width(), metrics.height());
    painter.save();
    painter.setFont(font);
    painter.setPen(UiColors::of(this).secondaryLabel);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(hintText, Qt::ElideRight, box.width()));
    painter.restore();
}

void CanvasView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    invalidatePicture();
}

void CanvasView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer was stopped while hidden, and changes made meanwhile could not start it because
    // updateRedrawTimer requires visibility.
    invalidatePicture();
    updateRedrawTimer();
}

void CanvasView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_redraw->stop();
}

void CanvasView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Accent and label colours are read from the palette at each paint, so a repaint picks them up
    // and the picture can stay.
    if (event->type() == QEvent::PaletteChange)
        update();
}

bool CanvasView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (onSurface(help->pos()))
            QToolTip::showText(help->globalPos(), helpText, this);
        else
            QToolTip::hideText();
        // Handled in both cases, so QWidget's own tooltip handling does not run.
        return true;
    }
    return QWidget::event(event);
}

void CanvasView::pointerPressed(const QPointF &position, Qt::KeyboardModifiers modifiers)
{
    // A second press during a drag is ignored, which keeps the first one's starting point.
    if (m_drag.isActive() || !onSurface(position))
        return;
    // Both anchors are set before applyDrag reads them. Its first call has a translation of zero,
    // so a plain click goes through the same path as a drag.
    m_pressPosition = position;
    m_pressDesign = toDesign(position);
    applyDrag(position, modifiers);
}

void CanvasView::pointerDragged(const QPointF &position, Qt::KeyboardModifiers modifiers)
{
    if (m_drag.isActive())
        applyDrag(position, modifiers);
}

void CanvasView::applyDrag(const QPointF &position, Qt::KeyboardModifiers modifiers)
{
    const CanvasFit f = fit();
    const Template tpl = m_binding.value();
    // Measured from the press rather than from the last step, so rounding and snapping do not add
    // up along the way. At a scale of 0.5, 30 points of movement are 60 design units.
    const QPointF translation = (position - m_pressPosition) / f.scale;
    const CanvasDrag::Change change
        = m_drag.change(tpl, m_selectedLayerID, m_pressDesign, translation, modifiersOf(modifiers), m_grid, f.scale);
    if (change.began) {
        // The selection is replaced only when the flag says so; without the flag the value means
        // no change.
        if (change.began->changesSelection)
            setSelectedLayerID(change.began->selection);
        if (change.began->cursor)
            setCanvasCursor(*change.began->cursor);
        // An active drag is one of the inputs to the redraw rule.
        updateRedrawTimer();
    }
    if (change.frame) {
        // The mode is dereferenced without a check, so a frame must be reported only while a drag
        // mode is set. The whole template is written back, built from the copy read at the top.
        if (const std::optional<Template> changed = CanvasDrag::withFrame(tpl, m_drag.mode()->layerID, *change.frame))
            m_binding.setValue(*changed);
    }
    if (change.guidesChanged)
        emit guidesChanged();
    update();
}

void CanvasView::pointerReleased()
{
    if (!m_drag.isActive())
        return;
    // end() tells whether guides were showing, so guidesChanged is sent only if some have
    // vanished.
    const bool hadGuides = m_drag.end();
    // The arrow stays until the next hover works out the cursor for what lies under the pointer.
    setCanvasCursor(CanvasCursor::arrow);
    if (hadGuides)
        emit guidesChanged();
    update();
    updateRedrawTimer();
}

void CanvasView::pointerHovered(const std::optional<QPointF> &position)
{
    // No position means the pointer has left the canvas, and the rule is asked with no point.
    const std::optional<QPointF> point = position ? std::optional<QPointF>(toDesign(*position)) : std::nullopt;
    const CanvasDrag::Hover hover = CanvasDrag::hover(m_binding.value(), m_selectedLayerID, point, m_drag.isActive(),
                                                      CanvasGeometry::handleTolerance(fit().scale));
    // No change is not the same as nothing hovered: the current highlight and cursor are kept.
    if (!hover.changes)
        return;
    if (hover.cursor)
        setCanvasCursor(*hover.cursor);
    setHovered(hover.hovered);
}

void CanvasView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // The base class ignores the press, so other buttons can reach the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    // The focus comes with the click (ClickFocus); keys stay with the editor.
    pointerPressed(event->position(), event->modifiers());
    event->accept();
}

void CanvasView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF position = event->position();
    // Qt keeps sending moves to the pressed widget while the button is down, so a drag goes on
    // beyond the canvas. Hovering waits until it ends.
    if (m_drag.isActive()) {
        pointerDragged(position, event->modifiers());
        return;
    }
    if (onSurface(position)) {
        m_pointerOnSurface = true;
        pointerHovered(position);
    } else if (m_pointerOnSurface) {
        // The flag makes leaving the canvas count once, not on every move across the margin.
        m_pointerOnSurface = false;
        pointerHovered(std::nullopt);
    }
}

void CanvasView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pointerReleased();
    event->accept();
}

void CanvasView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // A fast pointer can leave the widget with no move seen in the margin, so the hover is cleared
    // here too.
    if (m_pointerOnSurface) {
        m_pointerOnSurface = false;
        pointerHovered(std::nullopt);
    }
}

void CanvasView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_drop.accepts || !m_drop.drop || !event->mimeData() || !m_drop.accepts(*event->mimeData())) {
        event->ignore();
        return;
    }
    // Accepted over the margin as well: Qt sends move events only after an accepted enter, and the
    // pointer may still reach the canvas.
    event->acceptProposedAction();
    setDropTarget(onSurface(event->position()));
}

void CanvasView::dragMoveEvent(QDragMoveEvent *event)
{
    // The data was checked on entering, so only the position decides here.
    const bool target = onSurface(event->position());
    setDropTarget(target);
    if (target)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CanvasView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    setDropTarget(false);
}

void CanvasView::dropEvent(QDropEvent *event)
{
    // A drop is not followed by a leave event, so the border is cleared first, whether or not the
    // drop is taken.
    setDropTarget(false);
    // The handler is tested again because setDropHandler can replace it during the drag.
    if (!onSurface(event->position()) || !event->mimeData() || !m_drop.drop) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_drop.drop(*event->mimeData(), toDesign(event->position()));
}

} // namespace quorvel
