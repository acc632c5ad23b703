/*
 * Paints decorations onto a painter that the caller has already set up, at positions in its
 * coordinates. What is drawn later lies over what was drawn before, so a picture gets its layering
 * from the order of the calls. Two functions, firework and egg, also take the caller's Random by
 * reference, so numbers they draw move on the sequence the caller keeps using.
 */
#pragma once

#include "tools/starterpictures/Random.h"

#include <QColor>
#include <QPainter>
#include <QPointF>

// Small decorations the starter pictures are composed of.
namespace drawing {

void glow(QPainter &p, QPointF centre, double radius, QColor colour);
void snowflake(QPainter &p, QPointF centre, double size, double rotation, double alpha);
void sparkle(QPainter &p, QPointF centre, double size, QColor colour);
void bulb(QPainter &p, QPointF socket, double angle, QColor colour);
void hollyLeaf(QPainter &p, QPointF base, double length, double angle, QColor colour);
void berry(QPainter &p, QPointF centre, double radius);
void firework(QPainter &p, Random &random, QPointF centre, double radius, QColor colour);
void egg(QPainter &p, Random &random, QPointF centre, double height, double tilt, QColor base, QColor pattern);
void grassBlade(QPainter &p, QPointF root, double height, double lean, QColor colour);
void balloon(QPainter &p, QPointF centre, double radius, QColor colour, QPointF stringEnd);
void pennant(QPainter &p, QPointF left, QPointF right, double depth, QColor colour);
void pumpkin(QPainter &p, QPointF bottom, double width);
void bat(QPainter &p, QPointF centre, double span, double tilt);
void confetti(QPainter &p, QPointF centre, double size, double rotation, QColor colour);

} // namespace drawing
