#pragma once

#include "Quorvel/model/Template.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <optional>

namespace quorvel {

// What the output pipeline needs of the overlay renderer. Used from one
// thread (the video queue for the live output), except prepare.
class TemplateRenderer {
public:
    virtual ~TemplateRenderer() = default;

    // The background over the canvas, cached under the template's id; none
    // when it paints nothing or cannot be made.
    virtual std::optional<QImage> background(const TemplateBackground &background, const QUuid &templateID,
                                             double scale, const QRect &canvas)
        = 0;
    // Draws the template's layers over what `painter` already holds. `camera`
    // is the aspect-filled camera picture of the canvas, given when the
    // template has a camera layer and a camera picture is live.
    virtual void render(QPainter &painter, const Template &tpl, const QImage *camera, std::optional<double> activatedAt,
                        bool cameraPlaceholder, double now, double scale, const QDateTime &date)
        = 0;
    // Draws ahead, on the calling thread, what the first frames of `tpl` at
    // this scale will need, so they need not; safe while another thread
    // renders. Nothing by default.
    virtual void prepare(const Template &tpl, double scale, const QRect &canvas, const QDateTime &date)
    {
        Q_UNUSED(tpl);
        Q_UNUSED(scale);
        Q_UNUSED(canvas);
        Q_UNUSED(date);
    }
    // Drops cache entries that have not been used lately.
    virtual void purge(double now) = 0;
    // Empties every cache and stops players.
    virtual void reset() = 0;
};

} // namespace quorvel
