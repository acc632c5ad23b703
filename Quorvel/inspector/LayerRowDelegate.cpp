/*
 * Draws a layer's row and answers its tooltips from one shared geometry, so a help text belongs to
 * the part seen under the pointer. What concerns the layer is read from the index through the
 * model's roles; the selection and the eye's hover or press state come from the view, looked up by
 * layer id. The view in turn asks geometry() where the eye is when it handles the mouse, so a
 * change to the layout moves painting, help and clicks together.
 */
#include "Quorvel/inspector/LayerRowDelegate.h"

#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SymbolIcon.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/inspector/InspectorMetrics.h"
#include "Quorvel/inspector/LayerListModel.h"
#include "Quorvel/inspector/LayerRowsView.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace quorvel {

namespace {
// Opacities of the primary label colour laid behind the eye, for hover and for press.
constexpr double iconHoverFill = 0.09;
constexpr double iconPressFill = 0.16;
constexpr double iconCorner = 8;
} // namespace

LayerRowDelegate::LayerRowDelegate(LayerRowsView *view) : QStyledItemDelegate(view), m_view(view)
{ }

// Rounded up because the layout works in whole pixels: a 12.3 wide symbol gets 13, where rounding
// down would give it a box narrower than itself.
int LayerRowDelegate::handleWidth() const
{
    return int(std::ceil(SymbolIcon::pixelSizeForText(TextStyles::pixelSize(UiTextStyle::caption))));
}

int LayerRowDelegate::badgeWidth() const
{
    return int(std::ceil(SymbolIcon::pixelSizeForText(TextStyles::pixelSize(UiTextStyle::body))));
}

// Depends on the index as well as the rectangle: a fade-in above 0 reserves room for the badge and
// shortens the name, so one row's geometry must not be reused for another.
LayerRowRules::Geometry LayerRowDelegate::geometry(const QRect &rowRect, const QModelIndex &index) const
{
    const bool badge = LayerRowRules::showsFadeBadge(index.data(LayerListModel::fadeInRole).toDouble());
    return LayerRowRules::layout(rowRect, handleWidth(), badgeWidth(), badge);
}

QString LayerRowDelegate::helpAt(const QRect &rowRect, const QModelIndex &index, const QPoint &point) const
{
    const LayerRowRules::Geometry g = geometry(rowRect, index);
    if (g.eye.contains(point))
        return LayerRowRules::eyeHelp(index.data(LayerListModel::hiddenRole).toBool());
    if (!g.badge.isEmpty() && g.badge.contains(point))
        return LayerRowRules::fadeBadgeHelp(index.data(LayerListModel::fadeInRole).toDouble());
    // The handle's zone reaches left to the row's edge and right over half the gap to the symbol.
    // With a 12 wide handle in a row starting at x = 0, the handle covers 6 to 17 and its help
    // answers from 0 to 21.
    if (g.handle.adjusted(-LayerRowRules::paddingX, 0, LayerRowRules::spacing / 2, 0).contains(point))
        return LayerRowRules::handleHelp;
    return LayerRowRules::rowHelp;
}

// The height is 28 + 2 * 3 = 34, the same constant the view multiplies by its row count. If the
// two differed, the list would cut rows off or leave a gap, as it has no scroll bars.
QSize LayerRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(0, LayerRowRules::rowHeight);
}

void LayerRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const UiPalette &palette = UiColors::of(m_view);
    const QRect row = option.rect;
    const QUuid id = index.data(LayerListModel::idRole).toUuid();
    const bool hidden = index.data(LayerListModel::hiddenRole).toBool();
    const LayerRowRules::Geometry g = geometry(row, index);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A hairline between rows, as between the rows of any section.
    if (index.row() > 0) {
        // One device pixel in logical units, so 0.5 at a ratio of 2. The line is indented at the
        // left and runs to the row's right edge.
        const double hairline = 1.0 / std::max(1.0, m_view->devicePixelRatioF());
        painter->fillRect(QRectF(row.left() + InspectorMetrics::rowPaddingX, row.top(),
                                 row.width() - InspectorMetrics::rowPaddingX, hairline),
                          palette.separator);
    }
    // The selection is compared by id because the view runs with NoSelection, so the option's
    // state does not tell it. The highlight starts 1 below the top, which leaves the hairline
    // untinted.
    if (m_view->selectedLayerID() == id) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(UiColors::withOpacity(palette.accent, 0.25));
        painter->drawRoundedRect(QRectF(row).adjusted(LayerRowsView::rowInsetX, 1, -LayerRowsView::rowInsetX, -1),
                                 LayerRowRules::highlightRadius, LayerRowRules::highlightRadius);
    }

    SymbolIcon::paint(*painter, QRectF(g.handle), QStringLiteral("line.3.horizontal"), palette.tertiaryLabel);
    QRectF symbolBox(0, 0, g.symbol.width(), SymbolIcon::pixelSizeForText(TextStyles::pixelSize(UiTextStyle::body)));
    symbolBox.moveCenter(QRectF(g.symbol).center());
    SymbolIcon::paint(*painter, symbolBox, index.data(LayerListModel::kindSymbolRole).toString(),
                      palette.secondaryLabel);

    const QFont font = TextStyles::font(UiTextStyle::body);
    painter->setFont(font);
    painter->setPen(hidden ? palette.secondaryLabel : palette.primaryLabel);
    // The same font measures and draws the name, so the elided text fits the width the layout left
    // for it.
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(font).elidedText(name, Qt::ElideRight, g.name.width()));

    if (!g.badge.isEmpty())
        SymbolIcon::paint(*painter, QRectF(g.badge), QStringLiteral("circle.lefthalf.filled"), palette.secondaryLabel);

    // The eye, drawn as an icon button: a rounded fill while hovered or pressed.
    const LayerRowsView::EyeState eye = m_view->eyeState(id);
    if (eye != LayerRowsView::EyeState::idle) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(UiColors::withOpacity(
            palette.primaryLabel, eye == LayerRowsView::EyeState::pressed ? iconPressFill : iconHoverFill));
        painter->drawRoundedRect(QRectF(g.eye), iconCorner, iconCorner);
    }
    QRectF eyeBox(0, 0, SymbolIcon::pixelSizeForText(TextStyles::pixelSize(UiTextStyle::body)),
                  SymbolIcon::pixelSizeForText(TextStyles::pixelSize(UiTextStyle::body)));
    eyeBox.moveCenter(QRectF(g.eye).center());
    SymbolIcon::paint(*painter, eyeBox, LayerRowRules::eyeSymbol(hidden), palette.primaryLabel);
    // The view paints its rows with a shared painter, so pen, brush, font and render hint would
    // leak into the next row. A return added above must restore too.
    painter->restore();
}

bool LayerRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    // False reports the event as unhandled. Below, the option's rectangle and the event's position
    // are both in viewport coordinates, as helpAt() needs.
    if (!event || !view || !index.isValid())
        return false;
    QToolTip::showText(event->globalPos(), PlainText::toolTip(helpAt(option.rect, index, event->pos())), view);
    return true;
}

} // namespace quorvel
