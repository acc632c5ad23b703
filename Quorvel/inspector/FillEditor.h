#pragma once

#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"

#include <QList>
#include <QUuid>

class QComboBox;

namespace quorvel {

class AdaptiveRow;
class ColourWell;
class FillStopRow;
class FitContainer;
class GlassButton;
class GlassMenuButton;
class GradientPreview;
class InspectorRows;
class SegmentedControl;
class SliderRow;

// Edits one fill: its kind, its colour, or its gradient (preview, angle,
// stops, presets). Its rows join the section that adds it
// (InspectorSection::addRows); which of them show follows the fill's kind.
// Every action reads the fill as it is when it runs and writes it once.
class FillEditor : public InspectorPart {
    Q_OBJECT
public:
    FillEditor(const QString &title, FieldLens<Fill> fill, bool allowNone, QWidget *parent = nullptr);

    void refresh() override;

    // What the controls run.
    void pickKind(int index);
    void addStop();
    void removeStop(const QUuid &id);
    void reverseStops();
    void applyPreset(int index);

    QString title() const { return m_title; }
    bool allowsNone() const { return m_allowNone; }
    InspectorRows *rows() const { return m_rows; }
    FitContainer *kindPicker() const { return m_kindPicker; }
    SegmentedControl *kindSegments() const { return m_kindSegments; }
    QComboBox *kindPopUp() const { return m_kindPopUp; }
    AdaptiveRow *colourRow() const { return m_colourRow; }
    ColourWell *colourWell() const { return m_colour; }
    GradientPreview *preview() const { return m_preview; }
    SliderRow *angleRow() const { return m_angle; }
    const QList<FillStopRow *> &stopRows() const { return m_stopRows; }
    FitContainer *buttonRow() const { return m_buttons; }
    // The wide form's buttons (the narrow form has twins).
    GlassButton *addStopButton() const { return m_addStop; }
    GlassButton *reverseButton() const { return m_reverse; }
    GlassMenuButton *presetsButton() const { return m_presets; }

private:
    void makeButtonRow();
    GlassButton *makeAddStop();
    GlassButton *makeReverse();
    GlassMenuButton *makePresets();
    void showStops(const Fill &fill, bool shown);
    void editStop(const QUuid &id, int index, const std::function<void(GradientStop &)> &change);

    QString m_title;
    FieldLens<Fill> m_fill;
    bool m_allowNone;
    InspectorRows *m_rows;
    FitContainer *m_kindPicker;
    SegmentedControl *m_kindSegments;
    QComboBox *m_kindPopUp;
    ColourWell *m_colour;
    AdaptiveRow *m_colourRow;
    GradientPreview *m_preview;
    SliderRow *m_angle;
    QList<FillStopRow *> m_stopRows;
    QList<QUuid> m_stopIds;
    FitContainer *m_buttons = nullptr;
    GlassButton *m_addStop = nullptr;
    GlassButton *m_reverse = nullptr;
    GlassMenuButton *m_presets = nullptr;
};

} // namespace quorvel
