/*
 * Checks the rules that tell the style editors which choices to list, which entry is current and
 * which rows to show. The tests call the rules directly with plain values and build no widgets.
 * Lists are compared through their titles or symbols, so a changed order fails as surely as a
 * changed entry. Index functions are checked against the list they belong to, with -1 for a value
 * that the list does not hold.
 */
#include "Quorvel/inspector/StyleEditorRules.h"

#include <QTest>

using namespace quorvel;

// Makes Fill known to Qt's meta-type system, since it is a column type in the corner radius table.
Q_DECLARE_METATYPE(Fill)

class TestStyleEditorRules : public QObject {
    Q_OBJECT

private slots:
    void fillKinds();
    void fillRows_data();
    void fillRows();
    void boxCornerRadius_data();
    void boxCornerRadius();
    void shapeTypes();
    void fontIndex();
    void alignments();
};

void TestStyleEditorRules::fillKinds()
{
    QStringList withNone;
    for (FillKind kind : StyleEditorRules::fillKinds(true))
        withNone << StyleEditorRules::fillKindTitle(kind);
    // The extra parentheses keep the commas inside the braces from being read as further arguments
    // of the macro.
    QCOMPARE(withNone, (QStringList{"None", "Solid", "Linear", "Radial"}));
    QStringList withoutNone;
    for (FillKind kind : StyleEditorRules::fillKinds(false))
        withoutNone << StyleEditorRules::fillKindTitle(kind);
    QCOMPARE(withoutNone, (QStringList{"Solid", "Linear", "Radial"}));

    // A clear fill where "None" is not offered shows no kind.
    QCOMPARE(StyleEditorRules::fillKindIndex(FillKind::clear, false), -1);
    QCOMPARE(StyleEditorRules::fillKindIndex(FillKind::clear, true), 0);
    // The same kind has two positions: leaving out "None" moves each later entry up by one, so
    // radial is 2 here and 3 below. An index is meaningful only together with the flag it was made
    // with.
    QCOMPARE(StyleEditorRules::fillKindIndex(FillKind::radial, false), 2);
    QCOMPARE(StyleEditorRules::fillKindIndex(FillKind::radial, true), 3);
}

void TestStyleEditorRules::fillRows_data()
{
    QTest::addColumn<FillKind>("kind");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("gradient");
    QTest::addColumn<bool>("angle");
    QTest::newRow("clear: picker only") << FillKind::clear << false << false << false;
    QTest::newRow("solid: colour") << FillKind::solid << true << false << false;
    QTest::newRow("linear: gradient and angle") << FillKind::linear << false << true << true;
    QTest::newRow("radial: gradient, no angle") << FillKind::radial << false << true << false;
}

void TestStyleEditorRules::fillRows()
{
    QFETCH(FillKind, kind);
    QFETCH(bool, colour);
    QFETCH(bool, gradient);
    QFETCH(bool, angle);
    // Whatever else the fill carries, the kind alone decides.
    Fill fill = Fill::defaultGradient();
    fill.kind = kind;
    const StyleEditorRules::FillRows rows = StyleEditorRules::fillRows(fill);
    QCOMPARE(rows.colour, colour);
    QCOMPARE(rows.gradient, gradient);
    QCOMPARE(rows.angle, angle);
}

void TestStyleEditorRules::boxCornerRadius_data()
{
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<bool>("border");
    QTest::addColumn<bool>("shown");
    QTest::newRow("clear, no border") << Fill::none() << false << false;
    QTest::newRow("clear, border") << Fill::none() << true << true;
    // The kind decides, not the visible result: an alpha of 0 still leaves a solid fill, so the
    // radius row stays.
    QTest::newRow("solid at opacity 0 still counts") << Fill::solid(RGBA{1, 0, 0, 0}) << false << true;
    QTest::newRow("gradient") << Fill::defaultGradient() << false << true;
}

void TestStyleEditorRules::boxCornerRadius()
{
    QFETCH(Fill, fill);
    QFETCH(bool, border);
    QFETCH(bool, shown);
    BoxStyle box;
    box.fill = fill;
    box.stroke.enabled = border;
    box.cornerRadius = 17;
    QCOMPARE(StyleEditorRules::showsBoxCornerRadius(box), shown);
}

void TestStyleEditorRules::shapeTypes()
{
    QStringList titles;
    QList<bool> radius;
    for (ShapeType shape : StyleEditorRules::shapeTypes()) {
        titles << shapeName(shape);
        radius << StyleEditorRules::showsShapeCornerRadius(shape);
        // Going from shape to index and back must return the same shape, which ties the index
        // function to the list's order.
        QCOMPARE(StyleEditorRules::shapeTypes().at(StyleEditorRules::shapeIndex(shape)), shape);
    }
    QCOMPARE(titles, (QStringList{"Rectangle", "Rounded Rectangle", "Capsule", "Ellipse", "Triangle"}));
    QCOMPARE(radius, (QList<bool>{false, true, false, false, false}));
}

void TestStyleEditorRules::fontIndex()
{
    const QStringList families{"System", "DejaVu Sans", "DejaVu Serif"};
    QCOMPARE(StyleEditorRules::fontIndex(families, "System"), 0);
    QCOMPARE(StyleEditorRules::fontIndex(families, "DejaVu Serif"), 2);
    // No longer installed, or spelt otherwise: no entry, and none is added.
    QCOMPARE(StyleEditorRules::fontIndex(families, "Helvetica Neue"), -1);
    // Matching is by exact spelling, including case, so this does not find "DejaVu Sans" at 1.
    QCOMPARE(StyleEditorRules::fontIndex(families, "dejavu sans"), -1);
}

void TestStyleEditorRules::alignments()
{
    QStringList symbols;
    for (TextAlign alignment : StyleEditorRules::alignments()) {
        symbols << StyleEditorRules::alignmentSymbol(alignment);
        QCOMPARE(StyleEditorRules::alignments().at(StyleEditorRules::alignmentIndex(alignment)), alignment);
    }
    QCOMPARE(symbols, (QStringList{"text.alignleft", "text.aligncenter", "text.alignright"}));
}

// No application object is created. That suffices for pure rules, but a test with widgets would
// need QTEST_MAIN.
QTEST_APPLESS_MAIN(TestStyleEditorRules)
#include "tst_styleeditorrules.moc"
