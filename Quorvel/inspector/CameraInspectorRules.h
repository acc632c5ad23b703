#pragma once

#include "Quorvel/model/DocumentEnums.h"

#include <QString>

#include <array>

namespace quorvel {

// The rules of the webcam inspector, apart from any widget.
class CameraInspectorRules {
public:
    // The shapes a webcam window may take: no triangle.
    static constexpr std::array shapes{ShapeType::rectangle, ShapeType::roundedRectangle, ShapeType::capsule,
                                       ShapeType::ellipse};
    // The shape's row; -1 (no selection) for a shape not offered.
    static int shapeRow(ShapeType shape);
    // The corner radius only means something for a rounded rectangle; the
    // others keep it unshown.
    static bool showsCornerRadius(ShapeType shape) { return shape == ShapeType::roundedRectangle; }

    // Fill first, unlike pictures and videos.
    static constexpr std::array fits{ImageFit::fill, ImageFit::fit, ImageFit::stretch};
    static int fitRow(ImageFit fit);

    static inline const QString header = QStringLiteral("Webcam");
    static inline const QString footer
        = QStringLiteral("Drag it to move, use the handles to resize, and move it down the layer list to put things "
                         "in front of it. Mirroring follows the setting in the panel.");
    static inline const QString shapeLabel = QStringLiteral("Shape");
    static inline const QString shapeHelp = QStringLiteral("The shape of the webcam window");
    static inline const QString cornerRadiusTitle = QStringLiteral("Corner radius");
    static inline const QString cornerRadiusHelp = QStringLiteral("How rounded the webcam window's corners are");
    static inline const QString fitLabel = QStringLiteral("Fit");
    static inline const QString fitHelp
        = QStringLiteral("Fill crops the camera to the window \u00B7 Fit shows the whole picture \u00B7 Stretch "
                         "distorts it to the window");
    static inline const QString borderTitle = QStringLiteral("Border");
};

} // namespace quorvel
