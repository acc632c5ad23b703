/*
 * Runs PackImporter over packs built in memory and checks the templates, problems, progress and
 * store traffic that come out. The helpers build a PackScan, a run turns it into an ImportResult,
 * and frames() and ProgressLog flatten layers and reports into strings, so one comparison covers
 * names, numbers and order. A new FakeAssetStore in each test records calls, holds and removals,
 * which is how clean-up after success, cancellation or an error is observed. The tests share one
 * temporary folder, so a file name meant to fail, such as gone.png, must not be written by another
 * test.
 */
#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/PackImporter.h"
#include "Quorvel/importer/PackScan.h"
#include "Quorvel/store/FontFamilyCache.h"
#include "tests/importer/FakeAssetStore.h"
#include "tests/importer/PackBuilders.h"
#include "tests/store/TestPictures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace quorvel;
using namespace quorvel::test;

// Lets QList<PackItem> be a column type in fillWithWebcam_data(). The macro specialises a Qt
// template, so it has to stand outside the namespaces and name the type in full.
Q_DECLARE_METATYPE(quorvel::PackItem)

namespace {

// The position is the item's centre in the pack's own units, whereas a layer's frame starts at its
// top left corner: centre 400,200 with size 800×400 begins at 0,0. Rotation, visibility and crop
// keep their defaults; tests set them on the returned item.
PackItem item(const QString &name, PackItem::Kind kind, QPointF center, QSizeF size)
{
    PackItem made;
    made.name = name;
    made.kind = std::move(kind);
    made.center = center;
    made.size = size;
    return made;
}

PackItem camera(QPointF center, QSizeF size, bool visible = true)
{
    PackItem made = item("Cam", PackItem::Camera{}, center, size);
    made.visible = visible;
    return made;
}

// An opaque red rectangle needs no file and leaves no asset in the store, which suits tests about
// geometry, choice of scenes or progress.
PackItem colour(const QString &name, QPointF center, QSizeF size)
{
    return item(name, PackItem::Color{RGBA{1, 0, 0, 1}}, center, size);
}

PackScan scenes(const QList<PackScene> &list)
{
    PackScan scan;
    scan.format = PackScan::Format::obs;
    scan.name = "Pack";
    scan.scenes = list;
    return scan;
}

PackScene scene(const QString &name, const QList<PackItem> &items)
{
    PackScene made;
    made.name = name;
    made.items = items;
    return made;
}

// run() picks scenes by id, and scene() never sets one, so the ids are read back from the very
// scan that is to be imported. A copy of a scan keeps its ids.
QSet<QUuid> allScenes(const PackScan &scan)
{
    QSet<QUuid> ids;
    for (const PackScene &scene : scan.scenes)
        ids.insert(scene.id);
    return ids;
}

QString frameText(const LayerFrame &frame)
{
    return QString("%1,%2 %3×%4").arg(number(frame.x), number(frame.y), number(frame.width), number(frame.height));
}

// "Name: 10,20 300×200" per layer, with " hidden" where it applies.
QStringList frames(const Template &made)
{
    // Lines follow the order of the layers, so a comparison also checks their order and number.
    // Rotation and content are not in the text and need checks of their own.
    QStringList lines;
    for (const Layer &layer : made.layers)
        lines << layer.name + ": " + frameText(layer.frame) + (layer.isHidden ? " hidden" : "");
    return lines;
}

// Progress reports as "line @ fraction".
struct ProgressLog {
    QStringList reports;
    // Called after a line has been recorded, so a test can act in the middle of a run, for
    // instance cancel it, and still find the line that triggered this in the list.
    std::function<void(const QString &)> onReport;

