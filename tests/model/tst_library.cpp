/*
 * Checks the built-in template library and how it is merged into a user's saved templates.
 * LibraryEntry::all() lists the rows, a row's build() makes a new template, and
 * LibraryEntry::merge() uses the stored version number to decide which saved templates become
 * library ones and which rows are appended. Since builds carry fresh random ids, the helpers blank
 * the ids before two templates are compared by value. The merge table depends on the order and
 * number of the library rows, so changing the list means going through that table too.
 */
#include "Quorvel/model/LibraryEntry.h"
#include "Quorvel/model/LibraryRecipes.h"
#include "Quorvel/model/StarterPictures.h"

#include <QtTest>

#include <set>

using namespace quorvel;

namespace {

// Every fill of a layer, in a fixed order: a shape's fill; the text style's
// fill, then the box fill, of text, ticker and clock layers.
QList<Fill *> fillsOf(Layer &layer)
{
    // The pointers lead into the given layer, so a caller can change its fills through them, as
    // withoutIds() does. They hold only while the layer lives and its content is not replaced.
    QList<Fill *> fills;
    std::visit(
        [&](auto &content) {
            using T = std::decay_t<decltype(content)>;
            // The lambda is compiled once for each content type, so the choice has to be made with
            // if constexpr: a type without these members would not compile otherwise. Content that
            // matches neither branch gives an empty list.
            if constexpr (std::is_same_v<T, ShapeContent>) {
                fills << &content.fill;
            } else if constexpr (
                std::is_same_v<T, TextContent> || std::is_same_v<T, TickerContent> || std::is_same_v<T, ClockContent>) {
                fills << &content.style.fill << &content.background.fill;
            }
        },
        layer.content);
    return fills;
}

QList<Fill> fillsOf(const Template &t)
{
    QList<Fill> fills;
    // The pointer version needs a layer it may change, so it works on a copy. The fills are then
    // copied out by value, and nothing points into the copy after the return.
    Template copy = t;
    for (Layer &layer : copy.layers) {
        for (Fill *fill : fillsOf(layer))
            fills << *fill;
    }
    return fills;
}

// The template with every identifier blanked, to compare what is left.
Template withoutIds(Template t)
{
    // The template comes in by value, so the caller's stays as it was. Blanked are the ids of the
    // template, its layers and its gradient stops; libraryID is left alone and still counts in
    // comparisons. A new kind of random id would have to be blanked here too, or two builds would
    // no longer compare equal.
    t.id = QUuid();
    for (Layer &layer : t.layers) {
        layer.id = QUuid();
        for (Fill *fill : fillsOf(layer)) {
            for (GradientStop &stop : fill->stops)
                stop.id = QUuid();
        }
    }
    return t;
}

// Recipes use these two fills as they are, so their stops keep the same ids from build to build.
// The check for fresh ids has to leave them out.
bool isSharedConstant(const Fill &fill)
{
    return fill == Fill::none() || fill == goldGradient();
}

// The reference points into the list given by LibraryEntry::all(), so that list has to outlive the
// call.
const LibraryEntry &entry(const QString &id)
{
    for (const LibraryEntry &row : LibraryEntry::all()) {
        if (row.id == id)
            return row;
    }
    // Ends the whole test program, so a misspelt id in a table does not show up as one failed row.
    // It also means that no return value is needed here.
    qFatal("no library row %s", qPrintable(id));
}

// A template the user made: its own layer, shortcut, folder, background and
// transition, so an adoption shows and what must stay can be checked.
Template userTemplate(const QString &name, const std::optional<QString> &libraryID)
{
    Template t(name);
    TextContent text;
    text.text = QStringLiteral("mine: ") + name;
    t.layers = {Layer(QStringLiteral("Mine"), text, LayerFrame{10, 20, 300, 40})};
    t.hotkey = Hotkey{18, 0x100, QStringLiteral("⌘1")};
    t.folder = QStringLiteral("Work");
    t.background = TemplateBackground{};
    // Differs from the 0.4, 0.6 and 0.8 the recipes use, so a transition taken over from a recipe
    // can be seen.
    t.transitionDuration = 1.5;
    t.libraryID = libraryID;
    return t;
}

// "Name" or "Name|library-id" per template.
QList<Template> templatesFrom(const QStringList &rows)
{
    QList<Template> list;
    for (const QString &row : rows) {
        const QStringList parts = row.split(QLatin1Char('|'));
        // "Lower Third|lower-third" gives a template marked with that id, while "Easter" leaves
        // libraryID unset, which is not the same as an empty string. Names are not trimmed, and
        // the row with "Lower Third " relies on that.
        list << userTemplate(parts.at(0),
                             parts.size() > 1 ? std::optional<QString>(parts.at(1)) : std::optional<QString>());
    }
    return list;
}

// Rows count from 1 and both ends are included: rowIDs(5, 15) reads indexes 4 to 14 and gives
// eleven ids.
QStringList rowIDs(int fromRow, int toRow)
{
    QStringList ids;
    for (int i = fromRow; i <= toRow; ++i)
        ids << LibraryEntry::all().at(i - 1).id;
    return ids;
}

// Compares value by value with ==, without any tolerance; lists of different length are unequal.
bool exactlyEqual(const QList<double> &a, const QList<double> &b)
{
    return a == b;
}

} // namespace

