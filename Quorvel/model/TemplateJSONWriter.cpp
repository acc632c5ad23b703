/*
 * Turns templates into JSON bytes. The encode functions for templates build a Writer and walk down
 * from template to layers to content, each step returning a QJsonObject that its caller nests
 * under a key, and QJsonDocument serialises the result. A Path travels alongside the value, so
 * that number(), which handles the floating-point fields, can say where a non-finite value sits.
 * Only encodeTemplates lets its caller have such values replaced; encodeTemplate and
 * encodeTemplateFile use the fail policy. Optional fields without a value leave out their key
 * instead of writing null.
 */
#include "Quorvel/model/TemplateJSON.h"
#include "Quorvel/model/TemplateJSONCoding.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace quorvel {

using namespace templatejson;

namespace {

// Carries the number policy through one encoding. The methods are const, yet number() still
// appends to the caller's list, because constness covers the pointer and not the list behind it.
// The list must outlive the Writer and may be null when the paths are not wanted.
class Writer {
public:
    Writer(TemplateJSON::NonFinite policy, QStringList *replaced) : m_policy(policy), m_replaced(replaced) { }

    // A finite value passes through unchanged. JSON has no notation for NaN or infinity, so such a
    // value either goes to fail() with its path or becomes 0.0, depending on the policy.
    QJsonValue number(double value, const Path &path) const
    {
        if (std::isfinite(value))
            return value;
        // This relies on fail() not returning: if it came back, the value would be replaced by 0.0
        // as under the other policy.
        if (m_policy == TemplateJSON::NonFinite::fail)
            fail(Kind::notFinite, path, QStringLiteral("%1 is not a finite number.").arg(QString::number(value)));
        if (m_replaced)
            m_replaced->append(path.text());
        return 0.0;
    }

    QJsonObject rgba(const RGBA &c, const Path &p) const
    {
        // A braced list is evaluated left to right, so replaced paths are recorded as r, g, b, a.
        // QJsonObject keeps its keys sorted, so the output reads a, b, g, r instead.
        return QJsonObject{{QStringLiteral("r"), number(c.r, p.child("r"))},
                           {QStringLiteral("g"), number(c.g, p.child("g"))},
                           {QStringLiteral("b"), number(c.b, p.child("b"))},
                           {QStringLiteral("a"), number(c.a, p.child("a"))}};
    }

    QJsonObject fill(const Fill &f, const Path &p) const
    {
        // The stops are built ahead of the object, so a replaced stop value is listed before one
        // in color or angle.
        QJsonArray stops;
        // Needs a name because the element paths made in the loop point back at it; a temporary
        // would be gone after its own statement.
        const Path stopsPath = p.child("stops");
        for (qsizetype i = 0; i < f.stops.size(); ++i) {
            const GradientStop &stop = f.stops.at(i);
            const Path sp = stopsPath.element(i);
            stops.append(QJsonObject{{QStringLiteral("id"), TemplateJSON::uuidText(stop.id)},
                                     {QStringLiteral("color"), rgba(stop.color, sp.child("color"))},
                                     {QStringLiteral("location"), number(stop.location, sp.child("location"))}});
        }
        return QJsonObject{{QStringLiteral("kind"), rawValue(f.kind)},
                           {QStringLiteral("color"), rgba(f.color, p.child("color"))},
                           {QStringLiteral("stops"), stops},
                           {QStringLiteral("angle"), number(f.angle, p.child("angle"))}};
    }

    QJsonObject stroke(const Stroke &s, const Path &p) const
    {
        // Color and width are written and checked even when enabled is false, so a switched-off
        // stroke keeps its settings, and a NaN width in it still triggers the policy.
        return QJsonObject{{QStringLiteral("enabled"), s.enabled},
                           {QStringLiteral("color"), rgba(s.color, p.child("color"))},
                           {QStringLiteral("width"), number(s.width, p.child("width"))}};
    }

