/*
 * Builds ready-made templates from literal tables of layers, using the small builders in
 * RecipeParts.h. A table runs from back to front, because later layers are drawn on top; each row
 * gives a name, a frame as x, y, width and height, the fade-in, the fade delay, the content and
 * sometimes a shadow. LibraryEntry::all() points at these functions, and merge() runs them and
 * sets the library id. The template names equal the row names there, by which merge() recognises
 * saved templates without an id. Editing a table does not change saved templates that already
 * carry its id.
 */
#include "Quorvel/model/LibraryRecipes.h"

#include "Quorvel/model/RecipeParts.h"
#include "Quorvel/model/StarterPictures.h"

namespace quorvel {

using namespace recipe;

namespace {

const QString systemFont = QStringLiteral("System");
// Shared by the seasonal pictures and the dimming layer, which must reach all four edges of the
// canvas.
const LayerFrame fullCanvas{0, 0, 1920, 1080};

// White text fill. A lower alpha makes secondary lines recede, as white(0.75) does for the episode
// line and the subtitle.
Fill white(double alpha = 1)
{
    return Fill::solid(RGBA{1, 1, 1, alpha});
}

// Half-transparent black that separates a greeting from the busy picture behind it. The Halloween
// greeting uses a coloured shadow of its own instead.
ShadowStyle greetingShadow()
{
    return shadowOn(RGBA{0, 0, 0, 0.5}, 14, 0, 4);
}

} // namespace

const Fill &goldGradient()
{
    // Built on the first call and then kept, because Fill::linear would otherwise make new stop
    // ids for every layer that uses it.
    static const Fill value = Fill::linear({rgb255(255, 243, 196), rgb255(245, 197, 66), rgb255(200, 144, 30)}, 90);
    return value;
}

// The card spans x 80 to 940 and y 830 to 1000, and the other frames are placed by hand to lie
// inside it, so moving the card means moving them all. The logo ends at x 244, which leaves 26
// before the name at 270. Delays grow from 0 to 0.35, so the card starts first and the title last.
// Only the card has a shadow.
Template LibraryRecipes::logoLowerThird()
{
    return makeTemplate(
        QStringLiteral("Lower Third with Logo"), 0.4,
        {
            layer(QStringLiteral("Card"), {80, 830, 860, 170}, 0.5, 0,
                  shape(ShapeType::roundedRectangle, 22, Fill::solid(RGBA{1, 1, 1, 0.94})),
                  shadowOn(RGBA{0, 0, 0, 0.5}, 14, 0, 4)),
            layer(QStringLiteral("Accent"), {104, 862, 8, 106}, 0.5, 0.1,
                  shape(ShapeType::capsule, 0, Fill::linear({rgb255(255, 150, 60), rgb255(230, 60, 150)}, 90))),
            layer(QStringLiteral("Logo"), {134, 860, 110, 110}, 0.5, 0.15, image(StarterPictures::logo, ImageFit::fit)),
            layer(QStringLiteral("Name"), {270, 852, 640, 70}, 0.5, 0.25,
                  text(QStringLiteral("Rennick Tavish"),
                       textStyle(systemFont, 54, Weight::bold, TextAlign::left, Fill::solid(RGBA{0.1, 0.1, 0.14, 1})),
                       boxNone(), 0)),
            layer(QStringLiteral("Title"), {272, 920, 640, 46}, 0.5, 0.35,
                  text(QStringLiteral("Head of Product \u00B7 Tolvane Studio"),
                       textStyle(systemFont, 32, Weight::regular, TextAlign::left,
                                 Fill::solid(RGBA{0.35, 0.36, 0.42, 1})),
                       boxNone(), 0)),
        });
}

// A single logo in the top right corner: 1720 + 150 = 1870, which leaves 50 to the right edge,
// with 40 above.
Template LibraryRecipes::logoWatermark()
{
    Layer logo
        = layer(QStringLiteral("Logo"), {1720, 40, 150, 150}, 0.6, 0, image(StarterPictures::logo, ImageFit::fit));
    // Set afterwards because layer() takes no opacity and gives every layer 1.
    logo.opacity = 0.8;
    return makeTemplate(QStringLiteral("Logo Watermark"), 0.4, {logo});
}

// Text and background are one layer, so they move and fade together. The corner radius of 38 is
// half the height of 76, which rounds the ends into half circles. The tag ends at y 1042, 38 above
// the bottom edge.
Template LibraryRecipes::nameTag()
{
    return makeTemplate(QStringLiteral("Name Tag"), 0.4,
                        {
                            layer(QStringLiteral("Name Tag"), {60, 966, 520, 76}, 0.5, 0,
                                  text(QStringLiteral("Rennick Tavish  \u00B7  she/her"),
                                       textStyle(systemFont, 34, Weight::bold, TextAlign::center, white()),
                                       box(Fill::solid(RGBA{0, 0, 0, 0.55}), 38), 14)),
                        });
}

// The show bar keeps one colour while its alpha falls from 0.92 to 0 from left to right, so it
// dissolves without a change of hue. It ends at y 980, above the ticker, which fills the full
// width from 1010 to the bottom edge at 1080. The On Air badge stands apart at the top right with
// no delay; its red shadow has no offset and so surrounds it evenly as a glow.
Template LibraryRecipes::onAirShow()
{
    // RecipeParts.h has no ticker builder, so this starts from the defaults and changes only the
    // text and font size.
    TickerContent ticker;
    // Three messages, one to a line.
    ticker.text = QStringLiteral("Thanks for tuning in\nSend your questions in the chat\nNew episodes every Thursday");
    ticker.style.fontSize = 34;

    return makeTemplate(
        QStringLiteral("On Air Show"), 0.4,
        {
            layer(QStringLiteral("Show Bar"), {60, 860, 1000, 120}, 0.5, 0,
                  shape(ShapeType::roundedRectangle, 18,
                        Fill::linear({RGBA{0.08, 0.08, 0.12, 0.92}, RGBA{0.08, 0.08, 0.12, 0}}, 0))),
            layer(QStringLiteral("Show Title"), {96, 872, 900, 64}, 0.5, 0.15,
                  text(QStringLiteral("The Weekly Show"),
                       textStyle(systemFont, 52, Weight::bold, TextAlign::left, white()), boxNone(), 0)),
            layer(QStringLiteral("Episode"), {98, 932, 900, 40}, 0.5, 0.25,
                  text(QStringLiteral("Episode 42 \u00B7 Live now"),
                       textStyle(systemFont, 30, Weight::regular, TextAlign::left, white(0.75)), boxNone(), 0)),
            layer(QStringLiteral("Ticker"), {0, 1010, 1920, 70}, 0.5, 0.3, ticker),
            layer(QStringLiteral("On Air"), {1640, 44, 230, 76}, 0.4, 0,
                  text(QStringLiteral("ON AIR"), textStyle(systemFont, 40, Weight::bold, TextAlign::center, white()),
                       box(Fill::linear({rgb255(255, 59, 78), rgb255(200, 16, 46)}, 90), 14), 8),
                  shadowOn(RGBA{1, 0.2, 0.25, 0.7}, 18, 0, 0)),
        });
}

// The dimming layer goes from alpha 0.72 at the centre to 0.92 at the outer stop, so what lies
// behind shows through a little more in the middle. Headline, subtitle and clock share the centre
// line x 960, the clock as 835 + 250 / 2. They follow one another with delays of 0.2, 0.35 and
// 0.5. The clock's corner radius of 40 is half its height, which makes a pill.
Template LibraryRecipes::beRightBack()
{
    return makeTemplate(
        QStringLiteral("Be Right Back"), 0.6,
        {
            layer(QStringLiteral("Dim"), fullCanvas, 0.6, 0,
                  shape(ShapeType::rectangle, 0,
                        radial(RGBA{0, 0, 0, 1}, RGBA{0.05, 0.04, 0.12, 0.72}, 0, RGBA{0, 0, 0, 0.92}, 1))),
            layer(QStringLiteral("Headline"), {360, 380, 1200, 160}, 0.6, 0.2,
                  text(QStringLiteral("Be right back"),
                       textStyle(systemFont, 120, Weight::bold, TextAlign::center, white()), boxNone(), 0)),
            layer(QStringLiteral("Subtitle"), {360, 540, 1200, 70}, 0.6, 0.35,
                  text(QStringLiteral("Grab a coffee \u2013 back in a few minutes"),
                       textStyle(systemFont, 44, Weight::regular, TextAlign::center, white(0.75)), boxNone(), 0)),
            layer(QStringLiteral("Clock"), {835, 660, 250, 80}, 0.6, 0.5,
                  clock(QStringLiteral("HH:mm"), textStyle(systemFont, 44, Weight::bold, TextAlign::center, white()),
                        box(Fill::solid(RGBA{1, 1, 1, 0.14}), 40), 12)),
        });
}

// The picture starts at once and the greeting follows after 0.4 with a longer fade of 1. The
// greeting's box is centred on the canvas: 310 + 1300 / 2 = 960. A thin dark red outline sets off
// the gold letters.
Template LibraryRecipes::christmasLights()
{
    return makeTemplate(QStringLiteral("Christmas Lights"), 0.8,
                        {
                            layer(QStringLiteral("Lights & Snow"), fullCanvas, 0.8, 0,
                                  image(StarterPictures::christmasLights, ImageFit::stretch)),
                            layer(QStringLiteral("Greeting"), {310, 840, 1300, 170}, 1, 0.4,
                                  text(QStringLiteral("Merry Christmas"),
                                       textStyle(QStringLiteral("Snell Roundhand"), 130, Weight::bold,
                                                 TextAlign::center, goldGradient(), strokeOn(rgb255(122, 15, 26), 3)),
                                       boxNone(), 0),
                                  greetingShadow()),
                        });
}

// The greeting passes an empty, disabled Stroke only to reach the italic argument after it.
Template LibraryRecipes::frostyChristmas()
{
    // Used for both the capsule and the text, so the centred words stay on the capsule when it is
    // moved. The capsule's delay is shorter, so it starts to appear before the words.
    const LayerFrame banner{610, 900, 700, 110};
    return makeTemplate(
        QStringLiteral("Frosty Christmas"), 0.8,
        {
            layer(QStringLiteral("Frost & Holly"), fullCanvas, 1, 0,
                  image(StarterPictures::christmasFrost, ImageFit::stretch)),
            layer(QStringLiteral("Banner"), banner, 0.6, 0.3,
                  shape(ShapeType::capsule, 0, Fill::linear({rgb255(224, 51, 66), rgb255(163, 16, 31)}, 90)),
                  greetingShadow()),
            layer(
                QStringLiteral("Greeting"), banner, 0.6, 0.5,
                text(QStringLiteral("Season's Greetings"),
                     textStyle(QStringLiteral("Georgia"), 54, Weight::bold, TextAlign::center, white(), Stroke{}, true),
                     boxNone(), 0)),
        });
}

// The year is a clock with the format yyyy, so it follows the current date and needs no yearly
// edit. Its frame starts at y 905, inside the greeting's, which ends at 920; the 15 units of
// overlap bring the two lines closer. Both use goldGradient() and so carry the same stop ids.
Template LibraryRecipes::happyNewYear()
{
    return makeTemplate(
        QStringLiteral("Happy New Year"), 0.8,
        {
            layer(QStringLiteral("Fireworks"), fullCanvas, 0.8, 0, image(StarterPictures::newYear, ImageFit::stretch)),
            layer(QStringLiteral("Greeting"), {260, 760, 1400, 160}, 0.9, 0.3,
                  text(QStringLiteral("Happy New Year"),
                       textStyle(QStringLiteral("Didot"), 120, Weight::bold, TextAlign::center, goldGradient()),
                       boxNone(), 0),
                  greetingShadow()),
            layer(QStringLiteral("Year"), {760, 905, 400, 120}, 0.9, 0.6,
                  clock(QStringLiteral("yyyy"),
                        textStyle(QStringLiteral("Didot"), 90, Weight::bold, TextAlign::center, goldGradient()),
                        boxNone(), 0),
                  greetingShadow()),
        });
}

// Here the greeting sits near the top, from y 90 to 250, rather than low on the canvas. An opaque
// white outline separates its pastel letters from the picture.
Template LibraryRecipes::easter()
{
    return makeTemplate(
        QStringLiteral("Easter"), 0.4,
        {
            layer(QStringLiteral("Eggs & Grass"), fullCanvas, 0.8, 0,
                  image(StarterPictures::easter, ImageFit::stretch)),
            layer(QStringLiteral("Greeting"), {410, 90, 1100, 160}, 0.8, 0.3,
                  text(QStringLiteral("Happy Easter"),
                       textStyle(QStringLiteral("Chalkboard SE"), 110, Weight::bold, TextAlign::center,
                                 Fill::linear({rgb255(255, 158, 196), rgb255(201, 167, 255), rgb255(143, 211, 255)}, 0),
                                 strokeOn(RGBA{1, 1, 1, 1}, 5)),
                       boxNone(), 0),
                  greetingShadow()),
        });
}

// This greeting is the longest of the seasonal ones and has the widest box, 1600, still centred on
// x 960. The text is sample wording with a name to replace.
Template LibraryRecipes::birthday()
{
    return makeTemplate(QStringLiteral("Birthday"), 0.4,
                        {
                            layer(QStringLiteral("Balloons & Bunting"), fullCanvas, 0.8, 0,
                                  image(StarterPictures::birthday, ImageFit::stretch)),
                            layer(QStringLiteral("Greeting"), {160, 850, 1600, 150}, 0.8, 0.3,
                                  text(QStringLiteral("Happy Birthday, Rennick!"),
                                       textStyle(QStringLiteral("Avenir Next"), 104, Weight::bold, TextAlign::center,
                                                 Fill::linear({rgb255(255, 94, 120), rgb255(255, 196, 60),
                                                               rgb255(80, 200, 255), rgb255(150, 110, 255)},
                                                              0),
                                                 strokeOn(RGBA{1, 1, 1, 1}, 6)),
                                       boxNone(), 0),
                                  greetingShadow()),
                        });
}

// The shadow is purple, nearly opaque and without offset, so it glows evenly around the letters;
// greetingShadow() would fall to one side. The black outline keeps the orange text distinct from
// that glow.
Template LibraryRecipes::halloween()
{
    return makeTemplate(QStringLiteral("Halloween"), 0.4,
                        {
                            layer(QStringLiteral("Pumpkins & Bats"), fullCanvas, 0.8, 0,
                                  image(StarterPictures::halloween, ImageFit::stretch)),
                            layer(QStringLiteral("Greeting"), {260, 140, 1400, 170}, 0.8, 0.3,
                                  text(QStringLiteral("Happy Halloween"),
                                       textStyle(QStringLiteral("Chalkduster"), 100, Weight::bold, TextAlign::center,
                                                 Fill::linear({rgb255(255, 179, 71), rgb255(255, 106, 0)}, 90),
                                                 strokeOn(RGBA{0, 0, 0, 1}, 4)),
                                       boxNone(), 0),
                                  shadowOn(RGBA{0.55, 0.2, 0.85, 0.85}, 22, 0, 0)),
                        });
}

} // namespace quorvel
