/*
 * Paints decorative motifs with QPainter from gradients, paths and a little trigonometry, with y
 * growing downwards. The simpler motifs serve the larger ones: glow() lies under sparkles, bulbs,
 * fireworks and pumpkins, and sparkle() ends the firework's rays. Functions that move the
 * coordinate system save and restore the painter; the others leave their own pen and brush set, so
 * callers must choose theirs again. Variation comes only from the Random passed in, so adding or
 * reordering draws changes what follows.
 */
#include "tools/starterpictures/Drawing.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace drawing {

namespace {

constexpr double pi = 3.14159265358979323846;

// Replaces the colour's alpha rather than multiplying it: a colour at 0.5 given 0.35 ends at 0.35.
// The clamp keeps computed values within the range setAlphaF() accepts.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

// The angle is in radians and, with y pointing down, turns clockwise: pi / 2 lands below the
// centre. QPainter::rotate(), used further down, takes degrees instead.
QPointF polar(QPointF centre, double radius, double angle)
{
    return centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

} // namespace

void glow(QPainter &p, QPointF centre, double radius, QColor colour)
{
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, colour);
    // Falls off quickly, then slowly: an alpha of 0.55 is down to about 0.25 at 35% of the radius
    // and reaches 0 at the rim, so the disc shows no edge.
    gradient.setColorAt(0.35, withAlpha(colour, colour.alphaF() * 0.45));
    gradient.setColorAt(1, withAlpha(colour, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre, radius, radius);
}

void snowflake(QPainter &p, QPointF centre, double size, double rotation, double alpha)
{
    // The floor takes over below a size of about 16.7: size 10 would give 0.9 and gets 1.5.
    QPen pen(withAlpha(Qt::white, alpha), std::max(1.5, size * 0.09), Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (int arm = 0; arm < 6; ++arm) {
        const double a = rotation + arm * pi / 3;
        const QPointF tip = polar(centre, size, a);
        p.drawLine(centre, tip);
        // Two twigs leave each arm at 45 degrees. For size 100 they start 60 out and end about 81
        // along the arm and 21 to the side, short of the tip.
        const QPointF mid = polar(centre, size * 0.6, a);
        p.drawLine(mid, polar(mid, size * 0.3, a + pi / 4));
        p.drawLine(mid, polar(mid, size * 0.3, a - pi / 4));
    }
}

void sparkle(QPainter &p, QPointF centre, double size, QColor colour)
{
    glow(p, centre, size * 1.6, withAlpha(colour, 0.35));
    QPainterPath star;
    star.moveTo(centre + QPointF(0, -size));
    // With the centre as control point each side bends inwards: its middle lies at a quarter of
    // the size on both axes, where a straight edge would pass at half. That makes four slender
    // points.
    star.quadTo(centre, centre + QPointF(size, 0));
    star.quadTo(centre, centre + QPointF(0, size));
    star.quadTo(centre, centre + QPointF(-size, 0));
    star.quadTo(centre, centre + QPointF(0, -size));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(star);
}

// Drawn at a fixed size around the socket, hanging towards positive y; the angle is in degrees. A
// bulb of another size needs a scaled painter.
void bulb(QPainter &p, QPointF socket, double angle, QColor colour)
{
    p.save();
    p.translate(socket);
    p.rotate(angle);
    glow(p, QPointF(0, 30), 70, withAlpha(colour, 0.55));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 80, 70));
    p.drawRoundedRect(QRectF(-7, -4, 14, 16), 3, 3);
    QRadialGradient body(QPointF(-4, 24), 22);
    body.setColorAt(0, colour.lighter(170));
    body.setColorAt(0.6, colour);
    body.setColorAt(1, colour.darker(130));
    p.setBrush(body);
    QPainterPath shape;
    // Starts at y 11 while the cap reaches -4 + 16 = 12, so glass and cap overlap and leave no
    // gap.
    shape.moveTo(-9, 11);
    shape.cubicTo(-20, 28, -12, 50, 0, 52);
    shape.cubicTo(12, 50, 20, 28, 9, 11);
    shape.closeSubpath();
    p.drawPath(shape);
    p.restore();
}

