/*
 * Draws named symbols as vector paths taken from an icon font. A name is looked up in a fixed
 * table for its code point and style, the glyph's outline is shaped to that style at a reference
 * size, and the result is cached by name. Painting, path requests and icons then scale that one
 * cached path to the size they need. A name, font or glyph that cannot be found gives an empty
 * path, which draws nothing and is logged once. The path cache and the log each have a mutex.
 */
#include "Quorvel/controls/SymbolIcon.h"

#include "platform/Logger.h"

#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QRawFont>
#include <QSet>

#include <cmath>
#include <mutex>

namespace quorvel {

namespace {

constexpr const char *iconFamily = "Material Icons";
constexpr const char *iconFontFile
    = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
// Glyph paths are made once at this em and scaled; the font's own grid.
constexpr double referenceEm = 24.0;

// Taken while pathMutex is already held when a path cannot be made. Code that takes both must keep
// that order, or two threads can block each other.
std::mutex logMutex;
QSet<QString> loggedProblems;

// The key decides what counts as the same problem, and the message is only text. Repaints would
// otherwise fill the log.
void logOnce(const QString &key, const QString &message)
{
    std::lock_guard lock(logMutex);
    if (loggedProblems.contains(key))
        return;
    loggedProblems.insert(key);
    Logger::log(message);
}

QRawFont loadIconFont()
{
    QFont font(QString::fromLatin1(iconFamily));
    font.setPixelSize(int(referenceEm));
    QRawFont raw = QRawFont::fromFont(font);
    // Qt answers a request for a missing family with a substitute that is also valid, so the
    // family name has to be compared too. Otherwise code points would be looked up in an unrelated
    // font.
    if (raw.isValid() && raw.familyName() == QLatin1String(iconFamily))
        return raw;
    QRawFont fromFile(QString::fromLatin1(iconFontFile), referenceEm);
    if (fromFile.isValid())
        return fromFile;
    return QRawFont();
}

// The static is filled on the first call and kept for the life of the process, including a failed
// load. A font installed later is therefore not noticed until a restart. Callers share this object
// and must copy it to change the size.
const QRawFont &referenceFont()
{
    static const QRawFont font = loadIconFont();
    return font;
}

QPainterPath glyphPath(const QRawFont &font, char32_t codepoint)
{
    const QString text = QString::fromUcs4(&codepoint, 1);
    const QList<quint32> indexes = font.glyphIndexesForString(text);
    // Index 0 is a font's placeholder for a missing character. Rejecting it gives an empty path
    // instead of a box on screen.
    if (indexes.size() != 1 || indexes.first() == 0 || !font.supportsCharacter(codepoint))
        return {};
    // The font's ascent is its em and its descent 0: move the baseline to
    // the bottom of the em square.
    return font.pathForGlyph(indexes.first()).translated(0, font.ascent());
}

QPainterPath shapeFor(const SymbolGlyph &glyph, const QRawFont &font)
{
    const QPainterPath base = glyphPath(font, glyph.codepoint);
    if (base.isEmpty())
        return {};
    switch (glyph.style) {
    case SymbolStyle::filled:
        return base;
    case SymbolStyle::outline: {
        // The glyph's own edge, two units of its 24-unit grid wide, inside it.
        QPainterPathStroker stroker;
        // The stroke is centred on the edge, so 4 units put 2 inside and 2 outside, and the
        // intersection with the glyph removes the outer half.
        stroker.setWidth(4.0);
        stroker.setJoinStyle(Qt::MiterJoin);
        return stroker.createStroke(base).intersected(base);
    }
    // The glyph is cut out of a disc, so whatever lies behind the symbol shows through it. A
    // radius of 11 leaves 1 unit free around the disc.
    case SymbolStyle::circleFill: {
        QPainterPath disc;
        disc.addEllipse(QPointF(referenceEm / 2, referenceEm / 2), 11.0, 11.0);
        // Shrinks the glyph about the centre: the em square from 0 to 24 becomes 4.8 to 19.2. Its
        // corners are then about 10.2 from the centre, inside the radius of 11.
        const double scale = 0.6;
        QTransform t;
        // QTransform applies the last call to a point first: the centre moves to the origin, the
        // shape shrinks, and it moves back.
        t.translate(referenceEm / 2, referenceEm / 2);
        t.scale(scale, scale);
        t.translate(-referenceEm / 2, -referenceEm / 2);
        return disc.subtracted(t.map(base));
    }
    }
    // Reached only for a style value without a case above.
    return base;
}

// Paths at the reference em, made once per symbol.
std::mutex pathMutex;
// Guarded by pathMutex and keyed by symbol name, not by code point, because two symbols may share
// a glyph in different styles. Entries are not removed.
QHash<QString, QPainterPath> pathCache;

// Returns a copy, which is cheap because QPainterPath shares its data. A reference into the hash
// could be left dangling when another thread's insert makes it grow.
QPainterPath referencePath(const QString &name)
{
    // Made under the lock: QRawFont is not meant for use from two threads.
    std::lock_guard lock(pathMutex);
    const auto found = pathCache.constFind(name);
    if (found != pathCache.constEnd())
        return *found;
    QPainterPath result;
    const std::optional<SymbolGlyph> glyph = SymbolIcon::glyph(name);
    const QRawFont &font = referenceFont();
    if (!glyph) {
        logOnce(QStringLiteral("name:") + name, QStringLiteral("no symbol named ") + name);
    } else if (!font.isValid()) {
        // The fixed key gives one message for the missing font, however many symbols are asked
        // for.
        logOnce(QStringLiteral("font"),
                QStringLiteral("the icon font \"%1\" is not installed; symbols are not drawn")
                    .arg(QLatin1String(iconFamily)));
    } else {
        result = shapeFor(*glyph, font);
        if (result.isEmpty())
            logOnce(QStringLiteral("glyph:") + name,
                    QStringLiteral("the icon font has no glyph for the symbol ") + name);
    }
    // Empty results are stored as well, so a symbol that cannot be made is not tried again at
    // every repaint.
    pathCache.insert(name, result);
    return result;
}

// Lets a QIcon draw a symbol at whatever size it is asked for. It holds the name and colour and
// gets the path from the cache when painting, so copies stay small. The on/off state does not
// affect the drawing.
class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(std::move(color)) { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        // Disabled icons keep 0.4 of the colour's own alpha, so a colour at 0.5 is drawn at 0.2.
        // Other modes use the colour unchanged.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        SymbolIcon::paint(*painter, rect, m_name, color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The size is in device pixels; the symbol is drawn at the scale.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size);
        // A new pixmap has undefined content, so it must be cleared before the symbol is drawn
        // over it.
        pixmap.fill(Qt::transparent);
        // Must come before the painter is created, which takes its scale from the pixmap. At 48
        // pixels and scale 2 the symbol is then painted into a logical square of 24.
        pixmap.setDevicePixelRatio(scale);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), (QSizeF(size) / scale).toSize()), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("QuorvelSymbol"); }
    // Makes QIcon::isNull true for a symbol that would draw nothing. The first call for a name
    // builds its path and may log.
    bool isNull() override { return referencePath(m_name).isEmpty(); }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

