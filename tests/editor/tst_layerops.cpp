/*
 * Checks the layer operations at two levels. The first tests call functions that take a template
 * and an ID and hand back a changed copy, or nothing when the layer is missing or nothing would
 * change. The last three run copy and paste through a started model, where the result lands in a
 * draft or in the saved list and the clipboard and undo come into play. The layer list is in
 * drawing order, so the last layer is in front; the expected orders depend on that.
 */
#include "Quorvel/editor/LayerOps.h"
#include "tests/app/AppModelRig.h"

#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Layers named by letter, each with a frame of its own unless given one.
Template stack(const QString &names)
{
    Template tpl(QStringLiteral("Stack"));
    tpl.libraryID.reset();
    // Frames are 200 apart and 100 wide, so no two are equal: A starts at x 0, B at 200, C at 400.
    // Equal frames would make a paste shift its layers.
    double x = 0;
    for (const QChar name : names) {
        tpl.layers << Layer(QString(name), ShapeContent{}, LayerFrame{x, 10, 100, 50});
        x += 200;
    }
    return tpl;
}

// Joins the names in drawing order, so that one string shows both which layers there are and how
// they are ordered.
QString names(const Template &tpl)
{
    QString result;
    for (const Layer &layer : tpl.layers)
        result += layer.name;
    return result;
}

// The name gone gives a new ID that matches no layer, for the rows about missing layers. Any other
// unknown name, such as the empty target of the forward and backward rows, gives a null ID.
QUuid idOf(const Template &tpl, const QString &name)
{
    if (name == QLatin1String("gone"))
        return QUuid::createUuid();
    for (const Layer &layer : tpl.layers) {
        if (layer.name == name)
            return layer.id;
    }
    return {};
}

// What makes this a webcam to the paste rules is its camera content; a template takes only one of
// them.
Layer webcam()
{
    return Layer(QStringLiteral("Webcam"), CameraContent{}, LayerFrame{320, 180, 1280, 720});
}

} // namespace

class LayerOpsTest : public QObject {
    Q_OBJECT
private slots:
    void duplicateInsertsACopyInFront();
    void duplicateTwiceAndMissing();
    void pasteOffset_data();
    void pasteOffset();
    void reorder_data();
    void reorder();
    void removeTakesEveryLayerWithTheID();
    void nudgeAndHide();
    void copyTargets();

    void pasteThroughTheModel();
    void lonePastedWebcamAddsNothing();
    void copyToTemplateChangesOnlyTheTarget();
};

void LayerOpsTest::duplicateInsertsACopyInFront()
{
    Template tpl = stack("ABC");
    // A reference into the template. The fields are given unusual values, so that one the copy
    // fails to carry over would show up in the comparison below.
    Layer &b = tpl.layers[1];
    b.name = QStringLiteral("Title");
    b.frame = LayerFrame{100, 200, 300, 40};
    b.isHidden = true;
    b.rotation = 12;
    b.opacity = 0.5;
    b.fadeIn = 0.7;
    b.shadow.enabled = true;
    // Taken by value after the changes, to compare with later.
    const Layer source = b;

    const std::optional<LayerOps::Duplicate> result = LayerOps::duplicate(tpl, source.id);
    QVERIFY(result);
    // The copy stands right behind its source in the list, which puts it directly in front of it
    // on the canvas.
    QCOMPARE(names(result->tpl), QStringLiteral("ATitleTitle CopyC"));
    const Layer &copy = result->tpl.layers[2];
    QCOMPARE(copy.id, result->copyID);
    QVERIFY(copy.id != source.id);
    // The copy is moved by 30 both ways: 100 becomes 130 and 200 becomes 230. Its size stays the
    // same.
    QCOMPARE(copy.frame, (LayerFrame{130, 230, 300, 40}));
    // Everything else is the source's.
    Layer expected = source;
    // Starts from the source and replaces the three fields that may differ. Comparing whole layers
    // then covers the others as well, including fields added later if the comparison takes them
    // in.
    expected.id = copy.id;
    expected.name = QStringLiteral("Title Copy");
    expected.frame = copy.frame;
    QCOMPARE(copy, expected);
    QCOMPARE(result->tpl.layers[1], source);
}

