/*
 * Runs the style, shape and text editors as real widgets over an editable template and checks both
 * directions: what a control shows and what it stores. A typical test puts the "Bar" shape or the
 * "Name" text into a known state, builds an editor on it, acts through a control and reads the
 * stored content back. Several tests copy the whole template and compare it later, which shows
 * that building or refreshing an editor writes nothing. Such a copy has to be taken after the
 * preparing change, or that change itself would count as a difference.
 */
#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/FitContainer.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/BoxStyleEditor.h"
#include "Quorvel/inspector/ColourWell.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/FillEditor.h"
#include "Quorvel/inspector/GradientPreview.h"
#include "Quorvel/inspector/InspectorRows.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/InspectorToggle.h"
#include "Quorvel/inspector/SegmentedControl.h"
#include "Quorvel/inspector/ShapeInspector.h"
#include "Quorvel/inspector/StrokeEditor.h"
#include "Quorvel/inspector/TextInspector.h"
#include "Quorvel/inspector/TextStyleEditor.h"
#include "Quorvel/store/FontFamilyCache.h"
#include "tests/inspector/EditorHost.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Asks for the row's own hidden flag. isVisible() would also depend on the parents, so a row that
// is switched on inside a window not yet on screen would be reported as missing.
bool shown(QWidget *row)
{
    return !row->isHidden();
}

// The installed fonts as the tests see them, independent of the machine. The order matters,
// because tests pick by position: 2 is "DejaVu Serif".
const QStringList families{QStringLiteral("System"), QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")};

} // namespace

class TestStyleEditors : public QObject {
    Q_OBJECT

private slots:
    void strokeRowsFollowTheSwitch();
    void outlineWidthIsSnappedAndHeld();
    void unknownFontIsKeptAndShowsNoEntry();
    void fontListFollowsItsCache();
    void textStyleControlsWrite();
    void alignmentRowOnlyWhereAsked();
    void textFillNeverOffersNone();
    void boxCornerRadiusRow_data();
    void boxCornerRadiusRow();
    void shapeCornerRadiusOnlyForRoundedRectangles();
    void shapeFillNoneLeavesThePickerAlone();
    void typingKeepsCursorAndUndo();
    void emptyTextIsStored();
    void textChangedElsewhereIsShown();
    void paddingRowWhateverTheBox();
    void contentKindsGetTheirInspectors();
};

void TestStyleEditors::strokeRowsFollowTheSwitch()
{
    EditorHost host;
    // The colour and width differ from plain defaults on purpose, so that finding them again after
    // the switch proves they were kept.
    host.setBar([](ShapeContent &c) { c.stroke = Stroke{false, RGBA{0, 1, 0, 0.5}, 7.5}; });
    auto *editor = host.show(new StrokeEditor(QStringLiteral("Outline"), host.bar().member(&ShapeContent::stroke)));
    QCOMPARE(editor->toggle()->text(), QStringLiteral("Outline"));
    QVERIFY(!shown(editor->colourRow()));
    QVERIFY(!shown(editor->widthRow()));

    // A real click goes through the switch's own handling, so both the stored flag and the rows
    // that depend on it are covered.
    QTest::mouseClick(editor->toggle(), Qt::LeftButton);
    QVERIFY(host.barContent().stroke.enabled);
    QVERIFY(shown(editor->colourRow()));
    QVERIFY(shown(editor->widthRow()));
    // The values stored while it was off come back.
    QCOMPARE(editor->widthRow()->value(), 7.5);
    QCOMPARE(editor->colourWell()->color(), (RGBA{0, 1, 0, 0.5}).qColor());
    QCOMPARE(host.barContent().stroke.width, 7.5);
}

