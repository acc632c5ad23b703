#pragma once

// What the template reader and writer share: the coding path that names the
// place of a failure, and the key names of the content cases.

#include "Quorvel/model/TemplateJSON.h"

#include <iterator>
#include <memory>
#include <variant>

namespace quorvel::templatejson {

using Kind = TemplateJSONError::Kind;

// One step of a coding path; the text is only built when something fails.
// A step made from a named step points at it (the usual case: paths are
// built on the stack as the coding descends); a step made from a temporary,
// as in p.child("a").child("b"), takes the temporary over, so no step ever
// points at one that has gone. Key texts are copied or are literals.
class Path {
public:
    Path() = default;

    Path child(const char *key) const & { return Path(this, nullptr, key, {}, -1); }
    Path child(const char *key) && { return Path(nullptr, adopt(std::move(*this)), key, {}, -1); }
    Path child(QString key) const & { return Path(this, nullptr, nullptr, std::move(key), -1); }
    Path child(QString key) && { return Path(nullptr, adopt(std::move(*this)), nullptr, std::move(key), -1); }
    Path element(qsizetype index) const & { return Path(this, nullptr, nullptr, {}, index); }
    Path element(qsizetype index) && { return Path(nullptr, adopt(std::move(*this)), nullptr, {}, index); }

    QString text() const
    {
        const Path *up = m_parent ? m_parent : m_ownedParent.get();
        QString prefix = up ? up->text() : QString();
        if (m_key)
            return prefix.isEmpty() ? QString::fromLatin1(m_key) : prefix + u'.' + QLatin1String(m_key);
        if (!m_dynamicKey.isNull())
            return prefix.isEmpty() ? m_dynamicKey : prefix + u'.' + m_dynamicKey;
        if (m_index >= 0)
            return prefix + u'[' + QString::number(m_index) + u']';
        return prefix;
    }

private:
    Path(const Path *parent, std::shared_ptr<const Path> ownedParent, const char *key, QString dynamicKey,
         qsizetype index)
        : m_parent(parent),
          m_ownedParent(std::move(ownedParent)),
          m_key(key),
          m_dynamicKey(std::move(dynamicKey)),
          m_index(index)
    { }

    static std::shared_ptr<const Path> adopt(Path &&temporary)
    {
        return std::make_shared<const Path>(std::move(temporary));
    }

    const Path *m_parent = nullptr; // a named step that outlives this one
    std::shared_ptr<const Path> m_ownedParent; // a temporary step taken over
    const char *m_key = nullptr; // a literal
    QString m_dynamicKey;
    qsizetype m_index = -1;
};

[[noreturn]] inline void fail(Kind kind, const Path &path, const QString &reason)
{
    throw TemplateJSONError(kind, path.text(), reason);
}

// A template file with each asset's Base64 text as written, checked to be
// text but not decoded; a failure throws as the whole file's decoding does.
struct TemplateFileParts {
    qint64 version = 1;
    Template templateValue;
    QMap<QString, QString> assetTexts;
};
TemplateFileParts decodeTemplateFileParts(const QByteArray &json);

// Case names of LayerContent in case order, as literals for coding paths.
inline constexpr const char *contentCases[] = {"shape", "text", "image", "ticker", "clock", "video", "camera"};
static_assert(std::size(contentCases) == std::variant_size_v<LayerContent>);

} // namespace quorvel::templatejson
