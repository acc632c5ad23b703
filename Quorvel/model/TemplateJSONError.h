#pragma once

#include "Quorvel/model/ImportError.h"

namespace quorvel {

// A failed encode or decode of the JSON form. The message names the value
// that failed (its coding path) and why, so views can show it unchanged.
class TemplateJSONError : public ImportError {
public:
    enum class Kind { notJSON, keyNotFound, valueNotFound, typeMismatch, dataCorrupted, notFinite };

    TemplateJSONError(Kind kind, QString codingPath, QString reason)
        : ImportError(composeMessage(kind, codingPath, reason)),
          m_kind(kind),
          m_codingPath(std::move(codingPath)),
          m_reason(std::move(reason))
    { }

    Kind kind() const { return m_kind; }
    // Like "[0].layers[2].content.text._0.padding"; empty at the top level.
    const QString &codingPath() const { return m_codingPath; }
    const QString &reason() const { return m_reason; }

private:
    static QString composeMessage(Kind kind, const QString &path, const QString &reason)
    {
        const QString what = kind == Kind::notFinite ? QStringLiteral("The data couldn\u2019t be written")
                                                     : QStringLiteral("The data couldn\u2019t be read");
        if (path.isEmpty())
            return what + QStringLiteral(": ") + reason;
        return what + QStringLiteral(" at ") + path + QStringLiteral(": ") + reason;
    }

    Kind m_kind;
    QString m_codingPath;
    QString m_reason;
};

} // namespace quorvel
