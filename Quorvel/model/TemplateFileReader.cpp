#include "Quorvel/model/TemplateFileReader.h"

#include "Quorvel/model/TemplateJSONCoding.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <array>

namespace quorvel {

using namespace templatejson;

namespace {

// The text of the file with every asset's string replaced by a short marker
// ("\u0000" and its number), and where the replaced strings lie. The standard
// JSON reader then checks and decodes all but the assets' texts, which are
// the bulk of a file.
struct Skeleton {
    QByteArray json;
    QList<std::pair<qsizetype, qsizetype>> strings; // body of each replaced string
};

const QString markerPrefix = QStringLiteral("\u0000");

// Finds the top-level "assets" object and its string values. Knows just
// enough JSON to find where values end; what it copies is checked later by
// the full reader. Returns nothing when the text is not what it expects.
class SkeletonScanner {
public:
    SkeletonScanner(QByteArrayView text, qsizetype maxAssets) : m_text(text), m_maxAssets(maxAssets) { }

    std::optional<Skeleton> run()
    {
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
        space();
        if (!take('{'))
            return std::nullopt;
        space();
        if (!take('}')) {
            do {
                space();
                qsizetype keyBegin = 0, keyEnd = 0;
                if (!string(&keyBegin, &keyEnd))
                    return std::nullopt;
                space();
                if (!take(':'))
                    return std::nullopt;
                space();
                const bool ok = isAssetsKey(keyBegin, keyEnd) && peek() == '{' ? assets() : value();
                if (!ok)
                    return std::nullopt;
                space();
            } while (take(','));
            if (!take('}'))
                return std::nullopt;
        }
        space();
        if (m_pos != m_text.size())
            return std::nullopt;
        m_skeleton.json.append(m_text.sliced(m_copied));
        return std::move(m_skeleton);
    }

private:
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }

    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    void space()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_pos;
        }
    }

    static bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    static bool isAscii(QByteArrayView text)
    {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    // At an opening quote: the body's range, escapes checked.
    bool string(qsizetype *begin, qsizetype *end)
    {
        if (!take('"'))
            return false;
        *begin = m_pos;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '"') {
                *end = m_pos++;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            if (m_pos + 1 >= m_text.size())
                return false;
            const char e = m_text[m_pos + 1];
            if (e == 'u') {
                if (m_pos + 5 >= m_text.size())
                    return false;
                for (qsizetype i = m_pos + 2; i < m_pos + 6; ++i) {
                    if (!isHex(m_text[i]))
                        return false;
                }
                m_pos += 6;
            } else if (QByteArrayView("\"\\/bfnrt").contains(e)) {
                m_pos += 2;
            } else {
                return false;
            }
        }
        return false;
    }

    // Any value: strings and nested containers are walked over, anything
    // else runs to the next delimiter.
    bool value()
    {
        qsizetype begin = 0, end = 0;
        const char c = peek();
        if (c == '"')
            return string(&begin, &end);
        if (c == '{' || c == '[') {
            int depth = 0;
            while (m_pos < m_text.size()) {
                const char d = m_text[m_pos];
                if (d == '"') {
                    if (!string(&begin, &end))
                        return false;
                    continue;
                }
                ++m_pos;
                if (d == '{' || d == '[')
                    ++depth;
                else if ((d == '}' || d == ']') && --depth == 0)
                    return true;
            }
            return false;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !QByteArrayView(",}] \t\r\n").contains(m_text[m_pos]))
            ++m_pos;
        return m_pos > start;
    }

    // The "assets" object: each string value is cut out of the skeleton.
    bool assets()
    {
        take('{');
        space();
        if (take('}'))
            return true;
        do {
            space();
            qsizetype begin = 0, end = 0;
            if (!string(&begin, &end))
                return false;
            // Counted as they come: a file of millions of entries is refused
            // before any of them is kept.
            if (m_maxAssets >= 0 && ++m_assetCount > m_maxAssets)
                throw TemplateFileReader::TooManyAssets(m_maxAssets);
            space();
            if (!take(':'))
                return false;
            space();
            if (peek() == '"') {
                const qsizetype quote = m_pos;
                if (!string(&begin, &end))
                    return false;
                // Cut out, the text is never checked as UTF-8 by the JSON
                // reader; Base64 is ASCII, anything else is read the slow way,
                // which refuses what is no UTF-8 wherever it stands.
                if (!isAscii(m_text.sliced(begin, end - begin)))
                    return false;
                m_skeleton.json.append(m_text.sliced(m_copied, quote - m_copied));
                m_skeleton.json.append("\"\\u0000");
                m_skeleton.json.append(QByteArray::number(m_skeleton.strings.size()));
                m_skeleton.json.append('"');
                m_skeleton.strings.append({begin, end});
                m_copied = m_pos;
            } else if (!value()) {
                return false;
            }
            space();
        } while (take(','));
        return take('}');
    }

    // Keys are compared as JSON reads them, escapes and all.
    bool isAssetsKey(qsizetype begin, qsizetype end) const
    {
        const QByteArrayView raw = m_text.sliced(begin, end - begin);
        if (!raw.contains('\\'))
            return raw == "assets";
        const QJsonDocument key = QJsonDocument::fromJson("[\"" + raw.toByteArray() + "\"]");
        return key.isArray() && key.array().at(0).toString() == QLatin1String("assets");
    }

    QByteArrayView m_text;
    const qsizetype m_maxAssets;
    qsizetype m_assetCount = 0; // keys of the "assets" object seen
    qsizetype m_pos = 0;
    qsizetype m_copied = 0; // text before this is in the skeleton
    Skeleton m_skeleton;
};