// Builds the leaf along the x axis from its base, the upper edge out to the tip and the lower edge
// back, and lets the painter turn it by the angle in degrees.
void hollyLeaf(QPainter &p, QPointF base, double length, double angle, QColor colour)
{
    p.save();
    p.translate(base);
    p.rotate(angle);
    QPainterPath leaf;
    const int points = 4;
    const double halfWidth = length * 0.22;
    leaf.moveTo(0, 0);
    for (int i = 1; i <= points; ++i) {
        const double x = length * i / points;
        // The sine makes the leaf widest in the middle and closes it at both ends.
        const double bulge = std::sin(pi * (x / length));
        // The control point lies closer to the midrib than the spike, which hollows the edge. For
        // length 100 and i = 2 the curve ends at (50, -26) by way of (37.5, -12.1). The extra 4 is
        // left out at the tip so that it stays on the axis.
        leaf.quadTo(x - length / (2 * points), -halfWidth * bulge * 0.55, x, -halfWidth * bulge - 4 * (i < points));
    }
    // Control points use the bulge at the end of each segment, and this edge runs the other way,
    // so the edges are not exact mirrors: between x 25 and 50 the control is 12.1 above the axis
    // but 8.6 below it. The extra 4 is dropped at i = 0 to meet the base.
    for (int i = points - 1; i >= 0; --i) {
        const double x = length * i / points;
        const double bulge = std::sin(pi * (x / length));
        leaf.quadTo(x + length / (2 * points), halfWidth * bulge * 0.55, x, halfWidth * bulge + 4 * (i > 0));
    }
    leaf.closeSubpath();
    QLinearGradient shade(0, -halfWidth, 0, halfWidth);
    shade.setColorAt(0, colour.lighter(125));
    shade.setColorAt(1, colour.darker(130));
    p.setPen(QPen(colour.darker(160), 2));
    p.setBrush(shade);
    p.drawPath(leaf);
    p.setPen(QPen(colour.lighter(150), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 0), QPointF(length * 0.92, 0));
    p.restore();
}