// Qt Test pairs a slot with its table by name, so a slot and its _data slot have to be renamed
// together. The class keeps no members: each test builds the templates it needs.
class TestLibrary : public QObject {
    Q_OBJECT
private slots:
    void merge_data();
    void merge();
    void buildsDifferOnlyInFreshIds_data();
    void buildsDifferOnlyInFreshIds();
    void recipeStructure_data();
    void recipeStructure();
    void birthdayGradientStopsAtThirds();
    void goldGradientIsSharedAcrossBuilds();
    void frostBannerAndGreetingShareFrame();
    void seasonalPicturesCoverTheCanvas();
    void samplesAreBuiltAfresh();
};

// The expected ids fix the number and order of the output as well: the user's templates first, in
// their old order, then the appended rows. The stored setting is text so that a missing one can be
// told from 0.
void TestLibrary::merge_data()
{
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<QString>("stored"); // "absent" or a number
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expectedLibraryIDs"); // per output template, "" for none
    QTest::addColumn<bool>("mustSave");

    const QStringList all = rowIDs(1, 15);
    const QStringList newer = rowIDs(5, 15);
    const QStringList oldFile{QStringLiteral("Lower Third"), QStringLiteral("Birthday"), QStringLiteral("My Show")};
    // Only "Lower Third" is among the first rows and gets adopted. The other two stay unmarked and
    // rows 5 to 15 follow, so 3 + 11 = 14 templates come out.
    const QStringList oldFileAdopted = QStringList{QStringLiteral("lower-third"), QString(), QString()} + newer;

    // Without a file the stored number makes no difference: absent, 3 or 7, the whole library is
    // written.
    QTest::newRow("no file, setting absent") << false << "absent" << QStringList() << all << true;
    QTest::newRow("no file, setting 3") << false << "3" << QStringList() << all << true;
    QTest::newRow("no file, setting 7") << false << "7" << QStringList() << all << true;

    // Only rows of version 1 existed then: a "Birthday" is the user's own.
    QTest::newRow("file, setting absent") << true << "absent" << oldFile << oldFileAdopted << true;
    // Zero and negative numbers are treated like 1, and so is an absent setting when no template
    // in the list is marked.
    QTest::newRow("file, setting 0") << true << "0" << oldFile << oldFileAdopted << true;
    QTest::newRow("file, setting negative") << true << "-5" << oldFile << oldFileAdopted << true;
    QTest::newRow("file, setting 1") << true << "1" << oldFile << oldFileAdopted << true;

    // At setting 2 the later rows already counted as known, so "Birthday" is adopted too and
    // nothing is appended.
    QTest::newRow("file, setting 2") << true << "2" << oldFile
                                     << QStringList{QStringLiteral("lower-third"), QStringLiteral("birthday"),
                                                    QString()}
                                     << true;
    // The marked template is left exactly as it is, while "Easter" is adopted by its name.
    QTest::newRow("file, setting 2, already marked")
        << true << "2" << QStringList{QStringLiteral("Lower Third|lower-third"), QStringLiteral("Easter")}
        << QStringList{QStringLiteral("lower-third"), QStringLiteral("easter")} << true;
    // From 3 on the list stays untouched and needs no saving, even where a name equals that of a
    // library row.
    QTest::newRow("file, setting 3") << true << "3" << oldFile << QStringList{QString(), QString(), QString()} << false;
    QTest::newRow("file, setting above 3")
        << true << "7" << oldFile << QStringList{QString(), QString(), QString()} << false;
    // Library templates the user deleted must not come back.
    QTest::newRow("setting 3, every library template deleted")
        << true << "3" << QStringList{QStringLiteral("My Show")} << QStringList{QString()} << false;

    // Both copies are adopted, so one library id can occur twice in the result. The output has 2 +
    // 11 = 13 templates.
    QTest::newRow("two same-named templates")
        << true << "1" << QStringList{QStringLiteral("News Ticker"), QStringLiteral("News Ticker")}
        << QStringList{QStringLiteral("news-ticker"), QStringLiteral("news-ticker")} + newer << true;
    // A different case or a trailing space prevents adoption. The "lower-third" row is not
    // appended either, since the setting says the user already had it.
    QTest::newRow("names must match exactly")
        << true << "1" << QStringList{QStringLiteral("lower third"), QStringLiteral("Lower Third ")}
        << QStringList{QString(), QString()} + newer << true;

    // The setting was lost after an earlier merge: the library templates in
    // the list show it; the user's same-named copies stay theirs and no row
    // comes twice.
    QTest::newRow("setting lost after a merge")
        << true << "absent"
        << QStringList{QStringLiteral("Lower Third|lower-third"), QStringLiteral("Name Tag|name-tag"),
                       QStringLiteral("Lower Third"), QStringLiteral("Birthday")}
        << QStringList{QStringLiteral("lower-third"), QStringLiteral("name-tag"), QString(), QString()} << true;
    // The one marked template comes from the first rows, so the list counts as version 1. The
    // unmarked "Easter" stays the user's own, and the library's row of that name is appended
    // beside it.
    QTest::newRow("setting lost, only first rows in the list")
        << true << "absent" << QStringList{QStringLiteral("News Ticker|news-ticker"), QStringLiteral("Easter")}
        << QStringList{QStringLiteral("news-ticker"), QString()} + newer << true;
}

