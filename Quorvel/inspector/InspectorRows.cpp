/*
 * Stacks rows in a vertical layout, each wrapped in a holder widget that carries its padding, and
 * paints the card and the hairlines behind them. insertEntry() wires up each row: an event filter
 * passes its showing and hiding on to the holder, and its destroyed signal drops its entry.
 * removeRow() and the destructor undo both links. Painting and shownRows() look at the holder's
 * hidden state, so that state has to follow the row's.
 */
#include "Quorvel/inspector/InspectorRows.h"

#include "Quorvel/controls/UiColors.h"
#include "Quorvel/inspector/InspectorMetrics.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

InspectorRows::InspectorRows(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

InspectorRows::~InspectorRows()
{
    // The rows go with their holders after this object has stopped being
    // an InspectorRows: they must not reach back into it.
    for (const Entry &entry : std::as_const(m_rows)) {
        entry.row->removeEventFilter(this);
        // The connection was made with the holder as its context object, so the holder is the
        // receiver to name when breaking it.
        disconnect(entry.row, &QObject::destroyed, entry.holder, nullptr);
    }
    m_rows.clear();
}

void InspectorRows::setCard(bool card)
{
    m_card = card;
    update();
}

void InspectorRows::addRow(QWidget *row)
{
    insertEntry(int(m_rows.size()), row, true);
}

void InspectorRows::insertRow(int index, QWidget *row)
{
    // An index out of range is pulled in: with three rows, 9 appends and -1 inserts at the top.
    insertEntry(std::clamp(index, 0, int(m_rows.size())), row, true);
}

void InspectorRows::addRows(QWidget *group)
{
    // The group's own rows already carry padding, and a second layer here would indent them twice.
    insertEntry(int(m_rows.size()), group, false);
}

void InspectorRows::insertEntry(int index, QWidget *row, bool padded)
{
    auto *holder = new QWidget(this);
    auto *layout = new QVBoxLayout(holder);
    if (padded)
        layout->setContentsMargins(InspectorMetrics::rowPaddingX, InspectorMetrics::rowPaddingY,
                                   InspectorMetrics::rowPaddingX, InspectorMetrics::rowPaddingY);
    else
        layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A row hidden before it came keeps its holder hidden too.
    const bool hidden = row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide);
    layout->addWidget(row);
    holder->setVisible(!hidden);
    row->installEventFilter(this);
    // By the time destroyed arrives the row is no longer a QWidget, so its pointer is only
    // compared, not used. The empty holder is then hidden at once and deleted later.
    connect(row, &QObject::destroyed, holder, [this, holder](QObject *gone) {
        const qsizetype at = indexOfRow(gone);
        if (at >= 0)
            m_rows.removeAt(at);
        holder->hide();
        holder->deleteLater();
        update();
    });
    m_rows.insert(index, Entry{row, holder});
    m_layout->insertWidget(index, holder);
    update();
}

// A widget that is not in the list is ignored. The row is not deleted directly: it is a child of
// its holder and goes with it once control returns to the event loop.
void InspectorRows::removeRow(QWidget *row)
{
    const qsizetype at = indexOfRow(row);
    if (at < 0)
        return;
    const Entry entry = m_rows.takeAt(at);
    entry.row->removeEventFilter(this);
    // The row no longer reports its end here: the list may be gone first.
    disconnect(entry.row, &QObject::destroyed, entry.holder, nullptr);
    m_layout->removeWidget(entry.holder);
    entry.holder->hide();
    entry.holder->deleteLater();
    update();
}

QWidget *InspectorRows::rowAt(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows[index].row : nullptr;
}

QList<QWidget *> InspectorRows::shownRows() const
{
    QList<QWidget *> shown;
    for (const Entry &entry : m_rows)
        if (!entry.holder->isHidden())
            shown.append(entry.row);
    return shown;
}

// Takes a QObject so that it also works for a row being destroyed and for whatever object the
// event filter is watching. It returns -1 when there is no match.
qsizetype InspectorRows::indexOfRow(const QObject *row) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].row == row)
            return i;
    return -1;
}

bool InspectorRows::eventFilter(QObject *watched, QEvent *event)
{
    // These two events report the row's own show or hide, not that of an ancestor. Hiding the
    // holder or the whole section therefore does not come back here as a change of the row.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        const qsizetype at = indexOfRow(watched);
        if (at >= 0) {
            m_rows[at].holder->setVisible(event->type() == QEvent::ShowToParent);
            update();
        }
    }
    // The event is only observed, and the row still handles it as usual.
    return QWidget::eventFilter(watched, event);
}

void InspectorRows::paintEvent(QPaintEvent *)
{
    const UiPalette &palette = UiColors::of(this);
    QPainter painter(this);
    // One device pixel in logical units: 0.5 at ratio 2. The maximum keeps the line from growing
    // thicker than 1 at ratios below 1.
    const double hairline = 1.0 / std::max(1.0, devicePixelRatioF());
    if (m_card) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(hairline / 2, hairline / 2, -hairline / 2, -hairline / 2);
        painter.setPen(QPen(palette.separator, hairline));
        painter.setBrush(palette.card);
        painter.drawRoundedRect(card, InspectorMetrics::cardCornerRadius, InspectorMetrics::cardCornerRadius);
        // Smoothing is needed for the card's round corners only; the separators are plain filled
        // rectangles.
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    bool first = true;
    for (const Entry &entry : m_rows) {
        if (entry.holder->isHidden())
            continue;
        // The line sits at the top of each shown row but the first. With three rows and the middle
        // one hidden, one line is drawn, above the third.
        if (!first) {
            // Starts at the rows' padding and runs to the right edge: a width of 300 gives x 10
            // and length 290.
            const QRectF line(InspectorMetrics::rowPaddingX, entry.holder->y(), width() - InspectorMetrics::rowPaddingX,
                              hairline);
            painter.fillRect(line, palette.separator);
        }
        first = false;
    }
}

} // namespace quorvel
