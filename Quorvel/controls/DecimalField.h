#pragma once

#include <QLineEdit>

namespace quorvel {

// A text field bound to a number, in the locale of the widget (following
// its changes) with 0 to maxDecimals fraction digits. The typed value is
// taken when editing finishes (Return or leaving the field), neither
// clamped nor snapped; text that does not parse, or a value that is not
// finite, is refused and the stored value shown again.
class DecimalField : public QLineEdit {
    Q_OBJECT
public:
    explicit DecimalField(int maxDecimals = 0, QWidget *parent = nullptr);

    double value() const { return m_value; }
    // Shows the value; text the user is typing is left alone.
    void setValue(double value);
    int maxDecimals() const { return m_decimals; }

    // Takes the typed text now, as finishing the edit would.
    void commit();

signals:
    // The user changed the value.
    void valueEdited(double value);

protected:
    void changeEvent(QEvent *event) override;

private:
    void showValue();

    double m_value = 0;
    int m_decimals;
};

} // namespace quorvel