// Runs one merge and then sorts each output template into one of three cases: untouched, adopted
// or appended. Which case applies follows from its position and from whether its library id
// changed.
void TestLibrary::merge()
{
    QFETCH(bool, hasFile);
    QFETCH(QString, stored);
    QFETCH(QStringList, input);
    QFETCH(QStringList, expectedLibraryIDs);
    QFETCH(bool, mustSave);

    const QList<Template> before = templatesFrom(input);
    const std::optional<int> storedVersion
        = stored == QLatin1String("absent") ? std::optional<int>() : std::optional<int>(stored.toInt());
    // No file is passed as an empty optional, which merge() can tell from a file with an empty
    // list.
    const LibraryEntry::MergeResult result
        = LibraryEntry::merge(hasFile ? std::optional<QList<Template>>(before) : std::nullopt, storedVersion);

    QCOMPARE(result.mustSave, mustSave);
    // The size is checked first, so reading the expected ids by index below stays in range.
    QCOMPARE(result.templates.size(), expectedLibraryIDs.size());
    for (qsizetype i = 0; i < result.templates.size(); ++i) {
        const Template &after = result.templates.at(i);
        const QString expected = expectedLibraryIDs.at(i);
        QCOMPARE(after.libraryID.value_or(QString()), expected);
        // Positions below the input's size hold the user's templates; what comes after them was
        // appended.
        if (i < before.size()) {
            const Template &original = before.at(i);
            // An unchanged library id, set or unset, means the template was not adopted. It then
            // has to be equal in full, with its layers and ids.
            if (original.libraryID == after.libraryID) {
                QCOMPARE(after, original);
                continue;
            }
            // Adopted: the recipe's layers and transition, the rest kept.
            const Template built = entry(expected).build();
            // Both sides are blanked because the adopted layers and this new build each have ids
            // of their own.
            QCOMPARE(withoutIds(after).layers, withoutIds(built).layers);
            QCOMPARE(after.transitionDuration, built.transitionDuration);
            // Adoption replaces the content but not the identity: the id, name, shortcut, folder
            // and background stay the user's.
            QCOMPARE(after.id, original.id);
            QCOMPARE(after.name, original.name);
            QCOMPARE(after.hotkey, original.hotkey);
            QCOMPARE(after.folder, original.folder);
            QCOMPARE(after.background, original.background);
        } else {
            const LibraryEntry &row = entry(expected);
            Template built = row.build();
            // build() leaves libraryID unset and merge() marks what it appends, so the mark is
            // added here before comparing.
            built.libraryID = row.id;
            QCOMPARE(withoutIds(after), withoutIds(built));
        }
    }
}

