#pragma once

#include "Quorvel/controls/OpenWindowCount.h"

#include <QPointer>

namespace quorvel {

class AppModel;

// What the settings window asks of the application while it is shown, given
// back exactly once when it is hidden: one counted window, one unit of
// preview demand (so the camera runs whatever the camera mode), and, on each
// showing, a fresh look at the installed camera extension. Qt sends extra
// show and hide events (minimising, restoring); a counted flag keeps the
// calls paired, and destroying the window while shown counts as hiding it.
class SettingsPresence {
public:
    explicit SettingsPresence(AppModel &model, OpenWindowCount &windows = OpenWindowCount::shared());
    ~SettingsPresence();
    SettingsPresence(const SettingsPresence &) = delete;
    SettingsPresence &operator=(const SettingsPresence &) = delete;

    // Whether this call counted: false while already shown (or hidden).
    bool shown();
    bool hidden();
    bool isShown() const { return m_shown; }

private:
    QPointer<AppModel> m_model;
    WindowPresence m_window;
    bool m_shown = false;
};

} // namespace quorvel