    PackImporter::Progress closure()
    {
        // The closure captures this, so the log has to stay in place and outlive the run it is
        // handed to.
        return [this](const QString &line, double fraction) {
            reports << line + " @ " + number(fraction);
            if (onReport)
                onReport(line);
        };
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending.
class TestPackImportRun : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Tests write their pictures just before importing them, because names recur with other sizes:
    // logo.png is 40×20 in one test and 400×300 in another.
    QString picture(const QString &name, QSize size)
    {
        const QString path = m_dir.filePath(name);
        testpictures::writeFile(path, testpictures::encoded(testpictures::solid(size, Qt::darkGreen), "PNG"));
        return path;
    }

    // The content is plain text, so no real size can be read from it. A test that depends on the
    // size enters it in the fake store's videoSizes under the file name.
    QString video(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        testpictures::writeFile(path, "a video, as far as the fake store cares");
        return path;
    }

    // Chooses every scene, no loose files and no combining. The width is that of the canvas the
    // pack was made for, so 3840 scales by 1920 / 3840 = 0.5 and the default changes nothing.
    // Without a log, an empty progress function is passed.
    ImportResult runScenes(FakeAssetStore &store, const PackScan &scan, bool fill = false, double width = 1920,
                           ProgressLog *log = nullptr, const CancellationToken &cancel = CancellationToken())
    {
        PackImporter importer(store);
        return importer.run(scan, allScenes(scan), {}, fill, false, log ? log->closure() : PackImporter::Progress(),
                            width, cancel);
    }

private slots:
    // A failure here makes Qt Test skip the other tests, which would otherwise write to a folder
    // that doesn't exist.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Every kind of item, from a pack made 3840 pixels wide: positions,
    // sizes, text sizes and outlines are halved, the rest is kept.
    void scenesOnTheDesignCanvas()
    {
        TextContent text;
        text.text = "Hello";
        text.style.fontSize = 96;
        text.style.stroke = Stroke{true, RGBA{0, 0, 0, 1}, 8};
        // A turned item keeps the frame of its unturned box: centre 400,400 halves to 200,200 and
        // the size to 100×50, giving 150,175. The angle is carried separately in the layer's
        // rotation.
        PackItem turned = item("Badge", PackItem::Image{picture("badge.png", QSize(20, 10))}, {400, 400}, {200, 100});
        turned.rotation = 90;
        // The false is the loop setting, which has to reach the layer's content. A hidden item
        // still gets a layer, and its video is still imported.
        PackItem hidden = item("Clip", PackItem::Video{video("clip.mov"), false}, {1000, 1000}, {640, 480});
        hidden.visible = false;
        const PackScan scan = scenes(
            {scene("Main",
                   {item("Logo", PackItem::Image{picture("logo.png", QSize(40, 20))}, {400, 200}, {800, 400}),
                    item("Title", PackItem::Text{text}, {1920, 1000}, {600, 120}),
                    colour("Tint", {1920, 2000}, {3840, 320}), turned, hidden, camera({3000, 1600}, {1280, 720})})});
        FakeAssetStore store;
        const ImportResult result = runScenes(store, scan, false, 3840);

        QCOMPARE(result.templates.size(), 1);
        const Template &made = result.templates[0];
        QCOMPARE(made.name, QStringLiteral("Main"));
        QCOMPARE(made.transitionDuration, 0.4);
        QVERIFY(!made.hotkey && !made.libraryID && !made.background && !made.folder);
        // Title as an example: centre 1920,1000 becomes 960,500 and 600×120 becomes 300×60, so the
        // frame starts at 960 − 150 = 810 and 500 − 30 = 470.
        QCOMPARE(frames(made),
                 QStringList({"Logo: 0,0 400×200", "Title: 810,470 300×60", "Tint: 0,920 1920×160",
                              "Badge: 150,175 100×50", "Clip: 340,380 320×240 hidden", "Cam: 1180,620 640×360"}));

        // A failed QVERIFY returns from the test, so the pointer is not dereferenced when the
        // layer holds another kind of content. The same pattern guards the other layers below.
        const auto *logo = std::get_if<ImageContent>(&made.layers[0].content);
        QVERIFY(logo);
        // The frame comes from the item's size in the pack, not from the 40×20 pixels of the file,
        // so the picture has to stretch to it.
        QCOMPARE(logo->fit, ImageFit::stretch);
        const auto *title = std::get_if<TextContent>(&made.layers[1].content);
        QVERIFY(title);
        QCOMPARE(title->style.fontSize, 48.0);
        QCOMPARE(title->style.stroke.width, 4.0);
        QCOMPARE(title->text, QStringLiteral("Hello"));
        const auto *tint = std::get_if<ShapeContent>(&made.layers[2].content);
        QVERIFY(tint);
        QCOMPARE(tint->shape, ShapeType::rectangle);
        QCOMPARE(tint->cornerRadius, 0.0);
        QCOMPARE(tint->fill.kind, FillKind::solid);
        QCOMPARE(tint->fill.color, (RGBA{1, 0, 0, 1}));
        // Although the fill is solid, it carries two gradient stops, the second being the same red
        // with alpha 0. The size is compared first so that the index below is valid.
        QCOMPARE(tint->fill.stops.size(), 2);
        QCOMPARE(tint->fill.stops[1].color, (RGBA{1, 0, 0, 0}));
        QCOMPARE(tint->stroke, (Stroke{false, RGBA{0, 0, 0, 1}, 4}));
        QCOMPARE(made.layers[3].rotation, 90.0);
        const auto *clip = std::get_if<VideoContent>(&made.layers[4].content);
        QVERIFY(clip);
        QVERIFY(!clip->loop);
        const auto *cam = std::get_if<CameraContent>(&made.layers[5].content);
        QVERIFY(cam);
        QCOMPARE(*cam, (CameraContent{ImageFit::fill, ShapeType::rectangle, 0, Stroke{false, RGBA{1, 1, 1, 1}, 6}}));
        for (const Layer &layer : made.layers) {
            QCOMPARE(layer.opacity, 1.0);
            QCOMPARE(layer.fadeIn, 0.0);
            QCOMPARE(layer.fadeDelay, 0.0);
            QCOMPARE(layer.shadow, (ShadowStyle{false, RGBA{0, 0, 0, 0.6}, 12, 0, 4}));
        }
        QVERIFY(result.problems.isEmpty());
        QVERIFY(!result.cancelled);
        // Logo, badge and clip. Text, colour and camera items put nothing in the store.
        QCOMPARE(result.heldAssets.size(), 3);
    }

    void fillWithWebcam_data()
    {
        QTest::addColumn<QList<PackItem>>("items");
        QTest::addColumn<QStringList>("expected");

        // Centred on the canvas corner, so without filling its frame starts at -200,-200. It shows
        // that other items move and grow along with the camera.
        const PackItem marker = colour("Marker", {0, 0}, {400, 400});
        // The factor is the larger of 1920 / 640 = 3 and 1080 / 480 = 2.25, so the camera covers
        // the canvas and overflows in height: 1440 high, starting at 540 − 720 = -180. The marker
        // lies 320,240 up and left of the camera's centre, three times that from 960,540 is
        // 0,-180, and half of 1200 less gives -600,-780.
        QTest::newRow("a 640 × 480 camera is enlarged three times")
            << QList<PackItem>{camera({320, 240}, {640, 480}), marker}
            << QStringList{"Cam: 0,-180 1920×1440", "Marker: -600,-780 1200×1200"};
        QTest::newRow("a hidden camera is not filled")
            << QList<PackItem>{camera({320, 240}, {640, 480}, false), marker}
            << QStringList{"Cam: 0,0 640×480 hidden", "Marker: -200,-200 400×400"};
        // The hidden camera doesn't determine the factor but is scaled like any other item: its
        // offset of -220,-140 becomes -660,-420 from the canvas centre, and its size 600×600. It
        // stays hidden.
        QTest::newRow("the first visible camera is filled")
            << QList<PackItem>{camera({100, 100}, {200, 200}, false), camera({320, 240}, {640, 480}), marker}
            << QStringList{"Cam: 0,-180 600×600 hidden", "Cam: 0,-180 1920×1440", "Marker: -600,-780 1200×1200"};
        QTest::newRow("a camera of one pixel is not filled")
            << QList<PackItem>{camera({320, 240}, {1, 1}), marker}
            << QStringList{"Cam: 319.5,239.5 1×1", "Marker: -200,-200 400×400"};
        // Filling the width would take 1920 / 10 = 192 times, so the limit applies and the camera
        // ends at 320×320, short of the edges. The marker's distance of 10 grows by the same 32 to
        // 320, which puts its centre at 1280.
        QTest::newRow("at most 32 times")
            << QList<PackItem>{camera({960, 540}, {10, 10}), colour("Marker", {970, 540}, {2, 2})}
            << QStringList{"Cam: 800,380 320×320", "Marker: 1248,508 64×64"};
    }

    void fillWithWebcam()
    {
        QFETCH(QList<PackItem>, items);
        QFETCH(QStringList, expected);
        FakeAssetStore store;
        const ImportResult result = runScenes(store, scenes({scene("Main", items)}), true);
        QCOMPARE(result.templates.size(), 1);
        QCOMPARE(frames(result.templates[0]), expected);
    }

    // Text grows with the picture it is filled into.
    void fillWithWebcamScalesText()
    {
        TextContent text;
        text.style.fontSize = 20;
        text.style.stroke.width = 2;
        // Calls the step directly, without a run. The second argument is the camera to fill with,
        // equal to the one in the list; it gives a factor of 3, so font size 20 becomes 60 and
        // outline 2 becomes 6.
        const QList<PackItem> filled = PackImporter::fillWithWebcam(
            {item("T", PackItem::Text{text}, {320, 240}, {100, 40}), camera({320, 240}, {640, 480})},
            camera({320, 240}, {640, 480}));
        const auto *scaled = std::get_if<PackItem::Text>(&filled[0].kind);
        QVERIFY(scaled);
        QCOMPARE(scaled->content.style.fontSize, 60.0);
        QCOMPARE(scaled->content.style.stroke.width, 6.0);
        QCOMPARE(filled[0].size, QSizeF(300, 120));
        // An empty list stays empty even when the camera itself could be filled.
        QVERIFY(PackImporter::fillWithWebcam({}, camera({0, 0}, {640, 480})).isEmpty());
    }

    // Items outside the canvas get no layer but count for the progress.
    void itemsOutsideTheCanvas()
    {
        // The limit lies a little beyond the canvas. “One unit in” starts at 1973 − 50 = 1923, 3
        // past the right edge, and is kept; “Touching” ends at -54 + 50 = -4 and is dropped.
        // “Right” starts at 2050, well past it. “Flat” has no size but lies inside, so it gets a
        // layer.
        const PackScan scan
            = scenes({scene("Main",
                            {colour("Right", {2100, 540}, {100, 100}), colour("One unit in", {1973, 540}, {100, 100}),
                             colour("Touching", {-54, 540}, {100, 100}), colour("Flat", {500, 500}, {0, 0})}),
                      scene("Away", {colour("Far", {-5000, -5000}, {10, 10})})});
        FakeAssetStore store;
        ProgressLog log;
        const ImportResult result = runScenes(store, scan, false, 1920, &log);
        // “Away” loses its sole item, and a scene left without layers makes no template.
        QCOMPARE(result.templates.size(), 1);
        QCOMPARE(frames(result.templates[0]), QStringList({"One unit in: 1923,490 100×100", "Flat: 500,500 0×0"}));
        // Each of the five items adds a fifth, dropped ones included, so the fraction reaches 1
        // with the last item. An item is reported once it has been dealt with.
        QCOMPARE(log.reports,
                 QStringList({"Importing “Main” – Right @ 0.2", "Importing “Main” – One unit in @ 0.4",
                              "Importing “Main” – Touching @ 0.6", "Importing “Main” – Flat @ 0.8",
                              "Importing “Away” – Far @ 1", "Done @ 1"}));
    }

    void onlyChosenScenes()
    {
        const PackScan scan = scenes({scene("A", {colour("a", {100, 100}, {10, 10})}),
                                      scene("B", {colour("b", {100, 100}, {10, 10}), colour("c", {1, 1}, {2, 2})}),
                                      scene("C", {colour("d", {100, 100}, {10, 10})})});
        FakeAssetStore store;
        PackImporter importer(store);
        ProgressLog log;
        // The ids are passed with C first, yet the templates come out in the pack's order, A then
        // C, since a set has no order. B's two items don't count, so each remaining item is worth
        // one half.
        const ImportResult result = importer.run(scan, {scan.scenes[2].id, scan.scenes[0].id}, {}, false, false,
                                                 log.closure(), 1920, CancellationToken());
        QCOMPARE(result.templates.size(), 2);
        QCOMPARE(result.templates[0].name, QStringLiteral("A"));
        QCOMPARE(result.templates[1].name, QStringLiteral("C"));
        QVERIFY(result.templates[0].id != result.templates[1].id);
        QCOMPARE(log.reports, QStringList({"Importing “A” – a @ 0.5", "Importing “C” – d @ 1", "Done @ 1"}));
    }

    void looseFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("frame");

        QTest::newRow("a 1920 × 1080 picture fills the canvas") << "full.png" << QSize(1920, 1080) << "0,0 1920×1080";
        // Pictures that don't fill the canvas sit at the bottom left, 60 from both edges. Here
        // 1000×1000 shrinks by 0.9 to 900×900, so the top is 1080 − 60 − 900 = 120.
        QTest::newRow("a square picture at most 900 high") << "square.png" << QSize(1000, 1000) << "60,120 900×900";
        QTest::newRow("a small picture is not enlarged") << "small.png" << QSize(400, 300) << "60,720 400×300";
        // The width decides: 3200 is halved to 1600, the height follows to 200, and the top is
        // 1080 − 60 − 200 = 820.
        QTest::newRow("a wide picture at most 1600 wide") << "wide.png" << QSize(3200, 400) << "60,820 1600×200";
        QTest::newRow("a 1280 × 720 video fills the canvas") << "clip.mp4" << QSize(1280, 720) << "0,0 1920×1080";
        QTest::newRow("a 1000 × 562 video does not") << "short.mov" << QSize(1000, 562) << "60,458 1000×562";
        // The shape alone is not enough to fill the canvas: 1024 is below 1200, so the video keeps
        // its size and its top is 1080 − 60 − 576 = 444.
        QTest::newRow("a 16:9 video under 1200 wide does not") << "tiny.webm" << QSize(1024, 576) << "60,444 1024×576";
    }