// Built on the first call and constant afterwards. Drawing uses the code point and the style; the
// third field plays no part in it. "grid" and "grid.circle.fill" share the code point 0xE3EC and
// differ in style alone. A new symbol needs an entry here, or it is logged as unknown and stays
// blank.
const QHash<QString, SymbolGlyph> &SymbolIcon::table()
{
    // Every symbol a view names, with the glyph of the icon font that stands
    // for it. Filled and hollow forms stay apart (the tray's "video" and
    // "video.fill" tell whether a call app reads the camera).
    static const QHash<QString, SymbolGlyph> symbols = {
        {QStringLiteral("align.horizontal.center"),
         SymbolGlyph{0xE00F, SymbolStyle::filled, "align_horizontal_center"}},
        {QStringLiteral("align.horizontal.left"), SymbolGlyph{0xE00D, SymbolStyle::filled, "align_horizontal_left"}},
        {QStringLiteral("align.horizontal.right"), SymbolGlyph{0xE010, SymbolStyle::filled, "align_horizontal_right"}},
        {QStringLiteral("align.vertical.bottom"), SymbolGlyph{0xE015, SymbolStyle::filled, "align_vertical_bottom"}},
        {QStringLiteral("align.vertical.center"), SymbolGlyph{0xE011, SymbolStyle::filled, "align_vertical_center"}},
        {QStringLiteral("align.vertical.top"), SymbolGlyph{0xE00C, SymbolStyle::filled, "align_vertical_top"}},
        {QStringLiteral("antenna.radiowaves.left.and.right"), SymbolGlyph{0xEBBA, SymbolStyle::filled, "cell_tower"}},
        {QStringLiteral("arrow.clockwise.circle.fill"), SymbolGlyph{0xE2E7, SymbolStyle::filled, "change_circle"}},
        {QStringLiteral("arrow.counterclockwise"), SymbolGlyph{0xE042, SymbolStyle::filled, "replay"}},
        {QStringLiteral("arrow.down"), SymbolGlyph{0xE5DB, SymbolStyle::filled, "arrow_downward"}},
        {QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"),
         SymbolGlyph{0xE3E8, SymbolStyle::filled, "flip"}},
        {QStringLiteral("arrow.up"), SymbolGlyph{0xE5D8, SymbolStyle::filled, "arrow_upward"}},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"),
         SymbolGlyph{0xF1CE, SymbolStyle::filled, "open_in_full"}},
        {QStringLiteral("arrow.uturn.backward"), SymbolGlyph{0xE166, SymbolStyle::filled, "undo"}},
        {QStringLiteral("arrow.uturn.forward"), SymbolGlyph{0xE15A, SymbolStyle::filled, "redo"}},
        {QStringLiteral("camera.filters"), SymbolGlyph{0xE8FC, SymbolStyle::filled, "camera_enhance"}},
        {QStringLiteral("checkmark.circle.fill"), SymbolGlyph{0xE86C, SymbolStyle::filled, "check_circle"}},
        {QStringLiteral("chevron.down"), SymbolGlyph{0xE5CF, SymbolStyle::filled, "expand_more"}},
        {QStringLiteral("chevron.right"), SymbolGlyph{0xE5CC, SymbolStyle::filled, "chevron_right"}},
        {QStringLiteral("circle.lefthalf.filled"), SymbolGlyph{0xEB37, SymbolStyle::filled, "contrast"}},
        {QStringLiteral("clock"), SymbolGlyph{0xE8B5, SymbolStyle::filled, "schedule"}},
        {QStringLiteral("dot.radiowaves.left.and.right"), SymbolGlyph{0xE51E, SymbolStyle::filled, "sensors"}},
        {QStringLiteral("ellipsis.circle"), SymbolGlyph{0xE5D3, SymbolStyle::filled, "more_horiz"}},
        {QStringLiteral("exclamationmark.circle.fill"), SymbolGlyph{0xE000, SymbolStyle::filled, "error"}},
        {QStringLiteral("exclamationmark.triangle.fill"), SymbolGlyph{0xE002, SymbolStyle::filled, "warning"}},
        {QStringLiteral("eye"), SymbolGlyph{0xE8F4, SymbolStyle::filled, "visibility"}},
        {QStringLiteral("eye.slash"), SymbolGlyph{0xE8F5, SymbolStyle::filled, "visibility_off"}},
        {QStringLiteral("film"), SymbolGlyph{0xE02C, SymbolStyle::filled, "movie"}},
        {QStringLiteral("folder"), SymbolGlyph{0xE2C7, SymbolStyle::filled, "folder"}},
        {QStringLiteral("gearshape"), SymbolGlyph{0xE8B8, SymbolStyle::filled, "settings"}},
        {QStringLiteral("grid"), SymbolGlyph{0xE3EC, SymbolStyle::filled, "grid_on"}},
        {QStringLiteral("grid.circle.fill"), SymbolGlyph{0xE3EC, SymbolStyle::circleFill, "grid_on"}},
        {QStringLiteral("hand.raised.circle.fill"), SymbolGlyph{0xE925, SymbolStyle::circleFill, "pan_tool"}},
        {QStringLiteral("line.3.horizontal"), SymbolGlyph{0xE5D2, SymbolStyle::filled, "menu"}},
        {QStringLiteral("lock.fill"), SymbolGlyph{0xE897, SymbolStyle::filled, "lock"}},
        {QStringLiteral("lock.rectangle"), SymbolGlyph{0xE899, SymbolStyle::filled, "lock_outline"}},
        {QStringLiteral("minus.circle"), SymbolGlyph{0xE15D, SymbolStyle::filled, "remove_circle_outline"}},
        {QStringLiteral("pencil"), SymbolGlyph{0xE3C9, SymbolStyle::filled, "edit"}},
        {QStringLiteral("pencil.circle.fill"), SymbolGlyph{0xE3C9, SymbolStyle::circleFill, "edit"}},
        {QStringLiteral("person.crop.rectangle"), SymbolGlyph{0xE851, SymbolStyle::filled, "account_box"}},
        {QStringLiteral("photo"), SymbolGlyph{0xE3F4, SymbolStyle::filled, "image"}},
        {QStringLiteral("photo.on.rectangle"), SymbolGlyph{0xE413, SymbolStyle::filled, "photo_library"}},
        {QStringLiteral("play.circle"), SymbolGlyph{0xE039, SymbolStyle::filled, "play_circle_outline"}},
        {QStringLiteral("play.fill"), SymbolGlyph{0xE037, SymbolStyle::filled, "play_arrow"}},
        {QStringLiteral("plus"), SymbolGlyph{0xE145, SymbolStyle::filled, "add"}},
        {QStringLiteral("plus.square.on.square"), SymbolGlyph{0xE02E, SymbolStyle::filled, "library_add"}},
        {QStringLiteral("rectangle.on.rectangle"), SymbolGlyph{0xE3E0, SymbolStyle::filled, "filter_none"}},
        {QStringLiteral("rectangle.slash"), SymbolGlyph{0xE4F7, SymbolStyle::filled, "web_asset_off"}},
        {QStringLiteral("shippingbox.fill"), SymbolGlyph{0xE1A1, SymbolStyle::filled, "inventory_2"}},
        {QStringLiteral("sidebar.right"), SymbolGlyph{0xF114, SymbolStyle::filled, "view_sidebar"}},
        {QStringLiteral("slider.horizontal.3"), SymbolGlyph{0xE429, SymbolStyle::filled, "tune"}},
        {QStringLiteral("square.and.arrow.down"), SymbolGlyph{0xE171, SymbolStyle::filled, "save_alt"}},
        {QStringLiteral("square.and.arrow.down.on.square"),
         SymbolGlyph{0xE8D7, SymbolStyle::filled, "system_update_alt"}},
        {QStringLiteral("square.on.circle"), SymbolGlyph{0xE574, SymbolStyle::filled, "category"}},
        {QStringLiteral("square.stack.3d.up"), SymbolGlyph{0xE53B, SymbolStyle::filled, "layers"}},
        {QStringLiteral("text.aligncenter"), SymbolGlyph{0xE234, SymbolStyle::filled, "format_align_center"}},
        {QStringLiteral("text.alignleft"), SymbolGlyph{0xE236, SymbolStyle::filled, "format_align_left"}},
        {QStringLiteral("text.alignright"), SymbolGlyph{0xE237, SymbolStyle::filled, "format_align_right"}},
        {QStringLiteral("text.line.first.and.arrowtriangle.forward"),
         SymbolGlyph{0xE048, SymbolStyle::filled, "subtitles"}},
        {QStringLiteral("textformat"), SymbolGlyph{0xE262, SymbolStyle::filled, "text_fields"}},
        {QStringLiteral("trash"), SymbolGlyph{0xE872, SymbolStyle::filled, "delete"}},
        {QStringLiteral("video"), SymbolGlyph{0xE04B, SymbolStyle::outline, "videocam"}},
        {QStringLiteral("video.fill"), SymbolGlyph{0xE04B, SymbolStyle::filled, "videocam"}},
        {QStringLiteral("video.slash"), SymbolGlyph{0xE04C, SymbolStyle::outline, "videocam_off"}},
        {QStringLiteral("video.slash.fill"), SymbolGlyph{0xE04C, SymbolStyle::filled, "videocam_off"}},
        {QStringLiteral("web.camera"), SymbolGlyph{0xEF69, SymbolStyle::filled, "photo_camera_front"}},
        {QStringLiteral("web.camera.fill"), SymbolGlyph{0xF080, SymbolStyle::filled, "video_camera_front"}},
        {QStringLiteral("xmark"), SymbolGlyph{0xE5CD, SymbolStyle::filled, "close"}},
        {QStringLiteral("xmark.circle.fill"), SymbolGlyph{0xE5C9, SymbolStyle::filled, "cancel"}},
    };
    return symbols;
}

