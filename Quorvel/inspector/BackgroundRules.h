#pragma once

#include "Quorvel/inspector/FieldLens.h"

namespace quorvel {

struct PictureAccess;

// The rules of the background section, apart from any widget.
class BackgroundRules {
public:
    // The template's background, else the default one (kind none).
    static TemplateBackground background(const Template &tpl);
    // A background of kind none is never stored: it removes the template's.
    static void setBackground(Template &tpl, const TemplateBackground &background);
    // The background of the template behind a lens, read and written by
    // these two rules.
    static FieldLens<TemplateBackground> lens(const TemplateLens &templateLens);

    // The kind chosen in the Type picker, with the fill it brings: Colour
    // starts from the first stop's colour (else the fill's colour) as a
    // solid fill; Gradient replaces a clear or solid fill with the default
    // gradient and keeps a linear or radial one. Image changes the kind
    // only; a picture is setKind's business.
    static TemplateBackground withKind(TemplateBackground background, BackgroundKind kind);
    // Chooses the kind and writes the background. Image without a picture
    // asks for one first; cancelled or failed, nothing is written. True when
    // the background was written.
    static bool setKind(const FieldLens<TemplateBackground> &background, BackgroundKind kind,
                        const PictureAccess &pictures);
    // Another picture for the background (kind, fill and fit stay); true
    // when one was written.
    static bool chooseImage(const FieldLens<TemplateBackground> &background, const PictureAccess &pictures);
    // The colour row's write: the whole fill becomes solid in that colour.
    static TemplateBackground withColour(TemplateBackground background, const RGBA &colour);

    // The background paints something and no layer (hidden ones count) is
    // the webcam, so the full-frame camera picture hides it.
    static bool needsWebcamWarning(const Template &tpl);
    // The webcam at 75 % of the canvas, centred, behind every layer.
    static Layer smallerWebcamLayer();
    // Puts it first in the layers (drawn behind all) as one edit; its id,
    // none when the template is gone.
    static std::optional<QUuid> makeWebcamSmaller(const TemplateLens &templateLens);

    static inline const QString header = QStringLiteral("Background");
    static inline const QString footer = QStringLiteral("Shows wherever there's no webcam or layer on top.");
    static inline const QString typeTitle = QStringLiteral("Type");
    static inline const QString typeHelp = QStringLiteral(
        "Put a colour, gradient or picture behind everything. Make the webcam a smaller layer to show it.");
    static QString kindTitle(BackgroundKind kind);
    static inline const QString colourTitle = QStringLiteral("Colour");
    static inline const QString gradientTitle = QStringLiteral("Gradient");
    static inline const QString chooseImageTitle = QStringLiteral("Choose Image\u2026");
    static inline const QString chooseImageHelp
        = QStringLiteral("Pick a picture for the background \u2013 a 1920 \u00D7 1080 image fits exactly");
    static inline const QString fitTitle = QStringLiteral("Fit");
    static inline const QString fitHelp = QStringLiteral(
        "Fill covers the frame (cropping edges) \u00B7 Fit shows the whole picture \u00B7 Stretch distorts it to the "
        "frame");
    static QString fitTitleOf(ImageFit fit);
    static inline const QString webcamWarning
        = QStringLiteral("Your webcam still covers the whole frame, so the background is hidden. Add the webcam as a "
                         "layer to make it smaller.");
    static inline const QString makeWebcamSmallerTitle = QStringLiteral("Make Webcam Smaller");
    static inline const QString makeWebcamSmallerHelp
        = QStringLiteral("Adds a webcam layer at 75% size, behind your other layers");
};

} // namespace quorvel
