/*
 * Keeps a number and its formatted text in step. Typed text becomes the number only in commit, and
 * showValue clears the modified flag by which setValue recognises unfinished typing.
 */
#include "Quorvel/controls/DecimalField.h"

#include "Quorvel/controls/NumberFormat.h"

#include <QEvent>

namespace quorvel {

DecimalField::DecimalField(int maxDecimals, QWidget *parent) : QLineEdit(parent), m_decimals(maxDecimals)
{
    connect(this, &QLineEdit::editingFinished, this, &DecimalField::commit);
    showValue();
}

void DecimalField::setValue(double value)
{
    m_value = value;
    // The number has already been replaced, so if the typed text is refused later, the new number
    // appears.
    if (hasFocus() && isModified())
        return;
    showValue();
}

void DecimalField::commit()
{
    const std::optional<double> parsed = NumberFormat::parse(text(), m_decimals, locale());
    setModified(false);
    if (!parsed) {
        showValue();
        return;
    }
    const bool changed = *parsed != m_value;
    m_value = *parsed;
    showValue();
    if (changed)
        emit valueEdited(m_value);
}

void DecimalField::showValue()
{
    const QString shown = NumberFormat::format(m_value, m_decimals, locale());
    // Setting equal text again would still move the cursor and clear the undo history.
    if (text() != shown)
        setText(shown);
    setModified(false);
}

void DecimalField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        showValue();
    QLineEdit::changeEvent(event);
}

} // namespace quorvel