    void looseFiles()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(QString, frame);
        FakeAssetStore store;
        store.videoSizes.insert(file, size);
        const QString path = file.endsWith(".png") ? picture(file, size) : video(file);
        PackScan scan;
        scan.format = PackScan::Format::files;
        scan.name = "Pack";
        scan.looseFiles = {path};
        PackImporter importer(store);
        ProgressLog log;
        const ImportResult result
            = importer.run(scan, {}, {path}, false, false, log.closure(), 1920, CancellationToken());
        QCOMPARE(result.templates.size(), 1);
        // Cuts at the last dot only, as template names do, so b.v2.png is called b.v2.
        const QString name = QFileInfo(file).completeBaseName();
        QCOMPARE(result.templates[0].name, name);
        QCOMPARE(frames(result.templates[0]), QStringList{name + ": " + frame});
        const LayerContent &content = result.templates[0].layers[0].content;
        // A loose video always loops, while a video in a scene follows the pack's own setting.
        if (const auto *video = std::get_if<VideoContent>(&content))
            QVERIFY(video->loop);
        else
            QVERIFY(std::holds_alternative<ImageContent>(content));
        // Loose files are reported before their work starts, unlike scene items, so the first line
        // stands at 0 and only “Done” reaches 1.
        QCOMPARE(log.reports, QStringList({"Importing “" + file + "” (1 of 1) @ 0", "Done @ 1"}));
    }

