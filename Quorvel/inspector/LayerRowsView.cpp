/*
 * Turns mouse input, drags and drops on the rows into signals carrying layer ids, and changes no
 * layer itself. A press is remembered either as a pressed eye, which a release on the same eye
 * turns into a click, or as a pressed row, which a long enough move turns into a drag. The
 * delegate reads the eye state while painting, and the drop line is painted over the finished
 * rows. State is kept by id rather than by row number, so it still names the same layer after rows
 * move.
 */
#include "Quorvel/inspector/LayerRowsView.h"

#include "Quorvel/controls/SymbolIcon.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/inspector/LayerListModel.h"
#include "Quorvel/inspector/LayerRowDelegate.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace quorvel {

namespace {
constexpr int previewPadding = 8;
constexpr double previewRadius = 8;
} // namespace

LayerRowsView::LayerRowsView(LayerListModel *model, QWidget *parent)
    : QListView(parent), m_model(model), m_delegate(new LayerRowDelegate(this))
{
    setModel(model);
    setItemDelegate(m_delegate);
    // Qt's own selection stays off; the selected layer is the id given to setSelectedLayerID().
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    // No scroll bars are needed as long as the list gets the height of its size hint, which covers
    // the rows in full; the Fixed vertical policy below asks the layout for just that.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    // Without tracking, moves arrive only while a button is held and the eye would show no hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
    // Qt's indicator is off because paintEvent() draws the line at the edge the drop rule gives.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Layers"));
    connect(model, &QAbstractItemModel::rowsInserted, this, &LayerRowsView::rowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &LayerRowsView::rowsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &LayerRowsView::rowsChanged);
}

void LayerRowsView::rowsChanged()
{
    // The size hint depends on the row count, so the surrounding layout must ask for it again.
    updateGeometry();
    viewport()->update();
}

void LayerRowsView::setSelectedLayerID(const std::optional<QUuid> &id)
{
    if (id == m_selected)
        return;
    m_selected = id;
    viewport()->update();
}

LayerRowsView::EyeState LayerRowsView::eyeState(const QUuid &id) const
{
    // A pressed eye looks pressed only while the pointer is on it: sliding off turns it idle,
    // sliding back turns it pressed again. A press on a row suppresses hover until it ends.
    if (m_pressedEye == id && m_hoveredEye == id)
        return EyeState::pressed;
    if (m_hoveredEye == id && !m_pressedRow)
        return EyeState::hovered;
    return EyeState::idle;
}

QRect LayerRowsView::rowRect(int row) const
{
    return visualRect(m_model->index(row));
}

QSize LayerRowsView::sizeHint() const
{
    // Three rows ask for 3 * 34 = 102. The minimum below repeats this height, so a layout can
    // narrow the list but not squeeze rows away.
    return QSize(120, m_model->rowCount() * LayerRowRules::rowHeight);
}

QSize LayerRowsView::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

// A null id means that there is no row at the point; callers test for it.
QUuid LayerRowsView::idAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.data(LayerListModel::idRole).toUuid() : QUuid();
}

// Uses the delegate's geometry, so the clickable square is the painted one. The id is written only
// when the result is true.
bool LayerRowsView::onEye(const QPoint &point, QUuid *id) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return false;
    if (!m_delegate->geometry(visualRect(index), index).eye.contains(point))
        return false;
    if (id)
        *id = index.data(LayerListModel::idRole).toUuid();
    return true;
}

void LayerRowsView::setHoveredEye(const std::optional<QUuid> &id)
{
    if (id == m_hoveredEye)
        return;
    m_hoveredEye = id;
    viewport()->update();
}

void LayerRowsView::mousePressEvent(QMouseEvent *event)
{
    // No selection or drag of QListView's own: the list acts on ids.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QPoint point = event->position().toPoint();
    QUuid eye;
    // The eye is tested first because it lies inside the row. Returning here keeps a press on it
    // from selecting the layer or starting a drag.
    if (onEye(point, &eye)) {
        m_pressedEye = eye;
        setHoveredEye(eye);
        viewport()->update();
        return;
    }
    const QUuid id = idAt(point);
    if (id.isNull())
        return;
    // The press is stored before the signal goes out, so a handler that updates the list finds the
    // state complete.
    m_pressedRow = id;
    m_pressPoint = point;
    emit rowClicked(id);
}

void LayerRowsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends a double click in place of the second press. Treated as a press, two quick clicks
    // on an eye toggle it twice instead of once.
    mousePressEvent(event);
}

void LayerRowsView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    // The distance is the sum of both axes: from (10, 10) to (14, 17) is 4 + 7 = 11, enough for a
    // start distance of 10.
    if (m_pressedRow && (event->buttons() & Qt::LeftButton)
        && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        // This blocks until the drag ends, and the list may be destroyed meanwhile, so nothing may
        // touch a member after it.
        startDrag(Qt::MoveAction);
        return;
    }
    QUuid eye;
    setHoveredEye(onEye(point, &eye) ? std::optional<QUuid>(eye) : std::nullopt);
}

void LayerRowsView::mouseReleaseEvent(QMouseEvent *event)
{
    // Copied first, because the press is cleared whatever button was released and before the
    // signal is sent. Pressing one eye and releasing on another emits nothing.
    const std::optional<QUuid> pressedEye = m_pressedEye;
    m_pressedEye.reset();
    m_pressedRow.reset();
    viewport()->update();
    if (event->button() != Qt::LeftButton || !pressedEye)
        return;
    QUuid eye;
    if (onEye(event->position().toPoint(), &eye) && eye == *pressedEye)
        emit eyeClicked(eye);
}

void LayerRowsView::leaveEvent(QEvent *event)
{
    // No further move reports that the pointer has left, so the hover fill would stay without
    // this.
    setHoveredEye(std::nullopt);
    QListView::leaveEvent(event);
}

void LayerRowsView::keyPressEvent(QKeyEvent *event)
{
    // The list answers no keys; the editor's key handling decides.
    event->ignore();
}

void LayerRowsView::contextMenuEvent(QContextMenuEvent *event)
{
    const QUuid id = idAt(viewport()->mapFrom(this, event->pos()));
    if (id.isNull())
        return;
    emit contextMenuRequested(id, event->globalPos());
}

void LayerRowsView::setDropTarget(const std::optional<QUuid> &id, const std::optional<QUuid> &dragged)
{
    // Without a rule the line goes to the top edge. A rule that yields no edge, as dropEdge() does
    // for a layer over itself, keeps the target but draws no line.
    const std::optional<LayerRowRules::DropEdge> edge = id
        ? (m_dropEdgeRule ? m_dropEdgeRule(dragged, *id) : LayerRowRules::DropEdge::top)
        : std::optional<LayerRowRules::DropEdge>();
    // Drag moves come in a stream; an unchanged target and edge need no repaint.
    if (id == m_dropTarget && edge == m_dropEdge)
        return;
    m_dropTarget = id;
    m_dropEdge = edge;
    viewport()->update();
}

void LayerRowsView::dragEnterEvent(QDragEnterEvent *event)
{
    // Any text is let in here; whether it names a layer is decided on the drop.
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void LayerRowsView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    const QUuid id = idAt(event->position().toPoint());
    if (id.isNull()) {
        setDropTarget(std::nullopt, std::nullopt);
        event->ignore();
        return;
    }
    // Foreign text parses to no id, so the rule is asked without a dragged layer.
    setDropTarget(id, LayerRowRules::parsePayload(event->mimeData()->text()));
    event->acceptProposedAction();
}

void LayerRowsView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropTarget(std::nullopt, std::nullopt);
    event->accept();
}

