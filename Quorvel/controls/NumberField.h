#pragma once

#include <QWidget>

namespace quorvel {

class DecimalField;
class ElidedLabel;

// A short caption (often one letter) and a number field with up to one
// fraction digit. Typed values are neither snapped nor clamped.
class NumberField : public QWidget {
    Q_OBJECT
public:
    NumberField(const QString &title, const QString &help, QWidget *parent = nullptr);

    double value() const;
    void setValue(double value);
    DecimalField *field() const { return m_field; }

signals:
    void valueEdited(double value);

private:
    ElidedLabel *m_caption;
    DecimalField *m_field;
};

} // namespace quorvel
