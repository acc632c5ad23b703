#pragma once

#include "Quorvel/controls/MaterialSurface.h"

namespace quorvel {

// Stands in for a window's root view until it is built: the window's size,
// its title and a line saying the view is not in this build.
class WindowPlaceholder final : public MaterialSurface {
    Q_OBJECT
public:
    WindowPlaceholder(const QString &title, const QSize &size, QWidget *parent = nullptr);
};

} // namespace quorvel
