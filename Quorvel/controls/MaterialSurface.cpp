/*
 * Fills a widget with its material, laid over the window colour.
 */
#include "Quorvel/controls/MaterialSurface.h"

#include <QPaintEvent>
#include <QPainter>

namespace quorvel {

MaterialSurface::MaterialSurface(UiMaterial material, QWidget *parent) : QWidget(parent), m_material(material)
{
    // Qt then doesn't clear the background first, so paintEvent() must cover the whole exposed
    // rectangle with an opaque colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StyledBackground, false);
}

QColor MaterialSurface::opaqueColor(const UiPalette &palette, UiMaterial material)
{
    return UiColors::over(palette.material(material), palette.window);
}

void MaterialSurface::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), opaqueColor(UiColors::of(this), m_material));
}

} // namespace quorvel
