/*
 * Makes the styled labels of the sheet and empties layouts. wrapped builds on line, and
 * symbolLabel on wrapped, so a change to the styling in line reaches all three. The widgets are
 * created without a parent, so the caller has to place them in a layout or delete them.
 */
#include "Quorvel/importer/sheet/SheetLabels.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/SymbolView.h"

#include <QBoxLayout>

namespace quorvel {

ElidedLabel *SheetLabels::line(const QString &text, UiTextStyle style, UiColorRole role,
                               std::optional<QFont::Weight> weight)
{
    auto *label = new ElidedLabel(text);
    label->setTextStyle(style, weight);
    label->setRole(role);
    label->setAccessibleName(text);
    return label;
}

ElidedLabel *SheetLabels::wrapped(const QString &text, UiTextStyle style, UiColorRole role,
                                  std::optional<QFont::Weight> weight)
{
    ElidedLabel *label = line(text, style, role, weight);
    // Never cut: as many lines as the text needs.
    label->setMaximumLines(10000);
    return label;
}

QWidget *SheetLabels::symbolLabel(const QString &symbol, const QString &text, UiTextStyle style, UiColorRole role,
                                  std::optional<QFont::Weight> weight)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *icon = new SymbolView(symbol, role);
    icon->setTextSize(TextStyles::pixelSize(style));
    // Level with the first line of the text.
    const int lineHeight = QFontMetrics(weight ? TextStyles::font(style, *weight) : TextStyles::font(style)).height();
    // Fixed to one line's height and aligned to the top, the icon stays beside the first line when
    // the text wraps. The height must be measured in the weight the text uses.
    icon->setFixedHeight(lineHeight);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(wrapped(text, style, role, weight), 1);
    return box;
}

void SheetLabels::clear(QBoxLayout *layout)
{
    // takeAt returns null once the layout is empty, which ends the loop. It hands over only the
    // item, so the widget needs its own delete. A nested box layout is its own item: it is emptied
    // first, then deleted as the item.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (auto *inner = qobject_cast<QBoxLayout *>(item->layout()))
            clear(inner);
        delete item;
    }
}

} // namespace quorvel
