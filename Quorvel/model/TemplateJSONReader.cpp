/*
 * Turns JSON text into the document values by walking down the tree that Qt's parser builds. A
 * public decode parses the text, takes the top-level value and hands it with a coding path to a
 * decode function, which wraps it in an ObjectReader and calls further decode functions for nested
 * values. A failure throws a TemplateJSONError naming the path, so no half-filled value is
 * returned. Template files go through TemplateFileReader, whose constructor calls back into
 * decodeTemplateFileParts here for all but the Base64 decoding.
 */
#include "Quorvel/model/TemplateFileReader.h"
#include "Quorvel/model/TemplateJSON.h"
#include "Quorvel/model/TemplateJSONCoding.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace quorvel {

using namespace templatejson;

namespace {

// The article is part of each phrase because the result is set straight into the sentence
// "Expected a number but found a string."
QString describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// A null in place of a value counts as valueNotFound, any other wrong type as typeMismatch. A key
// that is missing altogether does not get here from required(), which reports keyNotFound itself.
[[noreturn]] void mismatch(const QJsonValue &value, const char *expected, const Path &path)
{
    fail(value.isNull() ? Kind::valueNotFound : Kind::typeMismatch, path,
         QStringLiteral("Expected %1 but found %2.").arg(QLatin1String(expected), describe(value)));
}

QJsonObject asObject(const QJsonValue &value, const Path &path)
{
    if (!value.isObject())
        mismatch(value, "an object", path);
    return value.toObject();
}

// Reads the keys of one JSON object by the key table.
class ObjectReader {
public:
    // The check uses the parameter, not the member: m_object is declared before m_path and so is
    // initialised while m_path is still unset.
    ObjectReader(const QJsonValue &value, const Path &path) : m_object(asObject(value, path)), m_path(path) { }

    const Path &path() const { return m_path; }

    double number(const char *key) const
    {
        // Built before the lookup, so that both a missing key and a wrong type are reported at the
        // key itself. This is cheap, as the path's text is only put together on failure.
        const Path p = m_path.child(key);
        const QJsonValue v = required(key, p);
        if (!v.isDouble())
            mismatch(v, "a number", p);
        return v.toDouble();
    }

    bool boolean(const char *key) const
    {
        const Path p = m_path.child(key);
        const QJsonValue v = required(key, p);
        if (!v.isBool())
            mismatch(v, "a boolean", p);
        return v.toBool();
    }

    QString string(const char *key) const
    {
        const Path p = m_path.child(key);
        return stringValue(required(key, p), p);
    }

    std::optional<QString> optionalString(const char *key) const
    {
        // value() gives Undefined for a missing key, so a missing key and an explicit null both
        // come out as absent. Any other type than a string still fails.
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return stringValue(v, m_path.child(key));
    }

    QUuid uuid(const char *key) const
    {
        const Path p = m_path.child(key);
        // string() has already dealt with a missing key or a wrong type; what remains is text of
        // the wrong form, which is corrupt data rather than a type mismatch.
        const QString text = string(key);
        const std::optional<QUuid> id = TemplateJSON::parseUUID(text);
        if (!id)
            fail(Kind::dataCorrupted, p, QStringLiteral("\u201C%1\u201D is not a UUID.").arg(text));
        return *id;
    }

    std::uint32_t uint32(const char *key) const
    {
        const Path p = m_path.child(key);
        const QJsonValue v = required(key, p);
        if (!v.isDouble())
            mismatch(v, "a number", p);
        const double d = v.toDouble();
        // Tested before the cast, since converting a double outside the target's range is
        // undefined in C++. 4294967295 passes; 4294967296, -1 and 1.5 do not.
        if (!(d >= 0 && d <= 4294967295.0 && std::floor(d) == d)) {
            fail(Kind::dataCorrupted, p,
                 QStringLiteral("%1 does not fit an unsigned 32-bit number.").arg(QString::number(d, 'g', 17)));
        }
        return std::uint32_t(d);
    }

