/*
 * Builds the sample templates in code. Each function describes one template as a list of layers,
 * using the helpers from the recipe namespace for frames, text, shapes and shadows, and samples()
 * gathers the results into a list. The positions are absolute and laid out for a 1920 by 1080
 * canvas, so moving one layer usually means moving its neighbours too.
 */
#include "Quorvel/model/RecipeParts.h"
#include "Quorvel/model/Template.h"

namespace quorvel {

using namespace recipe;

namespace {

// The same family name that TextStyle uses by default, which stands for the desktop's interface
// font.
const QString systemFont = QStringLiteral("System");

// The bar spans y 840 to 990, and both text lines stay inside it: the name covers 852 to 928 and
// the title 926 to 976. The bar's last gradient color repeats the second with alpha 0, so the bar
// fades out without changing hue.
Template lowerThird()
{
    return makeTemplate(
        QStringLiteral("Lower Third"), 0.4,
        {
            layer(QStringLiteral("Bar"), {80, 840, 900, 150}, 0.6, 0,
                  shape(ShapeType::roundedRectangle, 18,
                        Fill::linear(
                            {RGBA{0.1, 0.36, 0.98, 0.95}, RGBA{0.48, 0.22, 0.93, 0.9}, RGBA{0.48, 0.22, 0.93, 0}}, 0)),
                  shadowOn(RGBA{0, 0, 0, 0.45}, 18, 0, 6)),
            layer(QStringLiteral("Name"), {120, 852, 820, 76}, 0.6, 0.2,
                  text(QStringLiteral("Your Name"),
                       textStyle(systemFont, 60, Weight::bold, TextAlign::left, Fill::solid(RGBA{1, 1, 1, 1})),
                       boxNone(), 0),
                  shadowOn(RGBA{0, 0, 0, 0.35}, 6, 0, 2)),
            layer(QStringLiteral("Title"), {122, 926, 820, 50}, 0.6, 0.4,
                  text(QStringLiteral("Job Title \u00B7 Company"),
                       textStyle(systemFont, 36, Weight::regular, TextAlign::left, Fill::solid(RGBA{1, 1, 1, 0.85})),
                       boxNone(), 0)),
        });
}

// The ticker sits on the bottom edge, 1000 + 80 = 1080. The badge starts 60 from the left and the
// clock ends at 1630 + 230 = 1860, leaving the same 60 on the right. TickerContent{} takes its
// defaults, so changing those changes this sample.
Template newsTicker()
{
    return makeTemplate(
        QStringLiteral("News Ticker"), 0.4,
        {
            layer(QStringLiteral("Ticker"), {0, 1000, 1920, 80}, 0.4, 0, TickerContent{}),
            layer(QStringLiteral("Live Badge"), {60, 50, 140, 64}, 0.4, 0,
                  text(QStringLiteral("LIVE"),
                       textStyle(systemFont, 36, Weight::bold, TextAlign::center, Fill::solid(RGBA{1, 1, 1, 1})),
                       box(Fill::linear({RGBA{0.95, 0.15, 0.2, 1}, RGBA{0.75, 0.05, 0.15, 1}}, 90), 10), 6)),
            layer(QStringLiteral("Clock"), {1630, 50, 230, 80}, 0.4, 0,
                  clock(QStringLiteral("HH:mm:ss"),
                        textStyle(systemFont, 48, Weight::bold, TextAlign::center, Fill::solid(RGBA{1, 1, 1, 1})),
                        box(Fill::solid(RGBA{0, 0, 0, 0.45}), 16), 12)),
        });
}

// Both lines are right-aligned in frames ending at 1360 + 520 = 1880, which keeps their right
// edges level. The frames overlap by 6, since the time ends at 124 and the date starts at 118.
Template timeAndDate()
{
    // Shared so that the two lines keep identical shadows.
    const auto dateShadow = [] { return shadowOn(RGBA{0, 0, 0, 0.6}, 10, 0, 3); };
    return makeTemplate(
        QStringLiteral("Time & Date"), 0.4,
        {
            layer(QStringLiteral("Time"), {1360, 40, 520, 84}, 0.5, 0,
                  clock(QStringLiteral("h:mm a"),
                        textStyle(systemFont, 64, Weight::bold, TextAlign::right, Fill::solid(RGBA{1, 1, 1, 1})),
                        boxNone(), 0),
                  dateShadow()),
            layer(QStringLiteral("Date"), {1360, 118, 520, 50}, 0.5, 0.15,
                  clock(QStringLiteral("EEEE d MMMM"),
                        textStyle(systemFont, 34, Weight::regular, TextAlign::right, Fill::solid(RGBA{1, 1, 1, 0.85})),
                        boxNone(), 0),
                  dateShadow()),
        });
}

// One rectangle covers the full canvas. The colors at 0.55 and 1 are both black and differ only in
// alpha, 0 and 0.65, so the blend between them darkens without adding a tint.
Template softVignette()
{
    return makeTemplate(QStringLiteral("Soft Vignette"), 0.4,
                        {
                            layer(QStringLiteral("Vignette"), {0, 0, 1920, 1080}, 0.8, 0,
                                  shape(ShapeType::rectangle, 0,
                                        radial(RGBA{0, 0, 0, 1}, RGBA{0, 0, 0, 0}, 0.55, RGBA{0, 0, 0, 0.65}, 1))),
                        });
}

} // namespace

// Builds the templates anew on each call, in the order listed.
QList<Template> Template::samples()
{
    return {lowerThird(), newsTicker(), timeAndDate(), softVignette()};
}

} // namespace quorvel
