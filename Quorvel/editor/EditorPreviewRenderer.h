#pragma once

#include "Quorvel/model/Template.h"
#include "Quorvel/pipeline/OverlayRenderer.h"

#include "platform/Clock.h"

#include <QDateTime>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class BandWorkers;

// Renders a template, optionally over a camera picture, into one still
// picture for the editor, in the order the live output composes: background,
// camera, layers. It has an overlay renderer of its own, so the editor's
// caches and video players never touch the live output's. One owner, main
// thread only.
class EditorPreviewRenderer {
public:
    using DateSource = std::function<QDateTime()>;

    // `clock` is the media clock the fades count on; `assets` and `resolve`
    // default to the shared asset library and template store.
    explicit EditorPreviewRenderer(const Clock &clock = MonotonicClock::instance(), AssetLibrary *assets = nullptr,
                                   OverlayRenderer::AssetResolver resolve = {});
    ~EditorPreviewRenderer();

    // The picture, 16:9, `width` pixels across within 192 … 1920, with
    // transparency wherever nothing is drawn (premultiplied ARGB); none when
    // it cannot be made. A camera picture of no area is ignored; it covers
    // the whole picture unless the template has a webcam layer (hidden ones
    // count), which then shows it instead. Fades count from `activatedAt`.
    std::optional<QImage> render(const Template &tpl, const QImage *camera, double activatedAt, double width);

    // Points of the picture per design unit for a wanted width: 0.1 … 1.
    static double scaleFor(double width);
    // The picture's rectangle in pixels, rounded outward.
    static QRect targetRect(double width);

    // Whether the last picture is opaque all over (an opaque camera under
    // everything), so nothing behind it can show.
    bool lastPictureIsOpaque() const { return m_lastOpaque; }

    // The wall clock the template's clocks show; the current time by default.
    void setDateSource(DateSource source) { m_date = std::move(source); }
    OverlayRenderer &renderer() { return m_renderer; }

private:
    // The camera picture scaled to cover the target; the last one is kept,
    // since a drag renders the same snapshot again and again.
    const QImage *filledCamera(const QImage &camera, const QSize &size);

    const Clock &m_clock;
    OverlayRenderer m_renderer;
    DateSource m_date;
    std::unique_ptr<BandWorkers> m_bands;
    qint64 m_filledKey = 0;
    QImage m_filled;
    bool m_filledOpaque = false;
    bool m_lastOpaque = false;
};

} // namespace quorvel