    qint64 wholeNumber(const char *key) const
    {
        const Path p = m_path.child(key);
        const QJsonValue v = required(key, p);
        if (!v.isDouble())
            mismatch(v, "a number", p);
        const double d = v.toDouble();
        // Up to 2^53 a double holds every whole number exactly; beyond it neighbours merge, and
        // the result could differ from what was written. Negative numbers pass, so -3 is accepted
        // and 2.5 is not.
        if (!(std::fabs(d) <= 9007199254740992.0 && std::floor(d) == d))
            fail(Kind::dataCorrupted, p, QStringLiteral("%1 is not a whole number.").arg(QString::number(d, 'g', 17)));
        return qint64(d);
    }

    // The raw text must be one that fromRawValue knows; there is no fallback value. typeName
    // serves only the error message.
    template<typename E> E enumeration(const char *key, const char *typeName) const
    {
        const Path p = m_path.child(key);
        const QString raw = string(key);
        const std::optional<E> value = fromRawValue<E>(raw);
        if (!value) {
            fail(Kind::dataCorrupted, p,
                 QStringLiteral("\u201C%1\u201D is not a %2 value.").arg(raw, QLatin1String(typeName)));
        }
        return *value;
    }

    // decode(value, path) reads the nested value.
    template<typename Decode> auto nested(const char *key, Decode decode) const
    {
        const Path p = m_path.child(key);
        // required() lets a null through, so it is the type check inside decode that rejects it,
        // as valueNotFound at this path.
        return decode(required(key, p), p);
    }

    // The result type is taken from decode's own return type. Only a missing key or a null gives
    // an absent result; a value that is present but malformed throws as it would in nested().
    template<typename Decode>
    auto optionalNested(const char *key, Decode decode) const -> std::optional<decltype(decode(QJsonValue(), Path()))>
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        // The temporary step lives until decode has returned, which covers the child steps that
        // point at it meanwhile.
        return decode(v, m_path.child(key));
    }

    // Keeps the array's order and accepts an empty one. One element that fails gives up the whole
    // list, with its index in the path: a bad third stop is reported under "stops[2]".
    template<typename Decode> auto list(const char *key, Decode decode) const
    {
        const Path p = m_path.child(key);
        const QJsonValue v = required(key, p);
        if (!v.isArray())
            mismatch(v, "an array", p);
        const QJsonArray array = v.toArray();
        QList<decltype(decode(QJsonValue(), Path()))> result;
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            result.append(decode(array.at(i), p.element(i)));
        return result;
    }

    const QJsonObject &object() const { return m_object; }

private:
    QJsonValue required(const char *key, const Path &p) const
    {
        // Looked up with constFind rather than value(), so that a missing key is told apart from
        // one that holds null; the null is returned for the caller to judge.
        const auto it = m_object.constFind(QLatin1String(key));
        if (it == m_object.constEnd())
            fail(Kind::keyNotFound, p, QStringLiteral("No value for key \u201C%1\u201D.").arg(QLatin1String(key)));
        return it.value();
    }

    static QString stringValue(const QJsonValue &v, const Path &p)
    {
        if (!v.isString())
            mismatch(v, "a string", p);
        return v.toString();
    }

    QJsonObject m_object;
    // A copy, but its link to the parent step still points at the caller's path, so a reader must
    // not outlive the paths it was made under.
    const Path m_path;
};

// ---- decoding ----

RGBA decodeRGBA(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    // Braced initialisers are evaluated from left to right, so when several components are bad,
    // the first in this order is the one reported. Values are not clamped: 1.5 comes through as
    // 1.5.
    return RGBA{r.number("r"), r.number("g"), r.number("b"), r.number("a")};
}

GradientStop decodeStop(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    GradientStop stop;
    stop.id = r.uuid("id");
    stop.color = r.nested("color", decodeRGBA);
    stop.location = r.number("location");
    return stop;
}

// All four keys are required whatever the kind, so a fill keeps its stops and angle even when its
// kind does not use them. An empty "stops" array is accepted.
Fill decodeFill(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    Fill fill;
    fill.kind = r.enumeration<FillKind>("kind", "FillKind");
    fill.color = r.nested("color", decodeRGBA);
    fill.stops = r.list("stops", decodeStop);
    fill.angle = r.number("angle");
    return fill;
}

