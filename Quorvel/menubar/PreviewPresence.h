#pragma once

#include <QPointer>

namespace quorvel {

class AppModel;

// Keeps one view's share of the preview demand exactly paired: Qt sends
// extra show and hide events (minimising, restoring, a parent hiding), but
// the model must see one end for each begin. A view calls shown() from its
// show event and hidden() from its hide event; destroying it while counted
// ends its preview.
class PreviewPresence {
public:
    PreviewPresence(AppModel &model, bool wantsSnapshots);
    ~PreviewPresence();
    PreviewPresence(const PreviewPresence &) = delete;
    PreviewPresence &operator=(const PreviewPresence &) = delete;

    // Whether this call counted: false while already counted (or not).
    bool shown();
    bool hidden();
    bool isCounted() const { return m_counted; }

private:
    QPointer<AppModel> m_model;
    bool m_wantsSnapshots;
    bool m_counted = false;
};

} // namespace quorvel
