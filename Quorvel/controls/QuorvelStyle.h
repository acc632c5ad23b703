#pragma once

#include <QProxyStyle>

namespace quorvel {

// The one application style: Fusion with the house look for every stock
// control, so nothing square or bevelled stands beside the glass. Pop-ups
// are glass capsules with a chevron, scroll bars thin and without arrows,
// check boxes, radio buttons and sliders of the switches' family, menus
// rounded cards with a soft shadow and full-width separators, text fields
// rounded, dialog buttons glass capsules. Pop-ups, sliders and number boxes
// take the wheel only while focused (WheelGuard). The palette is the colour
// table's, light or dark as the desktop's palette is.
class QuorvelStyle : public QProxyStyle {
    Q_OBJECT
public:
    QuorvelStyle();

    // The house palette of the colour table.
    static QPalette palette(bool dark);
    static bool isDark(const QPalette &palette);

    QPalette standardPalette() const override;
    void polish(QPalette &palette) override;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

} // namespace quorvel
