/*
 * Exercises the Save As sheet, the status header and the busy capsule on their own, with no
 * application model behind them. Most tests show a real window, send key presses, clicks or new
 * state to one widget, and read the effect back through its accessors. The sheet reports a chosen
 * name through the callback given to its constructor, so the tests collect or count those calls.
 * No widgets are shared between tests; the one setting that reaches past a test is the static
 * ControlAnimation switch, which is turned on again at the end.
 */
#include "Quorvel/controls/ControlAnimation.h"
#include "Quorvel/controls/FitContainer.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/editor/BusyCapsule.h"
#include "Quorvel/editor/EditorStatusHeader.h"
#include "Quorvel/editor/SaveAsSheet.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace quorvel;

class EditorWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void returnCommitsOnce();
    void blankNameIsRefused();
    void cancelAndEscapeSaveNothing();
    void explanationFollowsBuiltIn();
    void headerFormsFollowWidth();
    void headerButtonsFollowState();
    void busyCapsuleFollowsMessage();
};

void EditorWidgetsTest::returnCommitsOnce()
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList saved;
    auto *sheet = new SaveAsSheet(
        QStringLiteral("Intro Copy"), false, [&](const QString &name) { saved << name; }, &window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet deletes itself once closed, and the guarded pointer then turns null. The second
    // Return is sent only while the sheet still exists, and it must not add a second name to the
    // list.
    QPointer<SaveAsSheet> alive(sheet);
    sheet->open();
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    sheet->nameField()->setText(QStringLiteral("  Quiz \n"));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    if (alive)
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    QCOMPARE(saved, QStringList{QStringLiteral("Quiz")});
    QTRY_VERIFY(!alive);
}

void EditorWidgetsTest::blankNameIsRefused()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int saves = 0;
    SaveAsSheet sheet(
        QStringLiteral("Intro Copy"), false, [&](const QString &) { ++saves; }, &window);
    sheet.open();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QVERIFY(sheet.saveButton()->isEnabled());
    sheet.nameField()->setText(QStringLiteral(" \n \t"));
    QVERIFY(!sheet.saveButton()->isEnabled());
    QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    // Calling commit directly goes around the disabled button, so the refusal has to hold in
    // commit as well.
    sheet.commit();
    QCOMPARE(saves, 0);
    QVERIFY(sheet.isVisible());
    // Rejected is also the result of a dialog that has not been finished, so this shows that
    // nothing accepted the sheet.
    QCOMPARE(sheet.result(), int(QDialog::Rejected));
}

void EditorWidgetsTest::cancelAndEscapeSaveNothing()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int saves = 0;
    SaveAsSheet first(
        QStringLiteral("Intro Copy"), false, [&](const QString &) { ++saves; }, &window);
    first.open();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QTest::mouseClick(first.cancelButton(), Qt::LeftButton, {}, first.cancelButton()->capsuleRect().center());
    QVERIFY(!first.isVisible());
    SaveAsSheet second(
        QStringLiteral("Intro Copy"), false, [&](const QString &) { ++saves; }, &window);
    second.open();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QTest::keyClick(second.nameField(), Qt::Key_Escape);
    QVERIFY(!second.isVisible());
    QCOMPARE(saves, 0);
}

void EditorWidgetsTest::explanationFollowsBuiltIn()
{
    QVERIFY(SaveAsSheet::explanation(true).startsWith(QStringLiteral("Built-in templates can\u2019t be overwritten")));
    QCOMPARE(SaveAsSheet::explanation(false),
             QStringLiteral("Saves the current design as a separate template. The "
                            "original is left as it was last saved."));
    // An empty callback is enough here, as this sheet is never shown or committed.
    SaveAsSheet sheet(QStringLiteral("My Banner"), true, {});
    QCOMPARE(sheet.name(), QStringLiteral("My Banner"));
    QCOMPARE(sheet.nameField()->placeholderText(), QStringLiteral("Template name"));
    QVERIFY(sheet.saveButton()->isDefault());
    QVERIFY(sheet.saveButton()->isProminent());
}