Stroke decodeStroke(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    Stroke stroke;
    // The colour and width must be there even when this is false, so switching a stroke off does
    // not lose its settings.
    stroke.enabled = r.boolean("enabled");
    stroke.color = r.nested("color", decodeRGBA);
    stroke.width = r.number("width");
    return stroke;
}

ShadowStyle decodeShadow(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    ShadowStyle shadow;
    shadow.enabled = r.boolean("enabled");
    shadow.color = r.nested("color", decodeRGBA);
    shadow.radius = r.number("radius");
    shadow.offsetX = r.number("offsetX");
    shadow.offsetY = r.number("offsetY");
    return shadow;
}

TextStyle decodeTextStyle(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    TextStyle style;
    style.fontFamily = r.string("fontFamily");
    style.fontSize = r.number("fontSize");
    style.bold = r.boolean("bold");
    style.italic = r.boolean("italic");
    style.alignment = r.enumeration<TextAlign>("alignment", "TextAlign");
    style.fill = r.nested("fill", decodeFill);
    style.stroke = r.nested("stroke", decodeStroke);
    return style;
}

BoxStyle decodeBoxStyle(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    BoxStyle box;
    box.fill = r.nested("fill", decodeFill);
    box.cornerRadius = r.number("cornerRadius");
    box.stroke = r.nested("stroke", decodeStroke);
    return box;
}

LayerFrame decodeFrame(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    // Any numbers are taken, negative sizes included; only their type is checked here.
    return LayerFrame{r.number("x"), r.number("y"), r.number("width"), r.number("height")};
}

ShapeContent decodeShape(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    ShapeContent shape;
    shape.shape = r.enumeration<ShapeType>("shape", "ShapeType");
    shape.cornerRadius = r.number("cornerRadius");
    shape.fill = r.nested("fill", decodeFill);
    shape.stroke = r.nested("stroke", decodeStroke);
    return shape;
}

TextContent decodeText(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    TextContent text;
    text.text = r.string("text");
    text.style = r.nested("style", decodeTextStyle);
    text.background = r.nested("background", decodeBoxStyle);
    text.padding = r.number("padding");
    return text;
}

ImageContent decodeImage(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    ImageContent image;
    // Null or missing means no asset is chosen. An identifier is taken as it stands, without
    // looking whether an asset goes with it.
    image.assetID = r.optionalString("assetID");
    image.fit = r.enumeration<ImageFit>("fit", "ImageFit");
    image.cornerRadius = r.number("cornerRadius");
    return image;
}

VideoContent decodeVideo(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    VideoContent video;
    video.assetID = r.optionalString("assetID");
    video.fit = r.enumeration<ImageFit>("fit", "ImageFit");
    video.cornerRadius = r.number("cornerRadius");
    video.loop = r.boolean("loop");
    return video;
}

TickerContent decodeTicker(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    TickerContent ticker;
    ticker.text = r.string("text");
    ticker.separator = r.string("separator");
    ticker.speed = r.number("speed");
    ticker.style = r.nested("style", decodeTextStyle);
    ticker.background = r.nested("background", decodeBoxStyle);
    ticker.padding = r.number("padding");
    ticker.edgeFade = r.number("edgeFade");
    return ticker;
}

ClockContent decodeClock(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    ClockContent clock;
    clock.format = r.string("format");
    // Only checked to be text; whether it names a time zone is not decided here.
    clock.timeZoneID = r.optionalString("timeZoneID");
    clock.style = r.nested("style", decodeTextStyle);
    clock.background = r.nested("background", decodeBoxStyle);
    clock.padding = r.number("padding");
    return clock;
}

CameraContent decodeCamera(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    CameraContent camera;
    camera.fit = r.enumeration<ImageFit>("fit", "ImageFit");
    camera.shape = r.enumeration<ShapeType>("shape", "ShapeType");
    camera.cornerRadius = r.number("cornerRadius");
    camera.border = r.nested("border", decodeStroke);
    return camera;
}

