/*
 * Turns the settings of an OBS text source into text content and the size it takes. textContent
 * leads: it cuts the text, settles the font, lets the reader for FreeType or GDI+ settings fill in
 * colours and outline, and measures the lines unless the settings fix a size. The font size must
 * be set before the reader runs, because the FreeType outline depends on it. Cutting and splitting
 * share breakEnd, so the line limit and the measured height count lines alike.
 */
#include "Quorvel/importer/PackItem.h"

#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/PackJSON.h"
#include "Quorvel/pipeline/LayerPainter.h"
#include "Quorvel/store/FontFamilies.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Where the line break at i ends, or i when there is none.
qsizetype breakEnd(const QString &text, qsizetype i)
{
    // Callers must pass an index inside the text; getting i back tells them to step on by
    // themselves.
    switch (text[i].unicode()) {
    case u'\r':
        return i + 1 < text.size() && text[i + 1] == u'\n' ? i + 2 : i + 1;
    case u'\n':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return i + 1;
    default:
        return i;
    }
}

// The text cut to the limits on characters and lines; whether it was cut.
bool shorten(QString &text)
{
    bool cut = false;
    if (text.size() > ImportLimits::maxTextCharacters) {
        qsizetype keep = ImportLimits::maxTextCharacters;
        if (text[keep - 1].isHighSurrogate())
            --keep; // a character is not split in half
        text.truncate(keep);
        cut = true;
    }
    int breaks = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype end = breakEnd(text, i);
        if (end == i) {
            ++i;
            continue;
        }
        // The break that ends the last allowed line is cut off with the rest: with a limit of 3, a
        // text of four lines loses its third break and fourth line, which leaves three.
        if (++breaks == ImportLimits::maxTextLines) {
            text.truncate(i);
            return true;
        }
        i = end;
    }
    return cut;
}

RGBA abgr(std::uint32_t value)
{
    return PackItem::abgrColor(value);
}

// The colour channels of a colour integer with an alpha of its own.
RGBA rgb(std::uint32_t value, double alpha)
{
    // The integer's own top byte is dropped: 0xFFFFFF has 0 there and would come out fully
    // transparent.
    RGBA colour = abgr(value);
    colour.a = alpha;
    return colour;
}

std::uint32_t colourOr(const QJsonObject &settings, const char *key, std::uint32_t fallback)
{
    return jsonUInt32(settings.value(QLatin1String(key))).value_or(fallback);
}

double numberOr(const QJsonObject &settings, const char *key, double fallback)
{
    return jsonDouble(settings.value(QLatin1String(key))).value_or(fallback);
}

bool isOn(const QJsonObject &settings, const char *key)
{
    return jsonBool(settings.value(QLatin1String(key))).value_or(false);
}

void readFreeType(const QJsonObject &settings, TextStyle &style)
{
    // All 32 bits count here, alpha included, hence defaults with 0xFF on top, unlike the GDI+
    // reader's 0xFFFFFF.
    const RGBA first = abgr(colourOr(settings, "color1", 0xFFFFFFFF));
    const RGBA second = abgr(colourOr(settings, "color2", 0xFFFFFFFF));
    style.fill = first == second ? Fill::solid(first) : Fill::linear({first, second}, 90);
    // A sixteenth of the font size, at least 2: size 48 gives 3, size 24 gives 1.5 and so 2.
    if (isOn(settings, "outline"))
        style.stroke = Stroke{true, RGBA{0, 0, 0, 1}, std::max(style.fontSize * 0.0625, 2.0)};
    style.alignment = TextAlign::left;
}

// The texture OBS makes for fixed extents: whole pixels rounded up to an even
// number, 2 to 16,384 a side, and at most 4096 × 4096 pixels in all (the
// longer side gives way).
QSizeF extentsSize(double cx, double cy)
{
    constexpr double minimum = 2, maximum = 16'384, area = 4'096.0 * 4'096.0;
    const auto side = [&](double value) {
        const double whole = std::trunc(std::min(value, 2 * maximum));
        // 101.7 is cut to 101 and raised to 102; 0.5 is cut to 0, and the clamp below lifts it to
        // 2.
        return whole + std::fmod(whole, 2);
    };
    double width = side(cx), height = side(cy);
    const double total = width * height;
    width = std::clamp(width, minimum, maximum);
    height = std::clamp(height, minimum, maximum);
    // 10,000 × 5,000 exceeds the 16,777,216 allowed, so the width drops to floor(16,777,216 /
    // 5,000) = 3,355.
    if (total > area) {
        if (width > height)
            width = std::floor(area / height);
        else
            height = std::floor(area / width);
    }
    return QSizeF(width, height);
}