void EditorWidgetsTest::headerFormsFollowWidth()
{
    EditorStatusHeader header;
    header.setState({QStringLiteral("Evening News"), false, true, false});
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    // Form 0 has titles, form 1 only symbols, and form 2 takes over when even the symbols don't
    // fit. The widths come from the size hints, so the test doesn't depend on the font in use.
    const int titled = header.forms()->form(0)->sizeHint().width();
    const int symbols = header.forms()->form(1)->sizeHint().width();
    QVERIFY(symbols < titled);
    header.resize(titled + 40, 60);
    QTRY_COMPARE(header.forms()->currentIndex(), 0);
    QCOMPARE(header.button(EditorStatusHeader::Action::save)->text(), QStringLiteral("Save"));
    header.resize(symbols + 5, 60);
    QTRY_COMPARE(header.forms()->currentIndex(), 1);
    // The button is asked for again after the switch, because the answer differs by form: with a
    // title in form 0, without one here. The accessible name must keep the word for screen
    // readers.
    QVERIFY(header.button(EditorStatusHeader::Action::save)->text().isEmpty());
    QCOMPARE(header.button(EditorStatusHeader::Action::save)->accessibleName(), QStringLiteral("Save"));
    header.resize(symbols / 2, 120);
    QTRY_COMPARE(header.forms()->currentIndex(), 2);
}

void EditorWidgetsTest::headerButtonsFollowState()
{
    EditorStatusHeader header;
    header.resize(1200, 60);
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    QSignalSpy triggered(&header, &EditorStatusHeader::triggered);
    header.setState({QStringLiteral("Intro"), false, false, false});
    // isHidden tells whether the button itself was hidden, whichever form is on screen; isVisible
    // would also depend on its parents.
    QVERIFY(header.button(EditorStatusHeader::Action::revert)->isHidden());
    QVERIFY(!header.button(EditorStatusHeader::Action::save)->isEnabled());
    QCOMPARE(header.pillText(), QStringLiteral("Intro \u00B7 saved"));
    // The third value marks unsaved changes, which enables Save and brings up Revert; the fourth
    // marks the template as live, which turns Go Live into On Air.
    header.setState({QStringLiteral("Intro"), false, true, true});
    QVERIFY(!header.button(EditorStatusHeader::Action::revert)->isHidden());
    GlassButton *save = header.button(EditorStatusHeader::Action::save);
    QVERIFY(save->isEnabled() && save->isProminent());
    GlassButton *live = header.button(EditorStatusHeader::Action::goLive);
    QCOMPARE(live->text(), QStringLiteral("On Air"));
    QCOMPARE(live->tint(), std::optional<QColor>(UiColors::of(&header).redFill));
    QCOMPARE(live->toolTip(), QStringLiteral("Take this template off the camera"));
    // The form can change after control returns to the event loop, so the clicks wait until the
    // button is really on screen.
    QTRY_VERIFY(save->isVisible());
    QTest::mouseClick(save, Qt::LeftButton, {}, save->capsuleRect().center());
    QTest::mouseClick(live, Qt::LeftButton, {}, live->capsuleRect().center());
    QCOMPARE(triggered.count(), 2);
    QCOMPARE(triggered[0][0].value<EditorStatusHeader::Action>(), EditorStatusHeader::Action::save);
    QCOMPARE(triggered[1][0].value<EditorStatusHeader::Action>(), EditorStatusHeader::Action::goLive);
}

void EditorWidgetsTest::busyCapsuleFollowsMessage()
{
    QWidget window;
    window.resize(400, 300);
    auto *capsule = new BusyCapsule(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A child made before its window is shown normally appears with it, so the capsule has to keep
    // itself hidden until it has a message.
    QVERIFY(!capsule->isVisible());
    capsule->setMessage(QStringLiteral("Converting \u201Cclip.webm\u201D \u2013 42%"));
    QVERIFY(capsule->isVisible() && capsule->isShowing());
    QCOMPARE(capsule->shownText(), QStringLiteral("Converting \u201Cclip.webm\u201D \u2013 42%"));
    capsule->setMessage(std::nullopt);
    QVERIFY(!capsule->isShowing());
    // It fades out, then goes.
    QTRY_VERIFY(!capsule->isVisible());
    // Without animation the capsule must be gone when setMessage returns, so the check below
    // doesn't wait.
    ControlAnimation::setEnabled(false);
    capsule->setMessage(QStringLiteral("Adding \u201Cclip.mov\u201D\u2026"));
    QVERIFY(capsule->isVisible());
    capsule->setMessage(std::nullopt);
    QVERIFY(!capsule->isVisible());
    ControlAnimation::setEnabled(true);
}

QTEST_MAIN(EditorWidgetsTest)
#include "tst_editorwidgets.moc"
