#pragma once

#include <QImage>
#include <QString>

namespace quorvel {

struct ScreenshotOptions;

// Makes a registered view with its fixture, sizes it (the width asked for,
// the height it needs there), shows it offscreen and grabs it. The picture
// has the scale of the running application (QT_SCALE_FACTOR).
class ScreenshotRenderer {
public:
    struct Result {
        QImage image;
        QString error;
    };
    static Result render(const QString &viewName, int width, const QString &fixture);
    // Renders and writes a PNG; an error text, empty on success.
    static QString renderToFile(const ScreenshotOptions &options);
};

} // namespace quorvel
