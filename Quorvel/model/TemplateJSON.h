#pragma once

#include "Quorvel/model/TemplateFile.h"
#include "Quorvel/model/TemplateJSONError.h"

#include <QJsonObject>
#include <QJsonValue>

namespace quorvel {

// The one JSON form of the document values. Conversions are pure and run on
// any thread. Decoding is strict: a missing required key, a wrong type, an
// unknown enumeration string, a malformed UUID or an out-of-range key code
// fails the whole value with a TemplateJSONError; unknown keys are ignored.
// Object keys always come out sorted, so output is stable.
class TemplateJSON {
public:
    enum class Style { pretty, compact };

    // What the writer does with a NaN or infinity: refuse the whole encode, or
    // write 0 in that one place and report where.
    enum class NonFinite { fail, writeZero };

    // templates.json: an array of templates, pretty-printed by default.
    static QByteArray encodeTemplates(const QList<Template> &templates, Style style = Style::pretty,
                                      NonFinite policy = NonFinite::fail, QStringList *replacedPaths = nullptr);
    static QList<Template> decodeTemplates(const QByteArray &json);
    // templates.json read template by template: one that does not decode is
    // left out, its error added to `setAside`, and the others are kept. The
    // text must still be JSON whose top level is an array.
    static QList<Template> decodeEachTemplate(const QByteArray &json, QList<TemplateJSONError> *setAside);

    static QByteArray encodeTemplate(const Template &value, Style style = Style::compact);
    static Template decodeTemplate(const QByteArray &json);

    // A template file: compact, asset bytes as padded standard Base64.
    static QByteArray encodeTemplateFile(const TemplateFile &file);
    static TemplateFile decodeTemplateFile(const QByteArray &json);

    // A stored global shortcut: compact.
    static QByteArray encodeHotkey(const Hotkey &hotkey);
    static Hotkey decodeHotkey(const QByteArray &json);

    // Strict canonical text: 36 characters, hyphens at 8, 13, 18 and 23, hex
    // digits of either case elsewhere, no braces. Absent when malformed.
    static std::optional<QUuid> parseUUID(QStringView text);
    // Upper-case canonical text without braces.
    static QString uuidText(const QUuid &id);
};

} // namespace quorvel
