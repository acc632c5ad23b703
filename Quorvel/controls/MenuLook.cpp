/*
 * Measures and paints menus as rounded cards, with a shadow where it can blend with what is
 * behind. prepareWindow() decides on the shadow once and keeps the answer as a property of the
 * menu. panelWidth(), cardRect() and paintPanel() go by that property, so they agree on the room
 * around the card. itemSize() and paintItem() build an entry from the same constants, so a part
 * added to one needs its width in the other, or labels are cut short.
 */
#include "Quorvel/controls/MenuLook.h"

#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/controls/IndicatorLook.h"
#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/controls/SymbolIcon.h"
#include "Quorvel/controls/UiColors.h"
#include "platform/display/DesktopCompositor.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionMenuItem>
#include <QWidget>

namespace quorvel {

namespace {
constexpr int itemHeight = 24;
constexpr int itemPaddingH = 8;
constexpr int markColumn = 16;
constexpr int columnGap = 6;
constexpr int shortcutGap = 24;
constexpr int separatorHeight = 11;
constexpr double highlightRadius = 5;
constexpr double arrowTextSize = 10;
constexpr const char *shadowProperty = "quorvelMenuShadow";

// Both values describe the whole menu, not this entry, so an entry without a mark or icon is
// indented as well and the labels line up.
bool hasLeadingColumn(const QStyleOptionMenuItem &option)
{
    return option.menuHasCheckableItems || option.maxIconWidth > 0;
}

int leadingColumn(const QStyleOptionMenuItem &option)
{
    if (!hasLeadingColumn(option))
        return 0;
    // With check marks only this is 16 + 6 = 22; icons 20 wide make it 26.
    return std::max(markColumn, option.maxIconWidth) + columnGap;
}
} // namespace

bool MenuLook::hasShadow(const QWidget *menu)
{
    // A null menu, or one that prepareWindow() hasn't seen, counts as having no shadow.
    return menu && menu->property(shadowProperty).toBool();
}

void MenuLook::prepareWindow(QWidget *menu)
{
    // Tests for a stored answer rather than a true one, so a menu found to have no shadow isn't
    // decided again either.
    if (!menu || menu->property(shadowProperty).isValid())
        return;
    // A menu drawn in place inside another widget (the screenshots of open
    // menus) lets what is behind show through its shadow; a window needs a
    // desktop that blends, and must be told before it exists.
    const bool shadow = !menu->isWindow()
        || (!menu->testAttribute(Qt::WA_WState_Created) && DesktopCompositor::blendsTranslucentWindows());
    if (shadow && menu->isWindow()) {
        menu->setAttribute(Qt::WA_TranslucentBackground);
        // Keeps the window system from adding a second shadow to the one painted here.
        menu->setWindowFlag(Qt::NoDropShadowWindowHint);
    }
    menu->setProperty(shadowProperty, shadow);
}

int MenuLook::panelWidth(const QWidget *menu)
{
    // The extra 1 is the width of the card's border line.
    return hasShadow(menu) ? shadowRoom + 1 : 1;
}

QRect MenuLook::cardRect(const QRect &rect, const QWidget *menu)
{
    const int room = hasShadow(menu) ? shadowRoom : 0;
    return rect.adjusted(room, room, -room, -room);
}

QRegion MenuLook::mask(const QRect &rect, const QWidget *menu)
{
    // Follows the card without its shadow room. A region consists of whole pixels, so its corners
    // are stepped where the painted ones are smoothed.
    const QPainterPath outline = GlassPainter::roundedRect(QRectF(cardRect(rect, menu)), cornerRadius);
    return QRegion(outline.toFillPolygon().toPolygon());
}

int MenuLook::listTextInset()
{
    // The distance from the card's edge to a label whose leading column has its smallest width:
    // padding + 8 + 16 + 6.
    return padding + itemPaddingH + markColumn + columnGap;
}

QColor MenuLook::cardColor(const UiPalette &palette)
{
    const QColor base = MaterialSurface::opaqueColor(palette, UiMaterial::card);
    // In the dark look a thin layer of white lifts the menu off surfaces of the plain card colour.
    return palette.dark ? UiColors::over(UiColors::withOpacity(Qt::white, 0.06), base) : base;
}

void MenuLook::paintPanel(QPainter &painter, const QStyleOption &option, const QWidget *menu)
{
    const UiPalette &palette = UiColors::forPalette(option.palette);
    const QRectF card = QRectF(cardRect(option.rect, menu));
    const QPainterPath shape = GlassPainter::roundedRect(card, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted before the card, which covers the middle of it. The extent of shadowRoom - 3 and the
    // shift of 3 downwards add up to shadowRoom, the space that cardRect() leaves at the bottom.
    if (hasShadow(menu))
        GlassPainter::paintShadow(painter, shape, QColor::fromRgbF(0, 0, 0, palette.dark ? 0.5f : 0.22f),
                                  shadowRoom - 3, QPointF(0, 3));
    painter.fillPath(shape, cardColor(palette));
    painter.setPen(
        QPen(palette.dark ? UiColors::withOpacity(Qt::white, 0.14) : UiColors::withOpacity(Qt::black, 0.14), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(GlassPainter::roundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
    painter.restore();
}

void MenuLook::paintItem(QPainter &painter, const QStyleOptionMenuItem &option)
{
    const UiPalette &palette = UiColors::forPalette(option.palette);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
        // Across the whole card, through the menu's own side margins.
        const double y = QRectF(option.rect).center().y();
        painter.setPen(QPen(palette.separator, 1));
        // QRect::right() is the last pixel inside the rectangle, so the edge itself is one
        // further. The same + 1 recurs below.
        painter.drawLine(QPointF(option.rect.left() - padding, y), QPointF(option.rect.right() + 1 + padding, y));
        painter.restore();
        return;
    }
    if (option.menuItemType == QStyleOptionMenuItem::EmptyArea || option.menuItemType == QStyleOptionMenuItem::Margin
        || option.menuItemType == QStyleOptionMenuItem::Scroller) {
        painter.restore();
        return;
    }
    const bool enabled = option.state & QStyle::State_Enabled;
    // A disabled entry gets no highlight even when the option says it is selected.
    const bool selected = enabled && (option.state & QStyle::State_Selected);
    if (selected)
        painter.fillPath(GlassPainter::roundedRect(QRectF(option.rect), highlightRadius), palette.accentFill);
    const QColor text = selected ? QColor(Qt::white) : enabled ? palette.primaryLabel : palette.tertiaryLabel;
    const QColor secondary = selected ? QColor(Qt::white) : enabled ? palette.secondaryLabel : palette.tertiaryLabel;

    QRect content = option.rect.adjusted(itemPaddingH, 0, -itemPaddingH, 0);
    if (hasLeadingColumn(option)) {
        const QRect column(content.left(), content.top(), std::max(markColumn, option.maxIconWidth), content.height());
        // An icon takes the column for itself; the mark is drawn only for a checked entry without
        // one.
        if (!option.icon.isNull()) {
            const int edge = std::min(16, column.height());
            // QRect::center() rounds down for even sizes, which the + 1 makes up for. In a column
            // of 16 × 24 at 0, 0 the centre is 7, 11, so a box of 16 starts at 0, 4 and leaves 4
            // above and below.
            const QRect box(column.center().x() - edge / 2 + 1, column.center().y() - edge / 2 + 1, edge, edge);
            option.icon.paint(&painter, box, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
        } else if (option.checkType != QStyleOptionMenuItem::NotCheckable && option.checked) {
            IndicatorLook::paintMenuMark(painter, QRectF(column).adjusted(1, 4, -1, -4),
                                         option.checkType == QStyleOptionMenuItem::Exclusive, text);
        }
        content.setLeft(column.right() + 1 + columnGap);
    }
    if (option.menuItemType == QStyleOptionMenuItem::SubMenu) {
        const double edge = SymbolIcon::pixelSizeForText(arrowTextSize);
        const QRectF arrow(content.right() + 1 - edge, content.center().y() - edge / 2 + 0.5, edge, edge);
        SymbolIcon::paint(painter, arrow, QStringLiteral("chevron.right"), secondary);
        // From here on content shrinks from the right: first the arrow, then the shortcut, and the
        // label gets what is left. The order of the steps is therefore the order of the parts.
        content.setRight(int(arrow.left()) - columnGap);
    }
    QString label = option.text;
    QString shortcut;
    // Qt puts an entry's shortcut into the same text, after a tab.
    if (const qsizetype tab = label.indexOf(u'\t'); tab >= 0) {
        shortcut = label.mid(tab + 1);
        label = label.left(tab);
    }
    painter.setFont(option.font);
    if (!shortcut.isEmpty()) {
        painter.setPen(secondary);
        painter.drawText(content, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shortcut);
        content.setRight(content.right() - QFontMetrics(option.font).horizontalAdvance(shortcut) - shortcutGap);
    }
    painter.setPen(text);
    // TextShowMnemonic is passed in measuring and drawing alike, so an & that marks a mnemonic
    // takes no width.
    const QString shown
        = QFontMetrics(option.font).elidedText(label, Qt::ElideRight, content.width(), Qt::TextShowMnemonic);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, shown);
    painter.restore();
}

QSize MenuLook::itemSize(const QStyleOptionMenuItem &option, const QSize &contents)
{
    // A separator has its own height of 11, whatever the font.
    if (option.menuItemType == QStyleOptionMenuItem::Separator)
        return QSize(std::max(contents.width(), 10), separatorHeight);
    const QFontMetrics metrics(option.font);
    QString label = option.text;
    // Menus add the widest shortcut themselves; only the gap before it here.
    int shortcut = 0;
    if (const qsizetype tab = label.indexOf(u'\t'); tab >= 0) {
        shortcut = shortcutGap;
        label = label.left(tab);
    }
    // Takes the wider of the caller's figure and the label's own width, so neither gets cut.
    const int text = std::max(contents.width(), metrics.boundingRect(QRect(), Qt::TextShowMnemonic, label).width());
    // A label 100 wide with a shortcut, in a menu with check marks, gives 16 + 22 + 100 + 24 =
    // 162.
    int width = 2 * itemPaddingH + leadingColumn(option) + text + shortcut;
    if (option.menuItemType == QStyleOptionMenuItem::SubMenu)
        width += int(SymbolIcon::pixelSizeForText(arrowTextSize)) + columnGap;
    // A font 14 high would need 22 and gets the minimum of 24; one 20 high gets 28.
    const int height = std::max({itemHeight, metrics.height() + 8, contents.height() + 6});
    return QSize(width, height);
}

} // namespace quorvel
