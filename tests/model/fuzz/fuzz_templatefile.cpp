// libFuzzer entry for the template file reader: any input ends in a file
// whose every asset reads completely, or in the reader's error. Assets come
// out as the standard Base64 decoder reads their text, never larger than
// three quarters of the input, and a file over the reader's bound of asset
// entries is refused as such.

#include "Quorvel/model/TemplateFileReader.h"
#include "Quorvel/model/TemplateJSON.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

using namespace quorvel;

namespace {

constexpr qsizetype maxAssets = 8;

QByteArray readWhole(const TemplateFileReader &reader, const QString &id)
{
    QByteArray bytes;
    const bool read = reader.readAsset(id, [&bytes](QByteArrayView piece) {
        if (piece.size() > TemplateFileReader::pieceBytes)
            std::abort();
        bytes.append(piece);
        return true;
    });
    if (!read)
        std::abort();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<TemplateFileReader> reader;
    try {
        reader.emplace(json);
    } catch (const TemplateJSONError &) {
        return 0;
    }

    // What the standard JSON reader finds in the same text.
    const QJsonObject assets = QJsonDocument::fromJson(json).object().value(QStringLiteral("assets")).toObject();
    if (reader->assetIDs() != assets.keys())
        std::abort();
    qsizetype total = 0;
    for (const QString &id : reader->assetIDs()) {
        const QByteArray bytes = readWhole(*reader, id);
        const QByteArray expected = QByteArray::fromBase64(assets.value(id).toString().toLatin1());
        if (bytes != expected)
            std::abort();
        total += bytes.size();
    }
    if (total > qsizetype(size) / 4 * 3 + 3)
        std::abort();
    // A piece refused ends the reading there.
    for (const QString &id : reader->assetIDs()) {
        int pieces = 0;
        reader->readAsset(id, [&pieces](QByteArrayView) { return ++pieces < 1; });
        if (pieces > 1)
            std::abort();
    }

    // With a bound on the entries. The bound counts entries as written, so a
    // file that repeats a key or its "assets" object may be refused although
    // the last object holds fewer; it must at least write that many keys.
    try {
        const TemplateFileReader bounded(json, maxAssets);
        if (bounded.assetIDs() != reader->assetIDs())
            std::abort();
    } catch (const TemplateFileReader::TooManyAssets &) {
        if (json.count("\":") <= maxAssets)
            std::abort();
    }
    return 0;
}
