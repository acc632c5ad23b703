#pragma once

// What the template reader and writer share: the coding path that names the
// place of a failure, and the key names of the content cases.

#include "Quorvel/model/TemplateJSON.h"

#include <iterator>
#include <variant>

namespace quorvel::templatejson {

using Kind = TemplateJSONError::Kind;

// One step of a coding path, kept on the stack; the text is only built when
// something fails.
struct Path {
    const Path *parent = nullptr;
    const char *key = nullptr;
    const QString *dynamicKey = nullptr;
    qsizetype index = -1;

    Path child(const char *k) const { return Path{this, k, nullptr, -1}; }
    Path child(const QString &k) const { return Path{this, nullptr, &k, -1}; }
    Path element(qsizetype i) const { return Path{this, nullptr, nullptr, i}; }

    QString text() const
    {
        QString prefix = parent ? parent->text() : QString();
        if (key)
            return prefix.isEmpty() ? QString::fromLatin1(key) : prefix + u'.' + QLatin1String(key);
        if (dynamicKey)
            return prefix.isEmpty() ? *dynamicKey : prefix + u'.' + *dynamicKey;
        if (index >= 0)
            return prefix + u'[' + QString::number(index) + u']';
        return prefix;
    }
};

[[noreturn]] inline void fail(Kind kind, const Path &path, const QString &reason)
{
    throw TemplateJSONError(kind, path.text(), reason);
}

// Case names of LayerContent in case order, as literals for coding paths.
inline constexpr const char *contentCases[] = {"shape", "text", "image", "ticker", "clock", "video", "camera"};
static_assert(std::size(contentCases) == std::variant_size_v<LayerContent>);

} // namespace quorvel::templatejson
