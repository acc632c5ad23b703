/*
 * Exercises the Streamlabs reader from configuration bytes to finished scan. Tests write a
 * “config.json” into a temporary folder, open it with StreamlabsReader::open and read it against a
 * FileIndex of that folder. The scan is then flattened into text lines, “# ” for a scene, one line
 * per layer, “note: ” for what was left out, and compared as a whole list, so order and extra
 * lines count too. Expected positions are layer centres in pixels of a 1920×1080 canvas. Other
 * tests check limits, cancellation and which exception a refused file raises.
 */
#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/FileIndex.h"
#include "Quorvel/importer/PackReaders.h"
#include "Quorvel/importer/StreamlabsConfigError.h"
#include "Quorvel/importer/StreamlabsReader.h"
#include "Quorvel/model/ImportError.h"
#include "tests/importer/PackBuilders.h"
#include "tests/importer/PackFixtures.h"
#include "tests/store/TestPictures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;
namespace sl = quorvel::test::streamlabs;

namespace {

// Expected lines mention a picture's size but not its colour, so a solid fill is enough. The width
// and height given here are the numbers that the geometry in the tests builds on.
QByteArray png(int width, int height)
{
    return testpictures::encoded(testpictures::solid(QSize(width, height), Qt::darkMagenta), "PNG");
}

// Takes whole scenes, so a test can pass several that nest one another by id. Tests of malformed
// input bypass it and write their JSON by hand.
QByteArray config(const QJsonArray &scenes)
{
    return jsonBytes(sl::config(scenes));
}

// One scene "Main" of these nodes.
QByteArray oneScene(const QJsonArray &nodes)
{
    return config({sl::scene("A", "Main", nodes)});
}

// Asks the production code for the size, because a text without fixed extents is as large as the
// installed fonts make it. Numbers written into the test would hold on one machine only.
QSizeF textSize(const QJsonObject &settings)
{
    return PackItem::textContent(settings, "text_gdiplus").size;
}

} // namespace

