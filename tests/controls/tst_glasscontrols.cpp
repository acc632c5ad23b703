/*
 * Checks the look rules of the glass controls as plain functions, then the widgets that feed them.
 * The table tests pass a state straight to resolveGlassLook or resolveIconButtonLook and compare
 * the whole result, while the hover tests send enter and leave events to a button and resolve its
 * lookState() with the same function. Heights are read from sizeHint() less the shadow margins, so
 * only the click test has to show a window. Expected and resolved colours both come from the light
 * palette, and animation is off for the whole run.
 */
#include "Quorvel/controls/ControlAnimation.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassLook.h"
#include "Quorvel/controls/GlassMenuButton.h"
#include "Quorvel/controls/GlassStyle.h"
#include "Quorvel/controls/IconButton.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QtTest>

using namespace quorvel;

// QTest columns of these types need them known to the meta-type system, for addColumn as well as
// for QFETCH.
Q_DECLARE_METATYPE(quorvel::GlassButtonState)
Q_DECLARE_METATYPE(quorvel::GlassLook)

// The glass look's rules and the buttons that follow them.
class TestGlassControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void glassLook_data();
    void glassLook();
    void iconButtonLook_data();
    void iconButtonLook();
    void menuLabelHighlightFollowsHoverOnly();
    void sizesNormalAndCompact();
    void longLabelWidensTheButton();
    void compactIsInheritedFromTheNearestAncestor();
    void disabledButtonNeverHovers();
    void menuHoverFollowsThePointerEvenWhenDisabled();
    void clicksOutsideTheCapsuleMiss();
    void buttonsAreReachedByTabButNotFocusedByClicks();
};