void TestStyleEditors::outlineWidthIsSnappedAndHeld()
{
    EditorHost host;
    host.setBar([](ShapeContent &c) { c.stroke.enabled = true; });
    auto *editor = host.show(new StrokeEditor(QStringLiteral("Outline"), host.bar().member(&ShapeContent::stroke)));
    const SliderRow::Options &options = editor->widthRow()->options();
    QCOMPARE(options.lower, 0.5);
    QCOMPARE(options.upper, 30.0);
    QCOMPARE(options.step, 0.5);
    QCOMPARE(options.decimals, 1);
    // Values are rounded to the half-point step and held within 0.5 to 30. Here 0.2 ends at the
    // lower limit, 7.3 is 14.6 steps and becomes 15 steps or 7.5, and 31 is held at 30.
    editor->widthRow()->writeFromSlider(0.2);
    QCOMPARE(host.barContent().stroke.width, 0.5);
    editor->widthRow()->writeFromSlider(7.3);
    QCOMPARE(host.barContent().stroke.width, 7.5);
    editor->widthRow()->writeFromSlider(31);
    QCOMPARE(host.barContent().stroke.width, 30.0);
}

void TestStyleEditors::unknownFontIsKeptAndShowsNoEntry()
{
    EditorHost host;
    // Both values are ones the pickers cannot show: a family outside the list and a fill kind that
    // text does not offer. The editor has to display "nothing chosen" without correcting the
    // content.
    host.setName([](TextContent &c) {
        c.style.fontFamily = QStringLiteral("Avenir Next");
        c.style.fill = Fill::none(); // a clear fill where "None" is not offered
    });
    const Template before = host.rig.editable();
    // Remembered rather than assumed, because the preparing change above may itself have left
    // something to undo.
    const bool couldUndo = host.canUndo();
    FontFamilyCache cache([] { return families; });

    auto *editor = host.show(new TextStyleEditor(host.name().member(&TextContent::style), true, cache));
    QCOMPARE(editor->fontPicker()->count(), 3);
    QCOMPARE(editor->fontPicker()->currentIndex(), -1);
    QCOMPARE(editor->fillEditor()->kindPopUp()->currentIndex(), -1);
    editor->refresh();
    // A QComboBox that is emptied and filled again can select its first entry by itself. The index
    // must still be -1 afterwards, or the picker would claim "System" for a font that is missing.
    cache.replace(families + QStringList{QStringLiteral("Noto Sans")});
    editor->refresh();
    QCOMPARE(editor->fontPicker()->currentIndex(), -1);
    // An unchanged template and undo state together show that neither building, refreshing nor the
    // new font list wrote a replacement font or fill.
    QCOMPARE(host.rig.editable(), before);
    QCOMPARE(host.canUndo(), couldUndo);
    // No entry was added for the missing family.
    for (int i = 0; i < editor->fontPicker()->count(); ++i)
        QVERIFY(editor->fontPicker()->itemText(i) != QStringLiteral("Avenir Next"));
}

void TestStyleEditors::fontListFollowsItsCache()
{
    EditorHost host;
    FontFamilyCache cache([] { return families; });
    auto *editor = host.show(new TextStyleEditor(host.name().member(&TextContent::style), false, cache));
    QCOMPARE(editor->fontPicker()->currentText(), QStringLiteral("System"));
    // A pack import installed a font: the list is read again, the choice kept.
    cache.replace({QStringLiteral("System"), QStringLiteral("Bebas Neue"), QStringLiteral("DejaVu Sans")});
    // The count is 3 before and after, so the new name at position 1 is what proves the list was
    // replaced. There is no refresh() call here: the editor follows the cache by itself.
    QCOMPARE(editor->fontPicker()->count(), 3);
    QCOMPARE(editor->fontPicker()->itemText(1), QStringLiteral("Bebas Neue"));
    QCOMPARE(editor->fontPicker()->currentText(), QStringLiteral("System"));
}