// The match is exact and case-sensitive. An unknown name gives nullopt, so callers must test the
// result before using it.
std::optional<SymbolGlyph> SymbolIcon::glyph(const QString &name)
{
    const auto found = table().constFind(name);
    if (found == table().constEnd())
        return std::nullopt;
    return *found;
}

QRawFont SymbolIcon::iconFont(double pixelSize)
{
    // A copy, so resizing it leaves the shared font at the em the cached paths rely on. If the
    // font could not be loaded, the invalid font is returned as it is.
    QRawFont font = referenceFont();
    if (font.isValid())
        font.setPixelSize(pixelSize);
    return font;
}

// The first call may load the font, so it can take longer than later ones.
bool SymbolIcon::fontAvailable()
{
    return referenceFont().isValid();
}

double SymbolIcon::pixelSizeForText(double textPixelSize)
{
    // The glyphs keep a margin of two units of 24 inside their em square.
    return std::round(textPixelSize * 1.25);
}

// The result lies in a square from the origin to the edge length; an edge of 12 halves the
// reference path. The caller moves it into place. An unknown symbol or an edge of 0 or less gives
// an empty path.
QPainterPath SymbolIcon::path(const QString &name, double edge)
{
    const QPainterPath reference = referencePath(name);
    if (reference.isEmpty() || edge <= 0)
        return {};
    QTransform t;
    t.scale(edge / referenceEm, edge / referenceEm);
    return t.map(reference);
}

void SymbolIcon::paint(QPainter &painter, const QRectF &box, const QString &name, const QColor &color)
{
    const double edge = std::min(box.width(), box.height());
    const QPainterPath reference = referencePath(name);
    if (reference.isEmpty() || edge <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The symbol keeps its square shape and is centred: in a box of 40 by 20 the edge is 20 and
    // the drawing starts 10 from the left. Moving before scaling keeps the offset in the box's own
    // units.
    painter.translate(box.center().x() - edge / 2, box.center().y() - edge / 2);
    painter.scale(edge / referenceEm, edge / referenceEm);
    painter.fillPath(reference, color);
    painter.restore();
}

// The QIcon takes ownership of the engine. The colour is fixed here, so after a palette change a
// new icon has to be made.
QIcon SymbolIcon::icon(const QString &name, const QColor &color)
{
    return QIcon(new SymbolIconEngine(name, color));
}

} // namespace quorvel
