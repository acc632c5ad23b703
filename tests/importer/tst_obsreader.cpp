/*
 * Feeds OBS scene collections, written as JSON, to the reader and compares what comes back with
 * expected lists of text lines, so one comparison checks content and order together. Two tests
 * build a temporary folder of their own and check the scan in detail; the third runs a table of
 * small collections against a pack that is written once before the first test. Groups and nested
 * scenes come out flattened: each layer line gives the centre and the unrotated size after the
 * positions, scales and anchors of its parents have been applied. Refusals and notes are compared
 * as text too, so a change of wording in the reader fails here.
 */
#include "tests/importer/OBSReaderFixture.h"

using namespace quorvel;
using namespace quorvel::test;

// QObject has to stay the first base, as moc requires. Because Q_OBJECT stands in a .cpp file, the
// .moc include at the end is needed as well. Qt Test runs the private slots in the order they are
// declared.
class TestOBSReader : public QObject, public OBSReaderFixture {
    Q_OBJECT

private slots:
    // Qt Test calls this once, ahead of the other slots. The rows of collections() rely on it:
    // they name files such as pic.png, clip.webm and broken.png without writing them.
    void initTestCase() { writePack(); }

    // The sample of the reading notes: a Windows path found by name, a
    // uuid that is not there but a name that is, a text turned by a string
    // angle, a hidden group and a scene listed twice.
    void readingNotesSample()
    {
        QTemporaryDir dir;
        QVERIFY(writeFiles(dir.path(), {{"images/bg.png", png(1920, 1080)}}));
        // In a raw literal the backslashes reach the JSON parser as they stand, so "C:\\Users"
        // becomes a path with single backslashes and "\n" a real line break. The second item has
        // two "name" keys on purpose: the last one counts, which gives "Webcam", and that name
        // finds the source once the uuid "nope" has failed.
        const QByteArray collection
            = R"({"name":"T","current_scene":"Main","scene_order":[{"name":"Main"},{"name":"Main"}],
 "sources":[
  {"name":"Main","uuid":"s1","id":"scene","settings":{"items":[
    {"name":"BG","source_uuid":"u-bg","pos":{"x":0,"y":0}},
    {"name":"Cam","source_uuid":"nope","name":"Webcam","pos":{"x":1280,"y":720},"scale":{"x":0.3333,"y":0.3333}},
    {"name":"Title","source_uuid":"u-text","pos":{"x":100,"y":900},"align":0,"rot":"12"},
    {"name":"Grp","source_uuid":"g1","visible":false}]}},
  {"name":"Background","uuid":"u-bg","id":"image_source","settings":{"file":"C:\\Users\\x\\Pack\\images\\bg.png"},"filters":[{}]},
  {"name":"Webcam","uuid":"u-cam","id":"dshow_input","settings":{"resolution":"1280x720"}},
  {"name":"Title","uuid":"u-text","id":"text_gdiplus_v2","settings":{"text":"Hello\n","font":{"face":"NoSuchFace","size":72,"flags":3},"color":4278190335,"opacity":50}},
  {"name":"Alerts","uuid":"u-web","id":"browser_source","settings":{}},
  {"name":"Game","uuid":"u-g","id":"game_capture","settings":{}}],
 "groups":[{"name":"Grp","uuid":"g1","id":"group","settings":{"cx":400,"cy":200,"items":[{"source_uuid":"u-bg","pos":{"x":10,"y":10}}]}}]})";
        QVERIFY(writeFileAt(dir.filePath("T.json"), collection));
        const PackScan scan = OBSReader::read(dir.filePath("T.json"), FileIndex(dir.path()));

        // The size of a text depends on the fonts of the machine, so it is measured with the same
        // text and font settings instead of being written as a number.
        const QSizeF title = textSize(
            QJsonObject{{"text", "Hello\n"}, {"font", QJsonObject{{"face", "NoSuchFace"}, {"size", 72}, {"flags", 3}}}},
            "text_gdiplus_v2");
        // Positions are centres. An item is anchored at its top left corner unless "align" says
        // otherwise, so BG at 0,0 lands on 960,540, while Title with align 0 is centred on its own
        // position, 100,900. The last line is the picture inside the hidden group: 10 + 960 and 10
        // + 540, named after its source because the item has no name.
        const QStringList main{
            "BG: image bg.png at 960,540 size 1920×1080",
            QString("Webcam: camera at %1,%2 size %3×%4")
                .arg(number(1280 + 1280 * 0.3333 / 2), number(720 + 720 * 0.3333 / 2), number(1280 * 0.3333),
                     number(720 * 0.3333)),
            QString("Title: text “Hello\n” at 100,900 size %1×%2 turned 12")
                .arg(number(title.width()), number(title.height())),
            "Background: image bg.png at 970,550 size 1920×1080 hidden",
        };
        QCOMPARE(scan.format, PackScan::Format::obs);
        QCOMPARE(scan.name, QStringLiteral("T"));
        // The group does not count as a layer, but the picture inside it does, even though it is
        // hidden: BG, Webcam, Title and Background make four.
        QCOMPARE(sceneSummaries(scan), QStringList({"Main (4 layers · webcam)", "Main (4 layers · webcam)"}));
        QCOMPARE(describe(scan.scenes[0].items), main);
        QCOMPARE(describe(scan.scenes[1].items), main);
        // Both scenes come from the same source, so their ids must not be taken from its uuid
        // alone.
        QVERIFY(scan.scenes[0].id != scan.scenes[1].id);
        QCOMPARE(scan.canvas, QSizeF(1920, 1080));
        // Filters are counted per use, not per source: Background has one filter and is used twice
        // in each of two scenes, which makes 4. Alerts and Game stand in no scene, so they leave
        // no note.
        QCOMPARE(scan.notes,
                 QStringList({"4 × filter(s) ignored (OBS effects like chroma key or masks)",
                              "Fonts not installed (using the system font): NoSuchFace"}));
        QVERIFY(scan.looseFiles.isEmpty());
        QVERIFY(scan.fonts.isEmpty());
        QVERIFY(!scan.temporaryFolder);
    }

    // A collection shaped like a real one: six scenes sharing a background
    // and a webcam frame through a group, a nested scene, a slideshow, both
    // kinds of text, a bounding box and a 4K full-frame background.
    void realWorldCollection()
    {
        QTemporaryDir dir;
        // The clip is stored as intro.webm, the name the collection asks for. It measures 64 × 64,
        // which the expected size of Intro depends on.
        QVERIFY(writeFiles(dir.path(),
                           {{"images/bg.png", png(3840, 2160)},
                            {"frame.png", png(1320, 760)},
                            {"logo.png", png(400, 200)},
                            {"badge.png", png(200, 100)},
                            {"slides/1.png", png(800, 450)},
                            {"slides/2.png", png(800, 450)},
                            {"intro.webm", mediaFixture("opaque.webm")}}));
        // The colours are larger than a 32-bit int can hold, so they are written as doubles, which
        // represent them exactly.
        const QJsonObject titleSettings{
            {"text", "Starting soon"},
            {"font", QJsonObject{{"face", "DejaVu Sans"}, {"size", 96}, {"flags", 1}}},
            {"color1", 4294967295.0},
            {"color2", 4278255615.0},
        };
        // The extents give the text a fixed box of 600 × 200. Its expected size therefore does not
        // depend on the font, although the face is one that is not installed.
        const QJsonObject chatSettings{
            {"text", "Chat with us"}, {"font", QJsonObject{{"face", "Comic Neue Fancy"}, {"size", 40}}},
            {"align", "center"},      {"bk_opacity", 50},
            {"extents", true},        {"extents_cx", 600},
            {"extents_cy", 200},
        };
        // Kept in one place because five scenes use it. With align 0 the position is the centre of
        // the 1280 × 720 group, so the group's top left corner lies at 3040 - 640 = 2400 and 1660
        // - 360 = 1300.
        const QJsonObject camGroup = obs::item("Cam Group", {{"pos", xy(3040, 1660)}, {"align", 0}});
        const QJsonArray sources{
            obs::image("Background", "C:\\Users\\me\\Pack\\images\\bg.png",
                       {{"filters", QJsonArray{QJsonObject{{"name", "Color Correction"}}}}}),
            obs::source("Webcam", "dshow_input", {{"resolution", "1280x720"}}),
            obs::image("Frame", "frame.png"),
            obs::image("Logo", "logo.png"),
            obs::source("Title", "text_ft2_source_v2", titleSettings),
            obs::source("Chat", "text_gdiplus_v2", chatSettings),
            obs::source("Slides", "slideshow",
                        {{"files",
                          QJsonArray{QJsonObject{{"value", "slides/1.png"}}, QJsonObject{{"value", "slides/2.png"}}}}}),
            obs::source("Alerts", "browser_source"),
            obs::source("Intro", "ffmpeg_source", {{"local_file", "intro.webm"}, {"looping", true}}),
            obs::image("Sponsor", "sponsor.png"),
            obs::source("Tint", "color_source_v3", {{"width", 3840}, {"height", 200}, {"color", 2164195328.0}}),
            obs::image("Badge", "badge.png"),
            obs::source("Mic", "wasapi_input_capture"),
            obs::source("Game", "game_capture"),
            obs::scene("Starting",
                       {obs::item("Background"), camGroup, obs::item("Title", {{"pos", xy(1920, 200)}, {"align", 0}}),
                        obs::item("Shared", {{"pos", xy(3000, 100)}, {"scale", xy(0.5, 0.5)}}),
                        obs::item("Slides", {{"pos", xy(1520, 855)}}), obs::item("Alerts")}),
            obs::scene(
                "Live",
                {obs::item("Background"), camGroup, obs::item("Intro", {{"scale", xy(10, 10)}}), obs::item("Sponsor")}),
            obs::scene("BRB",
                       {obs::item("Background"), obs::item("Tint", {{"pos", xy(1920, 1960)}, {"align", 0}}),
                        obs::item("Badge", {{"pos", xy(100, 100)}, {"rot", 90}}), camGroup}),
            obs::scene("Just Chatting",
                       {obs::item("Background"), camGroup, obs::item("Chat", {{"pos", xy(100, 1800)}}),
                        obs::item("Mic"), obs::item("Game")}),
            obs::scene("Ending", {obs::item("Background"), with(camGroup, {{"visible", false}})}),
            obs::scene("Empty", {obs::item("Alerts")}),
            obs::scene(
                "Shared",
                {obs::item(
                    "Logo",
                    {{"pos", xy(100, 100)}, {"bounds_type", 2}, {"bounds", xy(600, 600)}, {"bounds_align", 0}})}),
        };
        // Frame sticks out of the group by 20 pixels on each side: from -20,-20 with a size of
        // 1320 × 760, its centre is 640,360, the same as the webcam's. That is why both are
        // expected at 3040,1660. The negative position must not be clamped to 0.
        const QJsonArray groups{
            obs::group("Cam Group", {obs::item("Webcam"), obs::item("Frame", {{"pos", xy(-20, -20)}})}, 1280, 720)};
        // "Shared" is left out of the scene order on purpose. It has to turn up as a scene of its
        // own after the listed ones, besides being nested in "Starting".
        const QJsonObject collection
            = obs::collection(sources, {"Starting", "Live", "BRB", "Just Chatting", "Ending", "Empty"}, groups);
        QVERIFY(writeFileAt(dir.filePath("Neon.json"), jsonBytes(collection)));

        const PackScan scan = OBSReader::read(dir.filePath("Neon.json"), FileIndex(dir.path()));

        const QString background = "Background: image bg.png at 1920,1080 size 3840×2160";
        const QString webcam = "Webcam: camera at 3040,1660 size 1280×720";
        const QString frame = "Frame: image frame.png at 3040,1660 size 1320×760";
        const QSizeF title = textSize(titleSettings, "text_ft2_source_v2");
        // "Empty" holds just a web page, so it is dropped as a scene. "Ending" keeps its hidden
        // layers in the count and is still marked as having a webcam. The layers of a nested scene
        // are counted in the scene that holds it, which brings "Starting" to six.
        QCOMPARE(sceneSummaries(scan),
                 QStringList({"Starting (6 layers · webcam)", "Live (4 layers · 1 video · webcam)",
                              "BRB (5 layers · webcam)", "Just Chatting (4 layers · webcam)",
                              "Ending (3 layers · webcam)", "Shared (1 layer)"}));
        // Logo goes through two levels. In "Shared" it is 600 × 300 with its centre at 400,400;
        // the nested item halves that and moves it by 3000,100, which gives 300 × 150 at 3000 +
        // 200 and 100 + 200. Slides takes the size of its first picture: 1520 + 400 and 855 + 225
        // is the middle of the canvas.
        QCOMPARE(describe(scan.scenes[0].items),
                 QStringList({background, webcam, frame,
                              QString("Title: text “Starting soon” at 1920,200 size %1×%2")
                                  .arg(number(title.width()), number(title.height())),
                              "Logo: image logo.png at 3200,300 size 300×150",
                              "Slides: image 1.png at 1920,1080 size 800×450"}));
        // The clip of 64 × 64 is scaled by 10 from the origin, hence 640 × 640 around 320,320.
        // Sponsor has no file and gives no layer.
        QCOMPARE(describe(scan.scenes[1].items),
                 QStringList({background, webcam, frame, "Intro: video intro.webm looping at 320,320 size 640×640"}));
        // Badge turns about its top left corner at 100,100. Its centre lies 100,50 from there; a
        // quarter turn clockwise makes that -50,100, so the centre moves to 50,200 while the size
        // stays unrotated. The colour of Tint is 0x80FF0000 with alpha in the top byte, then blue,
        // green and red: full blue at 128 / 255 = 0.501961.
        QCOMPARE(describe(scan.scenes[2].items),
                 QStringList({background, "Tint: colour 0 0 1 0.501961 at 1920,1960 size 3840×200",
                              "Badge: image badge.png at 50,200 size 200×100 turned 90", webcam, frame}));
        // The centre follows from the text box: 100 + 300 and 1800 + 100. Mic is audio and Game a
        // capture, so neither becomes a layer.
        QCOMPARE(describe(scan.scenes[3].items),
                 QStringList({background, webcam, frame, "Chat: text “Chat with us” at 400,1900 size 600×200"}));
        QCOMPARE(describe(scan.scenes[4].items), QStringList({background, webcam + " hidden", frame + " hidden"}));
        // Bounds type 2 fits the picture inside the box and keeps its proportions. The 400 × 200
        // logo in a 600 × 600 box grows by the smaller factor, 1.5, to 600 × 300. Bounds alignment
        // 0 centres it in the box, which starts at 100,100, so the centre is 400,400.
        QCOMPARE(describe(scan.scenes[5].items), QStringList{"Logo: image logo.png at 400,400 size 600×300"});

        // The installed face stays; the missing one is noted.
        const auto *titleText = std::get_if<PackItem::Text>(&scan.scenes[0].items[3].kind);
        // Index 3 is the title, after the background and the two layers of the group. get_if gives
        // null for another kind of layer, and QVERIFY then leaves the test before the pointer is
        // used. The face compared next has to be installed on the machine that runs the test.
        QVERIFY(titleText);
        QCOMPARE(titleText->content.style.fontFamily, QStringLiteral("DejaVu Sans"));
        QCOMPARE(titleText->content.style.fontSize, 96.0);
        QCOMPARE(scan.canvas, QSizeF(3840, 2160));
        // The counts run over all scenes: Background with its filter is used in five, and the web
        // page is used twice. One of those uses is in "Empty", so a scene that is dropped still
        // adds to the notes. Mic is not mentioned.
        QCOMPARE(scan.notes,
                 QStringList({"5 × filter(s) ignored (OBS effects like chroma key or masks)",
                              "1 × screen or game capture(s) – not needed on a webcam",
                              "1 × slideshow(s) imported as their first picture",
                              "2 × web page source(s) such as alerts or chat – these need a live web page, so "
                              "they're left out",
                              "Files not found in the pack: sponsor.png",
                              "Fonts not installed (using the system font): Comic Neue Fancy"}));
    }

    void collections_data()
    {
        // The column names and types must match the QFETCH calls in collections(). The expected
        // list holds "# " and a name for each scene, followed by its layers, then "note: " lines,
        // or a single "error: " line when the collection is refused.
        QTest::addColumn<QByteArray>("collection");
        QTest::addColumn<QStringList>("expected");

        const QString noScenes = "error: No scenes with images, videos or text were found in “scenes.json”.";
        const QString notOne = "error: “scenes.json” isn't an OBS scene collection.";
        // The picture is 200 × 100, so an item at the origin with the default top left anchor has
        // its centre at 100,50. Many rows below use this line as it stands.
        const QString pic = "Pic: image pic.png at 100,50 size 200×100";
        const QJsonObject picSource = obs::image("Pic", "pic.png");
        // Builds a collection with a single scene "Main" and the Pic source already in it. Extra
        // sources go in "more", which is copied, so the caller's array is left unchanged.
        const auto oneScene = [&](const QJsonArray &items, const QJsonArray &more = {}) {
            QJsonArray sources = more;
            sources.prepend(picSource);
            sources.append(obs::scene("Main", items));
            return jsonBytes(obs::collection(sources, {"Main"}));
        };

        // Refusals.
        QTest::newRow("top level is a list") << QByteArray("[]") << QStringList{notOne};
        QTest::newRow("no sources") << QByteArray(R"({"scene_order":[]})") << QStringList{notOne};
        QTest::newRow("sources not a list") << QByteArray(R"({"sources":{}})") << QStringList{notOne};
        QTest::newRow("a source that is no object") << QByteArray(R"({"sources":[1]})") << QStringList{notOne};
        QTest::newRow("invalid JSON") << QByteArray(R"({"sources":[)") << QStringList{notOne};
        // The brackets are nested very deeply and never closed. The reader has to refuse them as
        // it does other broken JSON, without running out of stack.
        QTest::newRow("10,000 nested brackets")
            << QByteArray(R"({"sources":)") + QByteArray(10'000, '[') << QStringList{notOne};
        // This collection is well formed, so the refusal comes after reading: the one item is a
        // web page, which leaves the scene without layers.
        QTest::newRow("only browser sources")
            << oneScene({obs::item("Alerts")}, {obs::source("Alerts", "browser_source")}) << QStringList{noScenes};
        // An empty list of sources is still a valid collection, unlike a missing one, so the
        // message says that there are no scenes instead of doubting the format.
        QTest::newRow("no scenes at all") << QByteArray(R"({"sources":[]})") << QStringList{noScenes};

        // Scene order and look-up.
        QTest::newRow("scene order first, then scenes only in the sources")
            << jsonBytes(obs::collection({picSource, obs::scene("B", {obs::item("Pic")}),
                                          obs::scene("A", {obs::item("Pic")}), obs::scene("C", {obs::item("Pic")})},
                                         {"C", "A"}))
            << QStringList{"# C", pic, "# A", pic, "# B", pic};
        // "Gone" matches no source and "Pic" is a picture, not a scene. Both entries of the order
        // are passed over without a note.
        QTest::newRow("a name listed twice is two scenes")
            << jsonBytes(obs::collection({picSource, obs::scene("A", {obs::item("Pic")})}, {"A", "A", "Gone", "Pic"}))
            << QStringList{"# A", pic, "# A", pic};
        QTest::newRow("a uuid that is not there, a name that is")
            << oneScene({QJsonObject{{"name", "Pic"}, {"source_uuid", "gone"}}}) << QStringList{"# Main", pic};
        // The two ways of finding a source disagree here: the name points to logo.png, the uuid to
        // pic.png. The file must follow the uuid while the layer keeps the name "Logo".
        QTest::newRow("the uuid wins over the name, the item's name is the layer's")
            << oneScene({QJsonObject{{"name", "Logo"}, {"source_uuid", "u-Pic"}}}, {obs::image("Logo", "logo.png")})
            << QStringList{"# Main", "Logo: image pic.png at 100,50 size 200×100"};
        QTest::newRow("an item without a source is left out without a note")
            << oneScene({obs::item("Pic"), QJsonObject{{"source_uuid", "gone"}}, QJsonObject{}})
            << QStringList{"# Main", pic};
        QTest::newRow("a source without a name is called after the item, else Layer")
            << oneScene({QJsonObject{{"source_uuid", "u-Anon"}}},
                        {QJsonObject{{"uuid", "u-Anon"}, {"id", "color_source"}, {"settings", QJsonObject{}}}})
            << QStringList{"# Main", "Layer: colour 1 1 1 1 at 200,200 size 400×400"};

        // Nesting.
        const auto chain = [&](int depth) {
            // Makes groups G1 to G<depth>, each holding the next one, with the picture in the
            // innermost. chain(2) gives G1 with G2 inside and G2 with Pic inside.
            QJsonArray groups;
            for (int level = 1; level <= depth; ++level) {
                const QJsonArray items{level == depth ? obs::item("Pic") : obs::item(QString("G%1").arg(level + 1))};
                groups.append(obs::group(QString("G%1").arg(level), items));
            }
            // The marker lies directly in the scene. Without it, a chain that is too deep would
            // leave the scene empty and give an error instead of showing that just the picture was
            // cut off.
            return jsonBytes(
                obs::collection({picSource, obs::source("Marker", "color_source", {{"width", 10}, {"height", 10}}),
                                 obs::scene("Main", {obs::item("Marker"), obs::item("G1")})},
                                {"Main"}, groups));
        };
        const QString marker = "Marker: colour 1 1 1 1 at 5,5 size 10×10";
        QTest::newRow("a group 7 levels deep") << chain(7) << QStringList{"# Main", marker, pic};
        // One level more than the row before. What lies beyond the limit is dropped without a
        // note, while the rest of the scene stays.
        QTest::newRow("a group 8 levels deep") << chain(8) << QStringList{"# Main", marker};
        // The item says it is visible, but a hidden parent wins. It still gets its place from the
        // group: 100 + 100 and 50.
        QTest::newRow("a hidden group hides its visible items")
            << jsonBytes(obs::collection(
                   {picSource, obs::scene("Main", {obs::item("G", {{"visible", false}, {"pos", xy(100, 0)}})})},
                   {"Main"}, {obs::group("G", {obs::item("Pic", {{"visible", true}})})}))
            << QStringList{"# Main", "Pic: image pic.png at 200,50 size 200×100 hidden"};
        QTest::newRow("visible 0 hides an item as false does")
            << oneScene({obs::item("Pic", {{"visible", 0}})}) << QStringList{"# Main", pic + " hidden"};
        // The scene itself plus seven nested copies give the picture eight times, in line with the
        // group rows: seven levels below the scene are opened, the eighth is not. Without a limit
        // this input would recurse forever.
        QTest::newRow("a scene that holds itself stops at the depth limit")
            << jsonBytes(
                   obs::collection({picSource, obs::scene("Main", {obs::item("Pic"), obs::item("Main")})}, {"Main"}))
            << (QStringList{"# Main"} + QStringList(8, pic));
        // The left crop takes the whole width of the group, so none of it is left to show. Its
        // picture goes with it, without a note, and just the one placed directly in the scene
        // remains.
        QTest::newRow("a group cropped to nothing is left out with its items") << jsonBytes(
            obs::collection({picSource, obs::scene("Main", {obs::item("Pic"), obs::item("G", {{"crop_left", 1920}})})},
                            {"Main"}, {obs::group("G", {obs::item("Pic")})})) << QStringList{"# Main", pic};

        // Source kinds.
        QTest::newRow("a blank text is left out, its missing face noted")
            << oneScene({obs::item("Pic"), obs::item("T")},
                        {obs::source("T", "text_gdiplus",
                                     {{"text", "  \n\t "}, {"font", QJsonObject{{"face", "Nope Sans"}}}})})
            << QStringList{"# Main", pic, "note: Fonts not installed (using the system font): Nope Sans"};
        // What the file holds decides the kind of layer, not the kind of source.
        QTest::newRow("a media source showing a PNG is a picture")
            << oneScene({obs::item("M")}, {obs::source("M", "ffmpeg_source", {{"local_file", "pic.png"}})})
            << QStringList{"# Main", "M: image pic.png at 100,50 size 200×100"};
        // A media source with an unreadable file is counted as a video that couldn't be read. The
        // same file in an image source is listed as not found, as a later row shows.
        QTest::newRow("a media source showing a broken PNG")
            << oneScene({obs::item("Pic"), obs::item("M")},
                        {obs::source("M", "ffmpeg_source", {{"local_file", "broken.png"}})})
            << QStringList{"# Main", pic, "note: 1 × video(s) Quorvel couldn't read"};
        // "looping" decides when it is there, even when it is false: B has loop true and looping
        // false, and does not loop. "loop" is the fallback that A uses.
        QTest::newRow("a media source's loop, else its looping")
            << oneScene({obs::item("A"), obs::item("B")},
                        {obs::source("A", "ffmpeg_source", {{"local_file", "clip.webm"}, {"loop", true}}),
                         obs::source("B", "ffmpeg_source",
                                     {{"local_file", "clip.webm"}, {"loop", true}, {"looping", false}})})
            << QStringList{"# Main", "A: video clip.webm looping at 32,32 size 64×64",
                           "B: video clip.webm at 32,32 size 64×64"};
        // "local_file" names a picture that exists, so the row would show it if the playlist did
        // not come first. The number 1 counts as true for "looping".
        QTest::newRow("a VLC source plays its first playlist entry") << oneScene(
            {obs::item("V")},
            {obs::source(
                "V", "vlc_source",
                {{"local_file", "pic.png"},
                 {"playlist", QJsonArray{QJsonObject{{"value", "clip.webm"}}, QJsonObject{{"value", "pic.png"}}}},
                 {"looping", 1}})}) << QStringList{"# Main", "V: video clip.webm looping at 32,32 size 64×64"};
        // Each version of the colour source has its own defaults, told by
        // "versioned_id" (older collections name the version in "id").
        const QString grey = number(0xD1 / 255.0);
        // One call of arg() replaces every %1, so the same grey fills red, green and blue. 0xD1 is
        // 209, and 209 / 255 goes through number() to be rounded like the reader's output.
        const QString greyFull = QString("C: colour %1 %1 %1 1 at 960,540 size 1920×1080").arg(grey);
        QTest::newRow("colour source version 1: a white 400 × 400 square")
            << oneScene({obs::item("C")}, {obs::source("C", "color_source", {}, {{"versioned_id", "color_source"}})})
            << QStringList{"# Main", "C: colour 1 1 1 1 at 200,200 size 400×400"};
        QTest::newRow("colour source version 2: white, 1920 × 1080")
            << oneScene({obs::item("C")}, {obs::source("C", "color_source", {}, {{"versioned_id", "color_source_v2"}})})
            << QStringList{"# Main", "C: colour 1 1 1 1 at 960,540 size 1920×1080"};
        QTest::newRow("colour source version 3: light grey")
            << oneScene({obs::item("C")}, {obs::source("C", "color_source", {}, {{"versioned_id", "color_source_v3"}})})
            << QStringList{"# Main", greyFull};
        QTest::newRow("a version named in the id")
            << oneScene({obs::item("C")}, {obs::source("C", "color_source_v3")}) << QStringList{"# Main", greyFull};
        // Settings that are given replace the defaults of version 3. The colour is 0xFF0000FF: the
        // lowest byte is red and the top byte alpha, which gives 1 0 0 1.
        QTest::newRow("a colour source's own size and colour")
            << oneScene({obs::item("C")},
                        {obs::source("C", "color_source", {{"width", 10}, {"height", 20}, {"color", 4278190335.0}},
                                     {{"versioned_id", "color_source_v3"}})})
            << QStringList{"# Main", "C: colour 1 0 0 1 at 5,10 size 10×20"};
        // Camera sources have a different id on each platform, and all of them must give the same
        // layer. The size comes from the "resolution" text.
        for (const char *camera : {"v4l2_input", "pipewire-camera-source", "dshow_input", "av_capture_input"}) {
            QTest::addRow("a %s camera", camera)
                << oneScene({obs::item("Cam")}, {obs::source("Cam", camera, {{"resolution", "640x480"}})})
                << QStringList{"# Main", "Cam: camera at 320,240 size 640×480"};
        }
        // Just the first picture is tried. The second one exists but does not step in, and no
        // slideshow note appears because nothing was imported. The path has a backslash, and the
        // note must still show the bare file name.
        QTest::newRow("a slideshow whose first picture is missing")
            << oneScene({obs::item("Pic"), obs::item("S")},
                        {obs::source("S", "slideshow_v2",
                                     {{"files",
                                       QJsonArray{QJsonObject{{"value", "slides\\nowhere.png"}},
                                                  QJsonObject{{"value", "pic.png"}}}}})})
            << QStringList{"# Main", pic, "note: Files not found in the pack: nowhere.png"};
        QTest::newRow("a picture that does not read is missing")
            << oneScene({obs::item("Pic"), obs::item("B")}, {obs::image("B", "broken.png")})
            << QStringList{"# Main", pic, "note: Files not found in the pack: broken.png"};
        // The two paths differ, but the note lists bare file names, so they count as one entry.
        QTest::newRow("two items with the same missing file list it once")
            << oneScene({obs::item("Pic"), obs::item("A"), obs::item("B")},
                        {obs::image("A", "gone/x.png"), obs::image("B", "C:\\other\\x.png")})
            << QStringList{"# Main", pic, "note: Files not found in the pack: x.png"};
        QTest::newRow("audio is left out quietly, other kinds are noted by kind")
            << oneScene({obs::item("Pic"), obs::item("Mic"), obs::item("F"), obs::item("G"), obs::item("H")},
                        {obs::source("Mic", "pulse_input_capture"), obs::source("F", "fancy_source"),
                         obs::source("G", "fancy_source"), obs::source("H", "xshm_input")})
            << QStringList{"# Main", pic, "note: 1 × screen or game capture(s) – not needed on a webcam",
                           "note: 2 × unsupported source(s) (fancy_source)"};

        // Hardening.
        QTest::newRow("positions and angles that are no numbers take their defaults")
            << oneScene({obs::item("Pic", {{"pos", QJsonObject{{"x", "nan"}, {"y", "inf"}}}, {"rot", "nan"}})})
            << QStringList{"# Main", pic};
        // 501 × 200 is 100,200 pixels, just over the limit. The height stays normal, so one side
        // that is too long is enough to drop the item.
        QTest::newRow("an item larger than 100,000 pack pixels is left out")
            << oneScene({obs::item("Pic"), obs::item("Pic", {{"scale", xy(501, 1)}})})
            << QStringList{"# Main", pic,
                           "note: 1 × item(s) left out because of an impossible size, position or rotation"};
        // Each number in the JSON is finite. The overflow comes when the group's scale is
        // multiplied by the position of the item inside it, so the check has to be made on the
        // combined result, not on the values as read.
        QTest::newRow("an item placed at infinity is left out")
            << jsonBytes(obs::collection(
                   {picSource,
                    obs::scene("Main",
                               {obs::item("Pic"), obs::item("G", {{"pos", xy(1e308, 0)}, {"scale", xy(1e308, 1)}})})},
                   {"Main"}, {obs::group("G", {obs::item("Pic", {{"pos", xy(1e308, 0)}})})}))
            << QStringList{"# Main", pic,
                           "note: 1 × item(s) left out because of an impossible size, position or rotation"};
        // The path is absolute and exists on Linux. It must be reduced to the name "mem" and
        // looked for in the pack, where there is no such file.
        QTest::newRow("an absolute path into /proc is never opened")
            << oneScene({obs::item("Pic"), obs::item("M")}, {obs::image("M", "/proc/self/mem")})
            << QStringList{"# Main", pic, "note: Files not found in the pack: mem"};
        QTest::newRow("a scale of 0 is left out with a note")
            << oneScene({obs::item("Pic"), obs::item("Pic", {{"scale", xy(0, 1)}})})
            << QStringList{"# Main", pic,
                           "note: 1 × item(s) left out because of an impossible size, position or rotation"};

        // What OBS itself does.
        QTest::newRow("a group's backup copies in its scene are skipped")
            << jsonBytes(obs::collection(
                   {picSource,
                    obs::scene("Main",
                               {obs::item("G", {{"pos", xy(100, 0)}}),
                                obs::item("Pic", {{"group_item_backup", true}, {"pos", xy(100, 0)}}),
                                obs::item("Pic", {{"group_item_backup", false}, {"pos", xy(0, 500)}})})},
                   {"Main"}, {obs::group("G", {obs::item("Pic")}, 200, 100)}))
            << QStringList{"# Main", "Pic: image pic.png at 200,50 size 200×100",
                           "Pic: image pic.png at 100,550 size 200×100"};
        // A mirrored item grows to the other side of its anchor: from 600 leftwards to 400, so the
        // centre is 500. Alignment adds 1 for left, 2 for right, 4 for top and 8 for bottom, so 10
        // is bottom right. Flipping both axes equals a turn by 180, which can be shown exactly;
        // that item is left out of the note, hence 3 and not 4.
        QTest::newRow("mirrored items land where OBS draws them, noted once")
            << jsonBytes(obs::collection(
                   {picSource,
                    obs::scene("A",
                               {obs::item("Pic", {{"pos", xy(600, 0)}, {"scale", xy(-1, 1)}}),
                                obs::item("Pic", {{"pos", xy(600, 0)}, {"scale", xy(-1, -1)}, {"align", 10}})}),
                    obs::scene("B",
                               {obs::item("Pic", {{"pos", xy(600, 300)}, {"scale", xy(1, -1)}, {"align", 9}}),
                                obs::item("Pic", {{"pos", xy(600, 600)}, {"scale", xy(-1, 1)}, {"align", 0}})})},
                   {"A", "B"}))
            << QStringList{"# A",
                           "Pic: image pic.png at 500,50 size 200×100",
                           "Pic: image pic.png at 700,50 size 200×100 turned 180",
                           "# B",
                           "Pic: image pic.png at 700,350 size 200×100",
                           "Pic: image pic.png at 600,600 size 200×100",
                           "note: 3 mirrored item(s) shown unmirrored"};
        // The line break and the tab become spaces, and the direction characters vanish. The scene
        // order holds the same raw name, so the scene must still be found by it.
        QTest::newRow("names lose their control characters and direction overrides") << jsonBytes(obs::collection(
            {picSource, obs::scene("Live\n\u202Eevil", {obs::item("Pic", {{"name", "Lo\tgo\u2067"}})})},
            {"Live\n\u202Eevil"})) << QStringList{"# Live evil", "Lo go: image pic.png at 100,50 size 200×100"};
        // Here "sources" is an object, which on its own is refused as no OBS collection. The
        // format therefore has to be recognised before that check, or the user would miss the
        // advice on what to export.
        QTest::newRow("a Streamlabs Desktop scene collection")
            << QByteArray(R"({"nodeType":"RootNode","schemaVersion":1,"sources":{"schemaVersion":4,"items":[]},
                             "scenes":{"schemaVersion":1,"items":[{"id":"s","name":"Live","sceneItems":{}}]}})")
            << QStringList{"error: This is a Streamlabs Desktop scene collection. Quorvel imports Streamlabs .overlay "
                           "files; export the theme as an overlay file first."};
        {
            // Twenty kinds of source and twenty fonts that are not there: the
            // first eight of each, then how many more.
            QJsonArray items{obs::item("Pic")};
            // The numbers are padded to two digits, so the names sort in the order they are added.
            // The text items are hidden, which shows that missing fonts are noted for hidden
            // layers too.
            QJsonArray more;
            for (int i = 0; i < 20; ++i) {
                const QString n = QString::number(i).rightJustified(2, u'0');
                more << obs::source("K" + n, "kind_" + n)
                     << obs::source("T" + n, "text_gdiplus",
                                    {{"text", "x"}, {"font", QJsonObject{{"face", "No Face " + n}}}});
                items << obs::item("K" + n) << obs::item("T" + n, {{"visible", false}});
            }
            // An unknown face is measured in the system font.
            const QSizeF x = textSize({{"text", "x"}}, "text_gdiplus");
            QStringList expected{"# Main", pic};
            QStringList kinds, faces;
            for (int i = 0; i < 20; ++i) {
                const QString n = QString::number(i).rightJustified(2, u'0');
                // The items sit at the origin with the default anchor, so each centre is half the
                // measured size. All twenty texts stay as layers; the cap applies to the notes
                // alone.
                expected << QString("T%1: text “x” at %2,%3 size %4×%5 hidden")
                                .arg(n, number(x.width() / 2), number(x.height() / 2), number(x.width()),
                                     number(x.height()));
                if (i < 8) {
                    kinds << "note: 1 × unsupported source(s) (kind_" + n + ")";
                    faces << "No Face " + n;
                }
            }
            // The two lists are shortened in different ways: unsupported kinds get a note each and
            // then one line for the rest, whereas fonts share a single note that ends with how
            // many more there are. 20 - 8 leaves 12 in both.
            expected += kinds;
            expected << "note: and 12 more unsupported source(s) of other kinds"
                     << "note: Fonts not installed (using the system font): " + faces.join(", ") + " and 12 more";
            QTest::newRow("many kinds and fonts left out: the first eight, then how many more")
                << oneScene(items, more) << expected;
        }
        // The only scene belongs to another canvas whose size is not given, so it is left out.
        // With no scene remaining there is no result to carry the note, and its text is added to
        // the error after "Left out:".
        QTest::newRow("nothing but a second canvas that cannot be told")
            << jsonBytes(obs::collection(
                   {picSource,
                    with(obs::scene("Far", {obs::item("Pic", {{"pos", xy(5000, 5000)}})}), {{"canvas_uuid", "v-3"}})},
                   {}))
            << QStringList{"error: No scenes with images, videos or text were found in “scenes.json”. Left out: 1 × "
                           "scene(s) of a second canvas left out – the collection doesn't say how large that canvas "
                           "is."};
        QTest::newRow("a path climbing out of the pack is looked up by name only")
            << oneScene({obs::item("Pic"), obs::item("S")}, {obs::image("S", "../secret.png")})
            << QStringList{"# Main", pic, "note: Files not found in the pack: secret.png"};
    }

    void collections()
    {
        QFETCH(QByteArray, collection);
        QFETCH(QStringList, expected);
        // The whole list is compared, so a note or layer that is not expected fails the row just
        // as a missing one does.
        QCOMPARE(read(collection), expected);
    }
};

// Measuring text needs a GUI application object, which QTEST_MAIN creates when the test is built
// with Qt's GUI or widgets module.
QTEST_MAIN(TestOBSReader)
#include "tst_obsreader.moc"
