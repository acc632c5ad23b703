// The application model as the owner of its parts: it hands out the same
// parts however asked, and sends each part's notices as its own, the field's
// signal before `changed()`.

#include "tests/app/AppModelRig.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

class TestAppModelParts : public QObject {
    Q_OBJECT

private slots:
    void handsOutItsParts();
    void relaysEachPartsNotices_data();
    void relaysEachPartsNotices();
};

void TestAppModelParts::handsOutItsParts()
{
    AppModelRig rig;
    AppModel &model = rig.make();
    TemplateEdits &edits = model;
    OutputControl &output = model;
    // Addresses are compared, not values, so a copied or second part would fail here. `edits` and
    // `output` come from converting the model itself, which must land on the same objects that the
    // accessors return.
    QCOMPARE(&edits, &model.edits());
    QCOMPARE(&edits.list(), &model.templateList());
    QCOMPARE(&output, &model.output());
    QCOMPARE(&output.extensionManager(), &model.extensionManager());
    QCOMPARE(&model.hotkeys().hotkeyCenter(), &model.hotkeyCenter());
}

void TestAppModelParts::relaysEachPartsNotices_data()
{
    // The column picks a branch in relaysEachPartsNotices(). "general" has no test of its own
    // there and falls to the last else, so a new row needs its own branch or it would silently
    // repeat the general settings case.
    QTest::addColumn<QString>("part");
    QTest::addRow("template list") << QStringLiteral("list");
    QTest::addRow("template edits") << QStringLiteral("edits");
    QTest::addRow("output control") << QStringLiteral("output");
    QTest::addRow("global shortcuts") << QStringLiteral("hotkeys");
    QTest::addRow("general settings") << QStringLiteral("general");
}

void TestAppModelParts::relaysEachPartsNotices()
{
    QFETCH(QString, part);
    AppModelRig rig;
    // make() does not start the model, so no start-up signal mixes with the one assignment made
    // below.
    AppModel &model = rig.make();
    QStringList heard;
    // `name` is kept as a bare pointer, which holds because string literals are passed. `heard` is
    // shared by reference, so the signals end up in one list in the order they came.
    const auto hear = [&](const char *name) { return [&heard, name] { heard << QString::fromLatin1(name); }; };
    connect(&model, &AppModel::templatesChanged, this, hear("templates"));
    connect(&model, &AppModel::layerClipboardChanged, this, hear("clipboard"));
    connect(&model, &AppModel::mirrorCameraChanged, this, hear("mirror"));
    connect(&model, &AppModel::clearHotkeyChanged, this, hear("clear"));
    connect(&model, &AppModel::launchAtLoginChanged, this, hear("login"));
    connect(&model, &AppModel::changed, this, hear("changed"));

    QString field;
    if (part == QStringLiteral("list")) {
        model.templateList().setTemplates({});
        field = QStringLiteral("templates");
    } else if (part == QStringLiteral("edits")) {
        model.edits().setLayerClipboard({});
        field = QStringLiteral("clipboard");
    } else if (part == QStringLiteral("output")) {
        model.output().setMirrorCamera(true);
        field = QStringLiteral("mirror");
    } else if (part == QStringLiteral("hotkeys")) {
        model.hotkeys().setClearHotkey(std::nullopt);
        field = QStringLiteral("clear");
    } else {
        model.generalSettings().setLaunchAtLogin(false);
        field = QStringLiteral("login");
    }
    // Comparing the whole list checks order and number at once. For "output" it must be exactly
    // "mirror", "changed"; a repeated notice, or one from another field, fails too.
    QCOMPARE(heard, (QStringList{field, QStringLiteral("changed")}));
}

QTEST_GUILESS_MAIN(TestAppModelParts)
#include "tst_appmodelparts.moc"
