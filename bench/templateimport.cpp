// Memory of a template-file import. `templateimport make <file> <MB> [assets]`
// writes a template file of about that many megabytes whose first asset holds
// half of the bytes and the others share the rest; `templateimport import
// <file>` imports it into a fresh store and prints the time and the process's
// peak resident memory (compare with `/usr/bin/time -v`).
#include "Quorvel/model/TemplateJSON.h"
#include "Quorvel/store/TemplateStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <random>

using namespace quorvel;

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool writeAsset(QFile &out, qint64 bytes, std::mt19937 &random)
{
    // Raw pieces of a multiple of three bytes, so the Base64 text joins up.
    constexpr qint64 piece = 3 << 20;
    QByteArray raw;
    for (qint64 left = bytes; left > 0; left -= piece) {
        raw.resize(std::min(piece, left));
        for (char &c : raw)
            c = char(random());
        if (out.write(raw.toBase64()) < 0)
            return false;
    }
    return true;
}

int make(const QString &path, double megabytes, int assetCount)
{
    // Base64 takes four characters for three bytes.
    const qint64 assetBytes = qint64(megabytes * 1024 * 1024 * 3 / 4);
    Template tpl(QStringLiteral("Imported"));
    QStringList ids;
    for (int i = 0; i < assetCount; ++i) {
        const QString id = QStringLiteral("ASSET-%1.png").arg(i);
        ids << id;
        ImageContent image;
        image.assetID = id;
        tpl.layers << Layer(QStringLiteral("Picture %1").arg(i), image, LayerFrame{10.0 * i, 10, 100, 100});
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::mt19937 random(7);
    out.write(R"({"assets":{)");
    for (int i = 0; i < assetCount; ++i) {
        const qint64 share = assetCount == 1 ? assetBytes : i == 0 ? assetBytes / 2 : assetBytes / 2 / (assetCount - 1);
        out.write(i == 0 ? "\"" : ",\"");
        out.write(ids.at(i).toUtf8());
        out.write("\":\"");
        if (!writeAsset(out, share, random)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        out.write("\"");
    }
    out.write(R"(},"template":)");
    out.write(TemplateJSON::encodeTemplate(tpl));
    out.write(R"(,"version":1})");
    if (!out.flush())
        return 1;
    std::printf("%s: %.1f MB, %d assets\n", qPrintable(path), double(out.size()) / (1 << 20), assetCount);
    return 0;
}

int import(const QString &path)
{
    QTemporaryDir base;
    TemplateStore store(base.path(), base.path());
    const double fileMB = double(QFileInfo(path).size()) / (1 << 20);
    QElapsedTimer timer;
    timer.start();
    try {
        const Template imported = store.importTemplate(path);
        std::printf("imported \"%s\" with %lld layers\n", qPrintable(imported.name),
                    static_cast<long long>(imported.layers.size()));
    } catch (const ImportError &error) {
        std::printf("refused: %s\n", qPrintable(error.message()));
    }
    const double peakMB = double(peakKilobytes()) / 1024;
    std::printf("template import: file %.1f MB, %.2f s, peak resident %.1f MB (%.2f x the file)\n", fileMB,
                double(timer.elapsed()) / 1000, peakMB, peakMB / fileMB);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "make") == 0)
        return make(QString::fromLocal8Bit(argv[2]), std::atof(argv[3]),
                    argc >= 5 ? std::max(1, std::atoi(argv[4])) : 4);
    if (argc == 3 && std::strcmp(argv[1], "import") == 0)
        return import(QString::fromLocal8Bit(argv[2]));
    std::fprintf(stderr,
                 "usage: templateimport make <file> <megabytes> [assets]\n"
                 "       templateimport import <file>\n");
    return 2;
}