// The labels follow the order of contentCases, whose static_assert guards the number of names but
// not their order. A case added there needs a label here too, or it falls to the default and is
// read as a camera.
LayerContent decodeContentCase(std::size_t caseIndex, const QJsonValue &payload, const Path &path)
{
    switch (caseIndex) {
    case 0:
        return decodeShape(payload, path);
    case 1:
        return decodeText(payload, path);
    case 2:
        return decodeImage(payload, path);
    case 3:
        return decodeTicker(payload, path);
    case 4:
        return decodeClock(payload, path);
    case 5:
        return decodeVideo(payload, path);
    default:
        return decodeCamera(payload, path);
    }
}

// Content is an object whose one known key names the case, with the payload below it under "_0",
// as in {"text": {"_0": {...}}}.
LayerContent decodeContent(const QJsonValue &value, const Path &path)
{
    const QJsonObject object = asObject(value, path);
    std::size_t found = 0;
    std::size_t caseIndex = 0;
    // Runs through all names instead of stopping at the first hit, so that two cases at once are
    // noticed: "text" beside "clock" gives 2 and fails, as does an object with only unknown keys,
    // which gives 0.
    for (std::size_t i = 0; i < std::size(contentCases); ++i) {
        if (object.contains(QLatin1String(contentCases[i]))) {
            ++found;
            caseIndex = i;
        }
    }
    if (found != 1)
        fail(Kind::typeMismatch, path, QStringLiteral("Invalid number of keys found, expected one."));
    const Path casePath = path.child(contentCases[caseIndex]);
    // The value under the case name must itself be an object. Reading through this wrapper puts
    // both steps in the path, as in "content.text._0.padding".
    const ObjectReader wrapper(object.value(QLatin1String(contentCases[caseIndex])), casePath);
    return wrapper.nested("_0", [caseIndex](const QJsonValue &payload, const Path &p) {
        return decodeContentCase(caseIndex, payload, p);
    });
}

Layer decodeLayer(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    Layer layer;
    layer.id = r.uuid("id");
    layer.name = r.string("name");
    // The case is chosen inside decodeContent, so the layer has no separate type key.
    layer.content = r.nested("content", decodeContent);
    layer.frame = r.nested("frame", decodeFrame);
    layer.rotation = r.number("rotation");
    layer.opacity = r.number("opacity");
    layer.isHidden = r.boolean("isHidden");
    layer.fadeIn = r.number("fadeIn");
    layer.fadeDelay = r.number("fadeDelay");
    layer.shadow = r.nested("shadow", decodeShadow);
    return layer;
}

Hotkey decodeHotkeyValue(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    Hotkey hotkey;
    // A code that is negative, fractional or too large throws here instead of wrapping round to
    // some other key.
    hotkey.keyCode = r.uint32("keyCode");
    hotkey.modifiers = r.uint32("modifiers");
    hotkey.display = r.string("display");
    return hotkey;
}

TemplateBackground decodeBackground(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    TemplateBackground background;
    background.kind = r.enumeration<BackgroundKind>("kind", "BackgroundKind");
    background.fill = r.nested("fill", decodeFill);
    background.assetID = r.optionalString("assetID");
    background.fit = r.enumeration<ImageFit>("fit", "ImageFit");
    return background;
}

// The hotkey, library, background and folder may be missing or null; every other key read here is
// required. Identifiers are checked for form only, not for being unique among templates or layers.
Template decodeTemplateValue(const QJsonValue &value, const Path &path)
{
    const ObjectReader r(value, path);
    Template result;
    result.id = r.uuid("id");
    result.name = r.string("name");
    result.layers = r.list("layers", decodeLayer);
    result.hotkey = r.optionalNested("hotkey", decodeHotkeyValue);
    result.transitionDuration = r.number("transitionDuration");
    result.libraryID = r.optionalString("libraryID");
    result.background = r.optionalNested("background", decodeBackground);
    result.folder = r.optionalString("folder");
    return result;
}

// The asset texts, type-checked but not yet decoded: the file reader decodes
// each one when it is written.
QMap<QString, QString> decodeAssetTexts(const QJsonValue &value, const Path &path)
{
    const QJsonObject object = asObject(value, path);
    QMap<QString, QString> texts;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString())
            mismatch(it.value(), "a string", path.child(it.key()));
        // When the file reader passes its skeleton, this is a short marker and not Base64, so the
        // content must be handed on unjudged.
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

