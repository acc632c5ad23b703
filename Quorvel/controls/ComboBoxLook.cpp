/*
 * Lays out and paints a non-editable combo box as a glass capsule, inset to leave room for its
 * shadow. The size calculation and the field rectangle take off the same paddings and chevron
 * room, so contents that fit the computed size also fit the field. Drawing comes in two parts: one
 * for the glass, chevron and focus ring, another for the icon and text. Nothing is stored between
 * calls.
 */
#include "Quorvel/controls/ComboBoxLook.h"

#include "Quorvel/controls/GlassLook.h"
#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/controls/GlassStyle.h"
#include "Quorvel/controls/MenuLook.h"

#include <QPainter>
#include <QStyleOptionComboBox>

namespace quorvel {

namespace {
constexpr int chevronPadding = 10;
constexpr int chevronSpacing = 6;
constexpr double disabledOpacity = 0.45;

GlassMetrics metricsFor(const QWidget *widget)
{
    return GlassMetrics::forSize(GlassStyle::resolveCompact(widget, std::nullopt));
}

int trailingRoom()
{
    // Rounding the chevron up keeps the field clear of it: an edge of 9.5 takes 6 + 10 + 10 = 26.
    return chevronSpacing + int(std::ceil(GlassPainter::chevronEdge())) + chevronPadding;
}
} // namespace

bool ComboBoxLook::handles(const QStyleOptionComboBox &option)
{
    return !option.editable;
}

QRect ComboBoxLook::capsuleRect(const QRect &rect)
{
    return rect.marginsRemoved(GlassMetrics::shadowMargins());
}

QRect ComboBoxLook::subControlRect(QStyle::SubControl control, const QStyleOptionComboBox &option,
                                   const QWidget *widget)
{
    const QRect capsule = capsuleRect(option.rect);
    const GlassMetrics metrics = metricsFor(widget);
    switch (control) {
    case QStyle::SC_ComboBoxEditField:
        return capsule.adjusted(metrics.paddingH, 0, -trailingRoom(), 0);
    case QStyle::SC_ComboBoxArrow: {
        const int edge = int(std::ceil(GlassPainter::chevronEdge()));
        // QRect::right() is the last pixel inside, hence the + 1. With a right of 99 and an edge
        // of 10 the arrow covers 80 to 89 and leaves exactly 10 pixels after it.
        return QRect(capsule.right() - chevronPadding - edge + 1, capsule.top(), edge, capsule.height());
    }
    case QStyle::SC_ComboBoxFrame:
    case QStyle::SC_ComboBoxListBoxPopup:
        return option.rect;
    default:
        return QRect();
    }
}

QSize ComboBoxLook::sizeFromContents(const QStyleOptionComboBox &, const QSize &contents, const QWidget *widget)
{
    const GlassMetrics metrics = metricsFor(widget);
    const QMargins shadow = GlassMetrics::shadowMargins();
    const int height = std::max(metrics.minHeight, contents.height() + 2 * metrics.paddingV);
    // A little slack: the box measures its entries' ink, the label their advance.
    const int width = contents.width() + 4 + metrics.paddingH + trailingRoom();
    // The shadow margins go back on here because capsuleRect takes them off again when painting.
    return QSize(width + shadow.left() + shadow.right(), height + shadow.top() + shadow.bottom());
}

QRect ComboBoxLook::popupRect(const QStyleOptionComboBox &option, const QWidget *widget, int shadowRoom)
{
    const int boxText = GlassMetrics::shadowMargins().left() + metricsFor(widget).paddingH;
    // The difference between where the text starts in the list's window and in the box. With an
    // inset of 20, a shadow room of 10 and box text at 16, the list moves out by 14 on each side;
    // a negative result would make it narrower than the box.
    const int out = MenuLook::listTextInset() + shadowRoom - boxText;
    return option.rect.adjusted(-out, 0, out, 0);
}

void ComboBoxLook::paint(QPainter &painter, const QStyleOptionComboBox &option, const QWidget *)
{
    const UiPalette &palette = UiColors::forPalette(option.palette);
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool open = option.state & QStyle::State_On;
    const bool pressed = (option.state & QStyle::State_Sunken) || open;
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter.setOpacity(disabledOpacity);
    const QRectF capsule = QRectF(capsuleRect(option.rect));
    GlassBackground glass;
    glass.shape = GlassPainter::capsule(capsule);
    // Disabled wins over pressed, and pressed over hovered. An open list counts as pressed, so the
    // capsule stays lit while it shows.
    glass.highlight = !enabled ? 0.0 : pressed ? 0.24 : hovered ? menuLabelHighlight(true) : 0.0;
    GlassPainter::paintBehind(painter, glass, palette);
    // The arrow's rectangle depends on none of the widget's metrics, so it needs no widget here.
    const QRect arrow = subControlRect(QStyle::SC_ComboBoxArrow, option, nullptr);
    GlassPainter::paintChevron(painter, QRectF(arrow), palette.secondaryLabel);
    GlassPainter::paintEdge(painter, glass);
    // The ring needs focus that was moved by the keyboard; focus alone does not draw it.
    if (enabled && (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange))
        GlassPainter::paintFocusRing(painter, GlassPainter::capsule(capsule.adjusted(-1.5, -1.5, 1.5, 1.5)), palette);
    painter.restore();
}

void ComboBoxLook::paintLabel(QPainter &painter, const QStyleOptionComboBox &option, const QWidget *widget)
{
    const UiPalette &palette = UiColors::forPalette(option.palette);
    QRect field = subControlRect(QStyle::SC_ComboBoxEditField, option, widget);
    painter.save();
    if (!(option.state & QStyle::State_Enabled))
        painter.setOpacity(disabledOpacity);
    if (!option.currentIcon.isNull() && option.iconSize.isValid()) {
        const QSize icon = option.iconSize;
        const QRect box(field.left(), field.center().y() - icon.height() / 2, icon.width(), icon.height());
        option.currentIcon.paint(&painter, box, Qt::AlignCenter,
                                 option.state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled);
        // Steps past the icon's last pixel and leaves a gap of 4: an icon 16 wide at 10 ends at
        // 25, so the text starts at 30. The right edge stays put, so the elision below sees only
        // the room that is left.
        field.setLeft(box.right() + 1 + 4);
    }
    painter.setPen(palette.primaryLabel);
    const QString text = option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, field.width());
    painter.drawText(field, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace quorvel
