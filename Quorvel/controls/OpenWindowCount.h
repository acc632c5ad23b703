#pragma once

#include <cstdint>
#include <functional>

namespace quorvel {

// Whether the application shows as a regular one while its windows are
// open, or lives in the tray only.
enum class ActivationPolicy { regular, accessory };

// The count of shown windows among the settings and editor windows. Each
// showing sets the regular policy and brings the application forward; the
// hiding that brings the count to 0 sets the tray-only policy. Linux has no
// such policy: it reaches a hook that does nothing unless one is set.
// Main thread only.
class OpenWindowCount {
public:
    using PolicyHook = std::function<void(ActivationPolicy)>;
    using ActivateHook = std::function<void()>;

    OpenWindowCount() = default;

    // The process's own count.
    static OpenWindowCount &shared();

    std::int64_t count() const { return m_count; }
    void noteWindowShown();
    void noteWindowHidden();

    void setPolicyHook(PolicyHook hook) { m_policy = std::move(hook); }
    void setActivateHook(ActivateHook hook) { m_activate = std::move(hook); }

private:
    std::int64_t m_count = 0;
    PolicyHook m_policy;
    ActivateHook m_activate;
};

// Keeps one window's showings and hidings paired: Qt sends extra show and
// hide events (minimising, restoring), but the count must see exactly one
// hiding for each showing. A window calls shown() from its show event and
// hidden() from its hide event; destroying it while shown counts as hiding.
class WindowPresence {
public:
    explicit WindowPresence(OpenWindowCount &count = OpenWindowCount::shared());
    ~WindowPresence();
    WindowPresence(const WindowPresence &) = delete;
    WindowPresence &operator=(const WindowPresence &) = delete;

    // Whether this call counted: false while already counted.
    bool shown();
    bool hidden();
    bool isCounted() const { return m_counted; }

private:
    OpenWindowCount &m_count;
    bool m_counted = false;
};

} // namespace quorvel
