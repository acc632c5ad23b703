#pragma once

#include "Quorvel/app/TemplateLens.h"
#include "Quorvel/inspector/InspectorPart.h"

class QLineEdit;

namespace quorvel {

class AdaptiveRow;
class ElidedLabel;
class HotkeyControl;
class HotkeyRecorder;
class InspectorSection;
class SliderRow;
class TemplateList;

// The "Template" section: the name (a field, or a locked row for a
// built-in template), the template's global shortcut and the cross-fade.
// The name and the cross-fade are edits of the draft; the shortcut is
// stored in the saved template at once (and in the draft), so it takes
// effect without Save.
class TemplatePropertiesSection : public InspectorPart {
    Q_OBJECT
public:
    TemplatePropertiesSection(TemplateList &list, HotkeyControl &hotkeys, const TemplateLens &lens,
                              QWidget *parent = nullptr);

    void refresh() override;

    InspectorSection *section() const { return m_section; }
    QLineEdit *nameField() const { return m_nameField; }
    AdaptiveRow *nameRow() const { return m_nameRow; }
    QWidget *lockRow() const { return m_lockRow; }
    ElidedLabel *lockedName() const { return m_lockedName; }
    HotkeyRecorder *recorder() const { return m_recorder; }
    SliderRow *crossFade() const { return m_crossFade; }

private:
    TemplateList &m_list;
    HotkeyControl &m_hotkeys;
    TemplateLens m_lens;
    InspectorSection *m_section;
    QLineEdit *m_nameField;
    AdaptiveRow *m_nameRow;
    QWidget *m_lockRow;
    ElidedLabel *m_lockedName;
    HotkeyRecorder *m_recorder;
    SliderRow *m_crossFade;
};

} // namespace quorvel
