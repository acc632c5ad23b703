#pragma once

#include "Quorvel/model/ImportError.h"
#include "Quorvel/model/Template.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

// Reads a template file where it lies in memory: the template and the asset
// names are decoded at once, an asset's bytes only when asked for and then in
// pieces, so a file with large pictures or videos is never held decoded as a
// whole. The Base64 text of every asset is checked up front, so a file that
// reads at all reads completely.
class TemplateFileReader {
public:
    using Sink = std::function<bool(QByteArrayView piece)>;

    // A file with more asset entries than the reader was allowed.
    class TooManyAssets : public ImportError {
    public:
        explicit TooManyAssets(qsizetype limit);
    };

    // Shares `json` (no copy). Throws TemplateJSONError as
    // TemplateJSON::decodeTemplateFile does, and TooManyAssets as soon as
    // the file is seen to carry more than maxAssets (when not negative).
    explicit TemplateFileReader(const QByteArray &json, qsizetype maxAssets = -1);

    qint64 version() const { return m_version; }
    const Template &templateValue() const { return m_template; }
    // The identifiers the file carries assets for, in key order.
    QStringList assetIDs() const { return m_assets.keys(); }

    // Hands the asset's bytes to `sink` in pieces of at most pieceBytes, in
    // order; stops when the sink returns false. Returns whether every piece
    // was taken; false also for an identifier the file does not carry.
    bool readAsset(const QString &assetID, const Sink &sink) const;

    static constexpr qsizetype pieceBytes = 256 * 1024;

private:
    // Where an asset's text lies: inside the file as written (JSON escapes
    // and all), or, for a file read the slow way, as decoded text.
    struct AssetText {
        qsizetype begin = 0;
        qsizetype end = 0;
        QByteArray decodedText;
        bool inFile = true;
    };

    QByteArrayView text(const AssetText &asset) const;

    QByteArray m_json;
    qint64 m_version = 1;
    Template m_template;
    QMap<QString, AssetText> m_assets;
};

} // namespace quorvel
