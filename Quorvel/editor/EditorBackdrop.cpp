#include "Quorvel/editor/EditorBackdrop.h"

#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/controls/UiColors.h"

#include <QLinearGradient>
#include <QPainter>

namespace quorvel {

EditorBackdrop::EditorBackdrop(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void EditorBackdrop::paintEvent(QPaintEvent *)
{
    const UiPalette &palette = UiColors::of(this);
    const QColor underPage = MaterialSurface::opaqueColor(palette, UiMaterial::underPage);
    // The tint is translucent over the under-page colour, so blend it there
    // once: the window has no compositor to show through.
    const QColor tint = QColor::fromRgbF(0.36f, 0.32f, 0.62f);
    const double a = 0.28;
    const QColor top = QColor::fromRgbF(float(tint.redF() * a + underPage.redF() * (1 - a)),
                                        float(tint.greenF() * a + underPage.greenF() * (1 - a)),
                                        float(tint.blueF() * a + underPage.blueF() * (1 - a)));
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, underPage);
    QPainter painter(this);
    painter.fillRect(rect(), gradient);
}

} // namespace quorvel