    void looseFilesOneEach()
    {
        FakeAssetStore store;
        PackScan scan;
        scan.format = PackScan::Format::files;
        // Nothing is written at missing.png. It costs one problem line and no template, but still
        // counts as one of the three chosen files, so the steps are thirds. The files after it are
        // imported as usual.
        scan.looseFiles = {picture("a.png", QSize(10, 10)), m_dir.filePath("missing.png"),
                           picture("b.v2.png", QSize(10, 10)), picture("unchosen.png", QSize(10, 10))};
        PackImporter importer(store);
        ProgressLog log;
        const ImportResult result = importer.run(scan, {}, {scan.looseFiles[2], scan.looseFiles[1], scan.looseFiles[0]},
                                                 false, false, log.closure(), 1920, CancellationToken());
        QCOMPARE(result.templates.size(), 2);
        QCOMPARE(result.templates[0].name, QStringLiteral("a"));
        QCOMPARE(result.templates[1].name, QStringLiteral("b.v2"));
        QCOMPARE(result.problems,
                 QStringList{"The file “missing.png” couldn't be opened because it isn't a picture that Quorvel can "
                             "read."});
        QCOMPARE(log.reports,
                 QStringList({"Importing “a.png” (1 of 3) @ 0",
                              "Importing “missing.png” (2 of 3) @ "
                              "0.333333",
                              "Importing “b.v2.png” (3 of 3) @ 0.666667", "Done @ 1"}));
    }

