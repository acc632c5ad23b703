/*
 * Checks which canvas OBSReader gives an OBS scene collection and where scene items land on it.
 * The rows of canvases_data() build collections as JSON; canvases() writes one to scenes.json in
 * the pack folder, reads it back through OBSReader::read and compares the scan, turned into text
 * lines, and its canvas. The font test takes the same path but looks into the scanned item itself.
 * Both write the same file, so a test has to write before it reads. The camera sizes need no file:
 * their settings go straight to OBSReader::cameraSize.
 */
#include "tests/importer/OBSReaderFixture.h"

using namespace quorvel;
using namespace quorvel::test;

// QObject has to stay the first base, as moc demands of a class with several.
class TestOBSCanvas : public QObject, public OBSReaderFixture {
    Q_OBJECT

private slots:
    // QtTest runs this once, ahead of the first row, so the pack is written before a test puts its
    // scenes.json there.
    void initTestCase() { writePack(); }

    // The canvas: the collection's "resolution" when usable, else guessed;
    // nested scenes and groups that do not say their size are as large as
    // it; scenes of a second canvas fitted into it, centred.
    void canvases_data()
    {
        QTest::addColumn<QByteArray>("collection");
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<QStringList>("expected");

        const QJsonObject picSource = obs::image("Pic", "pic.png");
        const auto colour = [](const QString &name, double width, double height) {
            return obs::source(name, "color_source", {{"width", width}, {"height", height}},
                               {{"versioned_id", "color_source_v2"}});
        };
        // Takes the collection by value: the insert changes a copy, so small and fourK can serve
        // several rows.
        const auto withResolution = [](QJsonObject collection, const QJsonValue &resolution) {
            collection.insert("resolution", resolution);
            return jsonBytes(collection);
        };
        const QJsonObject small = obs::collection({picSource, obs::scene("Main", {obs::item("Pic")})}, {"Main"});
        // With no position given the picture's top left lies at (0, 0), so its centre is half its
        // size: 200/2 = 100 and 100/2 = 50.
        const QString pic = "Pic: image pic.png at 100,50 size 200×100";
        // BG fills 3840×2160 exactly, which is what lets the guess arrive at 4K.
        const QJsonObject fourK = obs::collection(
            {picSource, colour("BG", 3840, 2160), obs::scene("Main", {obs::item("BG"), obs::item("Pic")})}, {"Main"});
        const QString bg4K = "BG: colour 1 1 1 1 at 1920,1080 size 3840×2160";

        QTest::newRow("the resolution the collection states")
            << withResolution(small, xy(1280, 720)) << QSizeF(1280, 720) << QStringList{"# Main", pic};
        // The stated size changes only the canvas: BG keeps its 3840×2160 and hangs over the edge
        // instead of being scaled down.
        QTest::newRow("the resolution wins over the guess")
            << withResolution(fourK, xy(1920, 1080)) << QSizeF(1920, 1080) << QStringList{"# Main", bg4K, pic};
        // One bad side spoils the whole resolution, as with 0 × 2160. The result must be the guess
        // from BG, 3840×2160, and not the plain 1920×1080 default.
        for (const auto &[name, resolution] :
             {std::pair{"no resolution", QJsonValue()},
              {"a width of 0", QJsonValue(xy(0, 2160))},
              {"a resolution that is no number", QJsonValue(QJsonObject{{"x", "nan"}, {"y", 2160}})},
              {"a resolution past 16,384", QJsonValue(xy(100'000, 2160))},
              {"a resolution that is no object", QJsonValue("3840x2160")}}) {
            QTest::addRow("%s: guessed", name)
                << (resolution.isUndefined() ? jsonBytes(fourK) : withResolution(fourK, resolution))
                << QSizeF(3840, 2160) << QStringList{"# Main", bg4K, pic};
        }
        // The canvas keeps its height and widens to 1920 × 16/9 = 3413.33. Items are shifted, not
        // scaled: by (3413.33 − 1080)/2 = 1166.67, which takes BG's centre from 540 to 1706.67.
        QTest::newRow("a vertical main canvas lies centred in a 16:9 one")
            << withResolution(
                   obs::collection({colour("BG", 1080, 1920), obs::scene("Main", {obs::item("BG")})}, {"Main"}),
                   xy(1080, 1920))
            << QSizeF(1920 * 16 / 9.0, 1920)
            << QStringList{"# Main", "BG: colour 1 1 1 1 at 1706.666667,960 size 1080×1920"};

        // A nested scene centred on the middle of a 4K canvas, holding a
        // picture at its top left: sized by the canvas it starts at (0, 0).
        const QJsonArray nesting{
            picSource, colour("BG", 3840, 2160), obs::scene("Inner", {obs::item("Pic")}),
            obs::scene("Main", {obs::item("BG"), obs::item("Inner", {{"align", 0}, {"pos", xy(1920, 1080)}})})};
        // Were Inner taken as 1920×1080, its top left would be at (960, 540) and Main's picture at
        // 1060,590. Inner's items show up in Main and again under Inner's own heading.
        QTest::newRow("a nested scene as large as the stated canvas")
            << withResolution(obs::collection(nesting, {"Main"}), xy(3840, 2160)) << QSizeF(3840, 2160)
            << QStringList{"# Main", bg4K, pic, "# Inner", pic};
        // Here the guess has to be settled by BG before Inner can be given a size.
        QTest::newRow("a nested scene as large as the guessed canvas")
            << jsonBytes(obs::collection(nesting, {"Main"})) << QSizeF(3840, 2160)
            << QStringList{"# Main", bg4K, pic, "# Inner", pic};
        // Unlike a nested scene, the group gets no heading of its own; its picture appears only
        // within Main.
        QTest::newRow("a group without a size is as large as the canvas") << withResolution(
            obs::collection({picSource, obs::scene("Main", {obs::item("G", {{"align", 0}, {"pos", xy(1920, 1080)}})})},
                            {"Main"}, {obs::group("G", {obs::item("Pic")})}),
            xy(3840, 2160)) << QSizeF(3840, 2160) << QStringList{"# Main", pic};

        // OBS 32: scenes of a second canvas name it in "canvas_uuid".
        const QString mainUUID = "6c69626f-6273-4c00-9d88-c5136d61696e";
        const auto onCanvas = [](QJsonObject scene, const QString &uuid) {
            scene.insert("canvas_uuid", uuid);
            return scene;
        };
        // Tall fills a 1080×1920 canvas, and the camera is a strip along its bottom: 1440 + 480 =
        // 1920.
        const QJsonArray vertical{
            picSource, colour("Tall", 1080, 1920), obs::source("Cam", "v4l2_input", {{"resolution", "1080x480"}}),
            onCanvas(obs::scene("Main", {obs::item("Pic")}), mainUUID),
            onCanvas(obs::scene("Shorts", {obs::item("Tall"), obs::item("Cam", {{"pos", xy(0, 1440)}})}), "v-1")};
        // The scale is the smaller of 1920/1080 and 1080/1920, so 0.5625. Tall becomes 607.5 wide
        // with a margin of (1920 − 607.5)/2 = 656.25 at each side. The camera's centre (540, 1680)
        // goes to 656.25 + 303.75 = 960 and 1680 × 0.5625 = 945.
        const QStringList fitted{"# Main", pic, "# Shorts", "Tall: colour 1 1 1 1 at 960,540 size 607.5×1080",
                                 "Cam: camera at 960,945 size 607.5×270"};
        QJsonObject listed = obs::collection(vertical, {"Main"});
        listed.insert("canvases",
                      QJsonArray{QJsonObject{{"info", QJsonObject{{"name", "Vertical"}, {"uuid", "v-1"}}}}});
        // The list names the canvas but not its size, so that is guessed from Shorts. Shorts
        // reaches y 1920, yet must not enlarge the guess for the main canvas.
        QTest::newRow("a vertical canvas's scene fitted into the main one")
            << jsonBytes(listed) << QSizeF(1920, 1080) << fitted;
        // A "canvas_uuid" on the scene is enough; the "canvases" list may be absent.
        QTest::newRow("a canvas named only by its scenes")
            << jsonBytes(obs::collection(vertical, {"Main"})) << QSizeF(1920, 1080) << fitted;
        QJsonObject stated = obs::collection(
            {colour("Tall", 720, 1280), onCanvas(obs::scene("Shorts", {obs::item("Tall")}), "v-2")}, {});
        // The uuid stands directly in the entry here, not under "info" as above; both forms have
        // to be understood. The scale is 1080/1280 = 0.84375, and 720 × 0.84375 = 607.5.
        stated.insert("canvases", QJsonArray{QJsonObject{{"uuid", "v-2"}, {"width", 720}, {"height", 1280}}});
        QTest::newRow("a second canvas whose size the collection states")
            << jsonBytes(stated) << QSizeF(1920, 1080)
            << QStringList{"# Shorts", "Tall: colour 1 1 1 1 at 960,540 size 607.5×1080"};
        // The picture reaches 5200,5100, beyond the sizes the guess knows. The scene is dropped
        // with a note, while Main is read as usual.
        QTest::newRow("a second canvas that cannot be told is left out")
            << jsonBytes(
                   obs::collection({picSource, obs::scene("Main", {obs::item("Pic")}),
                                    onCanvas(obs::scene("Far", {obs::item("Pic", {{"pos", xy(5000, 5000)}})}), "v-3")},
                                   {"Main"}))
            << QSizeF(1920, 1080)
            << QStringList{"# Main", pic,
                           "note: 1 × scene(s) of a second canvas left out – the collection doesn't say how large "
                           "that canvas is"};
        // An unknown uuid alone does not make a second canvas: Main is neither fitted nor left
        // out.
        QTest::newRow("the canvas of the current scene is the main one")
            << jsonBytes(
                   obs::collection({picSource, onCanvas(obs::scene("Main", {obs::item("Pic")}), "m-9")}, {"Main"}))
            << QSizeF(1920, 1080) << QStringList{"# Main", pic};
    }

    void canvases()
    {
        QFETCH(QByteArray, collection);
        QFETCH(QSizeF, canvas);
        QFETCH(QStringList, expected);
        const QString path = packFolder() + "/scenes.json";
        // Stops the row when writing fails; otherwise the previous row's file would be read.
        QVERIFY(writeFileAt(path, collection));
        const PackScan scan = OBSReader::read(path, FileIndex(packFolder()));
        QCOMPARE(outcome(scan), expected);
        QCOMPARE(scan.canvas, canvas);
    }

    // Text on a fitted canvas keeps its proportions.
    void fittedTextScalesItsFont()
    {
        QJsonObject collection = obs::collection(
            {obs::source("Title", "text_gdiplus", {{"text", "Hi"}, {"font", QJsonObject{{"size", 96}}}}),
             obs::source("Tall", "color_source", {{"width", 1080}, {"height", 1920}}),
             with(obs::scene("Shorts", {obs::item("Tall"), obs::item("Title")}), {{"canvas_uuid", "v"}})},
            {});
        const QString path = packFolder() + "/scenes.json";
        QVERIFY(writeFileAt(path, jsonBytes(collection)));
        const PackScan scan = OBSReader::read(path, FileIndex(packFolder()));
        // Has to come before the indexing below, which needs a scene to be there.
        QCOMPARE(scan.scenes.size(), 1);
        // Index 1 is Title, since items keep the order of the scene, Tall first. get_if gives null
        // if the item is of another kind.
        const auto *text = std::get_if<PackItem::Text>(&scan.scenes[0].items[1].kind);
        QVERIFY(text);
        // Tall makes the canvas 1080×1920, fitted into 1920×1080 by 1080/1920 = 0.5625, so the
        // font shrinks from 96 to 54.
        QCOMPARE(text->content.style.fontSize, 96 * 0.5625);
    }

    void cameraSizes_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("resolution") << QJsonObject{{"resolution", "1280x720"}} << QSizeF(1280, 720);
        // "auto" has no digits, so the preset is asked; the 4 and 3 of its ratio must not be taken
        // for the size.
        QTest::newRow("a preset name ending in a size")
            << QJsonObject{{"resolution", "auto"}, {"preset", "High 4:3 640x480"}} << QSizeF(640, 480);
        QTest::newRow("the last two numbers") << QJsonObject{{"res", "2 cams 1920 x 1080"}} << QSizeF(1920, 1080);
        QTest::newRow("a number that is no string is skipped")
            << QJsonObject{{"resolution", 1280}, {"res", "800:600"}} << QSizeF(800, 600);
        // A width of 0 makes the whole value unusable, its 720 included.
        QTest::newRow("a zero tries the next key")
            << QJsonObject{{"resolution", "0x720"}, {"preset", "1024x576"}} << QSizeF(1024, 576);
        QTest::newRow("no digits, no other key") << QJsonObject{{"resolution", "best"}} << QSizeF(1920, 1080);
        QTest::newRow("nothing") << QJsonObject{} << QSizeF(1920, 1080);
        // 400 nines exceed the largest double, about 1.8e308, so the value counts as unusable and
        // the default remains.
        QTest::newRow("digits beyond a double")
            << QJsonObject{{"resolution", QString(400, '9') + "x720"}} << QSizeF(1920, 1080);
    }

    void cameraSizes()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QSizeF, size);
        QCOMPARE(OBSReader::cameraSize(settings), size);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestOBSCanvas)
#include "tst_obscanvas.moc"
