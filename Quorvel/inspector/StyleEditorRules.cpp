/*
 * Answers the style editors' display questions from plain values, with no state of its own. Each
 * list function fixes the order of a picker, and the matching index function searches that same
 * list, so positions and entries cannot drift apart. Callers that turn a chosen position back into
 * a value must index the same list.
 */
#include "Quorvel/inspector/StyleEditorRules.h"

namespace quorvel {

// Positions depend on allowNone: solid is 1 with the "None" entry and 0 without it. A picker
// therefore has to use the same flag for its entries and for fillKindIndex().
QList<FillKind> StyleEditorRules::fillKinds(bool allowNone)
{
    if (allowNone)
        return {FillKind::clear, FillKind::solid, FillKind::linear, FillKind::radial};
    return {FillKind::solid, FillKind::linear, FillKind::radial};
}

QString StyleEditorRules::fillKindTitle(FillKind kind)
{
    switch (kind) {
    case FillKind::clear:
        return QStringLiteral("None");
    case FillKind::solid:
        return QStringLiteral("Solid");
    case FillKind::linear:
        return QStringLiteral("Linear");
    case FillKind::radial:
        return QStringLiteral("Radial");
    }
    // Reached only by a value outside the cases above, which gets an empty title.
    return {};
}

int StyleEditorRules::fillKindIndex(FillKind kind, bool allowNone)
{
    return int(fillKinds(allowNone).indexOf(kind));
}

StyleEditorRules::FillRows StyleEditorRules::fillRows(const Fill &fill)
{
    // Linear turns on gradient and angle, radial gradient alone, solid colour alone; clear leaves
    // all three false.
    FillRows rows;
    rows.colour = fill.kind == FillKind::solid;
    rows.gradient = fill.kind == FillKind::linear || fill.kind == FillKind::radial;
    rows.angle = fill.kind == FillKind::linear;
    return rows;
}

bool StyleEditorRules::showsStrokeDetails(const Stroke &stroke)
{
    return stroke.enabled;
}

bool StyleEditorRules::showsBoxCornerRadius(const BoxStyle &box)
{
    return box.fill.kind != FillKind::clear || box.stroke.enabled;
}

bool StyleEditorRules::showsShapeCornerRadius(ShapeType shape)
{
    return shape == ShapeType::roundedRectangle;
}

QList<ShapeType> StyleEditorRules::shapeTypes()
{
    // Reordering this moves the picker's entries but not stored shapes, since ShapeInspector
    // stores the ShapeType and not its position.
    return {ShapeType::rectangle, ShapeType::roundedRectangle, ShapeType::capsule, ShapeType::ellipse,
            ShapeType::triangle};
}

int StyleEditorRules::shapeIndex(ShapeType shape)
{
    return int(shapeTypes().indexOf(shape));
}

int StyleEditorRules::fontIndex(const QStringList &families, const QString &family)
{
    // The comparison is case-sensitive, so "serif" does not find "Serif"; with duplicates the
    // first one wins.
    return int(families.indexOf(family));
}

QList<TextAlign> StyleEditorRules::alignments()
{
    return {TextAlign::left, TextAlign::center, TextAlign::right};
}

QString StyleEditorRules::alignmentSymbol(TextAlign alignment)
{
    switch (alignment) {
    case TextAlign::left:
        return QStringLiteral("text.alignleft");
    case TextAlign::center:
        return QStringLiteral("text.aligncenter");
    case TextAlign::right:
        return QStringLiteral("text.alignright");
    }
    return {};
}

QString StyleEditorRules::alignmentTitle(TextAlign alignment)
{
    switch (alignment) {
    case TextAlign::left:
        return QStringLiteral("Left");
    case TextAlign::center:
        return QStringLiteral("Centre");
    case TextAlign::right:
        return QStringLiteral("Right");
    }
    return {};
}

int StyleEditorRules::alignmentIndex(TextAlign alignment)
{
    return int(alignments().indexOf(alignment));
}

} // namespace quorvel