void LayerOpsTest::duplicateTwiceAndMissing()
{
    Template tpl = stack("T");
    tpl.layers[0].name = QStringLiteral("Title");
    tpl.layers[0].frame = LayerFrame{100, 200, 10, 10};
    const auto first = LayerOps::duplicate(tpl, tpl.layers[0].id);
    QVERIFY(first);
    // Copies the copy, inside the template that already holds it. The shifts add up, from 100 over
    // 130 to 160, and the name gets a second Copy instead of a number.
    const auto second = LayerOps::duplicate(first->tpl, first->copyID);
    QVERIFY(second);
    QCOMPARE(second->tpl.layers.size(), 3);
    QCOMPARE(second->tpl.layers[2].name, QStringLiteral("Title Copy Copy"));
    QCOMPARE(second->tpl.layers[2].frame, (LayerFrame{160, 260, 10, 10}));

    // An ID that no layer has gives no result, not an unchanged template.
    QVERIFY(!LayerOps::duplicate(tpl, QUuid::createUuid()));
    // Two layers with one id: the first is copied, right after itself.
    Template twins = stack("XY");
    // IDs are normally unique, but the operation must still choose one layer if they aren't. The
    // copy lands between X and Y, which shows that X was the one taken.
    twins.layers[1].id = twins.layers[0].id;
    const auto copied = LayerOps::duplicate(twins, twins.layers[0].id);
    QVERIFY(copied);
    QCOMPARE(names(copied->tpl), QStringLiteral("XX CopyY"));
}

// Each row gives the frames in the target, whether each of those layers is hidden, the frames on
// the clipboard, and the expected shift. The first two lists go together by index and must be
// equally long.
void LayerOpsTest::pasteOffset_data()
{
    QTest::addColumn<QList<LayerFrame>>("frames");
    QTest::addColumn<QList<bool>>("hidden");
    QTest::addColumn<QList<LayerFrame>>("clipboard");
    QTest::addColumn<double>("offset");

    const LayerFrame f{100, 200, 300, 40};
    QTest::newRow("equal frame") << QList<LayerFrame>{f} << QList<bool>{false} << QList<LayerFrame>{f} << 30.0;
    QTest::newRow("equal frame of a hidden layer")
        << QList<LayerFrame>{{0, 0, 5, 5}, f} << QList<bool>{false, true} << QList<LayerFrame>{f} << 30.0;
    // The whole frame has to match: a height of 41 against 40 is enough to paste without a shift.
    QTest::newRow("same place, other size")
        << QList<LayerFrame>{{100, 200, 300, 41}} << QList<bool>{false} << QList<LayerFrame>{f} << 0.0;
    // This is where a first paste would have landed. It doesn't count as a match, because the
    // comparison is with the clipboard's own frame.
    QTest::newRow("same size, other place")
        << QList<LayerFrame>{{130, 230, 300, 40}} << QList<bool>{false} << QList<LayerFrame>{f} << 0.0;
    // One match is enough, and the result is a single offset for all the pasted layers, which
    // keeps their places relative to each other.
    QTest::newRow("one of several clipboard layers matches")
        << QList<LayerFrame>{f} << QList<bool>{false} << QList<LayerFrame>{{1, 2, 3, 4}, f} << 30.0;
    QTest::newRow("empty template") << QList<LayerFrame>{} << QList<bool>{} << QList<LayerFrame>{f} << 0.0;
    QTest::newRow("empty clipboard") << QList<LayerFrame>{f} << QList<bool>{false} << QList<LayerFrame>{} << 0.0;
}

void LayerOpsTest::pasteOffset()
{
    QFETCH(QList<LayerFrame>, frames);
    QFETCH(QList<bool>, hidden);
    QFETCH(QList<LayerFrame>, clipboard);
    QFETCH(double, offset);
    Template target;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        Layer layer(QStringLiteral("L"), ShapeContent{}, frames[i]);
        layer.isHidden = hidden[i];
        target.layers << layer;
    }
    QList<Layer> copied;
    for (const LayerFrame &frame : clipboard)
        copied << Layer(QStringLiteral("C"), TextContent{}, frame);
    // The target holds shapes and the clipboard texts, so a match here can come from nothing but
    // the frames.
    QCOMPARE(LayerOps::pasteOffsetFor(target, copied), offset);
}

