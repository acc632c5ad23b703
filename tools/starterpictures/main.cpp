// Draws the pictures that ship with the application and writes them as PNG
// files, or checks that the files in a folder are what it would draw.
//
//   quorvel_starter_pictures <folder>            write the pictures
//   quorvel_starter_pictures --verify <folder>   exit 1 when a file differs
//
// Everything is drawn from a fixed seed, so the output is the same on every
// run. The seasonal pictures lie over the camera picture: their centre and
// the frames of their template's other layers stay fully transparent.

#include "tools/starterpictures/Drawing.h"
#include "tools/starterpictures/Random.h"
#include "tools/starterpictures/TextFrames.h"

#include "Quorvel/model/StarterPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <functional>

using namespace quorvel;
using namespace drawing;
using starterpictures::textFramesOver;

namespace {

// Positions in the drawing functions are plain numbers that fit this canvas size, such as
// right-hand columns at 1920 - x, so changing it means revisiting them too.
constexpr int canvasWidth = 1920;
constexpr int canvasHeight = 1080;
constexpr int logoSize = 512;
// The middle half of the canvas in both directions: x from 480 to 1440 and y from 270 to 810.
const QRectF centre(480, 270, 960, 540);
// Added on every side of a protected rectangle before the fade begins. The picture is absent for
// these 16 points and fades in over the next 70, so it reaches full strength 86 points from the
// rectangle.
constexpr double protectMargin = 16;
constexpr double feather = 70;

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised, so they must be cleared before anything is painted
    // over them.
    image.fill(Qt::transparent);
    return image;
}

// Fades the picture out towards the protected rectangles: fully transparent
// inside them, untouched from `feather` points beyond.
void keepClear(QImage &image, const QList<QRectF> &rects)
{
    QList<QRectF> grown;
    for (const QRectF &r : rects)
        grown << r.adjusted(-protectMargin, -protectMargin, protectMargin, protectMargin);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Stays 1 when there are no rectangles, which leaves the picture as drawn. With
            // several, the smallest value wins, so overlapping or repeated frames add nothing
            // beyond the strictest one.
            double keep = 1;
            for (const QRectF &r : grown) {
                // Measures from the pixel's centre. dx and dy are 0 while it lies within the
                // rectangle's extent on that axis, so hypot gives the distance to the nearest edge
                // or corner, and 0 inside.
                const double px = x + 0.5, py = y + 0.5;
                const double dx = std::max({r.left() - px, 0.0, px - r.right()});
                const double dy = std::max({r.top() - py, 0.0, py - r.bottom()});
                const double distance = std::hypot(dx, dy);
                const double t = std::clamp(distance / feather, 0.0, 1.0);
                // Smoothstep, which is flat at both ends so that the fade starts and stops without
                // a visible edge. At 35 points t is 0.5 and keep is 0.25 * (3 - 1) = 0.5.
                keep = std::min(keep, t * t * (3 - 2 * t));
            }
            if (keep >= 1)
                continue;
            const QRgb c = row[x];
            const auto scale = [keep](int v) { return int(std::lround(v * keep)); };
            // The pixels are premultiplied, so colour has to shrink together with alpha, else a
            // channel could exceed it. Opaque red (255, 0, 0, 255) at keep 0.5 becomes (128, 0, 0,
            // 128).
            row[x] = keep <= 0 ? 0u : qRgba(scale(qRed(c)), scale(qGreen(c)), scale(qBlue(c)), scale(qAlpha(c)));
        }
    }
}

