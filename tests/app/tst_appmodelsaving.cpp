// The application model on the real template store in a temporary folder:
// what reaches templates.json, and which asset files survive.

#include "Quorvel/app/services/TemplateStoreService.h"
#include "Quorvel/model/TemplateJSON.h"
#include "Quorvel/store/TemplateStore.h"
#include "tests/app/AppModelRig.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Only names the asset and writes no file. The file comes from StoreRig::writeAsset(), so a layer
// can also point at a file that was never made, as X.png does in savesArriveInOrder().
Layer imageLayer(const QString &assetID)
{
    ImageContent image;
    image.assetID = assetID;
    return Layer(QStringLiteral("Picture ") + assetID, image, LayerFrame{0, 0, 100, 100});
}

Template pictureTemplate(const QString &name, const QString &assetID)
{
    Template t(name);
    t.layers << imageLayer(assetID);
    return t;
}

// Works on a copy, so the caller's template stays as it was. The tests count on the copy keeping
// its id, which makes recording it an edit of the same template.
Template withPicture(Template t, const QString &assetID)
{
    t.layers << imageLayer(assetID);
    return t;
}

// A model on a store in a temporary folder that holds `saved` and a file
// for every asset named.
struct StoreRig {
    // Members are built in the order declared below: the folder gives the store its path, and the
    // store must exist before the service that wraps it. Assets and list are written before the
    // model starts, so that it loads them like a library left by an earlier run.
    explicit StoreRig(const QList<Template> &saved, const QStringList &assets)
        : store(folder.filePath(QStringLiteral("Quorvel")), QString()), service(store)
    {
        for (const QString &asset : assets)
            writeAsset(asset);
        store.saveTemplates(saved);
        // The save may still be under way when saveTemplates() returns; without the wait the model
        // could start before the list is in the file.
        store.waitForSaves();
        rig.fakes.storeOverride = &service;
        // With the current version stored, start-up adds no built-in templates and makes no save
        // of its own, so the file holds just what the test put there.
        rig.fakes.settings.setInteger(AppSettingsKeys::templateLibraryVersion, LibraryEntry::currentVersion);
        rig.started();
    }

    void writeAsset(const QString &asset)
    {
        QFile file(*store.assetFilePath(asset));
        // A failed QVERIFY leaves this helper only. The test is marked as failed but its remaining
        // lines still run.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("picture");
    }
    bool hasAsset(const QString &asset) const { return QFileInfo::exists(*store.assetFilePath(asset)); }
    // What templates.json holds now.
    QList<Template> onDisk() const
    {
        // Reads the file itself, not the store or the model, so a save that was never written
        // cannot pass unnoticed. A file that cannot be opened gives the same empty list as an
        // empty library.
        QFile file(store.templatesFileURL());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return TemplateJSON::decodeTemplates(file.readAll());
    }
    // Goes from the saved list to the files, so it finds templates left pointing at a removed
    // picture. An empty or unreadable list also gives no missing assets, and an asset used by two
    // templates is listed twice.
    QStringList missingAssetsOnDisk() const
    {
        QStringList missing;
        for (const Template &t : onDisk())
            for (const QString &asset : t.assetIDs())
                if (!hasAsset(asset))
                    missing << asset;
        return missing;
    }
    AppModel &model() { return *rig.model; }

    QTemporaryDir folder;
    TemplateStore store;
    TemplateStoreService service;
    AppModelRig rig; // last: the model goes before the store
};

QStringList namesOf(const QList<Template> &list)
{
    QStringList names;
    for (const Template &t : list)
        names << t.name;
    return names;
}

} // namespace

class TestAppModelSaving : public QObject {
    Q_OBJECT
private slots:
    void deleteThenQuickQuitLeavesNoMissingAsset();
    void sweepKeepsAssetsStillInUse_data();
    void sweepKeepsAssetsStillInUse();
    void changeThenFlushIsOnDisk();
    void savesArriveInOrder();
};

void TestAppModelSaving::deleteThenQuickQuitLeavesNoMissingAsset()
{
    const Template a = pictureTemplate(QStringLiteral("A"), QStringLiteral("A.png"));
    const Template b = pictureTemplate(QStringLiteral("B"), QStringLiteral("B.png"));
    const Template c = pictureTemplate(QStringLiteral("C"), QStringLiteral("C.png"));
    // No template names orphan.png, so the sweep that comes with the first delete must take it
    // along with A.png.
    StoreRig files({a, b, c}, {"A.png", "B.png", "C.png", "orphan.png"});
    AppModel &model = files.model();

    // Another change is waiting for its save when the delete comes.
    model.newTemplate();
    model.deleteTemplates({a.id});
    // No waiting: the list without A was handed over before any file went.
    files.store.waitForSaves();
    QCOMPARE(namesOf(files.onDisk()), (QStringList{"B", "C", "New Template"}));
    QVERIFY(!files.hasAsset(QStringLiteral("A.png")));
    QVERIFY(!files.hasAsset(QStringLiteral("orphan.png")));

    // A second delete and a quit 0.2 s later.
    model.deleteTemplates({c.id});
    // 0.2 s is less than the 0.5 s after which a change's save is handed over, so the delete
    // itself or flush() must have brought the list to disk, not the timer.
    files.rig.advance(0.2);
    model.flush();
    QCOMPARE(namesOf(files.onDisk()), (QStringList{"B", "New Template"}));
    QCOMPARE(files.missingAssetsOnDisk(), QStringList{});
    QVERIFY(files.hasAsset(QStringLiteral("B.png")));
    QVERIFY(!files.hasAsset(QStringLiteral("C.png")));
}

