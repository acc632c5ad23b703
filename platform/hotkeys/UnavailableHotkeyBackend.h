#pragma once

#include "platform/hotkeys/IHotkeyBackend.h"

namespace quorvel {

// For sessions that cannot grab keys: every combination is refused, and the
// reason says why.
class UnavailableHotkeyBackend final : public IHotkeyBackend {
public:
    explicit UnavailableHotkeyBackend(QString reason) : m_reason(std::move(reason)) { }

    QString unavailableReason() const override { return m_reason; }
    bool installHandler(PressHandler) override { return true; }
    std::optional<Registration> registerHotkey(const Request &) override { return std::nullopt; }
    void unregisterHotkey(Registration) override { }
    QString keyName(std::uint32_t) const override { return QString(); }
    void setOnKeymapChanged(std::function<void()>) override { }

private:
    QString m_reason;
};

} // namespace quorvel