// Builds the badge from back to front: rim, gradient body with outline, highlight, then the white
// mark. It uses no random numbers and is not passed through keepClear.
QImage logo()
{
    QImage image = blank(logoSize, logoSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(24, 24, logoSize - 48, logoSize - 48);

    // A soft dark rim keeps the badge apart from bright video behind it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    // Reaches 14 beyond the badge below but only 6 above, so the rim looks like a shadow. Its
    // lowest edge is 488 + 14 = 502, still inside the 512 canvas.
    p.drawRoundedRect(badge.adjusted(-10, -6, 10, 14), 118, 118);

    QLinearGradient body(badge.topLeft(), badge.bottomRight());
    body.setColorAt(0, QColor::fromRgbF(0.10f, 0.36f, 0.98f));
    body.setColorAt(1, QColor::fromRgbF(0.48f, 0.22f, 0.93f));
    p.setBrush(body);
    p.setPen(QPen(QColor(255, 255, 255, 220), 8));
    p.drawRoundedRect(badge, 108, 108);

    QRadialGradient shine(badge.topLeft() + QPointF(120, 90), 320);
    shine.setColorAt(0, QColor(255, 255, 255, 70));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    // The inset of 4 is half the 8-wide outline, so the highlight ends where the outline begins;
    // the corner radius drops by the same 4.
    p.drawRoundedRect(badge.adjusted(4, 4, -4, -4), 104, 104);

    // The mark: a ring with a tail, a lens that is on the air.
    const QPointF c = badge.center() - QPointF(8, 8);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 46, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(c, 118, 118);
    // Starts about 110 from the centre, inside the ring's stroke, which covers radii 95 to 141, so
    // the tail joins the ring without a gap.
    p.drawLine(c + QPointF(78, 78), c + QPointF(150, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 34, 34);
    return image;
}

// Branches decide how many numbers are taken from random, so adding or removing a draw changes
// what is placed after it.
QImage christmasLights(Random &random)
{
    QImage image = blank(canvasWidth, canvasHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Snow drift along the bottom.
    QPainterPath drift;
    drift.moveTo(0, canvasHeight);
    drift.lineTo(0, 1010);
    // Each curve starts where the last one ended. The final step, at x = 1920, runs on to 2080, so
    // the crest passes the right edge before the outline turns down.
    for (int x = 0; x <= canvasWidth; x += 160)
        drift.quadTo(x + 80, 1010 + random.uniform(-40, 10), x + 160, 1020 + random.uniform(-15, 25));
    drift.lineTo(canvasWidth, canvasHeight);
    drift.closeSubpath();
    QLinearGradient snow(0, 980, 0, canvasHeight);
    snow.setColorAt(0, QColor(255, 255, 255, 250));
    snow.setColorAt(1, QColor(215, 230, 250, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(snow);
    p.drawPath(drift);

    for (int i = 0; i < 70; ++i) {
        // About half the flakes go into columns left and right of the centre, the rest into a
        // strip along the top, where keepClear later fades those that come too near the centre.
        const bool side = random.chance(0.5);
        const double x = side ? (random.chance(0.5) ? random.uniform(20, 420) : random.uniform(1500, 1900))
                              : random.uniform(20, 1900);
        const double y = side ? random.uniform(150, 980) : random.uniform(150, 300);
        snowflake(p, QPointF(x, y), random.uniform(8, 24), random.uniform(0, 1), random.uniform(0.55, 0.95));
    }

    // A wire drooping between hooks along the top, with bulbs hanging off it.
    const QColor colours[] = {QColor(240, 40, 50), QColor(40, 200, 90), QColor(255, 200, 40), QColor(50, 140, 255)};
    const int spans = 6;
    const double spanWidth = double(canvasWidth) / spans;
    int bulbIndex = 0;
    for (int s = 0; s < spans; ++s) {
        const QPointF a(s * spanWidth, 26), b((s + 1) * spanWidth, 26);
        // A quadratic curve goes only halfway towards its control point, so with hooks at 26 and
        // the control at 150 the wire sags to 13 + 75 = 88 in the middle.
        const QPointF control((a.x() + b.x()) / 2, 150);
        QPainterPath wire;
        wire.moveTo(a);
        wire.quadTo(control, b);
        p.setPen(QPen(QColor(30, 50, 35), 5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wire);
        for (int k = 1; k <= 5; ++k) {
            const double t = k / 6.0;
            const QPointF on = (1 - t) * (1 - t) * a + 2 * (1 - t) * t * control + t * t * b;
            // The curve's derivative gives the direction of the wire. At t = 1/6 it is about (320,
            // 165), or 27 degrees; the factor 0.6 softens that to 16 before the random swing is
            // added.
            const QPointF slope = 2 * (1 - t) * (control - a) + 2 * t * (b - control);
            const double angle = std::atan2(slope.y(), slope.x()) * 180 / 3.14159265358979323846;
            // The index runs on across spans, so with 5 bulbs per span and 4 colours each span
            // starts one colour further on.
            bulb(p, on, angle * 0.6 + random.uniform(-8, 8), colours[bulbIndex++ % 4]);
        }
    }
    // Painting ends before keepClear writes to the scan lines directly. The fade has to come last,
    // since anything painted after it could cover the protected area again.
    p.end();
    keepClear(image, QList<QRectF>{centre} + textFramesOver(StarterPictures::christmasLights));
    return image;
}

QImage christmasFrost(Random &random)
{
    QImage image = blank(canvasWidth, canvasHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QPointF corners[] = {{0, 0}, {canvasWidth, 0}, {0, canvasHeight}, {canvasWidth, canvasHeight}};
    for (const QPointF &corner : corners)
        glow(p, corner, 470, QColor(225, 240, 255, 235));
    for (const QPointF &corner : corners) {
        for (int i = 0; i < 18; ++i) {
            const double a = random.uniform(0, 1.5708);
            const double r = random.uniform(60, 420);
            // The angle covers a quarter turn, and the signs point it into the canvas. For the
            // top-right corner, a = 0 and r = 100 give (-100, 0), so the flake lands at x = 1820.
            const QPointF offset(r * std::cos(a) * (corner.x() > 0 ? -1 : 1),
                                 r * std::sin(a) * (corner.y() > 0 ? -1 : 1));
            snowflake(p, corner + offset, random.uniform(10, 30), random.uniform(0, 1), random.uniform(0.6, 1));
        }
    }

    // Holly sprigs in the top corners.
    const QColor green(30, 120, 55);
    for (double side : {1.0, -1.0}) {
        const QPointF base(side > 0 ? 150 : canvasWidth - 150, 120);
        // Taking 180 - angle mirrors the leaves left to right, so -20 becomes 200 on the right.
        // The berries come afterwards to cover the point where the leaves meet.
        for (double angle : {-20.0, 35.0, 95.0, 150.0})
            hollyLeaf(p, base, 170, side > 0 ? angle : 180 - angle, green);
        for (const QPointF &o : {QPointF(-18, -10), QPointF(14, -16), QPointF(0, 14)})
            berry(p, base + o, 17);
    }
    p.end();
    keepClear(image, QList<QRectF>{centre} + textFramesOver(StarterPictures::christmasFrost));
    return image;
}

QImage newYear(Random &random)
{
    QImage image = blank(canvasWidth, canvasHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor gold(255, 210, 90), pink(255, 110, 200), cyan(90, 220, 255), white(255, 250, 235);
    firework(p, random, QPointF(230, 190), 170, gold);
    firework(p, random, QPointF(640, 130), 120, cyan);
    firework(p, random, QPointF(1010, 110), 105, white);
    firework(p, random, QPointF(1380, 140), 130, pink);
    firework(p, random, QPointF(1720, 200), 165, gold);
    firework(p, random, QPointF(170, 560), 110, pink);
    firework(p, random, QPointF(1760, 580), 115, cyan);

    const QColor confettiColours[] = {gold, pink, cyan, white};
    // Pieces fall in the two side columns, clear of the centre. Colours rotate by index, so each
    // of the four gets 40 pieces.
    for (int i = 0; i < 160; ++i) {
        const double x = random.chance(0.5) ? random.uniform(10, 420) : random.uniform(1500, 1910);
        confetti(p, QPointF(x, random.uniform(300, 1070)), random.uniform(4, 9), random.uniform(0, 180),
                 confettiColours[i % 4]);
    }
    // Sparkles are scattered over nearly the whole canvas; keepClear removes those that land in
    // the centre.
    for (int i = 0; i < 40; ++i)
        sparkle(p, QPointF(random.uniform(20, 1900), random.uniform(20, 1060)), random.uniform(5, 12), white);
    p.end();
    keepClear(image, QList<QRectF>{centre} + textFramesOver(StarterPictures::newYear));
    return image;
}

QImage easter(Random &random)
{
    QImage image = blank(canvasWidth, canvasHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor pastel[] = {QColor(255, 170, 200), QColor(190, 160, 255), QColor(140, 210, 255), QColor(255, 225, 120),
                             QColor(150, 230, 170)};
    for (int i = 0; i < 60; ++i) {
        const double x = random.chance(0.5) ? random.uniform(20, 400) : random.uniform(1520, 1900);
        sparkle(p, QPointF(x, random.uniform(300, 900)), random.uniform(5, 10), pastel[i % 5].lighter(115));
    }

    // Grass along the bottom, taller in the corners where the eggs lie.
    const QColor greens[] = {QColor(70, 170, 60), QColor(100, 195, 70), QColor(50, 140, 55)};
    for (double x = -10; x < canvasWidth + 10; x += 7) {
        const bool corner = x < 420 || x > 1500;
        const double height = corner ? random.uniform(60, 150) : random.uniform(30, 80);
        // Roots lie 4 points below the canvas, so the bottom edge cuts off the foot of each blade.
        grassBlade(p, QPointF(x, canvasHeight + 4), height, random.uniform(-30, 30), greens[random.integer(0, 2)]);
    }

    // The second row mirrors the first: x becomes 1920 - x and the tilt changes sign, as with 90
    // and 1830.
    const struct {
        double x, y, height, tilt;
    } eggs[] = {
        {90, 985, 130, -14},  {215, 1005, 110, 10},   {330, 1010, 96, -6},
        {1830, 985, 130, 14}, {1705, 1005, 110, -10}, {1590, 1010, 96, 6},
    };
    int colour = 0;
    // The eggs must be drawn between the two grass loops to look set into the grass. Six eggs
    // share five pastels, so the last repeats the colour of the first.
    for (const auto &e : eggs) {
        egg(p, random, QPointF(e.x, e.y), e.height, e.tilt, pastel[colour % 5], QColor(255, 255, 255, 220));
        ++colour;
    }

    // A short front row of grass in front of the eggs.
    for (double x = -10; x < canvasWidth + 10; x += 11)
        grassBlade(p, QPointF(x, canvasHeight + 4), random.uniform(20, 55), random.uniform(-20, 20),
                   greens[random.integer(0, 2)]);
    p.end();
    keepClear(image, QList<QRectF>{centre} + textFramesOver(StarterPictures::easter));
    return image;
}

QImage birthday(Random &random)
{
    QImage image = blank(canvasWidth, canvasHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor colours[] = {QColor(255, 94, 120), QColor(255, 196, 60), QColor(80, 200, 255), QColor(150, 110, 255),
                              QColor(90, 220, 140)};

    // Bunting: two strings of flags drooping across the top.
    for (const auto &[start, end, sag] : {std::tuple{QPointF(-20, 20), QPointF(980, 30), 120.0},
                                          std::tuple{QPointF(940, 30), QPointF(1940, 20), 120.0}}) {
        // Copies the lambda can capture (clang before 16 cannot capture a binding).
        const QPointF from = start, to = end;
        // The string sags by half of this offset: the first one has its ends at 20 and 30, its
        // control point at 145 and its middle at 85.
        const QPointF control = (from + to) / 2 + QPointF(0, sag);
        const auto at = [&](double t) { return (1 - t) * (1 - t) * from + 2 * (1 - t) * t * control + t * t * to; };
        QPainterPath string;
        string.moveTo(from);
        string.quadTo(control, to);
        p.setPen(QPen(QColor(255, 255, 255, 220), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(string);
        const int flags = 12;
        // A flag fills its slot from 8 to 92 percent, which leaves a gap to its neighbour. Both
        // upper corners come from the same curve as the string, so the flags stay attached to it.
        for (int i = 0; i < flags; ++i)
            pennant(p, at((i + 0.08) / flags), at((i + 0.92) / flags), 78, colours[i % 5]);
    }

    // Balloons rising up both sides.
    const struct {
        double x, y, r;
    } balloons[] = {
        {120, 430, 82},  {270, 330, 70},  {200, 620, 76},  {330, 520, 60},
        {1800, 430, 82}, {1650, 330, 70}, {1720, 620, 76}, {1590, 520, 60},
    };
    int colour = 0;
    for (const auto &b : balloons) {
        // Strings on one side gather at a single point, chosen by which half of the canvas the
        // balloon is in.
        const QPointF end(b.x < 960 ? 230 : 1690, 860);
        balloon(p, QPointF(b.x, b.y), b.r, colours[colour++ % 5], end);
    }

    for (int i = 0; i < 140; ++i) {
        const double x = random.chance(0.5) ? random.uniform(10, 440) : random.uniform(1480, 1910);
        confetti(p, QPointF(x, random.uniform(180, 1070)), random.uniform(4, 9), random.uniform(0, 180),
                 colours[i % 5]);
    }
    p.end();
    keepClear(image, QList<QRectF>{centre} + textFramesOver(StarterPictures::birthday));
    return image;
}

QImage halloween(Random &random)
{
    QImage image = blank(canvasWidth, canvasHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // A purple haze creeping in from the edges.
    for (const QPointF &corner :
         {QPointF(0, 0), QPointF(canvasWidth, 0), QPointF(0, canvasHeight), QPointF(canvasWidth, canvasHeight)})
        glow(p, corner, 440, QColor(90, 30, 130, 200));
    for (double x : {0.0, double(canvasWidth)})
        glow(p, QPointF(x, canvasHeight / 2.0), 300, QColor(70, 20, 110, 150));

    // Moon in the top-left corner.
    glow(p, QPointF(120, 120), 190, QColor(255, 240, 190, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 244, 205));
    p.drawEllipse(QPointF(120, 120), 72, 72);
    p.setBrush(QColor(230, 215, 170));
    p.drawEllipse(QPointF(96, 104), 14, 14);
    p.drawEllipse(QPointF(142, 140), 10, 10);

    for (int i = 0; i < 14; ++i) {
        // Alternating by index instead of by chance gives each side exactly seven bats.
        const bool left = i % 2 == 0;
        const double x = left ? random.uniform(40, 230) : random.uniform(1690, 1880);
        const double y = random.uniform(260, 700);
        bat(p, QPointF(x, y), random.uniform(60, 130), random.uniform(-20, 20));
    }
    bat(p, QPointF(1800, 90), 150, 10);
    bat(p, QPointF(1700, 60), 90, -12);
    bat(p, QPointF(230, 60), 80, 14);

    pumpkin(p, QPointF(190, 1070), 280);
    pumpkin(p, QPointF(430, 1075), 190);
    pumpkin(p, QPointF(1730, 1070), 280);
    pumpkin(p, QPointF(1490, 1075), 190);
    p.end();
    keepClear(image, QList<QRectF>{centre} + textFramesOver(StarterPictures::halloween));
    return image;
}

// Ties an asset to its drawing function. main uses assetID as the file name inside the folder,
// too.
struct Picture {
    QString assetID;
    std::function<QImage(Random &)> draw;
};

// The order matters: main derives each picture's seed from its position here, so new entries
// belong at the end if existing pictures are to keep their look.
QList<Picture> pictures()
{
    return {
        {StarterPictures::logo, [](Random &) { return logo(); }},
        {StarterPictures::christmasLights, christmasLights},
        {StarterPictures::christmasFrost, christmasFrost},
        {StarterPictures::newYear, newYear},
        {StarterPictures::easter, easter},
        {StarterPictures::birthday, birthday},
        {StarterPictures::halloween, halloween},
    };
}

// Both images must hold 32-bit ARGB pixels, as the rows are read as QRgb. The tolerance is
// inclusive and applies per channel: with 2, a difference of 2 passes and 3 fails.
bool sameWithin(const QImage &a, const QImage &b, int tolerance)
{
    // Also keeps the loops, which take their bounds from a, within the rows of b.
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qRed(ra[x]) - qRed(rb[x])) > tolerance || std::abs(qGreen(ra[x]) - qGreen(rb[x])) > tolerance
                || std::abs(qBlue(ra[x]) - qBlue(rb[x])) > tolerance
                || std::abs(qAlpha(ra[x]) - qAlpha(rb[x])) > tolerance)
                return false;
        }
    }
    return true;
}

} // namespace

// Returns 0 on success, 1 when the folder cannot be made or a picture fails, and 2 for wrong
// arguments.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Removing the flag wherever it stands lets it come before or after the folder, and leaves
    // exactly one argument in a valid call.
    const bool verify = args.removeAll(QStringLiteral("--verify")) > 0;
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: quorvel_starter_pictures [--verify] <folder>\n";
        return 2;
    }
    const QDir folder(args.first());
    if (!verify && !folder.mkpath(QStringLiteral(".")))
        return 1;

    int failures = 0;
    quint32 seed = 20241224;
    for (const Picture &picture : pictures()) {
        // A generator of its own keeps a picture independent of how many numbers the earlier ones
        // drew.
        Random random(seed++);
        const QImage drawn = picture.draw(random).convertToFormat(QImage::Format_ARGB32);
        const QString path = folder.filePath(picture.assetID);
        if (verify) {
            // A missing or unreadable file loads as a null image of size 0 by 0, so the size check
            // reports it as different.
            const QImage stored = QImage(path).convertToFormat(QImage::Format_ARGB32);
            if (!sameWithin(drawn, stored, 2)) {
                err << path << " differs from what the generator draws\n";
                ++failures;
            }
        } else if (!drawn.save(path, "PNG")) {
            err << "could not write " << path << "\n";
            ++failures;
        }
    }
    // Failures are counted and not returned at once, so one run names every picture that failed.
    return failures == 0 ? 0 : 1;
}