void TestLibrary::buildsDifferOnlyInFreshIds_data()
{
    QTest::addColumn<QString>("rowID");
    // Takes the rows from the library itself, so a new recipe is covered without a change here.
    for (const LibraryEntry &row : LibraryEntry::all())
        QTest::newRow(qPrintable(row.id)) << row.id;
}

void TestLibrary::buildsDifferOnlyInFreshIds()
{
    QFETCH(QString, rowID);
    const LibraryEntry &row = entry(rowID);
    const Template a = row.build();
    const Template b = row.build();

    QCOMPARE(a.name, row.name);
    // A recipe has to leave the user's fields empty, and the library id as well, since marking is
    // up to merge().
    QVERIFY(!a.hotkey && !a.libraryID && !a.background && !a.folder);
    QVERIFY(!a.layers.isEmpty());

    QVERIFY(a.id != b.id);
    std::set<QUuid> layerIds;
    for (qsizetype i = 0; i < a.layers.size(); ++i) {
        QVERIFY(a.layers[i].id != b.layers[i].id);
        layerIds.insert(a.layers[i].id);
        layerIds.insert(b.layers[i].id);
    }
    // Catches repeats the pairwise check misses, such as two layers of one template with the same
    // id. Three layers in each build have to give six different ids.
    QCOMPARE(qsizetype(layerIds.size()), 2 * a.layers.size());

    const QList<Fill> fillsA = fillsOf(a);
    const QList<Fill> fillsB = fillsOf(b);
    QCOMPARE(fillsA.size(), fillsB.size());
    for (qsizetype i = 0; i < fillsA.size(); ++i) {
        // A shared fill has to be equal as it stands, stop ids included, so the check for fresh
        // ids is skipped.
        if (isSharedConstant(fillsA[i])) {
            QCOMPARE(fillsA[i], fillsB[i]);
            continue;
        }
        // Checked before the loop, which reads both stop lists by the same index. A fill without
        // stops passes through here and is covered by the comparison at the end.
        QCOMPARE(fillsA[i].stops.size(), fillsB[i].stops.size());
        for (qsizetype s = 0; s < fillsA[i].stops.size(); ++s)
            QVERIFY(fillsA[i].stops[s].id != fillsB[i].stops[s].id);
    }

    // Once the ids are blanked nothing else may differ, so a recipe cannot depend on the time or
    // on earlier builds.
    QCOMPARE(withoutIds(a), withoutIds(b));
}