// Qt Test runs initTestCase first and then the private slots in order of declaration. A slot whose
// name ends in _data is not a test but fills the table for the slot of the same name. Tests that
// use m_dir overwrite one “config.json”, so each has to write its own before it opens the file.
class TestStreamlabsReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A level below m_dir, so that a file can lie outside the overlay and still inside the
    // temporary directory, which is removed with the test object.
    QString overlayFolder() const { return m_dir.filePath("overlay"); }

    // Writes the configuration into the overlay folder and reads it with the
    // folder's index.
    QStringList read(const QByteArray &configuration, const CancellationToken *cancel = nullptr)
    {
        // The index takes in the whole folder, so the pictures and videos written by initTestCase
        // are found next to whichever configuration is current.
        const QString path = overlayFolder() + "/config.json";
        // QVERIFY returns without a value and so can't be used in a function that returns a list.
        // This line matches no expected outcome, so a failed write still fails the comparison.
        if (!writeFileAt(path, configuration))
            return {"could not write"};
        try {
            // Both open and read may throw, and either ends as a single “error: ” line. That lets
            // one table hold refused and accepted configurations side by side.
            const StreamlabsReader reader = StreamlabsReader::open(path);
            return outcome(reader.read(FileIndex(overlayFolder()), cancel));
        } catch (const ImportError &error) {
            return {"error: " + error.message()};
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // “broken.webm” exists but holds plain text, which separates a file that can't be decoded
        // from one that can't be found. The files in “media” also serve the rows that look a video
        // up by its bare name.
        QVERIFY(writeFiles(overlayFolder(),
                           {{"logo.png", png(400, 200)},
                            {"media/clip.webm", mediaFixture("opaque.webm")},
                            {"media/broken.webm", "not a video"}}));
        // A real, readable picture just outside the overlay folder. The row that asks for
        // “../secret.png” proves something only because the file is there: were it absent, “not
        // found” would be expected anyway.
        QVERIFY(writeFileAt(m_dir.filePath("secret.png"), png(10, 10)));
    }

    // The sample of the reading notes: a picture, the webcam, a nested
    // scene, a widget and a node of another type.
    void readingNotesSample()
    {
        // Has a folder of its own, since the scan takes its name from the folder and the index
        // should hold just this one picture.
        QTemporaryDir dir;
        QVERIFY(writeFiles(dir.path(), {{"logo.png", png(400, 200)}}));
        const QByteArray configuration = R"({"scenes":{"items":[
  {"sceneId":"A","name":"Main","slots":{"items":[
    {"name":"Logo","x":0.5,"y":0.5,"scaleX":0.000520833,"scaleY":0.000925926,"content":{"nodeType":"ImageNode","filename":"logo.png"}},
    {"name":"Cam","content":{"nodeType":"WebcamNode"}},
    {"name":"Nest","x":0.25,"content":{"nodeType":"SceneSourceNode","sceneId":"B"}},
    {"name":"Alerts","content":{"nodeType":"WidgetNode"}},
    {"name":"Odd","sceneNodeType":"folder","content":{}}]}},
  {"sceneId":"B","slots":{"items":[{"name":"T","content":{"nodeType":"TextNode","settings":{"text":"Hi","font":{"face":"System","size":40}}}}]}}]}})";
        QVERIFY(writeFileAt(dir.filePath("config.json"), configuration));
        const PackScan scan = StreamlabsReader::open(dir.filePath("config.json")).read(FileIndex(dir.path()));

        // Must repeat the settings of node “T” in the JSON above; a change to its text, face or
        // size there has to be made here too.
        const QSizeF text
            = textSize(QJsonObject{{"text", "Hi"}, {"font", QJsonObject{{"face", "System"}, {"size", 40}}}});
        // Scales in the file are fractions of the canvas per picture pixel: 0.000520833 is about
        // 1/1920, so sx is 0.99999936 and not quite 1. The expected values go through the same
        // factors so that this rounding doesn't break the comparison.
        const double sx = 0.000520833 * 1920, sy = 0.000925926 * 1080;
        QCOMPARE(scan.format, PackScan::Format::streamlabs);
        QCOMPARE(scan.name, QFileInfo(dir.path()).fileName());
        QCOMPARE(scan.canvas, QSizeF(1920, 1080));
        // “Nest” is no layer itself; its place is taken by the text of scene B, moved right by
        // 0.25 × 1920 = 480. B then appears again as a scene of its own, called “Scene” because it
        // has no name. “Odd” is a folder and leaves neither layer nor note.
        QCOMPARE(
            outcome(scan),
            QStringList({"# Main",
                         QString("Logo: image logo.png at %1,%2 size %3×%4")
                             .arg(number(960 + 200 * sx), number(540 + 100 * sy), number(400 * sx), number(200 * sy)),
                         "Cam: camera at 960,540 size 1920×1080",
                         QString("T: text “Hi” at %1,%2 size %3×%4")
                             .arg(number(480 + text.width() / 2), number(text.height() / 2), number(text.width()),
                                  number(text.height())),
                         "# Scene",
                         QString("T: text “Hi” at %1,%2 size %3×%4")
                             .arg(number(text.width() / 2), number(text.height() / 2), number(text.width()),
                                  number(text.height())),
                         "note: 1 × alert, chat or other widget(s) – these need a live web page, so they're "
                         "left out"}));
        // The count is of layers after nesting is resolved: logo, camera and the text brought in
        // from the other scene make three.
        QCOMPARE(sceneSummaries(scan), QStringList({"Main (3 layers · webcam)", "Scene (1 layer)"}));
    }

    // An overlay shaped like a real one: a shared scene nested in two
    // others (once hidden), widgets, a stream label, a WebM video, a game
    // capture, a file that is not there and scenes that yield nothing.
    void realWorldOverlay()
    {
        QTemporaryDir dir;
        // The folder's name is checked below as the name of the scan, so the two have to stay the
        // same.
        const QString folder = dir.filePath("Neon Overlay");
        QVERIFY(writeFiles(folder,
                           {{"images/frame.png", png(1920, 1080)},
                            {"images/logo.png", png(400, 200)},
                            {"videos/intro.webm", mediaFixture("opaque.webm")}}));
        // The extents fix the text's box at 500×80, so its expected size doesn't depend on font
        // metrics. No font note is expected either, so “DejaVu Sans” has to count as installed
        // where this runs.
        const QJsonObject tagline{{"text", "Welcome"},
                                  {"font", QJsonObject{{"face", "DejaVu Sans"}, {"size", 48}}},
                                  {"extents", true},
                                  {"extents_cx", 500},
                                  {"extents_cy", 80}};
        const QJsonArray scenes{
            sl::scene(
                "A", "Starting Soon",
                {sl::node("Frame", sl::image("images/frame.png")),
                 sl::node("Intro", sl::video("videos/intro.webm", true), sl::scaled(5, 5, {{"x", 0.5}, {"y", 0.5}})),
                 sl::node("Shared", sl::nested("C"), {{"x", 0.75}}),
                 sl::node("Followers", sl::typed("StreamlabelNode")), sl::node("Alerts", sl::typed("WidgetNode"))}),
            sl::scene("B", "Live",
                      {sl::node("Frame", sl::image("images/frame.png")),
                       sl::node("Cam", sl::typed("WebcamNode", {{"width", 1280}, {"height", 720}}),
                                sl::scaled(0.5, 0.5, {{"x", 0.6}, {"y", 0.6}})),
                       sl::node("Sponsor", sl::image("images/sponsor.png")),
                       sl::node("Shared", sl::nested("C"), {{"y", 0.5}, {"visible", false}}),
                       sl::node("Tip jar", sl::typed("SmartBrowserNode")),
                       sl::node("Game", sl::typed("GameCaptureNode"))}),
            sl::scene("C", "Shared",
                      {sl::node("Logo", sl::image("logo.png"), {{"crop", QJsonObject{{"left", 100}, {"right", 100}}}}),
                       sl::node("Tagline", sl::text(tagline), {{"y", 0.2}})}),
            sl::scene("D", "Alerts only", {sl::node("Alerts", sl::typed("WidgetNode"))}),
            sl::scene(
                "E", "Icons",
                {sl::node("Heart", sl::typed("IconLibraryNode")), sl::node("Sparkles", sl::typed("ParticleNode"))}),
        };
        QVERIFY(writeFileAt(folder + "/config.json", config(scenes)));

        const PackScan scan = StreamlabsReader::open(folder + "/config.json").read(FileIndex(folder));
        QCOMPARE(scan.name, QStringLiteral("Neon Overlay"));
        // “Alerts only” and “Icons” yield no layers and so are no scenes of the result, yet their
        // nodes are still counted in the notes. The three widgets are the two “Alerts” and the
        // “Tip jar”.
        QCOMPARE(sceneSummaries(scan),
                 QStringList({"Starting Soon (4 layers · 1 video)", "Live (4 layers · webcam)", "Shared (2 layers)"}));
        // The same picture fills the canvas in two scenes: 1920×1080 from the top-left corner puts
        // its centre at 960,540.
        const QString frame = "Frame: image frame.png at 960,540 size 1920×1080";
        // “Intro” is 64×64 scaled by 5, so 320 wide with its centre at 960 + 160 = 1120. The
        // shared logo is cropped to 200×200, centre 100,100; nested at x 0.75 it moves by 1440 to
        // 1540,100, and nested at y 0.5 by 540 to 100,640. Its file is found although the node
        // says “logo.png” and the picture lies in “images”.
        QCOMPARE(outcome(scan),
                 QStringList({"# Starting Soon", frame, "Intro: video intro.webm looping at 1120,700 size 320×320",
                              "Logo: image logo.png at 1540,100 size 200×200 crop 100,0 200×200",
                              "Tagline: text “Welcome” at 1690,256 size 500×80", "# Live", frame,
                              "Cam: camera at 1472,828 size 640×360",
                              "Logo: image logo.png at 100,640 size 200×200 crop 100,0 200×200 hidden",
                              "Tagline: text “Welcome” at 250,796 size 500×80 hidden", "# Shared",
                              "Logo: image logo.png at 100,100 size 200×200 crop 100,0 200×200",
                              "Tagline: text “Welcome” at 250,256 size 500×80",
                              "note: 3 × alert, chat or other widget(s) – these need a live web page, so they're "
                              "left out",
                              "note: 1 × game capture(s) – not needed on a webcam", "note: 1 × icon library item(s)",
                              "note: 1 × stream label(s) (live follower or tip counts)",
                              "note: 1 × unsupported item(s) (ParticleNode)",
                              "note: Files not found in the pack: images/sponsor.png"}));
    }

    void overlays_data()
    {
        // The column names and types must match the QFETCH calls in overlays(), which runs once
        // for each row.
        QTest::addColumn<QByteArray>("configuration");
        QTest::addColumn<QStringList>("expected");

        const QString notOne = "error: This doesn't look like a Streamlabs overlay.";
        const QString noScenes = "error: No scenes with images, videos or text were found in this Streamlabs overlay.";
        // Without x and y a node's top-left corner sits at 0,0, so a 400×200 picture has its
        // centre at 200,100. Many rows use this line as the untouched case.
        const QString logo = "Logo: image logo.png at 200,100 size 400×200";
        // Also placed beside nodes that are expected to vanish: with no layer at all the read
        // would end in the “No scenes” error, and the notes under test would not be seen.
        const QJsonObject logoNode = sl::node("Logo", sl::image("logo.png"));
        // Here 1 means one canvas pixel per picture pixel. With x and y at 0.5 the top-left corner
        // lies at 960,540, and the uncropped logo's centre at 1160,640.
        const QJsonObject placed = sl::scaled(1, 1, {{"x", 0.5}, {"y", 0.5}});

        // Refusals.
        QTest::newRow("scenes is a list") << QByteArray(R"({"scenes":[]})") << QStringList{notOne};
        QTest::newRow("top level is a list") << QByteArray("[]") << QStringList{notOne};
        QTest::newRow("invalid JSON") << QByteArray(R"({"scenes":{)") << QStringList{notOne};
        // An object under “scenes” is enough to be taken for an overlay, even an empty one. The
        // complaint therefore changes from not being an overlay to having nothing to show.
        QTest::newRow("scenes without items") << QByteArray(R"({"scenes":{}})") << QStringList{noScenes};
        QTest::newRow("items holding something else than scenes")
            << QByteArray(R"({"scenes":{"items":[1]}})") << QStringList{noScenes};
        QTest::newRow("only widgets") << oneScene({sl::node("W", sl::typed("WidgetNode"))}) << QStringList{noScenes};

        // Scenes.
        QTest::newRow("a widget scene's notes reach a scan that has other scenes")
            << config({sl::scene("W", "Widgets", {sl::node("W", sl::typed("WidgetNode"))}),
                       sl::scene("A", "Main", {logoNode})})
            << QStringList{"# Main", logo,
                           "note: 1 × alert, chat or other widget(s) – these need a live web page, so they're left "
                           "out"};
        // The fallback name isn't made unique, so two unnamed scenes both come out as “Scene”.
        QTest::newRow("scenes without a name")
            << config({sl::scene("A", QString(), {logoNode}), sl::scene("B", QString(), {logoNode})})
            << QStringList{"# Scene", logo, "# Scene", logo};
        // “Nesting” shows the camera of “Second”, not the logo of “First”: a later scene takes
        // over the id for lookups but doesn't remove the earlier one from the result.
        QTest::newRow("two scenes of one id are two scenes, nesting finds the later")
            << config({sl::scene("X", "First", {logoNode}),
                       sl::scene("X", "Second", {sl::node("Cam", sl::typed("WebcamNode"))}),
                       sl::scene("N", "Nesting", {sl::node("N", sl::nested("X"))})})
            << QStringList{"# First",   logo,
                           "# Second",  "Cam: camera at 960,540 size 1920×1080",
                           "# Nesting", "Cam: camera at 960,540 size 1920×1080"};
        // Being nested doesn't use a scene up. “Inner” gives its logo to “Outer” and is still
        // listed itself.
        QTest::newRow("a nested scene that yields items shows twice")
            << config({sl::scene("A", "Outer", {sl::node("In", sl::nested("B"))}), sl::scene("B", "Inner", {logoNode})})
            << QStringList{"# Outer", logo, "# Inner", logo};
        QTest::newRow("a nested scene that is not there is left out quietly")
            << oneScene({logoNode, sl::node("N", sl::nested("gone")), sl::node("M", sl::typed("SceneSourceNode"))})
            << QStringList{"# Main", logo};

        // Nodes.
        QTest::newRow("only the node type item is read, case matters")
            << oneScene({sl::node("A", sl::image("logo.png"), {{"sceneNodeType", "Item"}}),
                         sl::node("B", sl::image("logo.png"), {{"sceneNodeType", "folder"}}),
                         sl::node("C", sl::image("logo.png"), {{"sceneNodeType", "item"}}), QJsonObject{{"name", "D"}}})
            << QStringList{"# Main", "C: image logo.png at 200,100 size 400×200"};
        // The brackets in the note hold the node's type, which is empty here.
        QTest::newRow("a node without a type") << oneScene({logoNode, sl::node("X", QJsonObject{})})
                                               << QStringList{"# Main", logo, "note: 1 × unsupported item(s) ()"};
        QTest::newRow("a node without a name is Layer")
            << oneScene({QJsonObject{{"content", sl::image("logo.png")}}})
            << QStringList{"# Main", "Layer: image logo.png at 200,100 size 400×200"};
        // Two are counted: the logo and the widget, even though the widget itself is left out. “E”
        // has an empty filter list and adds nothing.
        QTest::newRow("filters are noted for every node read")
            << oneScene({sl::node("Logo", sl::image("logo.png"), {{"filters", QJsonArray{QJsonObject{}}}}),
                         sl::node("W", sl::typed("WidgetNode"), {{"filters", QJsonArray{1}}}),
                         sl::node("E", sl::image("logo.png"), {{"filters", QJsonArray{}}})})
            << QStringList{"# Main", logo, "E: image logo.png at 200,100 size 400×200",
                           "note: 1 × alert, chat or other widget(s) – these need a live web page, so they're left "
                           "out",
                           "note: 2 × filter(s) ignored (effects like chroma key or masks)"};
        // Hidden layers are kept and marked, so they still count as content of the scene.
        QTest::newRow("a hidden node stays, hidden")
            << oneScene({sl::node("Logo", sl::image("logo.png"), {{"visible", false}})})
            << QStringList{"# Main", logo + " hidden"};

        // Geometry.
        QTest::newRow("placed at the middle, scales of one canvas pixel")
            << oneScene({sl::node("Logo", sl::image("logo.png"), placed)})
            << QStringList{"# Main", "Logo: image logo.png at 1160,640 size 400×200"};
        // The missing scales act like 1, giving the same result as the row above. The y given as
        // the string “0.5” is read as a number.
        QTest::newRow("placed at the middle, no scales")
            << oneScene({sl::node("Logo", sl::image("logo.png"), {{"x", 0.5}, {"y", "0.5"}})})
            << QStringList{"# Main", "Logo: image logo.png at 1160,640 size 400×200"};
        // The corner stays at 960,540 while the offset to the centre turns with the picture:
        // 200,100 becomes -100,200 at 90 degrees, so the centre lands on 860,740.
        QTest::newRow("turned about its top-left corner")
            << oneScene({sl::node("Logo", sl::image("logo.png"), with(placed, {{"rotation", 90}}))})
            << QStringList{"# Main", "Logo: image logo.png at 860,740 size 400×200 turned 90"};
        // 400 - 100 - 100 leaves 200 pixels of width. The cropped picture starts at the node's
        // position, so its centre is 960 + 100 = 1060 and not 1160.
        QTest::newRow("cropped left and right")
            << oneScene({sl::node("Logo", sl::image("logo.png"),
                                  with(placed, {{"crop", QJsonObject{{"left", 100}, {"right", 100}}}}))})
            << QStringList{"# Main", "Logo: image logo.png at 1060,640 size 200×200 crop 100,0 200×200"};
        // 250 + 150 uses up all 400 pixels of width. The layer goes without a note, unlike one
        // with a scale of 0.
        QTest::newRow("cropped to nothing")
            << oneScene({logoNode,
                         sl::node("Gone", sl::image("logo.png"),
                                  with(placed, {{"crop", QJsonObject{{"left", 250}, {"right", 150}}}}))})
            << QStringList{"# Main", logo};
        // -10 + 10 leaves the width at 400, so the layer is the same as an uncropped one and its
        // line has no crop part.
        QTest::newRow("crops adding up to nothing keep no rectangle")
            << oneScene({sl::node("Logo", sl::image("logo.png"),
                                  with(placed, {{"crop", QJsonObject{{"left", -10}, {"right", 10}}}}))})
            << QStringList{"# Main", "Logo: image logo.png at 1160,640 size 400×200"};
        // A width of 400 × 0 is no usable size. The item is dropped and counted, and the rest of
        // the scene is kept.
        QTest::newRow("a scale of 0 leaves the item out with a note")
            << oneScene({logoNode, sl::node("Logo", sl::image("logo.png"), {{"scaleX", 0}})})
            << QStringList{"# Main", logo,
                           "note: 1 × item(s) left out because of an impossible size, position or rotation"};
        // Tab, carriage return and line feed each become a space, hence the two spaces in “Live
        // evil”, while the direction characters disappear. Scene names, layer names and the node
        // types quoted in notes are all treated this way.
        QTest::newRow("names lose their control characters and direction overrides")
            << config({sl::scene("A", "Live\r\n\u202Eevil",
                                 {sl::node("Lo\tgo\u2066\u202D", sl::image("logo.png")),
                                  sl::node("W", sl::typed("Fancy\u202E\nNode"))})})
            << QStringList{"# Live  evil", "Lo go: image logo.png at 200,100 size 400×200",
                           "note: 1 × unsupported item(s) (Fancy Node)"};
        // Without a width and height the camera fills the canvas, so its centre is the canvas's
        // centre.
        QTest::newRow("the webcam's defaults") << oneScene({sl::node("Cam", sl::typed("WebcamNode"))})
                                               << QStringList{"# Main", "Cam: camera at 960,540 size 1920×1080"};
        // The clip is 64×64. Taking 14 off the top leaves 64×50 with its centre at 32,25, but the
        // line has no crop part as a picture's would.
        QTest::newRow("a video's crop shapes it but is not kept")
            << oneScene({sl::node("V", sl::video("media/clip.webm", false), {{"crop", QJsonObject{{"top", 14}}}})})
            << QStringList{"# Main", "V: video clip.webm at 32,25 size 64×50"};

        // Nested scenes.
        QTest::newRow("a nested scene a quarter across")
            << config({sl::scene("A", "Outer", {sl::node("N", sl::nested("B"), {{"x", 0.25}})}),
                       sl::scene("B", "Inner", {logoNode})})
            << QStringList{"# Outer", "Logo: image logo.png at 680,100 size 400×200", "# Inner", logo};
        // The left and top crops shift the content towards the corner: 200 - 100 = 100 and 100 -
        // 50 = 50. The right crop of 500 neither moves nor cuts the logo.
        QTest::newRow("a nested scene's crop moves it")
            << config({sl::scene("A", "Outer",
                                 {sl::node("N", sl::nested("B"),
                                           {{"crop", QJsonObject{{"left", 100}, {"top", 50}, {"right", 500}}}})}),
                       sl::scene("B", "Inner", {logoNode})})
            << QStringList{"# Outer", "Logo: image logo.png at 100,50 size 400×200", "# Inner", logo};
        // 960 of 1920 and 540 of 1080 make a factor of 0.5, which applies to the positions inside
        // the scene as well as to the sizes: 200,100 becomes 100,50.
        QTest::newRow("a nested scene at half size")
            << config({sl::scene("A", "Outer", {sl::node("N", sl::nested("B", {{"width", 960}, {"height", 540}}))}),
                       sl::scene("B", "Inner", {logoNode})})
            << QStringList{"# Outer", "Logo: image logo.png at 100,50 size 200×100", "# Inner", logo};
        // The logo says it is visible, but a hidden parent wins. In “Inner” itself the same logo
        // still shows.
        QTest::newRow("a hidden nested scene hides all it brings")
            << config({sl::scene("A", "Outer", {sl::node("N", sl::nested("B"), {{"visible", false}})}),
                       sl::scene("B", "Inner", {sl::node("Logo", sl::image("logo.png"), {{"visible", true}})})})
            << QStringList{"# Outer", logo + " hidden", "# Inner", logo};
        // Each level adds its one logo and then nests again until the depth limit ends it, so the
        // eight logos are the scene's own and seven nested ones.
        QTest::newRow("a scene that nests itself gives eight copies")
            << config({sl::scene("A", "Main", {logoNode, sl::node("Self", sl::nested("A"))})})
            << (QStringList{"# Main"} + QStringList(8, logo));

        // Files and texts.
        QTest::newRow("a missing file is noted by name, else by the layer's name, once")
            << oneScene({logoNode, sl::node("One", sl::image("gone.png")), sl::node("Two", sl::image("gone.png")),
                         sl::node("Nameless", sl::typed("ImageNode")), sl::node("Empty", sl::image(QString()))})
            << QStringList{"# Main", logo, "note: Files not found in the pack: Empty, Nameless, gone.png"};
        // The file exists, so it isn't listed as missing, and pictures that fail to decode have no
        // note of their own.
        QTest::newRow("a picture that does not read is left out quietly")
            << oneScene({logoNode, sl::node("B", sl::image("media/broken.webm"))}) << QStringList{"# Main", logo};
        // Both nodes lead to the same file, the second by its bare name, and both are counted.
        // Missing files, in contrast, are listed once however many nodes ask for them.
        QTest::newRow("a video that does not read is counted per node, not missing")
            << oneScene({logoNode, sl::node("A", sl::video("media/broken.webm", true)),
                         sl::node("B", sl::video("broken.webm", true))})
            << QStringList{"# Main", logo, "note: 2 × video(s) Quorvel couldn't read"};
        // The node has no loop setting, and the expected line accordingly lacks the word
        // “looping”.
        QTest::newRow("a video found by name loops only when asked")
            << oneScene({sl::node("V", sl::typed("VideoNode", {{"filename", "clip.webm"}}))})
            << QStringList{"# Main", "V: video clip.webm at 32,32 size 64×64"};
        // Spaces and line breaks alone count as blank. The font is noted even though no layer uses
        // it in the end.
        QTest::newRow("a blank text is left out, its missing face noted")
            << oneScene({logoNode,
                         sl::node("T", sl::text({{"text", " \r\n "}, {"font", QJsonObject{{"face", "Nope Sans"}}}}))})
            << QStringList{"# Main", logo, "note: Fonts not installed (using the system font): Nope Sans"};

        // Hardening.
        QTest::newRow("a file name climbing out of the folder is not followed")
            << oneScene({logoNode, sl::node("S", sl::image("../secret.png"))})
            << QStringList{"# Main", logo, "note: Files not found in the pack: ../secret.png"};
        // The values are strings that parse to no finite number; “1e999” is beyond the range of a
        // double. Position, rotation and scale all fall back, so the logo ends up where an
        // unplaced one would.
        QTest::newRow("numbers that are no numbers take their defaults") << oneScene({sl::node(
            "Logo", sl::image("logo.png"), {{"x", "nan"}, {"y", "inf"}, {"rotation", "nan"}, {"scaleX", "1e999"}})})
                                                                         << QStringList{"# Main", logo};
        // 400 × 300 = 120,000 pixels wide, past the limit, although the height of 200 is ordinary.
        QTest::newRow("an item larger than 100,000 pack pixels is left out")
            << oneScene({logoNode, sl::node("Huge", sl::image("logo.png"), sl::scaled(300, 1))})
            << QStringList{"# Main", logo,
                           "note: 1 × item(s) left out because of an impossible size, position or rotation"};
        // 6e304 × 1920 = 1.152e308 still fits a double, whose maximum is about 1.8e308, so “Far”
        // keeps its logo. Nested at the same offset the sum would be 2.304e308, which overflows to
        // infinity, and only that copy is dropped.
        QTest::newRow("an item placed at infinity is left out")
            << config({sl::scene("A", "Main", {logoNode, sl::node("N", sl::nested("B"), {{"x", 6e304}})}),
                       sl::scene("B", "Far", {sl::node("Logo", sl::image("logo.png"), {{"x", 6e304}})})})
            << QStringList{"# Main", logo, "# Far", "Logo: image logo.png at 1.152e+308,100 size 400×200",
                           "note: 1 × item(s) left out because of an impossible size, position or rotation"};
    }

    void overlays()
    {
        QFETCH(QByteArray, configuration);
        QFETCH(QStringList, expected);
        // Compares complete lists, so an unexpected note fails a row just as a wrong layer does.
        QCOMPARE(read(configuration), expected);
    }

    // A scene that nests itself ten times at every level ends at once.
    void tenFoldSelfNesting()
    {
        // With eight levels as in the table's self-nesting row, the logos would number 1 + 10 + …
        // + 10,000,000 = 11,111,111. The limits have to stop the walk itself, not merely trim its
        // result.
        QJsonArray nodes{sl::node("Logo", sl::image("logo.png"))};
        for (int i = 0; i < 10; ++i)
            nodes.append(sl::node("Self", sl::nested("A")));
        const QString path = overlayFolder() + "/config.json";
        QVERIFY(writeFileAt(path, config({sl::scene("A", "Main", nodes)})));
        const PackScan scan = StreamlabsReader::open(path).read(FileIndex(overlayFolder()));
        QCOMPARE(scan.scenes.size(), 1);
        QCOMPARE(scan.scenes[0].items.size(), 1000);
        // Checked before the notes are indexed, since a failed QCOMPARE returns from the test.
        // Both limits report although only 1,000 layers are kept, so items dropped by the scene's
        // limit still use up the pack's. The exact counts are left open by comparing only the
        // endings.
        QCOMPARE(scan.notes.size(), 2);
        QVERIFY(scan.notes[0].endsWith(" × item(s) left out – Quorvel makes at most 1,000 layers per scene"));
        QVERIFY(scan.notes[1].endsWith(
            " × item(s) left out – Quorvel reads at most 20,000 items of a pack, shared among its scenes"));
    }

    void sceneBudget()
    {
        QJsonArray scenes;
        // Scenes are named by their index from 0, so the 500th and last one kept is “499” and ten
        // of the 510 are left out.
        for (int i = 0; i < 510; ++i)
            scenes.append(sl::scene(QString::number(i), QString::number(i), {sl::node("Logo", sl::image("logo.png"))}));
        const QString path = overlayFolder() + "/config.json";
        QVERIFY(writeFileAt(path, config(scenes)));
        const PackScan scan = StreamlabsReader::open(path).read(FileIndex(overlayFolder()));
        QCOMPARE(scan.scenes.size(), 500);
        QCOMPARE(scan.scenes.last().name, QStringLiteral("499"));
        QCOMPARE(scan.notes,
                 QStringList{"10 × scene(s) left out – Quorvel reads at most 500 scenes and 20,000 items of a pack"});
    }

    // A configuration past the size limit is no overlay: in a folder the
    // scan then looks for other kinds of pack.
    void largeConfigurationIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(writeFiles(dir.path(), {{"logo.png", png(40, 20)}}));
        // The file starts with a valid overlay, so its size is the one reason left to refuse it.
        // Growing it with resize avoids writing 60 MB.
        QFile file(dir.filePath("config.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(config({sl::scene("A", "Main", {sl::node("Logo", sl::image("logo.png"))})})));
        QVERIFY(file.resize(60'000'000)); // sparse: nothing of it is read
        file.close();
        // QFAIL directly after open matters: without it the test would go on when nothing was
        // thrown and the message would not be checked.
        try {
            StreamlabsReader::open(file.fileName());
            QFAIL("opened a 60 MB configuration");
        } catch (const StreamlabsConfigError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("This Streamlabs overlay's “config.json” is too large to read: "
                                    "Quorvel reads overlay settings of up to 50 MB."));
        }
        // In a pack folder such a file may be some other program's.
        CancellationToken token;
        // The folder scan goes on where open threw: the result is a pack of loose files that lists
        // the picture and not the configuration.
        const PackScan scan = PackScan::scan(dir.path(), PackReaders::standard(token), token);
        QCOMPARE(scan.format, PackScan::Format::files);
        QCOMPARE(scan.looseFiles, QStringList{dir.filePath("logo.png")});
    }

    // The first read succeeds, which shows that the later exception comes from the cancel and not
    // from the overlay. The token is cancelled after openStreamlabs has returned, so the read has
    // to look at it while it runs.
    void cancellationStopsTheRead()
    {
        const QString path = overlayFolder() + "/config.json";
        QVERIFY(writeFileAt(path, oneScene({sl::node("Logo", sl::image("logo.png"))})));
        CancellationToken token;
        const PackReaders readers = PackReaders::standard(token);
        const PackReaders::StreamlabsRead read = readers.openStreamlabs(path);
        QCOMPARE(read(FileIndex(overlayFolder())).scenes.size(), 1);
        token.cancel();
        QVERIFY_THROWS_EXCEPTION(ImportCancelled, read(FileIndex(overlayFolder())));
    }

    // An .overlay whose settings are nested too deeply to read says so rather
    // than becoming a folder of loose files.
    void chosenOverlaySaysWhyItCannotBeRead()
    {
        QTemporaryDir dir;
        // The brackets are never closed, but the JSON parser reaches its nesting limit before the
        // end of the text and so reports depth rather than a missing bracket. The picture beside
        // it gives the scan something it could wrongly fall back on.
        QVERIFY(writeFileAt(dir.filePath("Deep.overlay"),
                            zipOf({{"config.json", QByteArray(R"({"scenes":)") + QByteArray(5'000, '[')},
                                   {"media/logo.png", png(40, 20)}})));
        CancellationToken token;
        try {
            PackScan::scan(dir.filePath("Deep.overlay"), PackReaders::standard(token), token);
            QFAIL("read the overlay");
        } catch (const ImportError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("This Streamlabs overlay's “config.json” is nested too deeply to read."));
        }
    }

    // What open tells about files that are Streamlabs' own but no overlay it
    // can read, and about some other program's "config.json".
    void refusals_data()
    {
        // streamlabsOwn stands for the type of exception: true expects StreamlabsConfigError,
        // false an ImportError that is not one.
        QTest::addColumn<QByteArray>("configuration");
        QTest::addColumn<bool>("streamlabsOwn");
        QTest::addColumn<QString>("message");

        const QString notOne = "This doesn't look like a Streamlabs overlay.";
        const QString desktop = "This is a Streamlabs Desktop scene collection. Quorvel imports Streamlabs .overlay "
                                "files; export the theme as an overlay file first.";
        QTest::newRow("some other program's") << QByteArray(R"({"theme":"dark"})") << false << notOne;
        QTest::newRow("nested too deeply") << QByteArray(R"({"scenes":)") + QByteArray(10'000, '[') << true
                                           << "This Streamlabs overlay's “config.json” is nested too deeply to read.";
        QTest::newRow("a Streamlabs Desktop scene collection")
            << QByteArray(R"({"nodeType":"RootNode","schemaVersion":1,
                 "sources":{"nodeType":"SourcesNode","schemaVersion":4,"items":[{"id":"image_source_1","name":"Logo"}]},
                 "scenes":{"nodeType":"ScenesNode","schemaVersion":1,
                           "items":[{"id":"scene_1","name":"Live","sceneItems":{"items":[]}}]}})")
            << true << desktop;
        // Here the version is found inside “scenes” alone, while the row above has one at the top
        // level as well. Either way the file is refused with the hint to export an overlay.
        QTest::newRow("a collection versioned on its scenes only")
            << QByteArray(R"({"sources":{"items":[]},"scenes":{"schemaVersion":1,"items":[]}})") << true << desktop;
    }

    void refusals()
    {
        QFETCH(QByteArray, configuration);
        QFETCH(bool, streamlabsOwn);
        QFETCH(QString, message);
        const QString path = overlayFolder() + "/config.json";
        QVERIFY(writeFileAt(path, configuration));
        // Handlers are tried in order, so the specific type has to come before ImportError; a
        // general handler placed first would also take exceptions derived from it.
        try {
            StreamlabsReader::open(path);
            QFAIL("opened it");
        } catch (const StreamlabsConfigError &error) {
            QVERIFY(streamlabsOwn);
            QCOMPARE(error.message(), message);
        } catch (const ImportError &error) {
            QVERIFY(!streamlabsOwn);
            QCOMPARE(error.message(), message);
        }
    }

    // An overlay whose settings also list sources is still an overlay.
    void overlaysAreNoDesktopCollections_data()
    {
        // The rows differ by one trait at a time. A collection needs “sources” as an object and a
        // “schemaVersion”, and a scene with “slots” makes the file an overlay even when both are
        // present.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("collection");
        QTest::newRow("an overlay") << QByteArray(R"({"scenes":{"items":[{"slots":{"items":[]}}]}})") << false;
        QTest::newRow("an overlay with sources and versions")
            << QByteArray(R"({"schemaVersion":2,"sources":{"items":[]},"scenes":{"items":[{"slots":{"items":[]}}]}})")
            << false;
        QTest::newRow("sources and scenes without a version")
            << QByteArray(R"({"sources":{"items":[]},"scenes":{"items":[]}})") << false;
        QTest::newRow("sources as a list (OBS)")
            << QByteArray(R"({"schemaVersion":1,"sources":[],"scenes":{"items":[]}})") << false;
        QTest::newRow("a versioned collection")
            << QByteArray(R"({"schemaVersion":1,"sources":{},"scenes":{}})") << true;
    }

    void overlaysAreNoDesktopCollections()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, collection);
        // Calls the check directly on the parsed object, so that a wrong answer isn't mixed up
        // with the other reasons for which open refuses a file.
        QCOMPARE(StreamlabsReader::isDesktopCollection(QJsonDocument::fromJson(json).object()), collection);
    }

    // The exception has to come from openStreamlabs itself, before any read function is returned,
    // so a caller learns at once that the file is not an overlay.
    void foreignConfigurationIsRefusedThroughTheSeam()
    {
        const QString path = overlayFolder() + "/config.json";
        QVERIFY(writeFileAt(path, R"({"theme":"dark"})"));
        CancellationToken token;
        QVERIFY_THROWS_EXCEPTION(ImportError, PackReaders::standard(token).openStreamlabs(path));
    }
};

// QTEST_MAIN supplies main and the application object, which measuring text needs. As the class
// with Q_OBJECT is defined in a .cpp file, its .moc file has to be included after it or the test
// won't link.
QTEST_MAIN(TestStreamlabsReader)
#include "tst_streamlabsreader.moc"
