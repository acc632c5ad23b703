#include "platform/vcam/VcamProtocol.h"

#include <QByteArray>

namespace quorvel::vcam {

std::uint32_t fourCharCode(const QString &text)
{
    const QByteArray bytes = text.left(4).toUtf8();
    std::uint32_t code = 0;
    for (char byte : bytes)
        code = (code << 8) | std::uint8_t(byte);
    return code;
}

} // namespace quorvel::vcam