void LayerOpsTest::reorder_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("target");
    // A moved layer takes the index its target had. Taking A out of ABC leaves BC, and putting it
    // back at index 2, where C was, gives BCA.
    QTest::addColumn<QString>("result"); // empty: nothing to change

    // Drawing order A, B, C: C is in front.
    QTest::newRow("drag A onto C") << "move"
                                   << "A"
                                   << "C"
                                   << "BCA";
    // Moving back works by the same rule: C goes to index 0, where A was, and pushes the other two
    // forward.
    QTest::newRow("drag C onto A") << "move"
                                   << "C"
                                   << "A"
                                   << "CAB";
    QTest::newRow("drag B onto C") << "move"
                                   << "B"
                                   << "C"
                                   << "ACB";
    QTest::newRow("drag B onto A") << "move"
                                   << "B"
                                   << "A"
                                   << "BAC";
    // Dropping a layer on itself counts as no change, so it gives nothing rather than an equal
    // template, and a caller has no edit to record.
    QTest::newRow("drag onto itself") << "move"
                                      << "B"
                                      << "B"
                                      << "";
    QTest::newRow("drag a missing layer") << "move"
                                          << "gone"
                                          << "A"
                                          << "";
    QTest::newRow("drag onto a missing layer") << "move"
                                               << "A"
                                               << "gone"
                                               << "";
    // Forward and backward take one layer, so their target column stays empty and is never looked
    // at.
    QTest::newRow("forward") << "forward"
                             << "A"
                             << ""
                             << "BAC";
    // C is already the frontmost layer, so there is nothing to change places with.
    QTest::newRow("forward at the top") << "forward"
                                        << "C"
                                        << ""
                                        << "";
    QTest::newRow("forward missing") << "forward"
                                     << "gone"
                                     << ""
                                     << "";
    QTest::newRow("backward") << "backward"
                              << "C"
                              << ""
                              << "ACB";
    // The mirror case: A is already at the back.
    QTest::newRow("backward at the bottom") << "backward"
                                            << "A"
                                            << ""
                                            << "";
    QTest::newRow("backward missing") << "backward"
                                      << "gone"
                                      << ""
                                      << "";
}

void LayerOpsTest::reorder()
{
    QFETCH(QString, operation);
    QFETCH(QString, layer);
    QFETCH(QString, target);
    QFETCH(QString, result);
    const Template tpl = stack("ABC");
    std::optional<Template> changed;
    if (operation == "move")
        changed = LayerOps::move(tpl, idOf(tpl, layer), idOf(tpl, target));
    else if (operation == "forward")
        changed = LayerOps::bringForward(tpl, idOf(tpl, layer));
    else
        changed = LayerOps::sendBackward(tpl, idOf(tpl, layer));
    // A missing result is turned into a null string, which compares equal to the empty one in the
    // rows.
    QCOMPARE(changed ? names(*changed) : QString(), result);
    if (changed) {
        // Only the order changes.
        QCOMPARE(changed->layers.size(), 3);
        // Layers are looked up by ID, as their indexes have changed, and compared whole.
        for (const Layer &l : tpl.layers)
            QCOMPARE(*LayerOps::layer(*changed, l.id), l);
    }
}

void LayerOpsTest::removeTakesEveryLayerWithTheID()
{
    Template tpl = stack("ABCD");
    // D now shares the ID of B. Removing takes both, so ABCD becomes AC, whereas duplicating with
    // a shared ID acts on the first layer alone.
    tpl.layers[3].id = tpl.layers[1].id;
    const std::optional<Template> removed = LayerOps::remove(tpl, tpl.layers[1].id);
    QVERIFY(removed);
    QCOMPARE(names(*removed), QStringLiteral("AC"));
    QVERIFY(!LayerOps::remove(tpl, QUuid::createUuid()));
}

