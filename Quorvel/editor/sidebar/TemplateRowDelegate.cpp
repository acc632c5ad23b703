/*
 * Paints and measures the three kinds of rows in the template list: section headers, empty notes
 * and templates. paint() picks a painter by the row kind the model reports, and sizeHint() picks
 * the height the same way. For template rows, layoutRow() turns the row's rectangle, name and
 * decoration into the places of its parts. Painting and tooltips both call it with the same
 * inputs, so the help zones follow what is drawn.
 */
#include "Quorvel/editor/sidebar/TemplateRowDelegate.h"

#include "Quorvel/controls/ShortcutKeycaps.h"
#include "Quorvel/controls/SymbolIcon.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/editor/sidebar/SidebarSections.h"
#include "Quorvel/editor/sidebar/TemplateListModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QTreeView>

namespace quorvel {

namespace {

// The name and header sizes set both a font and the edge of the symbols drawn with it; the pencil
// size sets only an icon's edge.
constexpr double nameTextSize = 13;
constexpr double pencilTextSize = 10;
constexpr double headerTextSize = 11;

// The look's colours for a row: on the focused list's accent selection
// everything is white.
struct RowColors {
    QColor primary;
    QColor secondary;
    QColor tertiary;
    QColor accent;
    QColor red;
};

// The values are listed in the order of RowColors' fields, so reordering the fields would silently
// swap colours. On the accent fill even red turns white, so a live row's symbol does not keep its
// red there.
RowColors rowColors(const UiPalette &palette, bool onAccent)
{
    if (onAccent) {
        const QColor white(255, 255, 255);
        return {white, UiColors::withOpacity(white, 0.8), UiColors::withOpacity(white, 0.6), white, white};
    }
    return {palette.primaryLabel, palette.secondaryLabel, palette.tertiaryLabel, palette.accent, palette.red};
}

// Roles without a case of their own, secondaryLabel among them, get the secondary colour.
QColor roleColor(const RowColors &colors, UiColorRole role)
{
    switch (role) {
    case UiColorRole::red:
        return colors.red;
    case UiColorRole::accent:
        return colors.accent;
    case UiColorRole::tertiaryLabel:
        return colors.tertiary;
    case UiColorRole::primaryLabel:
        return colors.primary;
    default:
        return colors.secondary;
    }
}

} // namespace

QFont TemplateRowDelegate::nameFont(bool semibold)
{
    return TextStyles::system(nameTextSize, semibold ? QFont::DemiBold : QFont::Normal);
}

QFont TemplateRowDelegate::headerFont()
{
    return TextStyles::system(headerTextSize, QFont::DemiBold);
}

// Places everything from both ends: the symbol from the left, the shortcut from the right, then
// the name in what remains, followed by its marks. Parts that are not shown keep an empty
// rectangle, which callers can test.
TemplateRowDelegate::RowParts TemplateRowDelegate::layoutRow(const QRect &rect, const QString &name,
                                                             const TemplateRowDecoration &decoration)
{
    RowParts parts;
    parts.highlight = QRectF(rect).adjusted(rowInset, 1, -rowInset, -1);
    const QRectF content = parts.highlight.adjusted(contentInset, 0, -contentInset, 0);
    const double middle = content.center().y();

    const double symbolEdge = SymbolIcon::pixelSizeForText(nameTextSize);
    // The symbol is centred in a column of fixed width, so names start at the same place whatever
    // the symbol. A 14-wide symbol in a 20-wide column would have 3 on each side.
    parts.symbol
        = QRectF(content.left() + (symbolFrame - symbolEdge) / 2, middle - symbolEdge / 2, symbolEdge, symbolEdge);
    double left = content.left() + symbolFrame + spacing;
    double right = content.right();

    // The name and the marks after it keep their width; the shortcut stands
    // beside them whole while they fit, else it gives way (never cut).
    const double pencilEdge = SymbolIcon::pixelSizeForText(pencilTextSize);
    // The width of the marks is set aside before the name is measured, so a long name is shortened
    // rather than pushing them out of the row.
    double trailing = 0;
    if (decoration.pencil)
        trailing += spacing + pencilEdge;
    if (decoration.unsavedDot)
        trailing += spacing + dotSize;
    // Measured in the weight the name is painted in; the open template's semibold name usually
    // needs more room than a normal one.
    const QFontMetricsF metrics(nameFont(decoration.semibold));
    const double fullName = metrics.horizontalAdvance(name);
    if (decoration.shortcut) {
        const double caps = ShortcutKeycaps::width(decoration.shortcut->keys);
        // The test uses the full, unshortened name, so the shortcut is dropped before the name
        // loses any letters to it.
        if (ShortcutKeycaps::fitBeside(fullName + trailing, caps, right - left)) {
            parts.shortcut = QRectF(right - caps, content.top(), caps, content.height());
            right = parts.shortcut.left() - ShortcutKeycaps::gapToName;
        }
    }
    // With 150 between left and right and 20 for the marks, the name gets 130. In a very narrow
    // row the difference can fall below zero, and the width is held at 0.
    const double room = std::max(0.0, right - left - trailing);
    parts.elidedName = metrics.elidedText(name, Qt::ElideRight, room);
    // The rectangle shrinks to the text, so the marks stand right after the name: an 80-wide name
    // in a room of 130 puts the first mark at 80 plus the spacing, not at the far end.
    const double nameWidth = std::min(room, metrics.horizontalAdvance(parts.elidedName));
    parts.name = QRectF(left, content.top(), nameWidth, content.height());
    left = parts.name.right();
    if (decoration.pencil) {
        left += spacing;
        parts.pencil = QRectF(left, middle - pencilEdge / 2, pencilEdge, pencilEdge);
        left = parts.pencil.right();
    }
    if (decoration.unsavedDot) {
        left += spacing;
        parts.dot = QRectF(left, middle - dotSize / 2.0, dotSize, dotSize);
    }
    return parts;
}

QSize TemplateRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A view may ask for a size before the option has a rectangle, hence the fallback width; the
    // height depends on the row kind alone.
    const int width = option.rect.width() > 0 ? option.rect.width() : 180;
    switch (TemplateListModel::rowKind(index)) {
    case TemplateListModel::RowKind::section:
        return {width, sectionRowHeight};
    case TemplateListModel::RowKind::emptyNote:
        return {width, noteRowHeight};
    case TemplateListModel::RowKind::templateRow:
        break;
    }
    return {width, templateRowHeight};
}

void TemplateRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Saved and restored around all three painters, so they can set fonts, pens and brushes, or
    // return early, without affecting the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    switch (TemplateListModel::rowKind(index)) {
    case TemplateListModel::RowKind::section:
        paintSection(*painter, option, index);
        break;
    case TemplateListModel::RowKind::emptyNote:
        paintNote(*painter, option, index);
        break;
    case TemplateListModel::RowKind::templateRow:
        paintTemplate(*painter, option, index);
        break;
    }
    painter->restore();
}

void TemplateRowDelegate::paintSection(QPainter &painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const UiPalette &palette = UiColors::of(option.widget);
    // Taking 4 off the top alone moves the vertical centre, and with it the text, 2 lower in the
    // row.
    const QRectF content = QRectF(option.rect).adjusted(rowInset + contentInset, 4, -(rowInset + contentInset), 0);
    const bool folder = index.data(TemplateListModel::SectionKindRole).toInt() == int(SidebarSectionKey::Kind::folder);
    const QFont font = headerFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    double left = content.left();
    double right = content.right();

    if (folder) {
        // The disclosure chevron at the trailing edge: down while open.
        const double chevronEdge = SymbolIcon::pixelSizeForText(headerTextSize);
        const QRectF chevron(right - chevronEdge, content.center().y() - chevronEdge / 2, chevronEdge, chevronEdge);
        const auto *view = qobject_cast<const QTreeView *>(option.widget);
        // Without a tree view to ask, the folder is drawn as open.
        const bool open = !view || view->isExpanded(index);
        painter.save();
        // The origin moves to the chevron's centre so that the turn happens in place; -90 degrees
        // makes the downward chevron point right. The inner restore has to come before the folder
        // symbol, which is placed in row coordinates.
        painter.translate(chevron.center());
        if (!open)
            painter.rotate(-90);
        SymbolIcon::paint(painter, QRectF(-chevronEdge / 2, -chevronEdge / 2, chevronEdge, chevronEdge),
                          QStringLiteral("chevron.down"), palette.tertiaryLabel);
        painter.restore();
        right = chevron.left() - 5;

        const double symbolEdge = SymbolIcon::pixelSizeForText(headerTextSize);
        SymbolIcon::paint(painter, QRectF(left, content.center().y() - symbolEdge / 2, symbolEdge, symbolEdge),
                          QStringLiteral("folder"), palette.secondaryLabel);
        left += symbolEdge + 5;

        const QString count = QString::number(index.data(TemplateListModel::TemplateCountRole).toLongLong());
        const double countWidth = metrics.horizontalAdvance(count);
        const QString name = index.data(Qt::DisplayRole).toString();
        // The count is always given its full width and the name is shortened instead. With 120
        // left between the folder symbol and the chevron and a count 14 wide, the name gets 120 -
        // 5 - 14 = 101.
        const double nameRoom = std::max(0.0, right - left - 5 - countWidth);
        const QString shown = metrics.elidedText(name, Qt::ElideRight, nameRoom);
        const double nameWidth = std::min(nameRoom, metrics.horizontalAdvance(shown));
        painter.setPen(palette.secondaryLabel);
        // drawText clips to its rectangle, so one extra unit leaves slack for rounding in the
        // measured width. The next step still uses nameWidth without it.
        painter.drawText(QRectF(left, content.top(), nameWidth + 1, content.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        left += nameWidth + 5;
        painter.setPen(palette.secondaryLabel);
        painter.drawText(QRectF(left, content.top(), countWidth + 1, content.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, count);
        return;
    }
    // Sections that are not folders have only a title, so it can use the whole content width.
    painter.setPen(palette.secondaryLabel);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, content.width()));
}

void TemplateRowDelegate::paintNote(QPainter &painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const UiPalette &palette = UiColors::of(option.widget);
    // The same insets as in the section header line the note up with the title above it.
    const QRectF content = QRectF(option.rect).adjusted(rowInset + contentInset, 0, -(rowInset + contentInset), 0);
    const QFont font = TextStyles::font(UiTextStyle::caption);
    painter.setFont(font);
    painter.setPen(palette.secondaryLabel);
    painter.drawText(
        content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, content.width()));
}