QJsonDocument parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        // The path stays empty because no value has been reached yet; the offset counts within the
        // bytes given to this function.
        throw TemplateJSONError(Kind::notJSON, QString(),
                                QStringLiteral("The data is not valid JSON (%1 at offset %2).")
                                    .arg(error.errorString(), QString::number(error.offset)));
    }
    return document;
}

// A document that is neither an array nor an object becomes null, so the caller's ordinary type
// check reports it and needs no case of its own.
QJsonValue topLevel(const QJsonDocument &document)
{
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    return QJsonValue(QJsonValue::Null);
}

QJsonArray templateArray(const QByteArray &json)
{
    const QJsonValue value = topLevel(parse(json));
    if (!value.isArray())
        mismatch(value, "an array", Path());
    return value.toArray();
}

} // namespace

QList<Template> TemplateJSON::decodeTemplates(const QByteArray &json)
{
    // Needs a name: the element steps made from it in the loop point at it.
    const Path root;
    const QJsonArray array = templateArray(json);
    QList<Template> templates;
    templates.reserve(array.size());
    // An error from one template leaves this function and discards those already decoded;
    // decodeEachTemplate is the tolerant form.
    for (qsizetype i = 0; i < array.size(); ++i)
        templates.append(decodeTemplateValue(array.at(i), root.element(i)));
    return templates;
}

QList<Template> TemplateJSON::decodeEachTemplate(const QByteArray &json, QList<TemplateJSONError> *setAside)
{
    const Path root;
    // Outside the try below, so text that is not JSON or not an array still throws and is not
    // added to setAside.
    const QJsonArray array = templateArray(json);
    QList<Template> templates;
    templates.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        try {
            // Appends only once the decode has returned, so a failed template leaves nothing
            // behind. With three entries and a bad second one, two templates are returned and the
            // error's path begins with "[1]".
            templates.append(decodeTemplateValue(array.at(i), root.element(i)));
        } catch (const TemplateJSONError &error) {
            // Without a list to fill, the error is dropped and the template is still left out.
            if (setAside)
                setAside->append(error);
        }
    }
    return templates;
}

Template TemplateJSON::decodeTemplate(const QByteArray &json)
{
    // Starts from an empty path, so a failure reads "name" here where decodeTemplates would say
    // "[0].name".
    return decodeTemplateValue(topLevel(parse(json)), Path());
}

TemplateFile TemplateJSON::decodeTemplateFile(const QByteArray &json)
{
    // The constructor decodes the template and checks the Base64 of each asset, so whatever is
    // wrong with the file throws here, before any bytes are collected.
    const TemplateFileReader reader(json);
    TemplateFile file;
    file.version = reader.version();
    file.templateValue = reader.templateValue();
    for (const QString &id : reader.assetIDs()) {
        QByteArray bytes;
        // The result can be ignored: the identifier comes from the reader itself, its text has
        // passed the check, and this sink never stops the reading.
        reader.readAsset(id, [&bytes](QByteArrayView piece) {
            // Copies the piece, which is needed because the reader reuses its buffer for the next
            // one.
            bytes.append(piece);
            return true;
        });
        // An asset with empty text yields no piece at all and is still entered, with empty bytes.
        file.assets.insert(id, bytes);
    }
    return file;
}

// Called by TemplateFileReader with either its skeleton or the whole file, and works the same on
// both. "assets" is required, though an empty object will do.
TemplateFileParts templatejson::decodeTemplateFileParts(const QByteArray &json)
{
    const QJsonValue value = topLevel(parse(json));
    const Path root;
    const ObjectReader r(value, root);
    TemplateFileParts parts;
    // Any whole number is accepted. The order of these three reads decides which fault is reported
    // when a file has several.
    parts.version = r.wholeNumber("version");
    parts.templateValue = r.nested("template", decodeTemplateValue);
    parts.assetTexts = r.nested("assets", decodeAssetTexts);
    return parts;
}

Hotkey TemplateJSON::decodeHotkey(const QByteArray &json)
{
    return decodeHotkeyValue(topLevel(parse(json)), Path());
}

} // namespace quorvel
