/*
 * Lays out one section as a title, a card widget holding a form, and a footer that takes up room
 * only while it has text. Callers add rows and later show or hide them by the index they got back.
 * The card widget is bare: its background and the lines between rows are painted by the group,
 * beneath its children, from the geometry the form has given its items.
 */
#include "Quorvel/menubar/settings/SettingsGroup.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/menubar/settings/SettingsMetrics.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QPainter>

namespace quorvel {

namespace {
// Long enough for any footer; the section grows with it.
constexpr int footerLines = 20;

// The united bounds of the items in a row, in the card's coordinates; a null rectangle if the row
// has none. A labelled row fills the label and field roles, a wide row only the spanning one.
QRect rowRect(const QFormLayout *form, int row)
{
    QRect rect;
    for (QFormLayout::ItemRole role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
        if (const QLayoutItem *item = form->itemAt(row, role))
            rect = rect.united(item->geometry());
    return rect;
}
} // namespace

SettingsGroup::SettingsGroup(const QString &title, QWidget *parent)
    : QWidget(parent),
      m_title(new ElidedLabel(title)),
      m_card(new QWidget),
      m_form(new QFormLayout(m_card)),
      m_footer(new ElidedLabel)
{
    using M = SettingsMetrics;
    // The title, card and footer are created without a parent; adding them to this layout hands
    // them to the group.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(M::headerGap);

    m_title->setTextStyle(UiTextStyle::headline);
    m_title->setContentsMargins(M::cardPaddingX / 2, 0, 0, 0);
    column->addWidget(m_title);

    m_form->setContentsMargins(M::cardPaddingX, M::rowPaddingY, M::cardPaddingX, M::rowPaddingY);
    m_form->setHorizontalSpacing(M::labelGap);
    // Twice the row padding, as a gap is shared by two rows while the card's edge borders on one:
    // 18 between rows, 9 above the first and below the last.
    m_form->setVerticalSpacing(2 * M::rowPaddingY);
    m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_card);

    m_footer->setTextStyle(UiTextStyle::caption);
    m_footer->setRole(UiColorRole::secondaryLabel);
    m_footer->setMaximumLines(footerLines);
    m_footer->setContentsMargins(M::cardPaddingX / 2, 0, M::cardPaddingX / 2, 0);
    m_footer->hide();
    column->addWidget(m_footer);
}

QString SettingsGroup::title() const
{
    return m_title->text();
}

void SettingsGroup::setFooter(const QString &text)
{
    m_footer->setText(text);
    m_footer->setVisible(!text.isEmpty());
}

QString SettingsGroup::footer() const
{
    return m_footer->text();
}

int SettingsGroup::addRow(const QString &label, QWidget *value, const QString &help)
{
    auto *name = new ElidedLabel(label);
    // As tall as its row, so the label sits level with a taller value.
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The value sits at the trailing edge, as wide as it asks to be.
    auto *trailing = new QWidget;
    auto *row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(value, 0, Qt::AlignVCenter);
    if (!help.isEmpty()) {
        const QString tip = PlainText::toolTip(help);
        name->setToolTip(tip);
        trailing->setToolTip(tip);
        // A tooltip or accessible name that the value already has is kept; the row's texts only
        // fill a gap.
        if (value->toolTip().isEmpty())
            value->setToolTip(tip);
    }
    if (value->accessibleName().isEmpty())
        value->setAccessibleName(label);
    m_form->addRow(name, trailing);
    // The row was appended, so it is the last. The index goes stale if rows are later inserted or
    // removed before it through form().
    return m_form->rowCount() - 1;
}

int SettingsGroup::addWideRow(QWidget *widget)
{
    m_form->addRow(widget);
    return m_form->rowCount() - 1;
}

void SettingsGroup::setRowVisible(int row, bool visible)
{
    if (m_form->isRowVisible(row) == visible)
        return;
    m_form->setRowVisible(row, visible);
    // The lines between rows belong to the group and not to the row's widgets, so the group has to
    // be repainted for them to follow.
    update();
}

bool SettingsGroup::isRowVisible(int row) const
{
    return m_form->isRowVisible(row);
}

void SettingsGroup::paintEvent(QPaintEvent *)
{
    using M = SettingsMetrics;
    const UiPalette &palette = UiColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the pen's width, so that the outline stays inside the card instead of being
    // cut at its edge.
    const QRectF card = QRectF(m_card->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(palette.separator, 1));
    painter.setBrush(MaterialSurface::opaqueColor(palette, UiMaterial::card));
    painter.drawRoundedRect(card, M::cardCornerRadius, M::cardCornerRadius);

    // A hairline midway between each two shown rows.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(palette.separator, 1));
    std::optional<QRect> previous;
    for (int row = 0; row < m_form->rowCount(); ++row) {
        if (!m_form->isRowVisible(row))
            continue;
        const QRect rect = rowRect(m_form, row);
        // Skipped without becoming the previous row, so the next line falls between two rows that
        // do take up room.
        if (rect.isEmpty())
            continue;
        if (previous) {
            // QRect::bottom() is the last pixel inside, hence the 1. A row ending at 28 and the
            // next starting at 47 give (29 + 47) / 2 = 38, the middle of the gap.
            const int y = m_card->y() + (previous->bottom() + 1 + rect.top()) / 2;
            painter.drawLine(m_card->x() + M::cardPaddingX, y, m_card->x() + m_card->width() - 1, y);
        }
        previous = rect;
    }
}

} // namespace quorvel
