/*
 * Checks that the webcam layer's inspector and the stored template stay in step in both
 * directions. Each test builds a fresh rig, acts on the inspector's widgets or edits the template
 * behind its back, and compares the widgets with what the model now holds. The rig does not
 * connect the model's change signal to the inspector, so the tests call refresh themselves before
 * checking widgets that must follow an edit.
 */
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/CameraInspector.h"
#include "Quorvel/inspector/ContentInspectorMakers.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/InspectorToggle.h"
#include "Quorvel/inspector/StrokeEditor.h"
#include "tests/inspector/InspectorRig.h"

#include <QComboBox>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;

// The webcam layer's inspector over the application model.
class TestCameraInspector : public QObject {
    Q_OBJECT
private slots:
    void shapeChoicesAndTheRadiusRow();
    void fitListsFillFirst();
    void storedTriangleShowsNoShapeAndIsKept();
    void border();
    void madeForWebcamLayers();
};

namespace {

// Members are built in this order: the lens needs the model and the layer's ID, and the inspector
// needs the lens. They go in reverse, so the inspector is gone before the model it edits.
struct CameraRig {
    InspectorRig rig;
    LayerLens layer{rig.model(), rig.show.id, rig.layerID(QStringLiteral("Webcam"))};
    CameraInspector inspector{contentLens<CameraContent>(layer)};

    CameraContent content() const { return std::get<CameraContent>(layer.read()->content); }
};

QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

void TestCameraInspector::shapeChoicesAndTheRadiusRow()
{
    CameraRig c;
    QCOMPARE(itemsOf(c.inspector.shapePicker()), QStringList({"Rectangle", "Rounded Rectangle", "Capsule", "Ellipse"}));
    QCOMPARE(c.inspector.shapePicker()->currentIndex(), 1);
    QVERIFY(!c.inspector.cornerRadiusRow()->isHidden());
    QCOMPARE(c.inspector.cornerRadiusRow()->value(), 28.0);

    // The slider's 40.4 is stored as the whole number 40.
    c.inspector.cornerRadiusRow()->writeFromSlider(40.4);
    QCOMPARE(c.content().cornerRadius, 40.0);
    c.rig.pause();
    // Emitting activated stands for a user's choice but does not move the box's current row, so
    // refresh has to bring the widgets in line with the stored shape. Row 3 is the ellipse.
    emit c.inspector.shapePicker()->activated(3);
    c.inspector.refresh();
    QCOMPARE(c.content().shape, ShapeType::ellipse);
    QVERIFY(c.inspector.cornerRadiusRow()->isHidden());
    // Hidden, the radius stays stored, and comes back with the rounded rectangle.
    QCOMPARE(c.content().cornerRadius, 40.0);
    emit c.inspector.shapePicker()->activated(1);
    c.inspector.refresh();
    QVERIFY(!c.inspector.cornerRadiusRow()->isHidden());
    QCOMPARE(c.inspector.cornerRadiusRow()->value(), 40.0);

    // Each choice is an edit of the template that undo takes back.
    c.rig.pause();
    emit c.inspector.shapePicker()->activated(2);
    c.rig.model().undo(c.rig.show.id);
    QCOMPARE(c.content().shape, ShapeType::roundedRectangle);
}

void TestCameraInspector::fitListsFillFirst()
{
    CameraRig c;
    QCOMPARE(itemsOf(c.inspector.fitPicker()), QStringList({"Fill", "Fit", "Stretch"}));
    QCOMPARE(c.inspector.fitPicker()->currentIndex(), 0); // the webcam's default is fill
    emit c.inspector.fitPicker()->activated(1);
    QCOMPARE(c.content().fit, ImageFit::fit);
    emit c.inspector.fitPicker()->activated(0);
    QCOMPARE(c.content().fit, ImageFit::fill);
}

void TestCameraInspector::storedTriangleShowsNoShapeAndIsKept()
{
    CameraRig c;
    const QUuid id = c.layer.layerID();
    c.rig.editElsewhere([id](Template &tpl) {
        for (Layer &layer : tpl.layers)
            if (layer.id == id)
                std::get<CameraContent>(layer.content).shape = ShapeType::triangle;
    });
    // Taken after the edit and before refresh, so the comparison below shows that refresh leaves a
    // shape the picker does not offer as it was. The picker's -1 is Qt's index for no row.
    const Template before = c.rig.editable();
    c.inspector.refresh();
    QCOMPARE(c.inspector.shapePicker()->currentIndex(), -1);
    QVERIFY(c.inspector.cornerRadiusRow()->isHidden());
    QCOMPARE(c.rig.editable(), before);
}

void TestCameraInspector::border()
{
    CameraRig c;
    StrokeEditor *border = c.inspector.borderEditor();
    QVERIFY(c.inspector.section()->isAncestorOf(border));
    QVERIFY(!border->toggle()->isChecked());
    border->toggle()->click();
    QVERIFY(c.content().border.enabled);
    QCOMPARE(c.content().border.width, 6.0);
}

void TestCameraInspector::madeForWebcamLayers()
{
    InspectorRig rig;
    QWidget parent;
    const ContentInspectorContext context{rig.model(), LayerLens(rig.model(), rig.show.id, rig.layerID("Webcam"))};
    // The cast gives null for an inspector of another type, so that fails here just as a null
    // result does.
    QVERIFY(dynamic_cast<CameraInspector *>(makeCameraInspector(context, &parent)));
}

QTEST_MAIN(TestCameraInspector)
#include "tst_camerainspector.moc"
