#pragma once

#include "Quorvel/controls/UiColors.h"

#include <QWidget>

namespace quorvel {

// An opaque base of one of the look's materials. Every window's root is one,
// so glass above it is translucent only over what the application painted
// and no compositor is needed.
class MaterialSurface : public QWidget {
    Q_OBJECT
public:
    explicit MaterialSurface(UiMaterial material = UiMaterial::window, QWidget *parent = nullptr);

    UiMaterial material() const { return m_material; }

    // The material as an opaque colour: translucent materials are laid over
    // the window colour.
    static QColor opaqueColor(const UiPalette &palette, UiMaterial material);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    UiMaterial m_material;
};

} // namespace quorvel
