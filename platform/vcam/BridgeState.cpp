/*
 * Turns a BridgeState into its short JSON text and back. Both directions look words up in the same
 * two tables, so a state written here reads back with the same enum values. The device path is the
 * optional part: it may be missing from the text, while both words must be known.
 */
#include "platform/vcam/BridgeState.h"

#include "platform/vcam/VcamProtocol.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace quorvel::vcam {

namespace {

constexpr std::array pipeWireWords{std::pair{BridgeState::PipeWire::off, "off"},
                                   std::pair{BridgeState::PipeWire::unavailable, "unavailable"},
                                   std::pair{BridgeState::PipeWire::offered, "offered"}};
constexpr std::array loopbackWords{
    std::pair{BridgeState::Loopback::off, "off"}, std::pair{BridgeState::Loopback::missing, "missing"},
    std::pair{BridgeState::Loopback::refused, "refused"}, std::pair{BridgeState::Loopback::writing, "writing"}};

// A value missing from the table gives an empty word, which valueOf() refuses; a new enum value
// therefore needs its table entry.
template<typename Words, typename Value> QString wordOf(const Words &words, Value value)
{
    for (const auto &[known, word] : words)
        if (known == value)
            return QString::fromLatin1(word);
    return QString();
}

template<typename Words>
auto valueOf(const Words &words, const QString &word) -> std::optional<typename Words::value_type::first_type>
{
    for (const auto &[known, text] : words)
        if (word == QLatin1String(text))
            return known;
    return std::nullopt;
}

} // namespace

QByteArray BridgeState::toText() const
{
    QJsonObject object{{"pipewire", wordOf(pipeWireWords, pipeWire)}, {"loopback", wordOf(loopbackWords, loopback)}};
    if (!loopbackDevice.isEmpty())
        object.insert("loopbackDevice", loopbackDevice);
    QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The limit applies to the bytes of the whole JSON text, escapes included, not to the path's
    // characters. The two words stay because fromText() needs both.
    if (std::size_t(text.size()) > maxPropertyBytes) {
        object.remove("loopbackDevice");
        text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    return text;
}

std::optional<BridgeState> BridgeState::fromText(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto pipeWire = valueOf(pipeWireWords, object.value("pipewire").toString());
    const auto loopback = valueOf(loopbackWords, object.value("loopback").toString());
    // A missing key, or a value that is no string, reads as an empty word and ends here too, so
    // {"pipewire":"off"} alone gives no state.
    if (!pipeWire || !loopback)
        return std::nullopt;
    BridgeState state;
    state.pipeWire = *pipeWire;
    state.loopback = *loopback;
    state.loopbackDevice = object.value("loopbackDevice").toString();
    return state;
}

} // namespace quorvel::vcam