    QJsonObject shadow(const ShadowStyle &s, const Path &p) const
    {
        // The enabled flag is not consulted for the other fields here either: an infinite radius
        // on a disabled shadow is still failed or replaced.
        return QJsonObject{{QStringLiteral("enabled"), s.enabled},
                           {QStringLiteral("color"), rgba(s.color, p.child("color"))},
                           {QStringLiteral("radius"), number(s.radius, p.child("radius"))},
                           {QStringLiteral("offsetX"), number(s.offsetX, p.child("offsetX"))},
                           {QStringLiteral("offsetY"), number(s.offsetY, p.child("offsetY"))}};
    }

    QJsonObject textStyle(const TextStyle &s, const Path &p) const
    {
        // The temporary from p.child("fill") lives until the end of the whole return expression,
        // so the deeper paths that fill() derives from it stay valid while they are used.
        return QJsonObject{{QStringLiteral("fontFamily"), s.fontFamily},
                           {QStringLiteral("fontSize"), number(s.fontSize, p.child("fontSize"))},
                           {QStringLiteral("bold"), s.bold},
                           {QStringLiteral("italic"), s.italic},
                           {QStringLiteral("alignment"), rawValue(s.alignment)},
                           {QStringLiteral("fill"), fill(s.fill, p.child("fill"))},
                           {QStringLiteral("stroke"), stroke(s.stroke, p.child("stroke"))}};
    }

    QJsonObject box(const BoxStyle &b, const Path &p) const
    {
        return QJsonObject{{QStringLiteral("fill"), fill(b.fill, p.child("fill"))},
                           {QStringLiteral("cornerRadius"), number(b.cornerRadius, p.child("cornerRadius"))},
                           {QStringLiteral("stroke"), stroke(b.stroke, p.child("stroke"))}};
    }

    QJsonObject frame(const LayerFrame &f, const Path &p) const
    {
        return QJsonObject{{QStringLiteral("x"), number(f.x, p.child("x"))},
                           {QStringLiteral("y"), number(f.y, p.child("y"))},
                           {QStringLiteral("width"), number(f.width, p.child("width"))},
                           {QStringLiteral("height"), number(f.height, p.child("height"))}};
    }

    // The content() overloads, one per kind of layer content, are chosen by the visit in
    // layerContent(). What they return becomes the payload under "_0".
    QJsonObject content(const ShapeContent &c, const Path &p) const
    {
        return QJsonObject{{QStringLiteral("shape"), rawValue(c.shape)},
                           {QStringLiteral("cornerRadius"), number(c.cornerRadius, p.child("cornerRadius"))},
                           {QStringLiteral("fill"), fill(c.fill, p.child("fill"))},
                           {QStringLiteral("stroke"), stroke(c.stroke, p.child("stroke"))}};
    }

    QJsonObject content(const TextContent &c, const Path &p) const
    {
        return QJsonObject{{QStringLiteral("text"), c.text},
                           {QStringLiteral("style"), textStyle(c.style, p.child("style"))},
                           {QStringLiteral("background"), box(c.background, p.child("background"))},
                           {QStringLiteral("padding"), number(c.padding, p.child("padding"))}};
    }

    QJsonObject content(const ImageContent &c, const Path &p) const
    {
        QJsonObject o{{QStringLiteral("fit"), rawValue(c.fit)},
                      {QStringLiteral("cornerRadius"), number(c.cornerRadius, p.child("cornerRadius"))}};
        // An optional that holds an empty string still writes the key with ""; only an unset one
        // omits it.
        if (c.assetID)
            o.insert(QStringLiteral("assetID"), *c.assetID);
        return o;
    }

    QJsonObject content(const VideoContent &c, const Path &p) const
    {
        QJsonObject o{{QStringLiteral("fit"), rawValue(c.fit)},
                      {QStringLiteral("cornerRadius"), number(c.cornerRadius, p.child("cornerRadius"))},
                      {QStringLiteral("loop"), c.loop}};
        if (c.assetID)
            o.insert(QStringLiteral("assetID"), *c.assetID);
        return o;
    }

