/*
 * Feeds the size hints of the items that are not empty to FlowGeometry and applies the frames it
 * returns; no wrapping is decided here. itemSizes() is the common input of heightForWidth(),
 * sizeHint() and setGeometry(), so the size asked for and the lines laid out come from the same
 * list. Contents margins stay outside the geometry: widths and areas go in without them, and
 * returned sizes get them added.
 */
#include "Quorvel/controls/FlowLayout.h"

#include "Quorvel/controls/FlowGeometry.h"

#include <QWidget>

#include <cmath>

namespace quorvel {

FlowLayout::FlowLayout(QWidget *parent, int spacing, int lineSpacing)
    : QLayout(parent), m_spacing(spacing), m_lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items. Each takeAt(0) shortens the list, and its null on an empty one
    // ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

QList<QSizeF> FlowLayout::itemSizes() const
{
    QList<QSizeF> sizes;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue; // hidden widgets take no room
        sizes.append(QSizeF(item->sizeHint()));
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const QSizeF size
        = FlowGeometry::measure(itemSizes(), m_spacing, m_lineSpacing, double(width - m.left() - m.right()));
    // Rounded up, so a fraction does not cut the last line: a measured 40.2 asks for 41 plus the
    // margins.
    return int(std::ceil(size.height())) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QSizeF size = FlowGeometry::measure(itemSizes(), m_spacing, m_lineSpacing, std::nullopt);
    return QSize(int(std::ceil(size.width())) + m.left() + m.right(),
                 int(std::ceil(size.height())) + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item, which then stands alone in its line.
    QSize size;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QRectF> frames = FlowGeometry::place(itemSizes(), m_spacing, m_lineSpacing, QRectF(area));
    qsizetype next = 0;
    // Must skip the same items as itemSizes(), because frames holds no entry for an empty one:
    // with the second of three hidden, the third takes frames.at(1).
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        item->setGeometry(frames.at(next++).toRect());
    }
}

} // namespace quorvel
