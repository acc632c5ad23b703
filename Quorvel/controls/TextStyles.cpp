/*
 * Builds fonts from a style: the pixel size comes from one table, the family from the application
 * font or the platform's fixed-width font.
 */
#include "Quorvel/controls/TextStyles.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace quorvel {

int TextStyles::pixelSize(UiTextStyle style)
{
    switch (style) {
    case UiTextStyle::title2:
        return 17;
    case UiTextStyle::title3:
        return 15;
    case UiTextStyle::headline:
        return 13;
    case UiTextStyle::body:
        return 13;
    case UiTextStyle::callout:
        return 12;
    case UiTextStyle::caption:
        return 10;
    case UiTextStyle::caption2:
        return 10;
    }
    return 13;
}

QFont TextStyles::system(double pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    // Whole pixels and at least 1, since Qt refuses a pixel size of zero or less: 12.6 becomes 13,
    // 0.3 becomes 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    font.setItalic(false);
    return font;
}

QFont TextStyles::font(UiTextStyle style)
{
    // Headline and body are both 13 pixels, so only the weight tells them apart.
    return font(style, style == UiTextStyle::headline ? QFont::DemiBold : QFont::Normal);
}

QFont TextStyles::font(UiTextStyle style, QFont::Weight weight)
{
    return system(pixelSize(style), weight);
}

QFont TextStyles::monospaced(UiTextStyle style)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize(style));
    return font;
}

} // namespace quorvel
