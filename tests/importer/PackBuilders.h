#pragma once

// Small builders for OBS scene collections and Streamlabs configurations,
// so that a test writes only the keys its case is about.

#include "Quorvel/importer/PackScan.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <variant>

namespace quorvel::test {

// base with every key of extra set over it.
inline QJsonObject with(QJsonObject base, const QJsonObject &extra)
{
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

inline QByteArray jsonBytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QJsonObject xy(double x, double y)
{
    return QJsonObject{{"x", x}, {"y", y}};
}

namespace obs {

// A source called name, of kind id, with uuid "u-<name>".
inline QJsonObject source(const QString &name, const QString &id, const QJsonObject &settings = {},
                          const QJsonObject &extra = {})
{
    return with(QJsonObject{{"name", name}, {"uuid", "u-" + name}, {"id", id}, {"settings", settings}}, extra);
}

// A scene item placing the source of that name (by its uuid).
inline QJsonObject item(const QString &sourceName, const QJsonObject &extra = {})
{
    return with(QJsonObject{{"name", sourceName}, {"source_uuid", "u-" + sourceName}}, extra);
}

inline QJsonObject scene(const QString &name, const QJsonArray &items)
{
    return source(name, "scene", QJsonObject{{"items", items}});
}

inline QJsonObject group(const QString &name, const QJsonArray &items, double cx = 0, double cy = 0)
{
    QJsonObject settings{{"items", items}};
    if (cx > 0 && cy > 0) {
        settings.insert("cx", cx);
        settings.insert("cy", cy);
    }
    return source(name, "group", settings);
}

inline QJsonObject image(const QString &name, const QString &file, const QJsonObject &extra = {})
{
    return source(name, "image_source", QJsonObject{{"file", file}}, extra);
}

// A collection of these sources (scenes among them), with a "scene_order"
// of these names and the groups.
inline QJsonObject collection(const QJsonArray &sources, const QStringList &order = {}, const QJsonArray &groups = {})
{
    QJsonArray sceneOrder;
    for (const QString &name : order)
        sceneOrder.append(QJsonObject{{"name", name}});
    QJsonObject result{{"current_scene", order.value(0)}, {"scene_order", sceneOrder}, {"sources", sources}};
    if (!groups.isEmpty())
        result.insert("groups", groups);
    return result;
}

} // namespace obs

namespace streamlabs {

// A node of a scene, with its content.
inline QJsonObject node(const QString &name, const QJsonObject &content, const QJsonObject &extra = {})
{
    return with(QJsonObject{{"name", name}, {"content", content}}, extra);
}

inline QJsonObject typed(const QString &nodeType, const QJsonObject &extra = {})
{
    return with(QJsonObject{{"nodeType", nodeType}}, extra);
}

inline QJsonObject image(const QString &filename)
{
    return typed("ImageNode", QJsonObject{{"filename", filename}});
}

inline QJsonObject video(const QString &filename, bool looping)
{
    return typed("VideoNode", QJsonObject{{"filename", filename}, {"settings", QJsonObject{{"looping", looping}}}});
}

inline QJsonObject text(const QJsonObject &settings)
{
    return typed("TextNode", QJsonObject{{"settings", settings}});
}

inline QJsonObject nested(const QString &sceneId, const QJsonObject &extra = {})
{
    return typed("SceneSourceNode", with(QJsonObject{{"sceneId", sceneId}}, extra));
}

// Scale factors per canvas pixel that make a scale of (sx, sy).
inline QJsonObject scaled(double sx, double sy, const QJsonObject &extra = {})
{
    return with(QJsonObject{{"scaleX", sx / 1920}, {"scaleY", sy / 1080}}, extra);
}

inline QJsonObject scene(const QString &id, const QString &name, const QJsonArray &nodes)
{
    QJsonObject result{{"sceneId", id}, {"slots", QJsonObject{{"items", nodes}}}};
    if (!name.isNull())
        result.insert("name", name);
    return result;
}

inline QJsonObject config(const QJsonArray &scenes)
{
    return QJsonObject{{"scenes", QJsonObject{{"items", scenes}}}};
}

} // namespace streamlabs

// ---- describing what a reader made

// A number to six decimals, without trailing zeros; a vast one to six
// digits.
inline QString number(double value)
{
    if (std::abs(value) > 1e9)
        return QString::number(value, 'g', 6);
    const double rounded = std::round(value * 1e6) / 1e6;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 15);
}

inline QString kindText(const PackItem::Kind &kind)
{
    if (const auto *image = std::get_if<PackItem::Image>(&kind))
        return "image " + image->file.section('/', -1);
    if (const auto *video = std::get_if<PackItem::Video>(&kind))
        return "video " + video->file.section('/', -1) + (video->loop ? " looping" : "");
    if (const auto *text = std::get_if<PackItem::Text>(&kind))
        return "text “" + text->content.text + "”";
    if (const auto *colour = std::get_if<PackItem::Color>(&kind)) {
        const RGBA &c = colour->color;
        return QString("colour %1 %2 %3 %4").arg(number(c.r), number(c.g), number(c.b), number(c.a));
    }
    return "camera";
}

// "Logo: image logo.png at 110,70 size 200×100" with " turned 90", " crop
// x,y w×h" and " hidden" where they apply; numbers to six decimals.
inline QString describe(const PackItem &item)
{
    QString text = QString("%1: %2 at %3,%4 size %5×%6")
                       .arg(item.name, kindText(item.kind), number(item.center.x()), number(item.center.y()),
                            number(item.size.width()), number(item.size.height()));
    if (number(item.rotation) != "0")
        text += " turned " + number(item.rotation);
    if (item.crop)
        text += QString(" crop %1,%2 %3×%4")
                    .arg(number(item.crop->x()), number(item.crop->y()), number(item.crop->width()),
                         number(item.crop->height()));
    if (!item.visible)
        text += " hidden";
    return text;
}

inline QStringList describe(const QList<PackItem> &items)
{
    QStringList lines;
    for (const PackItem &item : items)
        lines << describe(item);
    return lines;
}

// Scenes, their items and the notes, one line each.
inline QStringList outcome(const PackScan &scan)
{
    QStringList lines;
    for (const PackScene &scene : scan.scenes) {
        lines << "# " + scene.name;
        lines += describe(scene.items);
    }
    for (const QString &note : scan.notes)
        lines << "note: " + note;
    return lines;
}

// A file of the media tests' fixtures; empty when it is missing.
inline QByteArray mediaFixture(const QString &name)
{
    QFile file(QStringLiteral(QUORVEL_SOURCE_ROOT "/tests/media/data/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "Main (3 layers · webcam)" per scene.
inline QStringList sceneSummaries(const PackScan &scan)
{
    QStringList lines;
    for (const PackScene &scene : scan.scenes)
        lines << scene.name + " (" + scene.summary() + ")";
    return lines;
}

} // namespace quorvel::test
