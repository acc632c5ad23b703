#pragma once

#include <QFontMetricsF>
#include <QString>

namespace quorvel {

// A file name shortened in the middle to fit a width, its extension always
// kept whole, so "Starting Soon Background Loop.webm" stays a .webm.
class FileNameElision {
public:
    static QString elide(const QString &name, const QFontMetricsF &metrics, double width);
};

} // namespace quorvel