void TemplateRowDelegate::paintTemplate(QPainter &painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const UiPalette &palette = UiColors::of(option.widget);
    const auto decoration = index.data(TemplateListModel::DecorationRole).value<TemplateRowDecoration>();
    const QString name = index.data(Qt::DisplayRole).toString();
    const RowParts parts = layoutRow(option.rect, name, decoration);

    const bool selected = option.state & QStyle::State_Selected;
    // The focus is the view's, not the row's: when the list loses it, selected rows change from
    // the accent fill to a translucent grey and their texts return to the normal colours.
    const bool focused = option.widget && option.widget->hasFocus();
    const bool onAccent = selected && focused;
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(onAccent ? palette.accentFill : UiColors::withOpacity(palette.secondaryLabel, 0.35));
        painter.drawRoundedRect(parts.highlight, 6, 6);
    } else if (option.state & QStyle::State_MouseOver) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(UiColors::withOpacity(palette.primaryLabel, 0.05));
        painter.drawRoundedRect(parts.highlight, 6, 6);
    }
    // Chosen by onAccent rather than by selected, because white text belongs only on the accent
    // fill.
    const RowColors colors = rowColors(palette, onAccent);

    SymbolIcon::paint(painter, parts.symbol, decoration.symbol, roleColor(colors, decoration.symbolRole));
    painter.setFont(nameFont(decoration.semibold));
    painter.setPen(colors.primary);
    // Drawn one unit wider than laid out, again as slack against clipping; the marks keep the
    // places layoutRow() gave them.
    painter.drawText(parts.name.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     parts.elidedName);
    if (decoration.pencil)
        SymbolIcon::paint(painter, parts.pencil, QStringLiteral("pencil"), colors.secondary);
    if (decoration.unsavedDot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.accent);
        painter.drawEllipse(parts.dot);
    }
    // A template can have a shortcut that did not fit; its rectangle is then empty and no keycaps
    // are drawn.
    if (decoration.shortcut && !parts.shortcut.isEmpty())
        ShortcutKeycaps::paint(painter, parts.shortcut, decoration.shortcut->keys, colors.secondary);
}

// Shows the help of the mark under the pointer, or else the row's own. The layout is computed
// again from the current data rather than kept from the last painting, so there is no stored state
// to go out of date.
bool TemplateRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The starting text, used for sections and notes and wherever the pointer is not on a mark.
    // The marks are tested in order, so where the widened zones of pencil and dot overlap, the
    // pencil wins.
    QString help = index.data(Qt::ToolTipRole).toString();
    if (TemplateListModel::rowKind(index) == TemplateListModel::RowKind::templateRow) {
        const auto decoration = index.data(TemplateListModel::DecorationRole).value<TemplateRowDecoration>();
        const RowParts parts = layoutRow(option.rect, index.data(Qt::DisplayRole).toString(), decoration);
        const QPointF at = event->pos();
        // A little slack around the small marks.
        if (decoration.pencil && parts.pencil.adjusted(-3, -4, 3, 4).contains(at))
            help = index.data(TemplateListModel::PencilHelpRole).toString();
        else if (decoration.unsavedDot && parts.dot.adjusted(-4, -6, 4, 6).contains(at))
            help = index.data(TemplateListModel::UnsavedHelpRole).toString();
        else if (!parts.shortcut.isEmpty() && parts.shortcut.adjusted(-3, 0, 3, 0).contains(at))
            help = index.data(TemplateListModel::ShortcutHelpRole).toString();
    }
    // Hiding explicitly removes a tip left over from another row; returning true marks the event
    // as handled.
    if (help.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // The rectangle is in viewport coordinates, so the viewport is the widget passed; Qt hides the
    // tip once the pointer leaves the row.
    QToolTip::showText(event->globalPos(), help, view->viewport(), option.rect);
    return true;
}

} // namespace quorvel