// Each row describes one recipe by its id, transition, layer names, opacities, linear fill angles,
// picture ids and font families. The lists follow layer order, so moving a layer in a recipe can
// change several columns.
void TestLibrary::recipeStructure_data()
{
    QTest::addColumn<QString>("rowID");
    QTest::addColumn<double>("transition");
    QTest::addColumn<QStringList>("layerNames");
    QTest::addColumn<QList<double>>("opacities");
    QTest::addColumn<QList<double>>("linearAngles"); // every linear fill, layer order
    QTest::addColumn<QStringList>("assets");
    QTest::addColumn<QStringList>("families"); // text and clock layers

    using L = QStringList;
    using D = QList<double>;
    const QString sys = QStringLiteral("System");
    QTest::newRow("lower-third") << "lower-third" << 0.4 << L{"Bar", "Name", "Title"} << D{1, 1, 1} << D{0} << L{}
                                 << L{sys, sys};
    QTest::newRow("news-ticker") << "news-ticker" << 0.4 << L{"Ticker", "Live Badge", "Clock"} << D{1, 1, 1} << D{90}
                                 << L{} << L{sys, sys};
    // Neither layer has a linear fill, so the list of angles is empty; solid fills are not listed.
    QTest::newRow("time-date") << "time-date" << 0.4 << L{"Time", "Date"} << D{1, 1} << D{} << L{} << L{sys, sys};
    QTest::newRow("vignette") << "vignette" << 0.4 << L{"Vignette"} << D{1} << D{} << L{} << L{};
    QTest::newRow("logo-lower-third") << "logo-lower-third" << 0.4 << L{"Card", "Accent", "Logo", "Name", "Title"}
                                      << D{1, 1, 1, 1, 1} << D{90} << L{StarterPictures::logo} << L{sys, sys};
    QTest::newRow("logo-watermark") << "logo-watermark" << 0.4 << L{"Logo"} << D{0.8} << D{} << L{StarterPictures::logo}
                                    << L{};
    QTest::newRow("name-tag") << "name-tag" << 0.4 << L{"Name Tag"} << D{1} << D{} << L{} << L{sys};
    // Five layers but only three families, because the loop collects them from text and clock
    // layers and a ticker adds none.
    QTest::newRow("on-air") << "on-air" << 0.4 << L{"Show Bar", "Show Title", "Episode", "Ticker", "On Air"}
                            << D{1, 1, 1, 1, 1} << D{0, 90} << L{} << L{sys, sys, sys};
    QTest::newRow("be-right-back") << "be-right-back" << 0.6 << L{"Dim", "Headline", "Subtitle", "Clock"}
                                   << D{1, 1, 1, 1} << D{} << L{} << L{sys, sys, sys};
    QTest::newRow("christmas-lights") << "christmas-lights" << 0.8 << L{"Lights & Snow", "Greeting"} << D{1, 1} << D{90}
                                      << L{StarterPictures::christmasLights} << L{"Snell Roundhand"};
    QTest::newRow("christmas-frost") << "christmas-frost" << 0.8 << L{"Frost & Holly", "Banner", "Greeting"}
                                     << D{1, 1, 1} << D{90} << L{StarterPictures::christmasFrost} << L{"Georgia"};
    QTest::newRow("new-year") << "new-year" << 0.8 << L{"Fireworks", "Greeting", "Year"} << D{1, 1, 1} << D{90, 90}
                              << L{StarterPictures::newYear} << L{"Didot", "Didot"};
    QTest::newRow("easter") << "easter" << 0.4 << L{"Eggs & Grass", "Greeting"} << D{1, 1} << D{0}
                            << L{StarterPictures::easter} << L{"Chalkboard SE"};
    QTest::newRow("birthday") << "birthday" << 0.4 << L{"Balloons & Bunting", "Greeting"} << D{1, 1} << D{0}
                              << L{StarterPictures::birthday} << L{"Avenir Next"};
    QTest::newRow("halloween") << "halloween" << 0.4 << L{"Pumpkins & Bats", "Greeting"} << D{1, 1} << D{90}
                               << L{StarterPictures::halloween} << L{"Chalkduster"};
}

void TestLibrary::recipeStructure()
{
    QFETCH(QString, rowID);
    QFETCH(double, transition);
    QFETCH(QStringList, layerNames);
    QFETCH(QList<double>, opacities);
    QFETCH(QList<double>, linearAngles);
    QFETCH(QStringList, assets);
    QFETCH(QStringList, families);

    const Template t = entry(rowID).build();
    // Compared with ==, because QCOMPARE allows a small difference between doubles.
    QVERIFY(t.transitionDuration == transition);

    QStringList names;
    QList<double> layerOpacities;
    QStringList layerFamilies;
    for (const Layer &layer : t.layers) {
        names << layer.name;
        layerOpacities << layer.opacity;
        // Holds for all recipes: layers are unrotated and visible, and clocks, checked below, name
        // no time zone.
        QCOMPARE(layer.rotation, 0.0);
        QVERIFY(!layer.isHidden);
        if (const auto *text = std::get_if<TextContent>(&layer.content))
            layerFamilies << text->style.fontFamily;
        if (const auto *clock = std::get_if<ClockContent>(&layer.content)) {
            layerFamilies << clock->style.fontFamily;
            QVERIFY(!clock->timeZoneID);
        }
    }
    QCOMPARE(names, layerNames);
    QVERIFY(exactlyEqual(layerOpacities, opacities));
    QCOMPARE(layerFamilies, families);
    QCOMPARE(t.assetIDs(), assets);

    QList<double> angles;
    for (const Fill &fill : fillsOf(t)) {
        if (fill.kind == FillKind::linear) {
            angles << fill.angle;
            // The plain colour of a linear fill has to match its first stop. first() needs a list
            // that is not empty, so every linear fill in a recipe must have a stop.
            QCOMPARE(fill.color, fill.stops.first().color);
        }
    }
    QVERIFY2(exactlyEqual(angles, linearAngles), qPrintable(QStringLiteral("%1 angles").arg(angles.size())));
}

