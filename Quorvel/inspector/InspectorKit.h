#pragma once

#include "Quorvel/controls/TextStyles.h"

#include <QString>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

namespace quorvel {

class AdaptiveRow;
class ElidedLabel;
class NumberField;
class SliderRow;

// The inspector's refresh rule, in one place. A part of the inspector shows
// the model in refresh() and writes only from the user's own signals
// (textEdited, activated, clicked, valueEdited), so showing never writes:
//   - every programmatic set goes through these helpers (signals blocked);
//   - a text is set only when it differs, so the cursor of a field being
//     typed in stays where it is;
//   - no value is pushed into a slider the user is dragging (SliderRow);
//   - a widget that is rebuilt is retired: hidden at once, deleted later,
//     since it may be running a menu, a drag or the signal that rebuilt it.
class InspectorKit {
public:
    static void showText(QLineEdit *field, const QString &text);
    static void showChecked(QAbstractButton *button, bool checked);
    static void showValue(SliderRow *row, double value);
    static void showValue(NumberField *field, double value);
    // -1 shows no selection.
    static void showIndex(QComboBox *box, int index);
    static void retire(QWidget *widget);

    // Buttons, sliders and pop-ups take the focus by a click only (and so
    // from a number field, which commits first); Tab skips them.
    static void clickFocus(QWidget *control);
    static void clickFocus(SliderRow *row);

    // A wrapped text in the secondary style, aligned to the leading edge and
    // as wide as what holds it (it never widens the column).
    static ElidedLabel *note(const QString &text, UiTextStyle style, QWidget *parent = nullptr);
    // A title and a control side by side when they fit, else stacked.
    static AdaptiveRow *labelled(const QString &title, QWidget *control, const QString &help = {},
                                 QWidget *parent = nullptr);
};

} // namespace quorvel
