/*
 * Checks the inspector column from the outside, in an editor window that builds it through its
 * factory hook. Each test fills an EditorRig with templates, lets installColumn hook the column
 * in, and then drives it through the window's selection, the background section or key presses.
 * Results are read back from the column and from the rig: its current template, its layer names
 * and what its panels and media store recorded.
 */
#include "Quorvel/inspector/BackgroundSection.h"
#include "Quorvel/inspector/InspectorView.h"
#include "Quorvel/inspector/LayerListView.h"
#include "Quorvel/inspector/TemplatePropertiesSection.h"
#include "tests/editor/EditorRig.h"

#include <QLineEdit>

using namespace quorvel;
using namespace quorvel::testing;

// The inspector column in the editor window, as the application builds it.
class TestInspectorEditor : public QObject {
    Q_OBJECT
private slots:
    void columnShowsTheOpenTemplate();
    void backgroundPictureGoesThroughTheEditorsPanelAndStore();
    void keysInTheNameFieldStayThere();
};

namespace {

// Setting the factory is enough to get a column for the template already open. It is looked up by
// type among the window's children, so the result is null when none was built.
InspectorView *installColumn(EditorRig &rig)
{
    rig.window->setInspectorFactory(InspectorView::editorFactory(rig.model(), rig.selection()));
    return rig.window->findChild<InspectorView *>();
}

} // namespace

void TestInspectorEditor::columnShowsTheOpenTemplate()
{
    EditorRig rig({shapes(QStringLiteral("Show"), {QStringLiteral("A"), QStringLiteral("B")}),
                   shapes(QStringLiteral("Other"), {QStringLiteral("C")})});
    InspectorView *column = installColumn(rig);
    QVERIFY(column);
    QCOMPARE(column->templateID(), rig.id(0));
    QCOMPARE(column->templateSection()->nameField()->text(), QStringLiteral("Show"));
    // The window's selection drives the column.
    rig.selection().setSelectedLayerID(rig.current().layers[1].id);
    QVERIFY(column->layerInspector());
    QCOMPARE(column->layerInspector()->layerID(), rig.current().layers[1].id);

    // Another template opened: a new column for it.
    QPointer<InspectorView> first = column;
    rig.selection().openTemplate(rig.id(1));
    // Delivers pending deleteLater calls, which would otherwise wait for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InspectorView *second = nullptr;
    // If the first column is already deleted, its QPointer is null and any column found counts as
    // the second; if it still exists, the comparison skips it.
    for (InspectorView *view : rig.window->findChildren<InspectorView *>())
        if (view != first.data())
            second = view;
    QVERIFY(second);
    QCOMPARE(second->templateID(), rig.id(1));
}

void TestInspectorEditor::backgroundPictureGoesThroughTheEditorsPanelAndStore()
{
    EditorRig rig({shapes(QStringLiteral("Show"), {QStringLiteral("A")})});
    BackgroundSection *background = installColumn(rig)->backgroundSection();

    // Cancelled: one single-picture panel, nothing written.
    const Template before = rig.current();
    // The rig's panel has no picture to hand out yet, so it answers as a cancelled one does.
    background->setKind(BackgroundKind::image);
    QCOMPARE(rig.panels.asked, QStringList{QStringLiteral("image")});
    QCOMPARE(rig.current(), before);

    // A file that does not import: its message in the editor's alert.
    rig.panels.images = {rig.file(QStringLiteral("notes.txt"))};
    background->setKind(BackgroundKind::image);
    QCOMPARE(rig.panels.errors.size(), 1);
    QVERIFY(rig.panels.errors.first().contains(QStringLiteral("notes.txt")));
    QCOMPARE(rig.current(), before);

    // The store now knows a picture under this file name, so the import succeeds and gives the id
    // IMG-sunset.png.
    rig.mediaStore.pictures.insert(QStringLiteral("sunset.png"), QSize(1920, 1080));
    rig.panels.images = {rig.file(QStringLiteral("sunset.png"))};
    background->setKind(BackgroundKind::image);
    QCOMPARE(rig.current().background->kind, BackgroundKind::image);
    QCOMPARE(rig.current().background->assetID, std::optional<QString>(QStringLiteral("IMG-sunset.png")));
    QCOMPARE(rig.mediaStore.calls.last(), QStringLiteral("image sunset.png"));
}

void TestInspectorEditor::keysInTheNameFieldStayThere()
{
    EditorRig rig({shapes(QStringLiteral("Show"), {QStringLiteral("A"), QStringLiteral("B")})});
    InspectorView *column = installColumn(rig);
    // The field can only take the keyboard focus in a window that is on screen.
    QVERIFY(rig.show());
    rig.selection().setSelectedLayerID(rig.current().layers[0].id);
    QLineEdit *name = column->templateSection()->nameField();
    name->setFocus();
    QCOMPARE(QApplication::focusWidget(), name);
    // Backspace edits the name; it deletes no layer.
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClick(name, Qt::Key_Backspace);
    QCOMPARE(rig.current().name, QStringLiteral("Sho"));
    // Layer A is selected, so a Backspace that got past the field would have had a layer to act
    // on.
    QCOMPARE(rig.layerNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>(QStringLiteral("A")));
}

QTEST_MAIN(TestInspectorEditor)
#include "tst_inspectoreditor.moc"