    // Names are names: markers in them are never filled in, and control
    // characters and direction overrides do not reach a layer or template.
    void looseFileNamesWithMarkers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shown");
        // If a name were inserted first and a number filled in by a later arg() call, the %1
        // inside the name would be replaced. The “(1 of 2)” in the progress line is what would
        // expose that.
        QTest::newRow("%1 in a name") << "promo%1.png"
                                      << "promo%1";
        QTest::newRow("every marker") << "%1 %2 %3 %L1.png"
                                      << "%1 %2 %3 %L1";
        // The tab becomes a space and the override character is dropped. The progress line shows
        // the same cleaned name.
        QTest::newRow("a tab and a right-to-left override") << "logo\t\u202Egnp.png"
                                                            << "logo gnp";
    }

    void looseFileNamesWithMarkers()
    {
        QFETCH(QString, file);
        QFETCH(QString, shown);
        FakeAssetStore store;
        PackScan scan;
        scan.format = PackScan::Format::files;
        scan.name = "Pack %1";
        scan.looseFiles = {picture(file, QSize(10, 10)), picture("b.png", QSize(10, 10))};
        PackImporter importer(store);
        ProgressLog log;
        const ImportResult result = importer.run(scan, {}, {scan.looseFiles[0], scan.looseFiles[1]}, false, false,
                                                 log.closure(), 1920, CancellationToken());
        QCOMPARE(result.templates.size(), 2);
        QCOMPARE(result.templates[0].name, shown);
        QCOMPARE(result.templates[0].layers[0].name, shown);
        QCOMPARE(log.reports,
                 QStringList(
                     {"Importing “" + shown + ".png” (1 of 2) @ 0", "Importing “b.png” (2 of 2) @ 0.5", "Done @ 1"}));
        // A combined template takes the pack's name instead of the file's, so the marker in “Pack
        // %1” needs its own run.
        const ImportResult combined
            = importer.run(scan, {}, {scan.looseFiles[0]}, false, true, log.closure(), 1920, CancellationToken());
        QCOMPARE(combined.templates[0].name, QStringLiteral("Pack %1"));
    }

    // The largest first; of several full-width pictures only the first
    // stays visible.
    void combinedFiles()
    {
        FakeAssetStore store;
        PackScan scan;
        scan.format = PackScan::Format::files;
        scan.name = "Neon Pack";
        // The two 1920×1080 pictures tie in size and keep the order of this list, although the
        // chosen files are passed as a set. Nothing exists at broken.png; it adds a problem
        // without stopping the others from being combined.
        scan.looseFiles = {picture("logo.png", QSize(400, 300)), picture("bg.png", QSize(1920, 1080)),
                           picture("second.png", QSize(1920, 1080)), m_dir.filePath("broken.png")};
        PackImporter importer(store);
        const ImportResult result
            = importer.run(scan, {}, QSet<QString>(scan.looseFiles.cbegin(), scan.looseFiles.cend()), false, true, {},
                           1920, CancellationToken());
        QCOMPARE(result.templates.size(), 1);
        QCOMPARE(result.templates[0].name, QStringLiteral("Neon Pack"));
        QCOMPARE(frames(result.templates[0]),
                 QStringList({"bg: 0,0 1920×1080", "second: 0,0 1920×1080 hidden", "logo: 60,720 400×300"}));
        QCOMPARE(result.problems.size(), 1);
    }

    // Combining must not leave an empty template behind when its one file fails; the run still
    // ends with its “Done” report.
    void combiningNothingImportedMakesNoTemplate()
    {
        FakeAssetStore store;
        PackScan scan;
        scan.format = PackScan::Format::files;
        scan.looseFiles = {m_dir.filePath("gone.png")};
        PackImporter importer(store);
        ProgressLog log;
        const ImportResult result
            = importer.run(scan, {}, {scan.looseFiles[0]}, false, true, log.closure(), 1920, CancellationToken());
        QVERIFY(result.templates.isEmpty());
        QCOMPARE(result.problems.size(), 1);
        QCOMPARE(log.reports.last(), QStringLiteral("Done @ 1"));
    }

    void fonts_data()
    {
        QTest::addColumn<QStringList>("installable");
        QTest::addColumn<QStringList>("installed");
        QTest::newRow("two of three") << QStringList{"Neon.Bold.ttf", "Script.otf"}
                                      << QStringList{"Neon.Bold", "Script"};
        QTest::newRow("none") << QStringList{} << QStringList{};
    }

    void fonts()
    {
        QFETCH(QStringList, installable);
        QFETCH(QStringList, installed);
        FakeAssetStore store;
        store.installableFonts = QSet<QString>(installable.cbegin(), installable.cend());
        int computed = 0;
        // Each computation returns a different list, so a fresh reading can be told from a cached
        // one.
        FontFamilyCache families([&] {
            ++computed;
            return QStringList{"System", QString::number(computed)};
        });
        // This first reading fills the cache and sets the count to 1. The checks after the run
        // count from there.
        QCOMPARE(families.families(), QStringList({"System", "1"}));
        QSignalSpy changed(&families, &FontFamilyCache::familiesChanged);
        PackScan scan = scenes({});
        scan.fonts = {"/pack/Neon.Bold.ttf", "/pack/Broken.ttf", "/pack/Script.otf"};
        PackImporter importer(store, &families);
        ProgressLog log;
        const ImportResult result = importer.run(scan, {}, {}, false, false, log.closure(), 1920, CancellationToken());
        QCOMPARE(result.fontsInstalled, installed);
        // The store is asked for every font in the pack's order; a refused one neither stops the
        // rest nor becomes a problem.
        QCOMPARE(store.calls,
                 QStringList({"installFont Neon.Bold.ttf", "installFont Broken.ttf", "installFont Script.otf"}));
        // Two installed fonts cause one signal and one new computation, not one each. With none
        // installed the cached list stays in use.
        QCOMPARE(changed.size(), installed.isEmpty() ? 0 : 1);
        QCOMPARE(computed, installed.isEmpty() ? 1 : 2);
        QVERIFY(result.problems.isEmpty());
        QVERIFY(result.templates.isEmpty());
        QCOMPARE(log.reports, QStringList{"Done @ 1"});
    }

    // A picture shared by scenes is imported once; the run's assets stay
    // held until released, or go when discarded.
    void heldAssets()
    {
        const QString logo = picture("shared.png", QSize(40, 20));
        const PackScan scan = scenes({scene("A", {item("Logo", PackItem::Image{logo}, {100, 100}, {40, 20})}),
                                      scene("B",
                                            {item("Logo", PackItem::Image{logo}, {200, 100}, {40, 20}),
                                             item("Crop", PackItem::Image{logo}, {300, 100}, {20, 20})})});
        // The crop is set on a copy, so the uncropped scan can serve the second run below.
        PackScan cropped = scan;
        cropped.scenes[1].items[1].crop = QRectF(0, 0, 20, 20);

        FakeAssetStore store;
        PackImporter importer(store);
        ImportResult result
            = importer.run(cropped, allScenes(cropped), {}, false, false, {}, 1920, CancellationToken());
        // Both Logo items share one import. The cropped item needs its own pixels, so the 20×20
        // part is written as a second picture.
        QCOMPARE(store.calls, QStringList({"importImage shared.png", "writePNG 20×20"}));
        QCOMPARE(result.heldAssets.size(), 2);
        const QString id = *std::get<ImageContent>(result.templates[0].layers[0].content).assetID;
        QCOMPARE(*std::get<ImageContent>(result.templates[1].layers[0].content).assetID, id);
        // One hold per asset and run, however many layers use it: the shared logo appears in two
        // templates and is still held once.
        for (const QString &asset : result.heldAssets)
            QCOMPARE(store.held.value(asset), 1);

        // Releasing drops the holds but removes nothing, as the templates now need the assets. It
        // also empties the result's list.
        importer.releaseAssets(result);
        QVERIFY(store.held.isEmpty());
        QVERIFY(store.removed.isEmpty());
        QVERIFY(result.heldAssets.isEmpty());

        // Another run whose templates are not added after all.
        FakeAssetStore other;
        PackImporter second(other);
        // Without the crop, all three items use the same asset, so there is one to drop.
        // Discarding gives up the hold and removes the asset too.
        ImportResult dropped = second.run(scan, allScenes(scan), {}, false, false, {}, 1920, CancellationToken());
        QCOMPARE(dropped.heldAssets.size(), 1);
        second.discardAssets(dropped);
        QVERIFY(other.held.isEmpty());
        QCOMPARE(other.removed.size(), 1);
    }

    // Cancelled after the third item: the fourth is never imported, and
    // what the first three wrote is gone again.
    void cancellationAfterTheThirdItem()
    {
        QList<PackItem> items;
        for (int i = 1; i <= 5; ++i)
            items << item(QString("P%1").arg(i), PackItem::Image{picture(QString("p%1.png").arg(i), QSize(10, 10))},
                          {100, 100}, {10, 10});
        // The crop sends the third item through writePNG instead of importImage, so the clean-up
        // is checked for both ways of storing a picture.
        items[2].crop = QRectF(0, 0, 5, 5);
        const PackScan scan = scenes({scene("Main", items)});
        FakeAssetStore store;
        CancellationToken token;
        ProgressLog log;
        // P3 is reported after its picture has been written, so three assets exist when the token
        // is cancelled, and the run stops before P4.
        log.onReport = [&](const QString &line) {
            if (line.endsWith("P3"))
                token.cancel();
        };
        const ImportResult result = runScenes(store, scan, false, 1920, &log, token);
        QVERIFY(result.cancelled);
        QVERIFY(result.templates.isEmpty());
        QVERIFY(result.heldAssets.isEmpty());
        QCOMPARE(store.calls, QStringList({"importImage p1.png", "importImage p2.png", "writePNG 5×5"}));
        QCOMPARE(store.removed.size(), 3);
        QVERIFY(store.held.isEmpty());
        QVERIFY(store.pictures.isEmpty());
        QCOMPARE(log.reports.last(), QStringLiteral("Done @ 1"));
    }

    void cancellationDuringAConversion()
    {
        // The logo is imported before the video starts, which gives the cancelled run something to
        // take back: the one removal expected below.
        const PackScan scan
            = scenes({scene("Main",
                            {item("Logo", PackItem::Image{picture("c1.png", QSize(10, 10))}, {100, 100}, {10, 10}),
                             item("Clip", PackItem::Video{video("clip.webm"), true}, {100, 100}, {10, 10}),
                             colour("Later", {100, 100}, {10, 10})})});
        FakeAssetStore store;
        CancellationToken token;
        bool sawCancel = false;
        // The fake store calls this while importing the video and hands over the run's own cancel
        // check. It is false at first and true right after the token is cancelled, which shows
        // that a long conversion can notice a cancellation by itself.
        store.duringVideo = [&](const CancelCheck &cancelled) {
            QVERIFY(!cancelled());
            token.cancel();
            // As the converter does at its next frame.
            sawCancel = cancelled();
            if (sawCancel)
                throw ImportCancelled();
        };
        const ImportResult result = runScenes(store, scan, false, 1920, nullptr, token);
        QVERIFY(sawCancel);
        QVERIFY(result.cancelled);
        QVERIFY(result.templates.isEmpty());
        QCOMPARE(result.videosConverted, 0);
        QCOMPARE(store.removed.size(), 1);
        QVERIFY(store.held.isEmpty());
    }

    // An error no file explains (a full disk, say) stops the run: one
    // problem line, no templates, and nothing it wrote stays.
    void unexpectedStoreErrorStopsTheRun()
    {
        QList<PackItem> items;
        for (int i = 1; i <= 4; ++i)
            items << item(QString("P%1").arg(i), PackItem::Image{picture(QString("e%1.png").arg(i), QSize(10, 10))},
                          {100, 100}, {10, 10});
        items << item("Gone", PackItem::Image{m_dir.filePath("gone.png")}, {100, 100}, {10, 10});
        // The order becomes Gone, P2, P3, P4, P1. The unreadable file comes first and costs only a
        // problem line, P2 is imported, and P3 throws, so P2's asset is the single one to remove.
        std::swap(items[0], items[4]);
        FakeAssetStore store;
        store.duringImage = [](const QString &path) {
            if (path.endsWith("e3.png"))
                throw std::runtime_error("No space left on device");
        };
        ProgressLog log;
        const ImportResult result = runScenes(store, scenes({scene("Main", items)}), false, 1920, &log);
        // Stopping on an error is not reported as a cancellation, and the problem line collected
        // before it is kept.
        QVERIFY(!result.cancelled);
        QVERIFY(result.templates.isEmpty());
        QVERIFY(result.heldAssets.isEmpty());
        QCOMPARE(result.problems,
                 QStringList({"The file “gone.png” couldn't be opened because it isn't a picture that Quorvel can "
                              "read.",
                              "The import stopped because of an unexpected error (No space left on device), so nothing "
                              "was imported."}));
        QCOMPARE(store.removed.size(), 1);
        QVERIFY(store.held.isEmpty());
        QVERIFY(store.pictures.isEmpty());
        QCOMPARE(log.reports.last(), QStringLiteral("Done @ 1"));
    }

    void cancelledBeforeTheFonts()
    {
        FakeAssetStore store;
        // The font could be installed, so the empty list of installed fonts is due to the
        // cancelled token alone.
        store.installableFonts = {"a.ttf"};
        PackScan scan = scenes({scene("Main", {colour("a", {100, 100}, {10, 10})})});
        scan.fonts = {"/pack/a.ttf"};
        CancellationToken token;
        token.cancel();
        const ImportResult result = runScenes(store, scan, false, 1920, nullptr, token);
        QVERIFY(result.cancelled);
        QVERIFY(result.fontsInstalled.isEmpty());
        QVERIFY(store.calls.isEmpty());
    }
};

// Supplies main(). The class with Q_OBJECT is defined in a .cpp file, so its generated meta-object
// code has to be included after it.
QTEST_MAIN(TestPackImportRun)
#include "tst_packimportrun.moc"
