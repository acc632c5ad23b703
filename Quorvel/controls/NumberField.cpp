/*
 * Lays out a caption and a decimal field in one row and keeps no number of its own: value and
 * setValue go straight to the field, and the field's edit signal is passed on as the widget's own.
 */
#include "Quorvel/controls/NumberField.h"

#include "Quorvel/controls/DecimalField.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/PlainText.h"

#include <QHBoxLayout>

namespace quorvel {

namespace {
constexpr int captionWidth = 14;
constexpr int minimumFieldWidth = 40;
} // namespace

NumberField::NumberField(const QString &title, const QString &help, QWidget *parent)
    : QWidget(parent), m_caption(new ElidedLabel(title, this)), m_field(new DecimalField(1, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_caption->setTextStyle(UiTextStyle::caption);
    m_caption->setRole(UiColorRole::secondaryLabel);
    m_caption->setFixedWidth(captionWidth);
    // The caption is a separate label, so the field needs the title itself for screen readers to
    // name it.
    m_field->setAccessibleName(title);
    m_field->setMinimumWidth(minimumFieldWidth);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(m_caption, 0, Qt::AlignVCenter);
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    setToolTip(PlainText::toolTip(help));
    connect(m_field, &DecimalField::valueEdited, this, &NumberField::valueEdited);
}

double NumberField::value() const
{
    return m_field->value();
}

void NumberField::setValue(double value)
{
    m_field->setValue(value);
}

} // namespace quorvel