void LayerRowsView::dropEvent(QDropEvent *event)
{
    const QUuid id = idAt(event->position().toPoint());
    // The line is cleared before the signal, since its handler may change the rows.
    setDropTarget(std::nullopt, std::nullopt);
    bool accepted = false;
    // The handler answers through the pointer to this local, so it must be connected directly; a
    // queued call would write after the function has returned. With no handler the drop counts as
    // refused.
    if (!id.isNull() && event->mimeData()->hasText())
        emit dropped(event->mimeData()->text(), id, &accepted);
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void LayerRowsView::startDrag(Qt::DropActions)
{
    const std::optional<QUuid> dragged = m_pressedRow;
    // The press is used up here because the release that ends a drag need not reach
    // mouseReleaseEvent(); left set, it would keep eye hover off.
    m_pressedRow.reset();
    if (!dragged)
        return;
    // The layer may have been removed since the press, and then no drag starts.
    const int row = m_model->rowOf(*dragged);
    if (row < 0)
        return;
    auto *mime = new QMimeData;
    mime->setText(LayerRowRules::payload(*dragged));
    const QPointer<LayerRowsView> self(this);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const QPixmap preview = dragPreview(m_model->index(row));
    drag->setPixmap(preview);
    // The pixmap's height is in device pixels: 64 at a ratio of 2 is 32 logical, so the hot spot
    // sits at 16, halfway down.
    drag->setHotSpot(QPoint(previewPadding, int(preview.height() / preview.devicePixelRatio() / 2)));
    // The result is not used: unlike QAbstractItemView's own startDrag(), no row is removed after
    // a move. Reordering is left to the handler of dropped().
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // The list may have gone while the drag ran its own event loop.
    if (self)
        setDropTarget(std::nullopt, std::nullopt);
}

QPixmap LayerRowsView::dragPreview(const QModelIndex &index) const
{
    const UiPalette &palette = UiColors::of(this);
    const QFont font = TextStyles::font(UiTextStyle::body);
    const QFontMetrics metrics(font);
    const QString name = index.data(Qt::DisplayRole).toString();
    const int symbol = int(SymbolIcon::pixelSizeForText(TextStyles::pixelSize(UiTextStyle::body)));
    // A name wider than 320 is elided at that width. With a 16 wide symbol the preview is then 16
    // + 16 + 6 + 320 = 358 wide.
    const int textWidth = std::min(metrics.horizontalAdvance(name), 320);
    const QSize size(previewPadding * 2 + symbol + 6 + textWidth,
                     previewPadding * 2 + std::max(symbol, metrics.height()));
    const double ratio = devicePixelRatioF();
    // Allocated in device pixels; the ratio set next lets the painting below use logical units and
    // stay sharp.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, and the corners outside the rounded background must be
    // clear.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor material = palette.regularMaterial;
    // Raises a thin material to 0.92 so the name stays readable over what lies beneath; a more
    // opaque one is kept.
    material.setAlphaF(std::max(material.alphaF(), 0.92f));
    painter.setBrush(material);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), previewRadius, previewRadius);
    const QRectF symbolBox(previewPadding, (size.height() - symbol) / 2.0, symbol, symbol);
    SymbolIcon::paint(painter, symbolBox, index.data(LayerListModel::kindSymbolRole).toString(), palette.primaryLabel);
    painter.setFont(font);
    painter.setPen(palette.primaryLabel);
    painter.drawText(QRectF(symbolBox.right() + 6, 0, textWidth, size.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(name, Qt::ElideRight, textWidth));
    return pixmap;
}

void LayerRowsView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (!m_dropTarget || !m_dropEdge)
        return;
    // The target may have left the model during the drag, and then there is no row to mark.
    const int row = m_model->rowOf(*m_dropTarget);
    if (row < 0)
        return;
    const QRect rect = rowRect(row);
    // QRect::bottom() is the last pixel row, hence the 1. In a list of three rows, 102 high, the
    // last row's bottom edge is 102; the 3 high line would start at 100.5 and is held at 99.
    const double edge = *m_dropEdge == LayerRowRules::DropEdge::top ? rect.top() : rect.bottom() + 1;
    const double height = LayerRowRules::dropIndicatorHeight;
    // Over the edge the layer lands at, kept inside the list at its ends.
    const double top = std::clamp(edge - height / 2, 0.0, std::max(0.0, viewport()->height() - height));
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(UiColors::of(this).accent);
    const QRectF capsule(rect.left() + rowInsetX, top, rect.width() - 2 * rowInsetX, height);
    painter.drawRoundedRect(capsule, height / 2, height / 2);
}

} // namespace quorvel