// Returns the fixed size of a source with extents, if it has them.
std::optional<QSizeF> readGdiPlus(const QJsonObject &settings, TextStyle &style, BoxStyle &background)
{
    const RGBA colour = rgb(colourOr(settings, "color", 0xFFFFFF), numberOr(settings, "opacity", 100) / 100);
    if (isOn(settings, "gradient")) {
        const RGBA other
            = rgb(colourOr(settings, "gradient_color", 0xFFFFFF), numberOr(settings, "gradient_opacity", 100) / 100);
        style.fill = Fill::linear({colour, other}, numberOr(settings, "gradient_dir", 90));
    } else {
        style.fill = Fill::solid(colour);
    }

    if (isOn(settings, "outline")) {
        // An outline that is switched on is at least 1 wide, even when the settings say 0.
        double width = numberOr(settings, "outline_size", 2);
        if (!(width >= 1))
            width = 1;
        style.stroke = Stroke{
            true, rgb(colourOr(settings, "outline_color", 0), numberOr(settings, "outline_opacity", 100) / 100), width};
    }

    // Exactly these words: "Center" is left-aligned.
    const QString align = settings.value(QLatin1String("align")).toString();
    if (align == QLatin1String("center"))
        style.alignment = TextAlign::center;
    else if (align == QLatin1String("right"))
        style.alignment = TextAlign::right;
    else
        style.alignment = TextAlign::left;

    // Without bk_opacity, or at 0, the empty background set by textContent stays.
    if (const auto opacity = jsonDouble(settings.value(QLatin1String("bk_opacity"))); opacity && *opacity / 100 > 0) {
        background.fill = Fill::solid(rgb(colourOr(settings, "bk_color", 0), *opacity / 100));
        background.cornerRadius = 0;
        background.stroke = Stroke{};
    }

    // Both sides must be above 0; otherwise nothing is returned and textContent measures the text
    // instead.
    if (isOn(settings, "extents")) {
        const auto cx = jsonDouble(settings.value(QLatin1String("extents_cx")));
        const auto cy = jsonDouble(settings.value(QLatin1String("extents_cy")));
        if (cx && cy && *cx > 0 && *cy > 0)
            return extentsSize(*cx, *cy);
    }
    return std::nullopt;
}

} // namespace

RGBA PackItem::abgrColor(std::uint32_t value)
{
    // 0x80FF0000 gives red 0, green 0, blue 1 and alpha 128 / 255, about 0.5.
    return RGBA{(value & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, ((value >> 16) & 0xFF) / 255.0,
                ((value >> 24) & 0xFF) / 255.0};
}

QStringList PackItem::textLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype end = breakEnd(text, i);
        if (end == i) {
            ++i;
            continue;
        }
        lines << text.mid(start, i - start);
        start = i = end;
    }
    // What follows the last break is added even when empty, so the result has at least one line.
    lines << text.mid(start);
    return lines;
}

PackItem::TextItem PackItem::textContent(const QJsonObject &settings, const QString &kind)
{
    // Settings with a color1 key are read as FreeType whatever the kind, since readFreeType takes
    // its colours from there.
    const bool freeType = kind.startsWith(QLatin1String("text_ft2")) || settings.contains(QLatin1String("color1"));
    TextItem item;
    TextContent &content = item.content;
    TextStyle &style = content.style;
    content.background = BoxStyle{Fill::none(), 0, Stroke{}};
    content.padding = 0;

    const QJsonValue text = settings.value(QLatin1String("text"));
    content.text = text.isString() ? text.toString() : QString();
    // Cut before measuring, so the size fits the text that is kept.
    item.shortened = shorten(content.text);

    const QJsonObject font = settings.value(QLatin1String("font")).toObject();
    const QJsonValue face = font.value(QLatin1String("face"));
    style.fontFamily = face.isString() ? face.toString() : QStringLiteral("System");
    // An unknown face is noted for the reader and replaced; an empty one is replaced without a
    // note.
    if (!FontFamilies::isKnownFontFamily(style.fontFamily)) {
        if (!style.fontFamily.isEmpty())
            item.unknownFont = style.fontFamily;
        style.fontFamily = QStringLiteral("System");
    }
    style.fontSize = std::clamp(numberOr(font, "size", 48), 8.0, ImportLimits::maxFontSize);
    const std::int64_t flags = jsonWholeNumber(font.value(QLatin1String("flags"))).value_or(0);
    // Bit 0 is bold and bit 1 italic, so flags of 3 give both.
    style.bold = (flags & 1) != 0;
    style.italic = (flags & 2) != 0;

    std::optional<QSizeF> fixedSize;
    if (freeType)
        readFreeType(settings, style);
    else
        fixedSize = readGdiPlus(settings, style, content.background);
    if (fixedSize) {
        item.size = *fixedSize;
        return item;
    }

    const QStringList lines = textLines(content.text);
    // An empty line is measured as a space, so even an empty text has one measured line.
    double widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, LayerPainter::measureLine(line.isEmpty() ? QStringLiteral(" ") : line, style).width);
    if (freeType) {
        // OBS wraps at a custom width only from 100 up; below that it has none.
        if (const auto custom = jsonDouble(settings.value(QLatin1String("custom_width"))); custom && *custom >= 100)
            widest = *custom;
    }
    const double outline = style.stroke.enabled ? style.stroke.width * 2 : 0;
    // Two lines at size 48, the widest 100, with an outline of 3 on each side: 104 + 6 + 4 = 114
    // wide and 2 × 60 + 6 = 126 high.
    item.size = QSizeF(std::ceil(widest * 1.04 + outline + 4),
                       std::ceil(double(lines.size()) * style.fontSize * 1.25 + outline));
    return item;
}

} // namespace quorvel