namespace {

const UiPalette &palette()
{
    return UiColors::light();
}

// The defaults describe a plain, normal-sized, enabled button at rest. The flags are positional,
// so a row that sets a later one has to spell out those before it: hovered is the fifth argument,
// enabled the sixth.
GlassButtonState state(bool prominent, std::optional<QColor> tint = {}, bool compact = false, bool pressed = false,
                       bool hovered = false, bool enabled = true)
{
    return GlassButtonState{prominent, tint, compact, pressed, hovered, enabled};
}

// The event goes straight to the widget, so no window or real pointer is needed. Qt still delivers
// enter events to a disabled widget, which lets the tests see how the control itself treats them.
void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

void TestGlassControls::initTestCase()
{
    // A static switch that holds for all controls in the process. It is set before the first test,
    // so no test depends on how far an animation has run.
    ControlAnimation::setEnabled(false);
}

void TestGlassControls::glassLook_data()
{
    QTest::addColumn<GlassButtonState>("state");
    QTest::addColumn<GlassLook>("expected");
    const QColor red = palette().red;
    const QColor primary = palette().primaryLabel;
    const QColor white(Qt::white);
    const GlassMetrics normal = GlassMetrics::forSize(false);
    const GlassMetrics compact = GlassMetrics::forSize(true);

    // In the expected values the third number is the highlight and the fifth the opacity; the one
    // between them leaves 1 only while the button is pressed.
    QTest::newRow("plain") << state(false) << GlassLook{std::nullopt, primary, 0, 1, 1, normal};
    QTest::newRow("prominent: accent glass, white label")
        << state(true, std::nullopt) << GlassLook{palette().accentFill, white, 0, 1, 1, normal};
    QTest::newRow("prominent with tint: the tint") << state(true, red) << GlassLook{red, white, 0, 1, 1, normal};
    // A tint colours the glass with or without prominence, but only prominence turns the label
    // white.
    QTest::newRow("tinted, not prominent: primary label")
        << state(false, red) << GlassLook{red, primary, 0, 1, 1, normal};
    QTest::newRow("hovered") << state(false, std::nullopt, false, false, true)
                             << GlassLook{std::nullopt, primary, 0.13, 1, 1, normal};
    // The pressed highlight replaces the hover one: 0.24, where adding them would give 0.13 + 0.24
    // = 0.37.
    QTest::newRow("pressed while hovered: 0.24, not added")
        << state(false, std::nullopt, false, true, true) << GlassLook{std::nullopt, primary, 0.24, 0.97, 1, normal};
    QTest::newRow("pressed without hover")
        << state(false, std::nullopt, false, true, false) << GlassLook{std::nullopt, primary, 0.24, 0.97, 1, normal};
    // The state says hovered, yet the highlight stays 0, because being disabled overrides the
    // pointer.
    QTest::newRow("disabled: faded, never highlighted") << state(false, std::nullopt, false, false, true, false)
                                                        << GlassLook{std::nullopt, primary, 0, 1, 0.45, normal};
    QTest::newRow("disabled prominent") << state(true, std::nullopt, false, false, false, false)
                                        << GlassLook{palette().accentFill, white, 0, 1, 0.45, normal};
    QTest::newRow("compact") << state(false, std::nullopt, true) << GlassLook{std::nullopt, primary, 0, 1, 1, compact};
}

void TestGlassControls::glassLook()
{
    QFETCH(GlassButtonState, state);
    QFETCH(GlassLook, expected);
    QCOMPARE(resolveGlassLook(state, palette()), expected);
}

void TestGlassControls::iconButtonLook_data()
{
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("fill");
    QTest::addColumn<double>("opacity");
    QTest::newRow("resting") << false << false << true << 0.0 << 1.0;
    QTest::newRow("hovered") << false << true << true << 0.09 << 1.0;
    // Pressing wins over hovering here too: 0.16, not 0.09 + 0.16 = 0.25.
    QTest::newRow("pressed") << true << true << true << 0.16 << 1.0;
    // Hovered but disabled gives no fill, and the opacity falls to 0.4, a little lower than the
    // 0.45 of a glass button.
    QTest::newRow("disabled") << false << true << false << 0.0 << 0.4;
}

void TestGlassControls::iconButtonLook()
{
    QFETCH(bool, pressed);
    QFETCH(bool, hovered);
    QFETCH(bool, enabled);
    QFETCH(double, fill);
    QFETCH(double, opacity);
    QCOMPARE(resolveIconButtonLook(pressed, hovered, enabled), (IconButtonLook{fill, opacity}));
}

void TestGlassControls::menuLabelHighlightFollowsHoverOnly()
{
    // The only input is the hover flag, so a pressed or disabled menu button has no say in its
    // label's highlight. The value matches the hover highlight of a glass button.
    QCOMPARE(menuLabelHighlight(true), 0.13);
    QCOMPARE(menuLabelHighlight(false), 0.0);
}

void TestGlassControls::sizesNormalAndCompact()
{
    const QMargins shadow = GlassMetrics::shadowMargins();
    // sizeHint() includes the room around the capsule for its shadow, so that room is taken off
    // before comparing with the capsule heights of 34 and 28.
    const int shadowHeight = shadow.top() + shadow.bottom();
    GlassButton normal(QStringLiteral("OK"));
    GlassButton compact(QStringLiteral("OK"));
    compact.setCompact(true);
    QCOMPARE(normal.sizeHint().height() - shadowHeight, 34);
    QCOMPARE(compact.sizeHint().height() - shadowHeight, 28);
    // Paddings 14 and 10 on each side of the same label.
    QCOMPARE(normal.sizeHint().width() - compact.sizeHint().width() >= 2 * (14 - 10), true);

    GlassMenuButton menu(QStringLiteral("Shape"));
    QCOMPARE(menu.sizeHint().height() - shadowHeight, 34);
    menu.setCompact(true);
    QCOMPARE(menu.sizeHint().height() - shadowHeight, 28);

    IconButton icon(QStringLiteral("trash"), QStringLiteral("Delete"));
    QVERIFY(icon.sizeHint().width() >= 28);
    QVERIFY(icon.sizeHint().height() >= 28);
}

void TestGlassControls::longLabelWidensTheButton()
{
    const QString text = QStringLiteral("A long label that must never be cut short with an ellipsis");
    GlassButton button(text);
    // The label is measured with the same 13 pixel medium font that the button is expected to draw
    // with; if the button's font changes, this has to change with it. The least width is the text
    // plus 28 for the two paddings.
    QFont font = QGuiApplication::font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    QVERIFY(button.sizeHint().width() >= textWidth + 2 * 14);
    // The button cannot be squeezed below its label.
    QCOMPARE(button.minimumSizeHint(), button.sizeHint());
    // A fixed policy keeps a layout from stretching or shrinking the button, so it stays at the
    // width its hint gives.
    QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

void TestGlassControls::compactIsInheritedFromTheNearestAncestor()
{
    QWidget window;
    auto *inspector = new QWidget(&window);
    auto *row = new QWidget(inspector);
    auto *inherits = new GlassButton(QStringLiteral("Inherits"), row);
    auto *ownSize = new GlassButton(QStringLiteral("Own size"), row);
    // An explicit size counts as the button's own choice even when it equals the default, so the
    // inspector's compact setting below does not reach it.
    ownSize->setCompact(false);
    auto *menu = new GlassMenuButton(QStringLiteral("Menu"), QString(), row);
    const int normalHeight = inherits->sizeHint().height();

    QVERIFY(!inherits->isCompact());
    // Set after the buttons exist, so they must look the default up again or be told of the
    // change; a value read once on construction would fail here.
    GlassStyle::setCompactDefault(inspector, true);
    QVERIFY(inherits->isCompact());
    QVERIFY(menu->isCompact());
    QVERIFY(!ownSize->isCompact());
    QVERIFY(inherits->sizeHint().height() < normalHeight);

    // The nearer ancestor wins; clearing it falls back to the farther one.
    GlassStyle::setCompactDefault(row, false);
    QVERIFY(!inherits->isCompact());
    // nullopt removes the row's own setting, which differs from false: false stops the search at
    // the row, while nullopt lets it go on to the inspector.
    GlassStyle::setCompactDefault(row, std::nullopt);
    QVERIFY(inherits->isCompact());

    // A button moved out of the subtree measures normal again.
    inherits->setParent(&window);
    QVERIFY(!inherits->isCompact());
    QCOMPARE(inherits->sizeHint().height(), normalHeight);
}

void TestGlassControls::disabledButtonNeverHovers()
{
    GlassButton button(QStringLiteral("Install"));
    button.setEnabled(false);
    enter(&button);
    QVERIFY(!button.isHovering());
    QCOMPARE(resolveGlassLook(button.lookState(), palette()).highlight, 0.0);
    QCOMPARE(resolveGlassLook(button.lookState(), palette()).opacity, 0.45);

    button.setEnabled(true);
    // A new enter event is sent once the button is enabled, since the one it got while disabled
    // left no hover behind.
    enter(&button);
    QVERIFY(button.isHovering());
    QCOMPARE(resolveGlassLook(button.lookState(), palette()).highlight, 0.13);
    leave(&button);
    QVERIFY(!button.isHovering());

    IconButton icon(QStringLiteral("eye"), QStringLiteral("Hide this layer"));
    icon.setEnabled(false);
    enter(&icon);
    QVERIFY(!icon.isHovering());
}

// Unlike the glass and icon buttons, the menu button records the pointer whether or not it is
// enabled.
void TestGlassControls::menuHoverFollowsThePointerEvenWhenDisabled()
{
    GlassMenuButton menu(QStringLiteral("Fade preset"));
    menu.setEnabled(false);
    enter(&menu);
    QVERIFY(menu.isHovering());
    leave(&menu);
    QVERIFY(!menu.isHovering());
}

void TestGlassControls::clicksOutsideTheCapsuleMiss()
{
    GlassButton button(QStringLiteral("Save"));
    // At exactly its hint the button has only the shadow margins around the capsule, so (1, 1) is
    // sure to lie in them.
    button.resize(button.sizeHint());
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    connect(&button, &QAbstractButton::clicked, this, [&] { ++clicks; });
    // The corner lies in the room kept for the shadow, outside the capsule.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(clicks, 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    QCOMPARE(clicks, 1);
}

void TestGlassControls::buttonsAreReachedByTabButNotFocusedByClicks()
{
    GlassButton button(QStringLiteral("Save"));
    IconButton icon(QStringLiteral("trash"), QStringLiteral("Delete the selected layer"));
    GlassMenuButton menu(QStringLiteral("Shape"));
    // The casts give the braced list one element type; pointers to three different classes would
    // leave the loop nothing to deduce.
    for (QWidget *widget :
         {static_cast<QWidget *>(&button), static_cast<QWidget *>(&icon), static_cast<QWidget *>(&menu)})
        QCOMPARE(widget->focusPolicy(), Qt::TabFocus);
    // Icon-only buttons are named for screen readers and carry their help.
    QCOMPARE(icon.accessibleName(), QStringLiteral("Delete the selected layer"));
    QCOMPARE(icon.toolTip(), QStringLiteral("Delete the selected layer"));
}

QTEST_MAIN(TestGlassControls)
#include "tst_glasscontrols.moc"
