#pragma once

#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"

#include <QDateTime>

class QComboBox;
class QLineEdit;
class QTimer;

namespace quorvel {

class BoxStyleEditor;
class ElidedLabel;
class FontFamilyCache;
class InspectorSection;
class SliderRow;
class TextStyleEditor;

// The sections of a clock layer: "Time & Date" (a preset or a typed
// pattern, its live preview ticking every second, the time zone), then the
// text style and the box behind it. The preview is the renderer's own
// formatting, so it shows what the layer will draw.
class ClockInspector : public InspectorPart {
    Q_OBJECT
public:
    // The wall clock the preview shows; the system's unless a test hands one in.
    using Now = std::function<QDateTime()>;

    // An empty locale name is the user's locale.
    ClockInspector(FieldLens<ClockContent> content, const FontFamilyCache &families, Now now = {},
                   QString localeName = {}, QWidget *parent = nullptr);

    void refresh() override;
    // What the timer does each second: the preview shows the clock's now.
    void tick();

    InspectorSection *timeSection() const { return m_timeSection; }
    QComboBox *presetPicker() const { return m_preset; }
    QLineEdit *formatField() const { return m_format; }
    ElidedLabel *previewLabel() const { return m_preview; }
    QComboBox *zonePicker() const { return m_zone; }
    QTimer *timer() const { return m_timer; }
    InspectorSection *textSection() const { return m_textSection; }
    InspectorSection *backgroundSection() const { return m_backgroundSection; }
    TextStyleEditor *styleEditor() const { return m_style; }
    BoxStyleEditor *boxEditor() const { return m_box; }
    SliderRow *paddingRow() const { return m_padding; }
    const QDateTime &now() const { return m_nowValue; }

    static constexpr int tickMilliseconds = 1000;

private:
    void showPresets(const QString &format);
    void showPreview(const ClockContent &content);

    FieldLens<ClockContent> m_content;
    Now m_now;
    QString m_localeName;
    QDateTime m_nowValue;

    InspectorSection *m_timeSection;
    QComboBox *m_preset;
    QLineEdit *m_format;
    ElidedLabel *m_preview;
    QComboBox *m_zone;
    QTimer *m_timer;
    InspectorSection *m_textSection;
    InspectorSection *m_backgroundSection;
    TextStyleEditor *m_style;
    BoxStyleEditor *m_box;
    SliderRow *m_padding;
};

} // namespace quorvel