constexpr std::array<signed char, 256> base64Values = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return values;
}();

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

enum class Decoded { done, invalid, stopped };

// Standard Base64 as the strict reader takes it: padding, when present,
// completes the last group of four and ends the text; without padding a
// short last group is fine. `jsonEscapes`: the text is a JSON string body,
// whose escapes ("\/" above all, which some writers use) stand for their
// characters. Without a sink the text is only checked.
Decoded decodeBase64(QByteArrayView text, bool jsonEscapes, const TemplateFileReader::Sink *sink)
{
    QByteArray out;
    if (sink)
        out.reserve(TemplateFileReader::pieceBytes);
    const auto flush = [&]() {
        if (!sink || out.isEmpty())
            return true;
        const bool taken = (*sink)(out);
        out.resize(0);
        return taken;
    };
    quint32 group = 0;
    int inGroup = 0;
    qsizetype dataCharacters = 0;
    int padding = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (jsonEscapes && c == '\\') {
            if (i + 1 >= text.size())
                return Decoded::invalid;
            const char e = text[++i];
            if (e == '/') {
                c = '/';
            } else if (e == 'u' && i + 4 < text.size()) {
                int code = 0;
                for (int k = 1; k <= 4; ++k) {
                    const int digit = hexValue(text[i + k]);
                    if (digit < 0)
                        return Decoded::invalid;
                    code = code * 16 + digit;
                }
                if (code >= 0x80)
                    return Decoded::invalid;
                c = char(code);
                i += 4;
            } else {
                return Decoded::invalid; // the other escapes stand for no Base64 character
            }
        }
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = base64Values[static_cast<unsigned char>(c)];
        if (v < 0 || padding > 0)
            return Decoded::invalid;
        ++dataCharacters;
        group = (group << 6) | quint32(v);
        if (++inGroup < 4)
            continue;
        if (sink) {
            out.append(char(group >> 16));
            out.append(char(group >> 8));
            out.append(char(group));
            if (out.size() + 3 > TemplateFileReader::pieceBytes && !flush())
                return Decoded::stopped;
        }
        group = 0;
        inGroup = 0;
    }
    if (padding > 0 && (padding > 2 || (dataCharacters + padding) % 4 != 0))
        return Decoded::invalid;
    if (sink) {
        // Two characters carry one byte, three carry two; a lone one none.
        if (inGroup == 2) {
            out.append(char(group >> 4));
        } else if (inGroup == 3) {
            out.append(char(group >> 10));
            out.append(char(group >> 2));
        }
        if (!flush())
            return Decoded::stopped;
    }
    return Decoded::done;
}

[[noreturn]] void notBase64(const QString &assetID)
{
    fail(Kind::dataCorrupted, Path().child("assets").child(assetID),
         QStringLiteral("The asset data is not valid Base64."));
}

} // namespace

TemplateFileReader::TooManyAssets::TooManyAssets(qsizetype limit)
    : ImportError(QStringLiteral("The file lists more than %1 assets.").arg(limit))
{ }

TemplateFileReader::TemplateFileReader(const QByteArray &json, qsizetype maxAssets) : m_json(json)
{
    std::optional<Skeleton> skeleton = SkeletonScanner(m_json, maxAssets).run();
    // A text the scanner does not follow is read the slow way, which also
    // names the fault of one that is not JSON at all.
    const TemplateFileParts parts = decodeTemplateFileParts(skeleton ? skeleton->json : m_json);
    if (maxAssets >= 0 && parts.assetTexts.size() > maxAssets)
        throw TooManyAssets(maxAssets);
    m_version = parts.version;
    m_template = parts.templateValue;
    for (auto it = parts.assetTexts.constBegin(); it != parts.assetTexts.constEnd(); ++it) {
        AssetText asset;
        const QString &value = it.value();
        if (skeleton) {
            bool numbered = false;
            const qsizetype index = value.startsWith(markerPrefix) ? value.mid(1).toLongLong(&numbered) : -1;
            if (!numbered || index < 0 || index >= skeleton->strings.size())
                notBase64(it.key());
            std::tie(asset.begin, asset.end) = skeleton->strings.at(index);
        } else {
            asset.inFile = false;
            asset.decodedText = value.toLatin1(); // anything outside Latin-1 is no Base64 anyway
        }
        if (decodeBase64(text(asset), asset.inFile, nullptr) != Decoded::done)
            notBase64(it.key());
        m_assets.insert(it.key(), asset);
    }
}

QByteArrayView TemplateFileReader::text(const AssetText &asset) const
{
    if (!asset.inFile)
        return asset.decodedText;
    return QByteArrayView(m_json).sliced(asset.begin, asset.end - asset.begin);
}

bool TemplateFileReader::readAsset(const QString &assetID, const Sink &sink) const
{
    const auto it = m_assets.constFind(assetID);
    if (it == m_assets.constEnd())
        return false;
    return decodeBase64(text(*it), it->inFile, &sink) == Decoded::done;
}

} // namespace quorvel
