#include "Quorvel/controls/TextStyles.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace quorvel {

int TextStyles::pixelSize(TextStyle style)
{
    switch (style) {
    case TextStyle::title2:
        return 17;
    case TextStyle::title3:
        return 15;
    case TextStyle::headline:
        return 13;
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::caption:
        return 10;
    case TextStyle::caption2:
        return 10;
    }
    return 13;
}

QFont TextStyles::system(double pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    font.setItalic(false);
    return font;
}

QFont TextStyles::font(TextStyle style)
{
    return font(style, style == TextStyle::headline ? QFont::DemiBold : QFont::Normal);
}

QFont TextStyles::font(TextStyle style, QFont::Weight weight)
{
    return system(pixelSize(style), weight);
}

QFont TextStyles::monospaced(TextStyle style)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize(style));
    return font;
}

} // namespace quorvel