void TestAppModelSaving::sweepKeepsAssetsStillInUse_data()
{
    QTest::addColumn<QString>("holder");
    QTest::newRow("undo snapshot") << QStringLiteral("undo");
    QTest::newRow("redo snapshot") << QStringLiteral("redo");
    QTest::newRow("draft") << QStringLiteral("draft");
    QTest::newRow("layer clipboard") << QStringLiteral("clipboard");
    QTest::newRow("import in flight") << QStringLiteral("held");
}

void TestAppModelSaving::sweepKeepsAssetsStillInUse()
{
    QFETCH(QString, holder);
    const Template keep = pictureTemplate(QStringLiteral("Keep"), QStringLiteral("KEEP.png"));
    const Template victim = pictureTemplate(QStringLiteral("Victim"), QStringLiteral("VICTIM.png"));
    StoreRig files({keep, victim}, {"KEEP.png", "VICTIM.png", "HELD.png"});
    AppModel &model = files.model();
    const QString held = QStringLiteral("HELD.png");

    if (holder == QLatin1String("undo")) {
        // Shown by an edit, then saved without it: only undo reaches it.
        model.recordEdit(withPicture(keep, held));
        files.rig.advance(1);
        Template renamed = keep;
        renamed.name = QStringLiteral("Kept");
        model.recordEdit(renamed);
        model.saveDraft(keep.id);
        // Checks the premise: the saved template no longer names the asset, so its file cannot
        // survive on that account.
        QCOMPARE(model.savedTemplate(keep.id)->assetIDs().contains(held), false);
    } else if (holder == QLatin1String("redo")) {
        model.recordEdit(withPicture(keep, held));
        model.undo(keep.id);
        // Undoing the only edit leaves no draft, so the redo snapshot is the one place that still
        // names the asset.
        QVERIFY(model.drafts().isEmpty());
        QVERIFY(model.canRedo(keep.id));
    } else if (holder == QLatin1String("draft")) {
        model.recordEdit(withPicture(keep, held));
    } else if (holder == QLatin1String("clipboard")) {
        model.setLayerClipboard({imageLayer(held)});
    } else {
        // The hold is set on the store directly, with no template, draft or clipboard naming the
        // asset.
        files.store.holdAsset(held);
    }

    // Deleting the victim is what brings on the sweep. VICTIM.png being gone shows that it ran;
    // without that, the survival of the held file would prove nothing.
    model.deleteTemplates({victim.id});
    model.flush();
    QVERIFY(files.hasAsset(held));
    QVERIFY(files.hasAsset(QStringLiteral("KEEP.png")));
    QVERIFY(!files.hasAsset(QStringLiteral("VICTIM.png")));
    QCOMPARE(files.missingAssetsOnDisk(), QStringList{});

    // Once nothing holds it, the next sweep takes it.
    if (holder == QLatin1String("held")) {
        files.store.releaseAsset(held);
        // The fresh id matches no template, so the list stays the same, but the delete still
        // sweeps.
        model.deleteTemplates({QUuid::createUuid()});
        model.flush();
        QVERIFY(!files.hasAsset(held));
    }
}

void TestAppModelSaving::changeThenFlushIsOnDisk()
{
    StoreRig files({pictureTemplate(QStringLiteral("A"), QStringLiteral("A.png"))}, {"A.png"});
    AppModel &model = files.model();
    const Template created = model.newTemplate(QStringLiteral("Work"));
    model.setTemplateHotkey(Hotkey{18, 0x100, QStringLiteral("\u23181")}, created.id);
    model.flush();
    // Whole templates are compared, so the shortcut set after creation must have been saved too.
    // The file is read once directly and once through the store's own loading.
    QCOMPARE(files.onDisk(), model.templates());
    QCOMPARE(files.store.loadTemplates(), std::optional(model.templates()));
}

void TestAppModelSaving::savesArriveInOrder()
{
    // Each change's save, handed over 0.5 s after it, lands in order: the
    // file ends with the newest list, never an older one.
    StoreRig files({}, {});
    AppModel &model = files.model();
    QList<Template> big;
    // The first list is far longer than the next two, 300 templates against 3 and 2, so its write
    // would be the likeliest to finish late if saves could overtake each other.
    for (int i = 0; i < 300; ++i)
        big << pictureTemplate(QStringLiteral("T%1").arg(i), QStringLiteral("X.png"));
    model.setTemplates(big);
    // 0.7 s is past the 0.5 s delay, so this list is handed over before the next change. With a
    // shorter step the changes could merge into one save and the order would go untested.
    files.rig.advance(0.7);
    model.setTemplates(big.mid(0, 3));
    files.rig.advance(0.7);
    model.setTemplates(big.mid(0, 2));
    files.rig.advance(0.7);
    files.store.waitForSaves();
    QCOMPARE(namesOf(files.onDisk()), (QStringList{"T0", "T1"}));
}

QTEST_GUILESS_MAIN(TestAppModelSaving)
#include "tst_appmodelsaving.moc"
