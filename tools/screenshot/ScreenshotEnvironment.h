#pragma once

namespace quorvel {

// The fixed surroundings every screenshot is taken in, so the same view
// gives the same picture on every machine: the offscreen platform, a scale,
// British English, UTC, the application's style with its light or dark
// palette, DejaVu Sans at 13 pixels, and no control animations.
class ScreenshotEnvironment {
public:
    // Before the QApplication exists (the platform and scale are read then).
    static void prepareProcess(double scale);
    // Right after it exists.
    static void prepareApplication(bool dark = false);
};

} // namespace quorvel