    QJsonObject content(const TickerContent &c, const Path &p) const
    {
        return QJsonObject{{QStringLiteral("text"), c.text},
                           {QStringLiteral("separator"), c.separator},
                           {QStringLiteral("speed"), number(c.speed, p.child("speed"))},
                           {QStringLiteral("style"), textStyle(c.style, p.child("style"))},
                           {QStringLiteral("background"), box(c.background, p.child("background"))},
                           {QStringLiteral("padding"), number(c.padding, p.child("padding"))},
                           {QStringLiteral("edgeFade"), number(c.edgeFade, p.child("edgeFade"))}};
    }

    QJsonObject content(const ClockContent &c, const Path &p) const
    {
        QJsonObject o{{QStringLiteral("format"), c.format},
                      {QStringLiteral("style"), textStyle(c.style, p.child("style"))},
                      {QStringLiteral("background"), box(c.background, p.child("background"))},
                      {QStringLiteral("padding"), number(c.padding, p.child("padding"))}};
        // A reader can tell an unset zone, where the key is absent, from one set to an empty
        // string.
        if (c.timeZoneID)
            o.insert(QStringLiteral("timeZoneID"), *c.timeZoneID);
        return o;
    }

    QJsonObject content(const CameraContent &c, const Path &p) const
    {
        return QJsonObject{{QStringLiteral("fit"), rawValue(c.fit)},
                           {QStringLiteral("shape"), rawValue(c.shape)},
                           {QStringLiteral("cornerRadius"), number(c.cornerRadius, p.child("cornerRadius"))},
                           {QStringLiteral("border"), stroke(c.border, p.child("border"))}};
    }

    QJsonObject layerContent(const LayerContent &c, const Path &p) const
    {
        // index() is the position of the held alternative, so contentCases has to list its names
        // in the same order as the alternatives of LayerContent. Reordering one without the other
        // would label payloads with the wrong case.
        const char *caseName = contentCases[c.index()];
        // Each step points at its parent, so the parent must outlive the full
        // expression.
        const Path casePath = p.child(caseName);
        const Path payloadPath = casePath.child("_0");
        // The lambda is generic so that overload resolution picks content() by the type of the
        // held alternative. A new alternative needs both an overload above and a name in
        // contentCases.
        const QJsonObject payload = std::visit([&](const auto &v) { return content(v, payloadPath); }, c);
        // The nesting is case name, then "_0", then the payload. It mirrors the two path steps
        // above, so a reported path leads to the same place in the output.
        return QJsonObject{{QLatin1String(caseName), QJsonObject{{QStringLiteral("_0"), payload}}}};
    }

    QJsonObject layer(const Layer &l, const Path &p) const
    {
        return QJsonObject{{QStringLiteral("id"), TemplateJSON::uuidText(l.id)},
                           {QStringLiteral("name"), l.name},
                           {QStringLiteral("content"), layerContent(l.content, p.child("content"))},
                           {QStringLiteral("frame"), frame(l.frame, p.child("frame"))},
                           {QStringLiteral("rotation"), number(l.rotation, p.child("rotation"))},
                           {QStringLiteral("opacity"), number(l.opacity, p.child("opacity"))},
                           {QStringLiteral("isHidden"), l.isHidden},
                           {QStringLiteral("fadeIn"), number(l.fadeIn, p.child("fadeIn"))},
                           {QStringLiteral("fadeDelay"), number(l.fadeDelay, p.child("fadeDelay"))},
                           {QStringLiteral("shadow"), shadow(l.shadow, p.child("shadow"))}};
    }

    // Static and without a Path because it writes no floating-point values, which lets
    // encodeHotkey call it without a Writer. The casts select the 64-bit integer form of
    // QJsonValue.
    static QJsonObject hotkey(const Hotkey &h)
    {
        return QJsonObject{{QStringLiteral("keyCode"), qint64(h.keyCode)},
                           {QStringLiteral("modifiers"), qint64(h.modifiers)},
                           {QStringLiteral("display"), h.display}};
    }

