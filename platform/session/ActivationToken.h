#pragma once

#include <QString>

namespace quorvel {

// The desktop's permission to bring a window forward (xdg-activation on
// Wayland): a launcher hands a token to the program it starts, and a later
// start passes its token to the running instance. While an ActivationToken
// lives, a window's request to be activated carries the token: Qt's Wayland
// shell takes it from the environment (and uses it up). Main thread only.
class ActivationToken {
public:
    // Bounds a token as it travels between instances.
    static constexpr qsizetype maxLength = 200;

    // The token the desktop gave this process's start; empty when none.
    static QString ofThisStart();
    // Printable ASCII without spaces, not empty, at most maxLength long.
    static bool isValid(const QString &token);

    // Lends `token` (when valid) to the window activation that follows.
    explicit ActivationToken(const QString &token);
    // Whatever the activation left of it is taken back.
    ~ActivationToken();
    ActivationToken(const ActivationToken &) = delete;
    ActivationToken &operator=(const ActivationToken &) = delete;

private:
    bool m_lent = false;
};

} // namespace quorvel
