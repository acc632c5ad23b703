// The import sheet's review page over a pack with very many notes: how long
// the page takes to appear and the process's peak resident memory.
//
// `reviewpage scan <notes>` hands the sheet a scan that already holds that
// many note lines; `reviewpage read <kinds>` writes an OBS scene collection
// with that many unsupported source kinds and as many unknown font faces and
// reads it with the OBS reader first, as a real pack is read. Both print the
// time from the read's result to the first painted page, the number of note
// rows shown and the peak memory. Run with QT_QPA_PLATFORM=offscreen.
#include "Quorvel/importer/FileIndex.h"
#include "Quorvel/importer/ImportSheetModel.h"
#include "Quorvel/importer/OBSReader.h"
#include "Quorvel/importer/sheet/ImportPackSheet.h"
#include "Quorvel/importer/sheet/ImportReviewPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

using namespace quorvel;

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

PackScan sceneScan()
{
    PackScan scan;
    scan.format = PackScan::Format::obs;
    scan.name = QStringLiteral("Notes");
    PackScene scene;
    scene.name = QStringLiteral("Main");
    PackItem item;
    item.name = QStringLiteral("Colour");
    item.kind = PackItem::Color{};
    item.center = QPointF(960, 540);
    item.size = QSizeF(1920, 1080);
    scene.items << item;
    scan.scenes << scene;
    return scan;
}

// A scan as readers used to give it: one note line per unsupported kind and
// one line naming every unknown font.
PackScan scanWithNotes(int count)
{
    PackScan scan = sceneScan();
    QStringList fonts;
    for (int i = 0; i < count; ++i) {
        scan.notes << QStringLiteral("1 × unsupported source(s) (plugin_source_%1)").arg(i);
        fonts << QStringLiteral("Display Face %1").arg(i);
    }
    scan.notes << QStringLiteral("Fonts not installed (using the system font): ") + fonts.join(QStringLiteral(", "));
    return scan;
}

// An OBS collection with `kinds` unsupported kinds and unknown faces, read.
std::optional<PackScan> readCollection(int kinds)
{
    QTemporaryDir dir;
    QJsonArray sources, items;
    sources << QJsonObject{{"name", "Colour"}, {"id", "color_source"}, {"settings", QJsonObject{}}};
    items << QJsonObject{{"name", "Colour"}};
    for (int i = 0; i < kinds; ++i) {
        const QString plugin = QStringLiteral("Plugin %1").arg(i), text = QStringLiteral("Text %1").arg(i);
        sources << QJsonObject{{"name", plugin}, {"id", QStringLiteral("plugin_source_%1").arg(i)}}
                << QJsonObject{{"name", text},
                               {"id", "text_gdiplus"},
                               {"settings",
                                QJsonObject{{"text", "x"},
                                            {"font", QJsonObject{{"face", QStringLiteral("Face %1").arg(i)}}},
                                            {"extents", true},
                                            {"extents_cx", 100},
                                            {"extents_cy", 100}}}};
        items << QJsonObject{{"name", plugin}} << QJsonObject{{"name", text}};
    }
    sources << QJsonObject{{"name", "Main"}, {"id", "scene"}, {"settings", QJsonObject{{"items", items}}}};
    const QJsonObject collection{{"current_scene", "Main"}, {"sources", sources}};
    QFile file(dir.filePath(QStringLiteral("notes.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(collection).toJson()) < 0)
        return std::nullopt;
    file.close();
    return OBSReader::read(file.fileName(), FileIndex(dir.path()));
}

int show(const PackScan &scan)
{
    ImportSheetServices services;
    services.scan = [scan](const QString &, const CancellationToken &) { return scan; };
    ImportSheetModel model(services);
    ImportPackSheet sheet(model);
    sheet.show();
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    model.readPack(QStringLiteral("/bench/notes.json"));
    while (model.stage() != ImportSheetModel::Stage::review)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The page has appeared once it is laid out and painted.
    QCoreApplication::processEvents();
    sheet.grab();
    const qint64 elapsed = timer.elapsed();

    std::printf("note lines in the scan: %lld\n", qlonglong(scan.notes.size()));
    std::printf("note rows shown: %lld\n", qlonglong(sheet.reviewPage()->leftOutTexts().size()));
    std::printf("page shown after: %lld ms\n", elapsed);
    std::printf("peak resident memory: %.1f MB\n", double(peakKilobytes()) / 1024);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() == 3 ? args[2].toInt() : 0;
    if (count <= 0 || (args[1] != QLatin1String("scan") && args[1] != QLatin1String("read"))) {
        std::fprintf(stderr, "usage: reviewpage scan <notes> | read <kinds>\n");
        return 2;
    }
    if (args[1] == QLatin1String("scan"))
        return show(scanWithNotes(count));
    QElapsedTimer timer;
    timer.start();
    const std::optional<PackScan> scan = readCollection(count);
    if (!scan) {
        std::fprintf(stderr, "cannot write the collection\n");
        return 1;
    }
    std::printf("read in: %lld ms\n", timer.elapsed());
    return show(*scan);
}
