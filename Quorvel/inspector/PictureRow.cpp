/*
 * Turns a single box layout between horizontal and vertical as the row is resized. resizeEvent()
 * hands the new width to arrange(), which compares the answer of fitsSideBySide() with the
 * layout's present direction; that direction is the only record of the arrangement.
 */
#include "Quorvel/inspector/PictureRow.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace quorvel {

PictureRow::PictureRow(QWidget *thumbnail, QWidget *side, QWidget *parent)
    : QWidget(parent), m_thumbnail(thumbnail), m_side(side), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(sideSpacing);
    m_layout->addWidget(m_thumbnail, 0, Qt::AlignTop | Qt::AlignLeft);
    m_layout->addWidget(m_side, 1, Qt::AlignTop);
    // The column's width follows the row, never the other way round.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Stacking makes the row taller when it is narrow, so parent layouts have to ask for the
    // height at a given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool PictureRow::isSideBySide() const
{
    return m_layout->direction() == QBoxLayout::LeftToRight;
}

// With a thumbnail 112 wide and a column needing 90, the limit is 112 + 10 + 90 = 212: a width of
// 212 still fits, 211 stacks.
bool PictureRow::fitsSideBySide(int width) const
{
    // Wrapped texts in the column take the width they are given; the buttons need theirs.
    return m_thumbnail->sizeHint().width() + sideSpacing + m_side->minimumSizeHint().width() <= width;
}

void PictureRow::resizeEvent(QResizeEvent *event)
{
    arrange(event->size().width());
    QWidget::resizeEvent(event);
}

void PictureRow::arrange(int width)
{
    const bool side = fitsSideBySide(width);
    if (side == isSideBySide())
        return;
    m_layout->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_layout->setSpacing(side ? sideSpacing : stackSpacing);
    m_layout->setAlignment(m_side, side ? Qt::Alignment(Qt::AlignTop) : Qt::Alignment());
    // The height needed for this width has changed, so the parent layout must ask again.
    updateGeometry();
}

} // namespace quorvel
