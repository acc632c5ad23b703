#pragma once

#include "Quorvel/model/Template.h"

#include <QByteArray>
#include <QMap>

namespace quorvel {

// A single template with the bytes of the assets it shows, for export and
// import ("quorvel" files).
struct TemplateFile {
    qint64 version = 1; // read, never compared
    Template templateValue;
    QMap<QString, QByteArray> assets; // asset id → file bytes

    bool operator==(const TemplateFile &) const = default;
};

} // namespace quorvel
