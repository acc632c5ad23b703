#pragma once

#include <QString>

namespace quorvel {

// Text that must show as it is written where Qt would read markup into it:
// names from user data in tooltips, menus and button titles.
class PlainText {
public:
    // A tooltip that shows the text literally, even when it looks like HTML.
    static QString toolTip(const QString &text);
    // An action or button title with "&" shown, not taken as a mnemonic.
    static QString mnemonicSafe(const QString &text);
};

} // namespace quorvel