void TestLibrary::birthdayGradientStopsAtThirds()
{
    // Layer 1 is the greeting. std::get throws if that layer no longer holds text, so the order of
    // the layers matters here.
    const Template t = LibraryRecipes::birthday();
    const auto &text = std::get<TextContent>(t.layers.at(1).content);
    QList<double> locations;
    for (const GradientStop &stop : text.style.fill.stops)
        locations << stop.location;
    // The comparison is exact, so the recipe has to use the full value of 1.0 / 3.0; a rounded
    // 0.333 would fail.
    QVERIFY(exactlyEqual(locations, QList<double>{0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0}));
    QCOMPARE(text.style.fill.stops.at(1).color, (RGBA{255.0 / 255, 196.0 / 255, 60.0 / 255, 1}));
}

void TestLibrary::goldGradientIsSharedAcrossBuilds()
{
    const Template lights = LibraryRecipes::christmasLights();
    const Template year1 = LibraryRecipes::happyNewYear();
    const Template year2 = LibraryRecipes::happyNewYear();

    const Fill &gold = goldGradient();
    QCOMPARE(gold.kind, FillKind::linear);
    QCOMPARE(gold.angle, 90.0);
    QCOMPARE(gold.stops.size(), 3);
    QVERIFY(gold.stops.at(1).location == 0.5);
    QCOMPARE(gold.color, (RGBA{1.0, 243.0 / 255, 196.0 / 255, 1}));

    // The whole fill is compared with the constant, not just its colours, so a recipe that builds
    // a similar gradient of its own would not do.
    QCOMPARE(std::get<TextContent>(lights.layers.at(1).content).style.fill, gold);
    for (const Template *t : {&year1, &year2}) {
        QCOMPARE(std::get<TextContent>(t->layers.at(1).content).style.fill, gold);
        QCOMPARE(std::get<ClockContent>(t->layers.at(2).content).style.fill, gold);
    }
    // Sharing the fill must not mean sharing the layer: each build still gives its layers new ids.
    QVERIFY(year1.layers.at(1).id != year2.layers.at(1).id);
}

void TestLibrary::frostBannerAndGreetingShareFrame()
{
    const Template t = LibraryRecipes::frostyChristmas();
    QCOMPARE(t.layers.at(1).name, QStringLiteral("Banner"));
    QCOMPARE(t.layers.at(2).name, QStringLiteral("Greeting"));
    // The text lies exactly over its banner, so the two layers have to be moved and resized
    // together.
    QCOMPARE(t.layers.at(1).frame, t.layers.at(2).frame);
    const auto &greeting = std::get<TextContent>(t.layers.at(2).content);
    QVERIFY(greeting.style.italic);
    QCOMPARE(greeting.text, QStringLiteral("Season's Greetings"));
}

void TestLibrary::seasonalPicturesCoverTheCanvas()
{
    int seasonal = 0;
    for (const LibraryEntry &row : LibraryEntry::all()) {
        // The loop keeps the temporary template alive, because its range is bound to a member of
        // that object.
        for (const Layer &layer : row.build().layers) {
            const auto *image = std::get_if<ImageContent>(&layer.content);
            if (!image)
                continue;
            QVERIFY(StarterPictures::all().contains(image->assetID.value_or(QString())));
            QCOMPARE(image->cornerRadius, 0.0);
            // The logo has to sit in a square frame; every other picture has to be stretched over
            // the full 1920 by 1080 canvas.
            if (*image->assetID == StarterPictures::logo) {
                QCOMPARE(image->fit, ImageFit::fit);
                QCOMPARE(layer.frame.width, layer.frame.height);
            } else {
                ++seasonal;
                QCOMPARE(image->fit, ImageFit::stretch);
                QCOMPARE(layer.frame, (LayerFrame{0, 0, 1920, 1080}));
            }
        }
    }
    // Counts layers, not different pictures: a recipe that used a seasonal picture a second time
    // would make this fail.
    QCOMPARE(seasonal, StarterPictures::seasonal().size());
}

void TestLibrary::samplesAreBuiltAfresh()
{
    const QList<Template> first = Template::samples();
    const QList<Template> second = Template::samples();
    QCOMPARE(first.size(), second.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        // The samples follow the library's order from its first row. There may be fewer samples
        // than rows, but not more, since at() needs a valid index.
        QCOMPARE(first[i].name, LibraryEntry::all().at(i).name);
        QVERIFY(first[i].id != second[i].id);
        // Two calls must give new ids with the same content, so changing one list cannot reach the
        // other through an id in common.
        QCOMPARE(withoutIds(first[i]), withoutIds(second[i]));
    }
}

// Starts only a core application, without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