void LayerOpsTest::nudgeAndHide()
{
    Template tpl = stack("AB");
    tpl.layers[1].isHidden = true;
    const QUuid b = tpl.layers[1].id;
    const std::optional<Template> nudged = LayerOps::nudge(tpl, b, -10, 2000);
    QVERIFY(nudged);
    // B starts at (200, 10), so moving it by (-10, 2000) gives (190, 2010). The distance is
    // applied in full, with no limit to it, and being hidden doesn't stop a layer from moving.
    QCOMPARE(nudged->layers[1].frame, (LayerFrame{190, 2010, 100, 50}));
    QCOMPARE(nudged->layers[0], tpl.layers[0]);
    QVERIFY(!LayerOps::nudge(tpl, QUuid::createUuid(), 1, 0));

    const std::optional<Template> shown = LayerOps::toggleHidden(tpl, b);
    QVERIFY(shown);
    QVERIFY(!shown->layers[1].isHidden);
    // Toggling the result once more hides the layer again; the input template itself is never
    // changed.
    QVERIFY(LayerOps::toggleHidden(*shown, b)->layers[1].isHidden);
    QVERIFY(!LayerOps::toggleHidden(tpl, QUuid::createUuid()));
}

void LayerOpsTest::copyTargets()
{
    // A library ID is what marks a template as built-in, so it is set or cleared here explicitly.
    auto make = [](const QString &name, std::optional<QString> folder = std::nullopt, bool builtIn = false) {
        Template tpl(name);
        tpl.libraryID = builtIn ? std::optional<QString>(QStringLiteral("lower-third")) : std::nullopt;
        tpl.folder = std::move(folder);
        return tpl;
    };
    const QList<Template> saved{make("Open", QStringLiteral("Only open")),
                                make("A"),
                                make("Built-in", std::nullopt, true),
                                make("W1", QStringLiteral("Work")),
                                make("B"),
                                make("W2", QStringLiteral("Work")),
                                make("Built-in in a folder", QStringLiteral("Work"), true)};
    const QUuid open = saved[0].id;
    const LayerOps::CopyTargets targets
        = LayerOps::copyTargets(saved, open, {QStringLiteral("Only open"), QStringLiteral("Work")});

    auto target = [&saved](int index) { return LayerOps::CopyTarget{saved[index].id, saved[index].name}; };
    // Targets outside folders keep the order of the saved list. The open template at index 0 and
    // the built-in one at index 2 are left out.
    QCOMPARE(targets.loose, (QList<LayerOps::CopyTarget>{target(1), target(4)}));
    QCOMPARE(targets.folders.size(), 2);
    // A folder whose only template is the open one is listed, empty.
    QCOMPARE(targets.folders[0], (LayerOps::CopyTargetFolder{QStringLiteral("Only open"), {}}));
    QCOMPARE(targets.folders[1], (LayerOps::CopyTargetFolder{QStringLiteral("Work"), {target(3), target(5)}}));
    QVERIFY(!targets.isEmpty());

    // Only built-in templates and the open one: nothing to copy to.
    const QList<Template> none{saved[0], saved[2], saved[6]};
    const LayerOps::CopyTargets empty
        = LayerOps::copyTargets(none, open, {QStringLiteral("Only open"), QStringLiteral("Work")});
    // Both folders are still listed, yet the result counts as empty: what matters is whether there
    // is a template to copy to, not whether there is a folder.
    QVERIFY(empty.isEmpty());
    QCOMPARE(empty.folders.size(), 2);
    QVERIFY(LayerOps::copyTargets({}, open, {}).isEmpty());
}

