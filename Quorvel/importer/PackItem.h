#pragma once

#include "Quorvel/model/RGBA.h"
#include "Quorvel/model/TextContent.h"

#include <QJsonObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

namespace quorvel {

// One placed item of a pack scene, on the pack canvas (pack pixels, origin at
// the top left, y downwards).
struct PackItem {
    // A still or animated picture file of the pack.
    struct Image {
        QString file;
        bool operator==(const Image &) const = default;
    };
    // A video file of the pack.
    struct Video {
        QString file;
        bool loop = false;
        bool operator==(const Video &) const = default;
    };
    // A text, already in the template model's form.
    struct Text {
        TextContent content;
        bool operator==(const Text &) const = default;
    };
    // A plain colour rectangle.
    struct Color {
        RGBA color;
        bool operator==(const Color &) const = default;
    };
    // The place of the webcam picture.
    struct Camera {
        bool operator==(const Camera &) const = default;
    };
    using Kind = std::variant<Image, Video, Text, Color, Camera>;

    QString name;
    Kind kind = Camera{};
    QPointF center;
    // Before rotation.
    QSizeF size;
    // Degrees about the centre, clockwise on screen.
    double rotation = 0;
    // Pictures only: the shown part in the picture's own pixels.
    std::optional<QRectF> crop;
    // A hidden item is still imported, as a hidden layer.
    bool visible = true;

    bool operator==(const PackItem &) const = default;

    // ---- services the pack readers share

    // An OBS-style text source turned into text content, with the size it
    // takes on the pack canvas before the item's transform.
    struct TextItem {
        TextContent content;
        QSizeF size;
        // The font face the settings name when no installed font has it (the
        // style then says "System"); the reader notes it.
        std::optional<QString> unknownFont;
        // The text was cut to ImportLimits::maxTextCharacters characters or
        // ImportLimits::maxTextLines lines; the reader notes it.
        bool shortened = false;
    };
    // kind is the source's kind ("text_ft2_source", "text_gdiplus_v2", …).
    // Never fails: missing or wrong values take their defaults.
    static TextItem textContent(const QJsonObject &settings, const QString &kind);

    // An OBS colour integer: red in the low byte, alpha in the top one.
    static RGBA abgrColor(std::uint32_t value);

    // The lines of a text, split at every line break (LF, VT, FF, CR, CR LF
    // as one, NEL, LS, PS) and keeping empty ones: "" is one line, "a\n" two.
    static QStringList textLines(const QString &text);

    // The pixel size of a picture file from its header; none for anything
    // that is not a regular file holding a picture within the decoder's
    // bounds. Reads no pixels and never blocks.
    static std::optional<QSizeF> probeImageSize(const QString &path);
    // The size a video file is shown at; none when it cannot be read. WebM
    // and Matroska are read by our own parser, other files by FFmpeg (local
    // files of the known containers only). Never blocks on a FIFO.
    static std::optional<QSizeF> probeVideoSize(const QString &path);
};

} // namespace quorvel
