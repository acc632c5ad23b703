/*
 * Exercises the bindings that let editor code read and change one template, or one layer of it,
 * through an AppModel. Each test builds its own Rig: a started model whose store holds one
 * two-layer template, so no draft carries over between tests. Writes go through the binding, and
 * the outcome is then read from the model as drafts, undo state or the editable template.
 */
#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/app/LayerLens.h"
#include "Quorvel/editor/ModelTemplateBinding.h"
#include "Quorvel/model/LibraryEntry.h"
#include "tests/app/AppModelRig.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

Template withTwoLayers(const QString &name)
{
    Template tpl(name);
    tpl.layers << Layer(QStringLiteral("A"), ShapeContent{}, LayerFrame{0, 0, 100, 100})
               << Layer(QStringLiteral("B"), ShapeContent{}, LayerFrame{200, 0, 100, 100});
    return tpl;
}

struct Rig {
    AppModelRig app;
    Template stored = withTwoLayers(QStringLiteral("Intro"));

    Rig()
    {
        // Store and settings are filled before started(), so the template and the library version
        // are in place when the model starts.
        app.fakes.store.stored = QList<Template>{stored};
        app.fakes.settings.setInteger(AppSettingsKeys::templateLibraryVersion, LibraryEntry::currentVersion);
        app.started();
    }
    AppModel &model() { return *app.model; }
};

} // namespace

class ModelTemplateBindingTest : public QObject {
    Q_OBJECT
private slots:
    void readsDraftElseSavedElseEmpty();
    void writesRecordAnEdit();
    void writesForGoneOrOtherTemplatesDoNothing();
    void layerLensFindsTheLayerById();
};

void ModelTemplateBindingTest::readsDraftElseSavedElseEmpty()
{
    Rig rig;
    ModelTemplateBinding lens(rig.model(), rig.stored.id);
    QCOMPARE(lens.value(), rig.stored);
    Template edited = rig.stored;
    edited.name = QStringLiteral("Intro, edited");
    // The lens was made before this edit and still returns it, so value() has to look the template
    // up at each call instead of keeping a copy.
    rig.model().recordEdit(edited);
    QCOMPARE(lens.value().name, QStringLiteral("Intro, edited"));
    ModelTemplateBinding unknown(rig.model(), QUuid::createUuid());
    // Held in a local because each read of an unknown id builds another template; the last check
    // relies on the two ids differing.
    const Template empty = unknown.value();
    QVERIFY(empty.name.isEmpty() && empty.layers.isEmpty() && !empty.hotkey && !empty.libraryID && !empty.background
            && !empty.folder);
    QCOMPARE(empty.transitionDuration, 0.4);
    QVERIFY(unknown.value().id != empty.id);
}

void ModelTemplateBindingTest::writesRecordAnEdit()
{
    Rig rig;
    ModelTemplateBinding lens(rig.model(), rig.stored.id);
    QSignalSpy changed(&lens, &TemplateBinding::valueChanged);
    Template edited = lens.value();
    edited.layers[1].frame.x = 300;
    lens.setValue(edited);
    QVERIFY(rig.model().hasUnsavedChanges(rig.stored.id));
    QVERIFY(rig.model().canUndo(rig.stored.id));
    QCOMPARE(lens.value().layers[1].frame.x, 300.0);
    // One write may be announced more than once, so only a missing signal fails.
    QVERIFY(changed.count() >= 1);
    // The saved template is untouched until it is saved.
    QCOMPARE(rig.model().savedTemplate(rig.stored.id)->layers[1].frame.x, 200.0);
}

void ModelTemplateBindingTest::writesForGoneOrOtherTemplatesDoNothing()
{
    Rig rig;
    ModelTemplateBinding orphan(rig.model(), QUuid::createUuid());
    // The empty template it reads carries a fresh id: writing it back is no edit.
    orphan.setValue(orphan.value());
    QVERIFY(rig.model().drafts().isEmpty());
    ModelTemplateBinding lens(rig.model(), rig.stored.id);
    Template other = withTwoLayers(QStringLiteral("Other"));
    // This template has its own id, so the lens must not take it as an edit of the template it is
    // bound to.
    lens.setValue(other);
    QVERIFY(rig.model().drafts().isEmpty());
    // Read before the delete so that the late write carries the right id: only the template's
    // absence can stop it.
    const Template before = lens.value();
    rig.model().deleteTemplates({rig.stored.id});
    Template late = before;
    late.name = QStringLiteral("Too late");
    lens.setValue(late);
    QVERIFY(rig.model().drafts().isEmpty());
    QVERIFY(!rig.model().editableTemplate(rig.stored.id));
}

void ModelTemplateBindingTest::layerLensFindsTheLayerById()
{
    Rig rig;
    const QUuid b = rig.stored.layers[1].id;
    LayerLens lens(rig.model(), rig.stored.id, b);
    QCOMPARE(lens.read()->name, QStringLiteral("B"));
    // Found by id, not by place: the layers change order first.
    Template reordered = rig.stored;
    // B now sits at index 0 and A at index 1, so a lookup by the old index would change A.
    std::swap(reordered.layers[0], reordered.layers[1]);
    rig.model().recordEdit(reordered);
    Layer layer = *lens.read();
    layer.opacity = 0.5;
    lens.write(layer);
    const Template edited = *rig.model().editableTemplate(rig.stored.id);
    QCOMPARE(edited.layers[0].id, b);
    QCOMPARE(edited.layers[0].opacity, 0.5);
    QCOMPARE(edited.layers[1].opacity, 1.0);
    // A layer that is gone: no value, and a write changes nothing.
    reordered = edited;
    // B is first since the swap, so this leaves only A. The local layer still has B's id and must
    // not land on A.
    reordered.layers.removeFirst();
    rig.model().recordEdit(reordered);
    QVERIFY(!lens.read());
    layer.opacity = 0.2;
    lens.write(layer);
    QCOMPARE(rig.model().editableTemplate(rig.stored.id)->layers.size(), 1);
    QCOMPARE(rig.model().editableTemplate(rig.stored.id)->layers[0].opacity, 1.0);
}

QTEST_GUILESS_MAIN(ModelTemplateBindingTest)
#include "tst_modeltemplatebinding.moc"
