/*
 * Puts model values into widgets without their signals firing, and builds the notes and titled
 * rows that inspector parts share. Each show helper blocks the signals of the widget it is given
 * until it returns; those for text, check state and combo index first return if the value is
 * already shown. The functions are static and keep no state between calls.
 */
#include "Quorvel/inspector/InspectorKit.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/DecimalField.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/NumberField.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SliderRow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace quorvel {

namespace {
// Enough for any footer or note: they are never cut.
constexpr int unlimitedLines = 1000;
} // namespace

void InspectorKit::showText(QLineEdit *field, const QString &text)
{
    if (field->text() == text)
        return;
    const QSignalBlocker blocker(field);
    const int cursor = field->cursorPosition();
    field->setText(text);
    // setText() moves the cursor to the end, so a focused field gets its old position back,
    // limited to the new length: position 8 with a text of five characters becomes 5.
    if (field->hasFocus())
        field->setCursorPosition(std::min(cursor, int(text.size())));
}

void InspectorKit::showChecked(QAbstractButton *button, bool checked)
{
    if (button->isChecked() == checked)
        return;
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

void InspectorKit::showValue(SliderRow *row, double value)
{
    // Silent, and it leaves a handle under the user's drag alone.
    const QSignalBlocker blocker(row);
    row->setValue(value);
}

void InspectorKit::showValue(NumberField *field, double value)
{
    const QSignalBlocker blocker(field);
    field->setValue(value);
}

void InspectorKit::showIndex(QComboBox *box, int index)
{
    if (box->currentIndex() == index)
        return;
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(index);
}

void InspectorKit::retire(QWidget *widget)
{
    // Null is accepted, so a caller can retire a widget that was never built.
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}

void InspectorKit::clickFocus(QWidget *control)
{
    control->setFocusPolicy(Qt::ClickFocus);
}

void InspectorKit::clickFocus(SliderRow *row)
{
    // The slider inside the row is what takes the focus, so the policy goes there and not on the
    // row.
    row->slider()->setFocusPolicy(Qt::ClickFocus);
}

ElidedLabel *InspectorKit::note(const QString &text, UiTextStyle style, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    label->setTextStyle(style);
    label->setRole(UiColorRole::secondaryLabel);
    label->setMaximumLines(unlimitedLines);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Ignored keeps a long text's width hint from widening the column. The height does depend on
    // the width, because narrower text wraps into more lines, and Minimum keeps the layout from
    // going below the height hint.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

AdaptiveRow *InspectorKit::labelled(const QString &title, QWidget *control, const QString &help, QWidget *parent)
{
    auto *row = new AdaptiveRow(title, control, parent);
    if (!help.isEmpty())
        row->setToolTip(PlainText::toolTip(help));
    return row;
}

} // namespace quorvel