void TestStyleEditors::textStyleControlsWrite()
{
    EditorHost host;
    FontFamilyCache cache([] { return families; });
    auto *editor = host.show(new TextStyleEditor(host.name().member(&TextContent::style), true, cache));
    const TextStyle before = host.nameContent().style;

    // Qt sends activated for a choice made by the user, not for an index set by code, so the test
    // emits it to act as the user. Position 2 is the third family.
    emit editor->fontPicker()->activated(2);
    QCOMPARE(host.nameContent().style.fontFamily, QStringLiteral("DejaVu Serif"));
    QTest::mouseClick(editor->italicButton(), Qt::LeftButton);
    QVERIFY(host.nameContent().style.italic);
    QVERIFY(editor->italicButton()->isChecked());
    // Clicking italic must leave bold as it was. The starting value is read from the content, so
    // the test does not depend on how the layer begins.
    QCOMPARE(editor->boldButton()->isChecked(), before.bold);
    editor->boldButton()->click();
    QCOMPARE(host.nameContent().style.bold, !before.bold);
    emit editor->alignmentPicker()->activated(2);
    QCOMPARE(host.nameContent().style.alignment, TextAlign::right);
    // Emitting a signal moves no selection by itself, so the index 2 comes from what the editor
    // does in response.
    QCOMPARE(editor->alignmentPicker()->currentIndex(), 2);
    editor->sizeRow()->writeFromSlider(300);
    QCOMPARE(host.nameContent().style.fontSize, 300.0);
    // Buttons and sliders do not take the focus from the keyboard.
    QCOMPARE(editor->boldButton()->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(editor->sizeRow()->slider()->focusPolicy(), Qt::ClickFocus);
}

void TestStyleEditors::alignmentRowOnlyWhereAsked()
{
    EditorHost host;
    FontFamilyCache cache([] { return families; });
    auto *text = host.show(new TextStyleEditor(host.name().member(&TextContent::style), true, cache));
    auto *ticker = host.show(new TextStyleEditor(host.name().member(&TextContent::style), false, cache));
    // The flag given to the editor decides whether the row exists at all. Without it both
    // accessors return null, which is different from a hidden row, so callers must check before
    // using them.
    QVERIFY(text->alignmentRow());
    QVERIFY(shown(text->alignmentRow()));
    QCOMPARE(text->alignmentPicker()->symbols(),
             (QStringList{"text.alignleft", "text.aligncenter", "text.alignright"}));
    QVERIFY(!ticker->alignmentRow());
    QVERIFY(!ticker->alignmentPicker());
}

void TestStyleEditors::textFillNeverOffersNone()
{
    EditorHost host;
    FontFamilyCache cache([] { return families; });
    auto *style = host.show(new TextStyleEditor(host.name().member(&TextContent::style), true, cache));
    auto *box = host.show(new BoxStyleEditor(host.name().member(&TextContent::background)));
    QCOMPARE(style->fillEditor()->title(), QStringLiteral("Text fill"));
    // The first segment tells the two fill editors apart: text starts at "Solid", while a
    // background box may also have "None". Segment 0 therefore means a different kind in each.
    QCOMPARE(style->fillEditor()->kindSegments()->label(0), QStringLiteral("Solid"));
    QCOMPARE(style->outlineEditor()->toggle()->text(), QStringLiteral("Text outline"));
    QCOMPARE(box->fillEditor()->title(), QStringLiteral("Background"));
    QCOMPARE(box->fillEditor()->kindSegments()->label(0), QStringLiteral("None"));
    QCOMPARE(box->borderEditor()->toggle()->text(), QStringLiteral("Border"));
}

// Covers the same rule as the box style tests without widgets, this time through the row that the
// editor really shows or hides.
void TestStyleEditors::boxCornerRadiusRow_data()
{
    QTest::addColumn<FillKind>("kind");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("border");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no fill, no border") << FillKind::clear << 1.0 << false << false;
    QTest::newRow("no fill, border") << FillKind::clear << 1.0 << true << true;
    QTest::newRow("see-through solid") << FillKind::solid << 0.0 << false << true;
    QTest::newRow("radial") << FillKind::radial << 1.0 << false << true;
}

void TestStyleEditors::boxCornerRadiusRow()
{
    QFETCH(FillKind, kind);
    QFETCH(double, opacity);
    QFETCH(bool, border);
    QFETCH(bool, shown);
    EditorHost host;
    host.setName([&](TextContent &c) {
        c.background.fill.kind = kind;
        c.background.fill.color.a = opacity;
        c.background.stroke.enabled = border;
        // An unusual radius, so that the value read from the row below must have come from the
        // content, even where the row is hidden.
        c.background.cornerRadius = 33;
    });
    const Template before = host.rig.editable();
    auto *editor = host.show(new BoxStyleEditor(host.name().member(&TextContent::background)));
    // The fetched variable hides the helper function of the same name, so the leading colons are
    // needed to reach the function.
    QCOMPARE(::shown(editor->cornerRadiusRow()), shown);
    QCOMPARE(editor->cornerRadiusRow()->value(), 33.0);
    // Showing or hiding the row is a matter of display and must not reset the stored radius.
    QCOMPARE(host.rig.editable(), before);
}

void TestStyleEditors::shapeCornerRadiusOnlyForRoundedRectangles()
{
    EditorHost host;
    // A capsule does not use the radius, yet carries one here. The value has to survive while its
    // row is hidden and return once the shape is a rounded rectangle.
    host.setBar([](ShapeContent &c) {
        c.shape = ShapeType::capsule;
        c.cornerRadius = 40;
    });
    const Template before = host.rig.editable();
    auto *inspector = host.show(new ShapeInspector(host.bar()));
    QCOMPARE(inspector->typePicker()->count(), 5);
    QCOMPARE(inspector->typePicker()->currentText(), QStringLiteral("Capsule"));
    QVERIFY(!shown(inspector->cornerRadiusRow()));
    QCOMPARE(host.rig.editable(), before);

    // Positions follow the picker's order: Rectangle, Rounded Rectangle, Capsule, Ellipse,
    // Triangle. So 1 is the rounded rectangle and 4 the triangle.
    emit inspector->typePicker()->activated(1);
    QCOMPARE(host.barContent().shape, ShapeType::roundedRectangle);
    QVERIFY(shown(inspector->cornerRadiusRow()));
    QCOMPARE(inspector->cornerRadiusRow()->value(), 40.0);
    emit inspector->typePicker()->activated(4);
    QCOMPARE(host.barContent().shape, ShapeType::triangle);
    QVERIFY(!shown(inspector->cornerRadiusRow()));
    // Moving on to a shape without a radius row leaves the number stored, so going back would lose
    // nothing.
    QCOMPARE(host.barContent().cornerRadius, 40.0);

    QCOMPARE(inspector->shapeSection()->header(), QStringLiteral("Shape"));
    QCOMPARE(inspector->fillSection()->footer(), QStringLiteral("Gradients with a transparent end make soft fades."));
    QCOMPARE(inspector->outlineSection()->footer(), QString());
}

void TestStyleEditors::shapeFillNoneLeavesThePickerAlone()
{
    EditorHost host;
    auto *inspector = host.show(new ShapeInspector(host.bar()));
    FillEditor *fill = inspector->fillEditor();
    // The layer's own fill starts with a visible preview. Checking this first gives the single
    // remaining row below its meaning.
    QVERIFY(shown(fill->preview()));
    // Segment 0 is "None" for a shape. Choosing it removes the rows that describe a fill but must
    // leave the kind picker, the way back to another kind.
    emit fill->kindSegments()->activated(0);
    QCOMPARE(host.barContent().fill.kind, FillKind::clear);
    QCOMPARE(fill->rows()->shownRows(), QList<QWidget *>{static_cast<QWidget *>(fill->kindPicker())});
    // The outline section holds its switch alone while it is off.
    QCOMPARE(inspector->outlineEditor()->rows()->shownRows(),
             QList<QWidget *>{static_cast<QWidget *>(inspector->outlineEditor()->toggle())});
}

void TestStyleEditors::typingKeepsCursorAndUndo()
{
    EditorHost host;
    host.setName([](TextContent &c) { c.text = QStringLiteral("Ada"); });
    auto *inspector = host.show(new TextInspector(host.name(), host.rig.model().fonts().familyCache()));
    // Keyboard focus takes effect only in an active window, so the wait has to come before
    // setFocus().
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    QPlainTextEdit *editor = inspector->textEditor();
    editor->setFocus();
    QTextCursor cursor = editor->textCursor();
    // Position 1 lies between "A" and "da". Typing in the middle matters: replacing the whole text
    // on a refresh would send the cursor to the start, and the second letter would land in the
    // wrong place.
    cursor.setPosition(1);
    editor->setTextCursor(cursor);

    QTest::keyClicks(editor, QStringLiteral("xy"));
    QCOMPARE(host.nameContent().text, QStringLiteral("Axyda"));
    // Two letters typed at position 1 leave the cursor at 3. The new line below counts as one more
    // character, giving 4.
    QCOMPARE(editor->textCursor().position(), 3);
    // Return makes a new line in the words.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(host.nameContent().text, QStringLiteral("Axy\nda"));
    QCOMPARE(editor->textCursor().position(), 4);
    // Setting the whole text of a QPlainTextEdit clears its undo history, so an available undo
    // shows that the refreshes after each key did not do so.
    QVERIFY(editor->document()->isUndoAvailable());
    // The editor's own undo still works after the refreshes.
    editor->undo();
    // The editor's undo takes back just the new line, and the result reaches the stored content
    // like any other edit.
    QCOMPARE(host.nameContent().text, QStringLiteral("Axyda"));
}

void TestStyleEditors::emptyTextIsStored()
{
    EditorHost host;
    host.setName([](TextContent &c) { c.text = QStringLiteral("A"); });
    auto *inspector = host.show(new TextInspector(host.name(), host.rig.model().fonts().familyCache()));
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    inspector->textEditor()->setFocus();
    inspector->textEditor()->moveCursor(QTextCursor::End);
    QTest::keyClick(inspector->textEditor(), Qt::Key_Backspace);
    // A null and an empty QString compare equal, so this asks for no characters and does not tell
    // the two apart.
    QCOMPARE(host.nameContent().text, QString());
    QVERIFY(host.canUndo());
    // Typing into the emptied editor must continue from nothing, without the old "A" or a default
    // text coming back.
    QTest::keyClicks(inspector->textEditor(), QStringLiteral("B"));
    QCOMPARE(host.nameContent().text, QStringLiteral("B"));
}

void TestStyleEditors::textChangedElsewhereIsShown()
{
    EditorHost host;
    auto *inspector = host.show(new TextInspector(host.name(), host.rig.model().fonts().familyCache()));
    const Template before = host.rig.editable();
    // With nothing changed, a refresh must not write the shown text back, which the comparison
    // with the copy confirms.
    inspector->refresh();
    QCOMPARE(host.rig.editable(), before);
    host.setName([](TextContent &c) { c.text = QStringLiteral("Grace Hopper"); });
    QCOMPARE(inspector->textEditor()->toPlainText(), QStringLiteral("Grace Hopper"));
    // The text now shown must not come back altered: filling the editor also fires its change
    // signal.
    QCOMPARE(host.nameContent().text, QStringLiteral("Grace Hopper"));
}

void TestStyleEditors::paddingRowWhateverTheBox()
{
    EditorHost host;
    // A default box together with a padding of its own: the padding row does not depend on the box
    // having a fill or border.
    host.setName([](TextContent &c) {
        c.background = BoxStyle{};
        c.padding = 12;
    });
    auto *inspector = host.show(new TextInspector(host.name(), host.rig.model().fonts().familyCache()));
    QVERIFY(shown(inspector->paddingRow()));
    QCOMPARE(inspector->paddingRow()->value(), 12.0);
    QVERIFY(inspector->styleEditor()->alignmentRow());
    // The padding is stored in whole numbers, so 50.4 becomes 50.
    inspector->paddingRow()->writeFromSlider(50.4);
    QCOMPARE(host.nameContent().padding, 50.0);
    QCOMPARE(inspector->boxSection()->header(), QStringLiteral("Background Box"));
    QCOMPARE(inspector->textSection()->footer(),
             QStringLiteral("Long text wraps inside the box and shrinks to fit if needed."));
}

void TestStyleEditors::contentKindsGetTheirInspectors()
{
    EditorHost host;
    // Declared after the host, so this widget is destroyed before the model that the inspectors
    // work on.
    QWidget parent;
    const ContentInspectorContext shape{host.rig.model(), host.layer(QStringLiteral("Bar"))};
    const ContentInspectorContext text{host.rig.model(), host.layer(QStringLiteral("Name"))};
    QVERIFY(qobject_cast<ShapeInspector *>(ContentInspectors::make(contentCase<ShapeContent>(), shape, &parent)));
    QVERIFY(qobject_cast<TextInspector *>(ContentInspectors::make(contentCase<TextContent>(), text, &parent)));
}

QTEST_MAIN(TestStyleEditors)
#include "tst_styleeditors.moc"
