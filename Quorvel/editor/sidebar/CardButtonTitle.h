#pragma once

#include <QString>

namespace quorvel {

class GlassButton;

// A glass button title of a fixed start and end around a name, with the name
// cut in the middle until the button is no wider than a width.
class CardButtonTitle {
public:
    static void fit(GlassButton &button, const QString &prefix, const QString &name, const QString &suffix,
                    int maximumWidth);
};

} // namespace quorvel
