/*
 * Loads fixture files for the media tests and shows their bytes to code that takes spans.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <span>

namespace quorvel::test {

// The span only points into the array, which has to outlive it unchanged.
inline std::span<const std::uint8_t> bytesOf(const QByteArray &data)
{
    return {reinterpret_cast<const std::uint8_t *>(data.constData()), size_t(data.size())};
}

inline QString fixturePath(const QString &name)
{
    return QStringLiteral(QUORVEL_TEST_DATA "/") + name;
}

inline QByteArray fixture(const QString &name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace quorvel::test
