#pragma once

#include "Quorvel/menubar/settings/SettingsGroup.h"
#include "Quorvel/menubar/settings/ShortcutSettings.h"

#include <QMap>

namespace quorvel {

class HotkeyControl;
class ElidedLabel;
class HotkeyRecorder;
class WarningLabel;

// The "Global Shortcuts" section: why shortcuts cannot work in this session
// (when they cannot), one recorder for each of the three fixed shortcuts, a
// reminder that templates have shortcuts of their own, and a warning naming
// the shortcuts the last registration failed to register.
class ShortcutsSection : public SettingsGroup {
    Q_OBJECT
public:
    explicit ShortcutsSection(HotkeyControl &model, QWidget *parent = nullptr);

    HotkeyRecorder *recorder(ShortcutSettings::Row row) const { return m_recorders.value(row); }
    bool showsFailureWarning() const;
    WarningLabel *failureWarning() const { return m_failures; }
    bool showsUnavailableReason() const;
    WarningLabel *unavailableReason() const { return m_unavailable; }

private:
    HotkeyRecorder *makeRecorder(ShortcutSettings::Row row);
    void refreshWarnings();

    HotkeyControl &m_model;
    WarningLabel *m_unavailable;
    int m_unavailableRow = -1;
    QMap<ShortcutSettings::Row, HotkeyRecorder *> m_recorders;
    WarningLabel *m_failures;
    int m_failuresRow = -1;
};

} // namespace quorvel
