#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// The plain text that carries a template from a drag source (a template
// row, the preview card) to the design canvas: "quorvel-template:" directly
// followed by the template's id in upper case, nothing before or after.
namespace TemplatePayload {

inline const QString prefix = QStringLiteral("quorvel-template:");

QString text(const QUuid &templateID);
// The template id of a payload; none for any other text. Strict: exactly 36
// characters of hexadecimal digits in groups of 8-4-4-4-12 after the prefix
// (either case), no braces, spaces or anything else.
std::optional<QUuid> parse(const QString &text);

} // namespace TemplatePayload

} // namespace quorvel
