// Times the WebM-to-movie conversion of the sources that
// make_convert_media.sh makes and prints the seconds each took.
// Usage: convert [folder with alpha.webm and opaque.webm] [runs]

#include "Quorvel/media/MovieConverter.h"
#include "Quorvel/model/ImportError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace quorvel;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QDir media(arguments.value(1, QStringLiteral("convert-media")));
    const int runs = std::max(1, arguments.value(2, QStringLiteral("1")).toInt());
    QTemporaryDir output;

    for (const QString &name : {QStringLiteral("alpha.webm"), QStringLiteral("opaque.webm")}) {
        const QString source = media.filePath(name);
        if (!QFileInfo::exists(source)) {
            std::fprintf(stderr, "%s is missing; make it with bench/make_convert_media.sh %s\n", qPrintable(source),
                         qPrintable(media.path()));
            return 1;
        }
        for (int run = 0; run < runs; ++run) {
            const QString destination = output.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".mov"));
            QElapsedTimer timer;
            timer.start();
            try {
                const QSize size = MovieConverter::convert(source, destination, {});
                std::printf("%s: %.2f s (%dx%d, %.1f MB)\n", qPrintable(name), timer.nsecsElapsed() / 1e9,
                            size.width(), size.height(), QFileInfo(destination).size() / 1e6);
            } catch (const ImportError &error) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error.message()));
                return 1;
            }
        }
    }
    return 0;
}
