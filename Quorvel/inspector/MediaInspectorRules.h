#pragma once

#include "Quorvel/model/DocumentEnums.h"
#include "Quorvel/model/LayerFrame.h"

#include <QSize>
#include <QSizeF>
#include <QString>

#include <array>

namespace quorvel {

// The rules of the picture and video inspectors, apart from any widget.
class MediaInspectorRules {
public:
    // The frame keeps its centre and takes the medium's own size (one pixel
    // is one design unit), also when that is larger than the canvas.
    static LayerFrame resizeAroundCentre(const LayerFrame &frame, const QSizeF &size);

    // "1920 × 1080 px": a picture's pixel size, or the size a video is
    // shown at (the probe gives whole pixels).
    static QString pixelSizeText(const QSize &size);
    // "Animated · 24 frames · 2.4 s", always with a full stop for the decimal.
    static QString animationText(int frames, double seconds);

    // The Fit pop-up of pictures and videos, in this order.
    static constexpr std::array fits{ImageFit::fit, ImageFit::fill, ImageFit::stretch};
    // The case's name with its first letter capitalised.
    static QString fitTitle(ImageFit fit);
    // The position of a fit in `options`; -1 when it is not offered.
    template<std::size_t N> static int indexOf(const std::array<ImageFit, N> &options, ImageFit fit)
    {
        for (std::size_t i = 0; i < N; ++i)
            if (options[i] == fit)
                return int(i);
        return -1;
    }

    // Shared by both inspectors.
    static inline const QString fitLabel = QStringLiteral("Fit");
    static inline const QString cornerRadiusTitle = QStringLiteral("Corner radius");
    static inline const QString originalSizeTitle = QStringLiteral("Original Size");

    // The picture inspector.
    static inline const QString imageHeader = QStringLiteral("Image");
    static inline const QString thumbnailHelp = QStringLiteral("The current image");
    static inline const QString replaceImageTitle = QStringLiteral("Replace Image\u2026");
    static inline const QString replaceImageHelp
        = QStringLiteral("Choose a different image file (PNG, JPEG, HEIC, GIF\u2026) \u2013 e.g. your own logo");
    static inline const QString imageOriginalSizeHelp
        = QStringLiteral("Resize the layer to the image's own pixel size");
    static inline const QString animationHelp = QStringLiteral("Animated images loop continuously on the camera");
    static inline const QString imageFitHelp = QStringLiteral(
        "Fit shows the whole image \u00B7 Fill covers the box (cropping edges) \u00B7 Stretch distorts to the box");
    static inline const QString imageCornerHelp = QStringLiteral("Rounds the image's corners");
    static inline const QString imageNote
        = QStringLiteral("Transparent PNGs keep their transparency, and animated GIFs play on a loop. Use a 1920 "
                         "\u00D7 1080 PNG for a full-frame overlay.");

    // The video inspector.
    static inline const QString videoHeader = QStringLiteral("Video");
    static inline const QString replaceVideoTitle = QStringLiteral("Replace Video\u2026");
    static inline const QString replaceVideoHelp = QStringLiteral("Choose a different video \u2013 MOV, MP4 or WebM");
    static inline const QString videoOriginalSizeHelp = QStringLiteral("Resize the layer to the video's own size");
    static inline const QString videoMissing = QStringLiteral("The video file is missing");
    static inline const QString loopTitle = QStringLiteral("Loop");
    static inline const QString loopHelp
        = QStringLiteral("Play again from the start when it ends. Off: plays once each time the template goes live, "
                         "then holds the last frame.");
    static inline const QString videoFitHelp = QStringLiteral(
        "Fit shows the whole video \u00B7 Fill covers the box (cropping edges) \u00B7 Stretch distorts to the box");
    static inline const QString videoCornerHelp = QStringLiteral("Rounds the video's corners");
    // Debian's libraries neither write nor play HEVC with transparency.
    static inline const QString videoNote
        = QStringLiteral("Videos with transparency (ProRes 4444 MOV or WebM) keep it. Sound is not played.");
};

} // namespace quorvel
