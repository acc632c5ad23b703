/*
 * Reads a file in steps of at most 1 MiB until a read returns nothing. The size reported at the
 * start serves only for an early refusal and to reserve memory; the reads decide the real length.
 */
#include "Quorvel/media/MediaFile.h"

#include "Quorvel/model/ImportError.h"

#include <QFile>
#include <QFileInfo>

namespace quorvel {

QByteArray readMediaFile(const QString &path, std::int64_t maxBytes)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("Couldn't read “%1” (%2).").arg(name, file.errorString()));
    const auto tooLarge = [&] { return ImportError(QStringLiteral("“%1” is too large to import.").arg(name)); };
    if (file.size() > maxBytes)
        throw tooLarge();

    constexpr qint64 chunk = 1 << 20;
    QByteArray data;
    data.reserve(qsizetype(file.size()));
    for (;;) {
        const qsizetype used = data.size();
        // The extra byte reveals a file over the limit. With maxBytes 10 and 10 bytes held, this
        // asks for 1: getting none ends the loop, getting one throws.
        const qint64 want = std::min<qint64>(chunk, maxBytes - used + 1);
        data.resize(used + qsizetype(want));
        const qint64 got = file.read(data.data() + used, want);
        if (got < 0)
            throw ImportError(QStringLiteral("Couldn't read “%1” (%2).").arg(name, file.errorString()));
        data.resize(used + qsizetype(got));
        if (data.size() > maxBytes)
            throw tooLarge();
        if (got == 0)
            break;
    }
    return data;
}

} // namespace quorvel
