#pragma once

#include "platform/vcam/VcamProtocol.h"

#include <QString>
#include <QUuid>

namespace quorvel {

// Our own virtual camera: a camera list must never offer it as a source.
inline const QUuid virtualCameraDeviceID{QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F001")};
inline const QString virtualCameraName = QStringLiteral("Quorvel");

// The identifier in the form device lists compare: upper case, no braces.
inline QString virtualCameraDeviceIDText()
{
    return virtualCameraDeviceID.toString(QUuid::WithoutBraces).toUpper();
}

// The 32-bit code of a text's first four characters (UTF-8 bytes, the first
// most significant), as device properties and hot-key signatures use it.
using vcam::fourCharCode;

} // namespace quorvel
