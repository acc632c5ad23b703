/*
 * Holds alternative child widgets and shows one at a time, chosen by comparing cached hint widths
 * with the current width. Adding a form or receiving a layout request marks the cache stale;
 * measure refills it, and arrange then places and shows the choice. The order of adding matters:
 * an earlier form that fits wins, and the last is the fallback.
 */
#include "Quorvel/controls/FitContainer.h"

#include <QEvent>
#include <QLayout>
#include <QResizeEvent>

namespace quorvel {

FitContainer::FitContainer(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int FitContainer::chooseFittingForm(const QList<int> &idealWidths, int available)
{
    // Widths of 300, 200 and 80 with 250 available give index 1; with 50 available none fits and
    // index 2 is returned.
    for (qsizetype i = 0; i < idealWidths.size(); ++i) {
        if (idealWidths[i] <= available)
            return int(i);
    }
    return int(idealWidths.size()) - 1;
}

void FitContainer::addForm(QWidget *form)
{
    form->setParent(this);
    m_forms.append(form);
    m_measured = false;
    form->setVisible(false);
    updateGeometry();
    arrange();
}

void FitContainer::measure() const
{
    if (m_measured)
        return;
    m_hints.clear();
    m_minimums.clear();
    for (QWidget *form : m_forms) {
        m_hints.append(form->sizeHint());
        m_minimums.append(form->minimumSizeHint());
    }
    m_measured = true;
}

int FitContainer::indexFor(int width) const
{
    measure();
    QList<int> widths;
    for (const QSize &hint : m_hints)
        widths.append(hint.width());
    return chooseFittingForm(widths, width);
}

QSize FitContainer::sizeHint() const
{
    measure();
    // Asking for the first form's size lets the layout offer enough width for the preferred form.
    return m_hints.isEmpty() ? QSize(0, 0) : m_hints.first();
}

QSize FitContainer::minimumSizeHint() const
{
    measure();
    if (m_minimums.isEmpty())
        return QSize(0, 0);
    // The last form is the one that must make do with little room.
    QSize last = m_minimums.last();
    // A plain widget without a layout has an invalid minimum hint, so its ideal size is used;
    // negative sizes are then raised to zero.
    if (!last.isValid())
        last = m_hints.last();
    return last.expandedTo(QSize(0, 0));
}

bool FitContainer::hasHeightForWidth() const
{
    return true;
}

int FitContainer::heightForWidth(int width) const
{
    const int index = indexFor(width);
    if (index < 0)
        return 0;
    QWidget *form = m_forms[index];
    return form->hasHeightForWidth() ? form->heightForWidth(width) : m_hints[index].height();
}

void FitContainer::arrange()
{
    const int index = indexFor(width());
    for (qsizetype i = 0; i < m_forms.size(); ++i) {
        // The others are hidden before the chosen form is shown, so two forms are not visible
        // together.
        if (i != index)
            m_forms[i]->setVisible(false);
    }
    if (index >= 0) {
        QWidget *form = m_forms[index];
        form->setGeometry(rect());
        form->setVisible(true);
    }
    // The signal comes last, so receivers find the new form in place and the index up to date.
    if (index != m_current) {
        m_current = index;
        emit currentIndexChanged(index);
    }
}

void FitContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

bool FitContainer::event(QEvent *event)
{
    // A form whose size hint may have changed asks its parent, this
    // container, for a new layout: measure again. Showing and hiding forms
    // asks too, but changes no hint, so it never switches forms.
    if (event->type() == QEvent::LayoutRequest) {
        // Copied first because measure overwrites the hints they are compared with.
        const QList<QSize> before = m_hints;
        m_measured = false;
        measure();
        if (m_hints != before) {
            updateGeometry();
            arrange();
        }
    }
    return QWidget::event(event);
}

} // namespace quorvel
