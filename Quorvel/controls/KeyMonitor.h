#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;

namespace quorvel {

// Keys a view answers itself, taken before any widget, window or shortcut of
// the application sees them, while the monitor is installed. The monitor
// installed last is asked first.
//
// `claims` says whether the monitor takes a key; it must not act, since Qt
// asks it once before the key's shortcuts are tried (a claimed key fires no
// shortcut) and again for the press. `handle` runs once for each claimed
// press. Unclaimed keys go on as usual. Main thread only.
class KeyMonitor final : public QObject {
    Q_OBJECT
public:
    using Claim = std::function<bool(const QKeyEvent &)>;
    using Handler = std::function<void(const QKeyEvent &)>;

    KeyMonitor(Claim claims, Handler handle, QObject *parent = nullptr);
    ~KeyMonitor() override;

    // Both may be called at any time, also from the handler.
    void install();
    void remove();
    bool isInstalled() const { return m_installed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Claim m_claims;
    Handler m_handle;
    bool m_installed = false;
};

} // namespace quorvel
