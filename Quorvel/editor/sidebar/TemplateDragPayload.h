#pragma once

#include <QString>
#include <QUuid>

#include <optional>

class QMimeData;

namespace quorvel {

// The plain text that carries a template from a drag source (a template row,
// the preview card's thumbnail) to the design canvas: "quorvel-template:"
// immediately followed by the template's id in upper-case standard form.
class TemplateDragPayload {
public:
    static QString prefix();
    static QString text(const QUuid &id);
    // The id of a payload (hexadecimal digits of either case); none for any
    // other text: braces, anything before the prefix or after the 36
    // characters of the id.
    static std::optional<QUuid> templateID(const QString &text);
    // Plain text holding the payload; the caller owns it.
    static QMimeData *mimeData(const QUuid &id);
};

} // namespace quorvel
