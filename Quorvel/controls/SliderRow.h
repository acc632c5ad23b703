#pragma once

#include <QWidget>

class QSlider;

namespace quorvel {

class DecimalField;
class ElidedLabel;

// A titled slider with a number field and an optional unit. The slider
// moves continuously and its writes are snapped to the step and held in the
// range; typed numbers are taken as they parse, also outside the range.
class SliderRow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        double lower = 0;
        double upper = 1;
        double step = 0; // 0 or less: no snapping
        QString unit; // empty: none, and no gap for it
        int decimals = 0;
        QString help;
    };

    explicit SliderRow(const Options &options, QWidget *parent = nullptr);

    double value() const { return m_value; }
    // Shows a value without sending valueEdited.
    void setValue(double value);
    const Options &options() const { return m_options; }

    // What the slider writes when it stands at a position of the range.
    void writeFromSlider(double position);

    DecimalField *field() const { return m_field; }
    QSlider *slider() const { return m_slider; }
    ElidedLabel *titleLabel() const { return m_title; }
    ElidedLabel *unitLabel() const { return m_unit; }

    // The slider works in this many integer steps across the range.
    static constexpr int sliderResolution = 10000;

signals:
    void valueEdited(double value);

private:
    void showValueOnSlider();
    void edited(double value);

    Options m_options;
    double m_value = 0;
    ElidedLabel *m_title;
    DecimalField *m_field;
    ElidedLabel *m_unit = nullptr;
    QSlider *m_slider;
};

} // namespace quorvel