void berry(QPainter &p, QPointF centre, double radius)
{
    // The highlight sits up and to the left. For radius 10 the far rim is about 14.9 from it while
    // the gradient ends at 12, so the opposite edge stays in the darkest colour.
    QRadialGradient gradient(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.2);
    gradient.setColorAt(0, QColor(255, 120, 120));
    gradient.setColorAt(0.5, QColor(210, 20, 35));
    gradient.setColorAt(1, QColor(120, 5, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre, radius, radius);
}

void firework(QPainter &p, Random &random, QPointF centre, double radius, QColor colour)
{
    glow(p, centre, radius * 0.9, withAlpha(colour, 0.22));
    const int rays = random.integer(18, 28);
    for (int i = 0; i < rays; ++i) {
        // With 28 rays the spacing is about 0.224, so shifts of 0.06 either way keep neighbouring
        // rays in order.
        const double a = 2 * pi * i / rays + random.uniform(-0.06, 0.06);
        const double length = radius * random.uniform(0.75, 1.0);
        const QPointF start = polar(centre, radius * 0.18, a);
        const QPointF end = polar(centre, length, a);
        QLinearGradient trail(start, end);
        trail.setColorAt(0, withAlpha(colour, 0));
        trail.setColorAt(1, colour);
        // Set anew for every ray, because the gradient runs along that ray and sparkle() leaves
        // the painter without a pen.
        p.setPen(QPen(QBrush(trail), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(start, end);
        sparkle(p, polar(centre, length + 8, a), 7, colour.lighter(140));
    }
    for (int i = 0; i < rays; ++i) {
        // The half step puts the dots between the rays: with 20 rays they sit at 9, 27, 45 degrees
        // and so on.
        const double a = 2 * pi * (i + 0.5) / rays;
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::white, 0.8));
        p.drawEllipse(polar(centre, radius * 0.5, a), 2.5, 2.5);
    }
}

void egg(QPainter &p, Random &random, QPointF centre, double height, double tilt, QColor base, QColor pattern)
{
    p.save();
    p.translate(centre);
    p.rotate(tilt);
    // This scales the control points and is not the half width: the curves reach only about 0.94
    // of it, so a height of 100 gives w = 36 and an egg some 68 wide.
    const double w = height * 0.36;
    const double h = height / 2;
    QPainterPath shape;
    shape.moveTo(0, -h);
    shape.cubicTo(w * 1.1, -h, w * 1.4, h * 0.55, 0, h);
    shape.cubicTo(-w * 1.4, h * 0.55, -w * 1.1, -h, 0, -h);
    QRadialGradient shade(QPointF(-w * 0.4, -h * 0.3), height * 0.8);
    shade.setColorAt(0, base.lighter(130));
    shade.setColorAt(1, base.darker(125));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(shape);
    // Lets the patterns run past the outline and be cut there. It replaces a clip set by the
    // caller until restore().
    p.setClipPath(shape);
    // 0 gives zigzags, 1 straight bands and anything else dots. The dots take 18 more draws from
    // the generator and the other styles none, so the choice affects whatever is drawn from it
    // next.
    const int style = random.integer(0, 2);
    p.setPen(QPen(pattern, height * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (style == 0) {
        for (double y : {-0.25, 0.15}) {
            QPainterPath zigzag;
            zigzag.moveTo(-w * 1.5, y * h * 2);
            // Eight steps of 0.4 w lead from -1.5 w to 1.7 w, beyond the egg on both sides, going
            // down on even steps and up on odd ones.
            for (int i = 0; i < 8; ++i)
                zigzag.lineTo(-w * 1.5 + (i + 1) * w * 0.4, y * h * 2 + ((i % 2) ? -1 : 1) * h * 0.12);
            p.drawPath(zigzag);
        }
    } else if (style == 1) {
        for (double y : {-0.4, -0.05, 0.3})
            p.drawLine(QPointF(-w * 1.5, y * h * 2), QPointF(w * 1.5, y * h * 2));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(pattern);
        for (int i = 0; i < 9; ++i)
            p.drawEllipse(QPointF(random.uniform(-w, w), random.uniform(-h * 0.8, h * 0.8)), height * 0.06,
                          height * 0.06);
    }
    p.restore();
}

void grassBlade(QPainter &p, QPointF root, double height, double lean, QColor colour)
{
    const double width = 9;
    QPainterPath blade;
    const QPointF tip = root + QPointF(lean, -height);
    blade.moveTo(root + QPointF(-width, 0));
    // The two edges bend by different amounts, which gives the blade its curve. For height 100 and
    // lean 20 the tip is at (20, -100) and the controls at about (1.3, -55) and (10.4, -50).
    blade.quadTo(root + QPointF(-width * 0.3 + lean * 0.2, -height * 0.55), tip);
    blade.quadTo(root + QPointF(width * 0.6 + lean * 0.25, -height * 0.5), root + QPointF(width, 0));
    blade.closeSubpath();
    QLinearGradient shade(root, tip);
    shade.setColorAt(0, colour.darker(140));
    shade.setColorAt(1, colour.lighter(120));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(blade);
}

void balloon(QPainter &p, QPointF centre, double radius, QColor colour, QPointF stringEnd)
{
    const QPointF knot = centre + QPointF(0, radius * 1.18);
    QPainterPath string;
    string.moveTo(knot);
    const QPointF mid = (knot + stringEnd) / 2;
    // Controls on opposite sides of the middle make an S. Their offsets are fixed, so the wave
    // does not grow with the balloon.
    string.cubicTo(mid + QPointF(-22, -30), mid + QPointF(22, 30), stringEnd);
    p.setPen(QPen(QColor(255, 255, 255, 170), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(string);

    QPainterPath body;
    // Painted after the string so that it covers the upper end. The radius is nominal: the body
    // reaches about 0.92 of it sideways, 1.05 up and 1.18 down to the knot.
    body.moveTo(knot);
    body.cubicTo(centre + QPointF(-radius * 1.35, radius * 0.6), centre + QPointF(-radius * 1.1, -radius * 1.25),
                 centre + QPointF(0, -radius * 1.05));
    body.cubicTo(centre + QPointF(radius * 1.1, -radius * 1.25), centre + QPointF(radius * 1.35, radius * 0.6), knot);
    QRadialGradient shade(centre - QPointF(radius * 0.35, radius * 0.45), radius * 1.5);
    shade.setColorAt(0, colour.lighter(150));
    shade.setColorAt(0.55, colour);
    shade.setColorAt(1, colour.darker(140));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(body);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(centre + QPointF(-radius * 0.4, -radius * 0.5), radius * 0.14, radius * 0.26);
    p.setBrush(colour.darker(120));
    QPolygonF tie{knot + QPointF(-7, 9), knot + QPointF(7, 9), knot};
    p.drawPolygon(tie);
}

void pennant(QPainter &p, QPointF left, QPointF right, double depth, QColor colour)
{
    const QPointF middle = (left + right) / 2;
    // Depth is measured straight down, even when the upper edge slopes.
    const QPointF tip = middle + QPointF(0, depth);
    QLinearGradient shade(middle, tip);
    shade.setColorAt(0, colour);
    shade.setColorAt(1, colour.darker(125));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPolygon(QPolygonF{left, right, tip});
    p.setPen(QPen(QColor(255, 255, 255, 160), 2.5, Qt::DashLine));
    // Starts a fifth of the way down each side and 6 lower: corners (0, 0) and (100, 0) with depth
    // 80 give a seam from (10, 22) to (90, 22).
    p.drawLine(left + (tip - left) * 0.2 + QPointF(0, 6), right + (tip - right) * 0.2 + QPointF(0, 6));
}

void pumpkin(QPainter &p, QPointF bottom, double width)
{
    const double height = width * 0.72;
    const QPointF centre = bottom - QPointF(0, height / 2);
    glow(p, centre, width * 0.95, QColor(255, 140, 20, 70));
    p.setPen(QPen(QColor(90, 40, 0), 3));
    const QColor orange(240, 120, 20);
    // Goes from the outer ribs to the middle one, so each inner rib overlaps its neighbours. For
    // width 100 the outer ribs are 36.5 wide and centred 30 off the middle, the central one 44,
    // which makes 96.5 overall.
    for (double offset : {-0.3, 0.3, -0.12, 0.12, 0.0}) {
        const double w = width * (0.44 - std::abs(offset) * 0.25);
        QRadialGradient shade(centre + QPointF(offset * width - w * 0.3, -height * 0.2), w * 1.6);
        shade.setColorAt(0, orange.lighter(125));
        shade.setColorAt(1, orange.darker(150));
        p.setBrush(shade);
        p.drawEllipse(QRectF(centre.x() + offset * width - w / 2, centre.y() - height / 2, w, height));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 100, 30));
    QPainterPath stem;
    // Begins below the top of the ribs (0.46 of the height against 0.5), so the stem is rooted in
    // the body.
    stem.moveTo(centre + QPointF(-width * 0.05, -height * 0.46));
    stem.quadTo(centre + QPointF(0, -height * 0.7), centre + QPointF(width * 0.1, -height * 0.72));
    stem.lineTo(centre + QPointF(width * 0.08, -height * 0.45));
    stem.closeSubpath();
    p.drawPath(stem);

    const QColor light(255, 220, 90);
    p.setBrush(light);
    const double e = width * 0.09;
    for (double side : {-1.0, 1.0}) {
        const QPointF eye = centre + QPointF(side * width * 0.16, -height * 0.1);
        p.drawPolygon(QPolygonF{eye + QPointF(-e, e * 0.6), eye + QPointF(e, e * 0.6), eye + QPointF(0, -e * 0.8)});
    }
    QPainterPath mouth;
    const QPointF m = centre + QPointF(0, height * 0.16);
    mouth.moveTo(m + QPointF(-width * 0.26, -e * 0.3));
    // Six equal steps cross the mouth, down on odd and up on even ones. The last is even and so
    // ends level with the starting corner; the curve below then closes the mouth along its lower
    // lip.
    for (int i = 1; i <= 6; ++i)
        mouth.lineTo(m + QPointF(-width * 0.26 + i * width * 0.52 / 6, (i % 2) ? e * 0.45 : -e * 0.3));
    mouth.quadTo(m + QPointF(0, e * 2.2), m + QPointF(-width * 0.26, -e * 0.3));
    p.drawPath(mouth);
}

void bat(QPainter &p, QPointF centre, double span, double tilt)
{
    p.save();
    p.translate(centre);
    p.rotate(tilt);
    const double s = span / 2;
    QPainterPath wing;
    wing.moveTo(0, -s * 0.12);
    wing.cubicTo(s * 0.3, -s * 0.45, s * 0.7, -s * 0.45, s, -s * 0.25);
    wing.quadTo(s * 0.82, -s * 0.05, s * 0.78, s * 0.1);
    // From here the control points lie above both ends of their curves, which scallops the rear
    // edge of the wing.
    wing.quadTo(s * 0.62, -s * 0.02, s * 0.5, s * 0.12);
    wing.quadTo(s * 0.36, 0, s * 0.22, s * 0.14);
    wing.quadTo(s * 0.12, 0, 0, s * 0.2);
    QPainterPath body = wing;
    body.connectPath(wing.toReversed() * QTransform::fromScale(-1, 1));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 10, 30, 235));
    p.drawPath(wing);
    // The path covers only the right half, from the body's axis outwards; a mirrored copy makes
    // the left wing, and the ellipse then covers the join.
    p.drawPath(wing * QTransform::fromScale(-1, 1));
    p.drawEllipse(QPointF(0, s * 0.02), s * 0.09, s * 0.16);
    QPolygonF ears{QPointF(-s * 0.08, -s * 0.1), QPointF(-s * 0.06, -s * 0.26), QPointF(0, -s * 0.12),
                   QPointF(s * 0.06, -s * 0.26), QPointF(s * 0.08, -s * 0.1)};
    p.drawPolygon(ears);
    p.restore();
}

void confetti(QPainter &p, QPointF centre, double size, double rotation, QColor colour)
{
    p.save();
    p.translate(centre);
    p.rotate(rotation);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Size is half the strip's length: 10 gives 20 by 8, centred on the origin so that it turns
    // about its middle.
    p.drawRoundedRect(QRectF(-size, -size * 0.4, size * 2, size * 0.8), 2, 2);
    p.restore();
}

} // namespace drawing
