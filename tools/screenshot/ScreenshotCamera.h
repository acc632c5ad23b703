#pragma once

#include <QImage>

namespace quorvel {

// The camera picture every screenshot shows: a person before a wall, drawn,
// so views look as they do in use without a camera.
class ScreenshotCamera {
public:
    static QImage picture();
};

} // namespace quorvel