void LayerOpsTest::pasteThroughTheModel()
{
    AppModelRig rig;
    Template first = stack("AB");
    Template other = stack("");
    other.name = QStringLiteral("Other");
    other.layers << Layer(QStringLiteral("Far"), ShapeContent{}, LayerFrame{5, 5, 5, 5});
    AppModel &model = rig.startedWith({first, other});

    const Layer source = first.layers[1];
    LayerOps::copy(model, source);
    // Copying keeps the whole layer, ID and frame included; the new ID is given on pasting.
    QCOMPARE(model.layerClipboard(), QList<Layer>{source});

    // Into its own template: 30 right and down of the source.
    const QList<QUuid> pasted = LayerOps::paste(model, first.id);
    QCOMPARE(pasted.size(), 1);
    // A copy of the current state, so it has to be read again after each paste.
    Template edited = *model.editableTemplate(first.id);
    QCOMPARE(edited.layers.size(), 3);
    // The returned ID is that of the new layer, which goes to the end of the list and so in front
    // of the others.
    QCOMPARE(edited.layers[2].id, pasted[0]);
    // The source at (200, 10) is still in this template with the same frame, so the paste is
    // shifted by 30 to (230, 40).
    QCOMPARE(edited.layers[2].frame, (LayerFrame{230, 40, 100, 50}));
    QVERIFY(model.canUndo(first.id));
    // Again: the same place, since the clipboard still matches the source.
    const QList<QUuid> again = LayerOps::paste(model, first.id);
    QCOMPARE(again.size(), 1);
    edited = *model.editableTemplate(first.id);
    // Pasting doesn't update the frame on the clipboard, so the second paste lies exactly on the
    // first and not at (260, 70).
    QCOMPARE(edited.layers[3].frame, (LayerFrame{230, 40, 100, 50}));

    // Into a template without that frame: where it was.
    const QList<QUuid> elsewhere = LayerOps::paste(model, other.id);
    QCOMPARE(elsewhere.size(), 1);
    QCOMPARE(model.editableTemplate(other.id)->layers.last().frame, source.frame);

    // Nothing to paste, or nowhere to paste.
    model.setLayerClipboard({});
    // With an empty clipboard no layers are added and no IDs come back.
    QVERIFY(LayerOps::paste(model, first.id).isEmpty());
    LayerOps::copy(model, source);
    // An unknown template also gives an empty list, even with a layer on the clipboard.
    QVERIFY(LayerOps::paste(model, QUuid::createUuid()).isEmpty());
}

void LayerOpsTest::lonePastedWebcamAddsNothing()
{
    AppModelRig rig;
    Template tpl = stack("A");
    // The template starts with a webcam of its own at the back, so the copied one is a second
    // webcam.
    tpl.layers.prepend(webcam());
    AppModel &model = rig.startedWith({tpl});
    LayerOps::copy(model, tpl.layers[0]);
    // The webcam is left out of the paste, and as it was the only layer nothing remains to add.
    // The template must then stay untouched, without an undo step that would undo nothing.
    QVERIFY(LayerOps::paste(model, tpl.id).isEmpty());
    QCOMPARE(*model.editableTemplate(tpl.id), tpl);
    QVERIFY(!model.canUndo(tpl.id));
}

void LayerOpsTest::copyToTemplateChangesOnlyTheTarget()
{
    AppModelRig rig;
    const Template open = stack("AB");
    Template target = stack("X");
    target.name = QStringLiteral("Target");
    AppModel &model = rig.startedWith({open, target});
    // Puts a different layer on the clipboard, to show below that copying straight to a template
    // neither uses nor replaces it.
    model.setLayerClipboard({target.layers[0]});

    const QList<QUuid> added = LayerOps::copyToTemplate(model, open.layers[1], target.id);
    QCOMPARE(added.size(), 1);
    // A user template without a draft changes in the saved list at once.
    const std::optional<Template> saved = model.savedTemplate(target.id);
    QCOMPARE(saved->layers.size(), 2);
    QCOMPARE(saved->layers[1].id, added[0]);
    // B keeps its place at (200, 10), as the layer already in the target lies at (0, 10) and there
    // is no equal frame to move away from.
    QCOMPARE(saved->layers[1].frame, open.layers[1].frame);
    QVERIFY(!model.hasUnsavedChanges(target.id));
    // The template the layer came from stays as it was.
    QCOMPARE(*model.editableTemplate(open.id), open);
    QCOMPARE(model.layerClipboard(), QList<Layer>{target.layers[0]});

    // A webcam the target already has is not copied.
    const Layer camera = webcam();
    // The target has no webcam at first, so this copy goes in; the next one finds it there and
    // adds nothing.
    QCOMPARE(LayerOps::copyToTemplate(model, camera, target.id).size(), 1);
    QVERIFY(LayerOps::copyToTemplate(model, camera, target.id).isEmpty());
    // Other layers are added at the front, but the webcam goes to the start of the list, behind
    // everything else.
    QCOMPARE(model.savedTemplate(target.id)->layers.first().name, QStringLiteral("Webcam"));
}

// These tests need no widgets, so they run on a core application without a display.
QTEST_GUILESS_MAIN(LayerOpsTest)
#include "tst_layerops.moc"
