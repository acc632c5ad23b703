#pragma once

#include "Quorvel/model/RGBA.h"
#include "Quorvel/model/TextContent.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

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
};

} // namespace quorvel