    QJsonObject background(const TemplateBackground &b, const Path &p) const
    {
        // The fill and fit are written whatever the kind is, so they are also checked when the
        // kind makes no use of them.
        QJsonObject o{{QStringLiteral("kind"), rawValue(b.kind)},
                      {QStringLiteral("fill"), fill(b.fill, p.child("fill"))},
                      {QStringLiteral("fit"), rawValue(b.fit)}};
        if (b.assetID)
            o.insert(QStringLiteral("assetID"), *b.assetID);
        return o;
    }

    QJsonObject templateValue(const Template &t, const Path &p) const
    {
        // Layers come first, so their replaced paths precede that of transitionDuration, and those
        // of the background come last. The array keeps the order of t.layers.
        QJsonArray layers;
        const Path layersPath = p.child("layers");
        for (qsizetype i = 0; i < t.layers.size(); ++i)
            layers.append(layer(t.layers.at(i), layersPath.element(i)));
        QJsonObject o{
            {QStringLiteral("id"), TemplateJSON::uuidText(t.id)},
            {QStringLiteral("name"), t.name},
            {QStringLiteral("layers"), layers},
            {QStringLiteral("transitionDuration"), number(t.transitionDuration, p.child("transitionDuration"))}};
        if (t.hotkey)
            o.insert(QStringLiteral("hotkey"), hotkey(*t.hotkey));
        if (t.libraryID)
            o.insert(QStringLiteral("libraryID"), *t.libraryID);
        if (t.background)
            o.insert(QStringLiteral("background"), background(*t.background, p.child("background")));
        if (t.folder)
            o.insert(QStringLiteral("folder"), *t.folder);
        return o;
    }

private:
    TemplateJSON::NonFinite m_policy;
    QStringList *m_replaced;
};

// Any style other than pretty gives the compact form.
QJsonDocument::JsonFormat format(TemplateJSON::Style style)
{
    return style == TemplateJSON::Style::pretty ? QJsonDocument::Indented : QJsonDocument::Compact;
}

} // namespace

// Paths start at the array index: a NaN opacity in the third layer of the second template is
// reported through element 1, "layers", element 2 and "opacity". The list in replacedPaths is
// appended to and not cleared, so a reused one keeps its earlier entries. No templates give an
// empty array.
QByteArray TemplateJSON::encodeTemplates(const QList<Template> &templates, Style style, NonFinite policy,
                                         QStringList *replacedPaths)
{
    const Writer writer(policy, replacedPaths);
    const Path root;
    QJsonArray array;
    for (qsizetype i = 0; i < templates.size(); ++i)
        array.append(writer.templateValue(templates.at(i), root.element(i)));
    return QJsonDocument(array).toJson(format(style));
}

QByteArray TemplateJSON::encodeTemplate(const Template &value, Style style)
{
    // The fail policy replaces nothing, so there is no list to fill. The path starts at the
    // template itself, without an index.
    const Writer writer(NonFinite::fail, nullptr);
    return QJsonDocument(writer.templateValue(value, Path())).toJson(format(style));
}

QByteArray TemplateJSON::encodeTemplateFile(const TemplateFile &file)
{
    const Writer writer(NonFinite::fail, nullptr);
    const Path root;
    QJsonObject assets;
    // Base64 turns every 3 bytes into 4 characters and pads the rest, so 4 bytes become 8
    // characters. Its output is plain ASCII, which fromLatin1 converts without loss. An empty
    // asset keeps its key with an empty string.
    for (auto it = file.assets.constBegin(); it != file.assets.constEnd(); ++it)
        assets.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
    // The "template" path step matches the key used here, so an error inside the template is
    // reported from the root of the file object.
    const QJsonObject object{
        {QStringLiteral("version"), file.version},
        {QStringLiteral("template"), writer.templateValue(file.templateValue, root.child("template"))},
        {QStringLiteral("assets"), assets}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray TemplateJSON::encodeHotkey(const Hotkey &hotkey)
{
    return QJsonDocument(Writer::hotkey(hotkey)).toJson(QJsonDocument::Compact);
}

} // namespace quorvel
