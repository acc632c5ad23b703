/*
 * Checks that templates survive export to a single file and import back, together with the
 * pictures and videos they use. Most tests place files in a temporary store, write a template file
 * through the store or by hand, import it, and then compare the returned asset IDs with the files
 * in the assets folder. The refusal tests also check that a failed import leaves that folder empty
 * and a failed export leaves no target file. The last test imports a picture and a video directly,
 * without a template.
 */
#include "tests/store/TemplateStoreFixture.h"

#include "Quorvel/model/TemplateJSON.h"
#include "tests/support/SampleTemplates.h"

#include <QRegularExpression>
#include <QtTest>

#include <limits>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The names import gives to asset files: upper-case hex digits in groups of 8-4-4-4-12, a dot and
// an extension. Capture group 1 is the extension, which importedAssetNames compares.
const QRegularExpression
    newIDPattern(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(.+)$"));

} // namespace

// QObject has to stay the first base class, because moc requires it.
class TestTemplateFiles : public QObject, public TemplateStoreFixture {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each test function and each data row, so rows start
    // with fresh folders. Tests that count the files in the assets folder rely on this.
    void init() { makeFolders(); }
    void cleanup() { removeFolders(); }

    void exportAndImportCarryAssets();
    void importTwiceGivesSeparateCopies();
    void importedAssetNames_data();
    void importedAssetNames();
    void importAndExportFailures();
    void importChecksEveryAssetBeforeWritingAny();
    void importReadsFilesOfOtherJSONWriters();
    void filesPastTheSizeLimitAreRefused();
    void importWritesOnlyTheAssetsTheTemplateUses();
    void importBoundsTheAssetEntries_data();
    void importBoundsTheAssetEntries();
    void importsLandInTheStoreFolders();
};

void TestTemplateFiles::exportAndImportCarryAssets()
{
    auto store = makeStore();
    // The length is given because the data holds a zero byte, where a terminator search would
    // stop. 21 covers 18 bytes of text, the two escapes after it and the literal's own terminating
    // zero.
    const QByteArray picture("\x89PNG picture bytes\x00\xff", 21);
    const QByteArray movie("movie bytes");
    const QByteArray logo("bundled logo");
    writeFile(store->assetsURL() + "/PIC.png", picture);
    writeFile(store->assetsURL() + "/clip.mov", movie);
    writeFile(store->assetsURL() + "/bg.jpg", "background");
    writeFile(m_resources + "/starter-logo.png", logo);

    Template t = everythingTemplate();
    // The layers cover a stored picture, a stored video, a bundled resource, an asset without a
    // file, a repeated picture and a layer with no asset at all.
    t.layers = {imageLayer(QStringLiteral("PIC.png")),          videoLayer(QStringLiteral("clip.mov")),
                imageLayer(QStringLiteral("starter-logo.png")), imageLayer(QStringLiteral("deleted.png")),
                imageLayer(QStringLiteral("PIC.png")),          imageLayer(std::nullopt)};
    t.background->assetID = QStringLiteral("bg.jpg");
    // The background is switched off but still names a picture, which has to travel with the
    // template all the same.
    t.background->kind = BackgroundKind::none;

    const QString path = m_temp->filePath(QStringLiteral("Lower third.quorvel"));
    store->exportTemplate(t, path);
    const QByteArray written = readFile(path);
    QVERIFY(!written.contains('\n'));
    const TemplateFile file = TemplateJSON::decodeTemplateFile(written);
    QCOMPARE(file.version, qint64(1));
    // Export writes the template with its IDs unchanged; new ones are given out on import.
    QCOMPARE(file.templateValue, t);
    // The repeated picture is stored once, and deleted.png has no entry because there are no bytes
    // to store.
    QCOMPARE(file.assets.keys(), (QStringList{"PIC.png", "bg.jpg", "clip.mov", "starter-logo.png"}));
    QCOMPARE(file.assets.value("PIC.png"), picture);
    QCOMPARE(file.assets.value("starter-logo.png"), logo);

    const Template imported = store->importTemplate(path);
    QVERIFY(imported.id != t.id);
    QCOMPARE(imported.name, t.name);
    QCOMPARE(imported.folder, t.folder);
    // The hotkey and library ID are not carried over to the imported copy.
    QVERIFY(!imported.hotkey);
    QVERIFY(!imported.libraryID);
    QCOMPARE(imported.transitionDuration, t.transitionDuration);
    QCOMPARE(imported.layers.size(), t.layers.size());
    const QStringList ids = imported.assetIDs();
    // Five of the six layers name an asset and the background adds one. The background comes last,
    // and the layer without an asset takes no place, so ids[4] is the repeated picture and ids[5]
    // is bg.jpg.
    QCOMPARE(ids.size(), 6);
    // Dereferences the optional unchecked, so it may only be given IDs that resolve to a file.
    const auto bytesOf = [&](const QString &id) { return readFile(*store->assetURL(id)); };
    QVERIFY(newIDPattern.match(ids[0]).hasMatch());
    QCOMPARE(ids[0], ids[4]); // one file for the repeated picture
    QCOMPARE(bytesOf(ids[0]), picture);
    QCOMPARE(bytesOf(ids[1]), movie);
    QVERIFY(ids[1].endsWith(QLatin1String(".mov")));
    QVERIFY(newIDPattern.match(ids[2]).hasMatch());
    QCOMPARE(*store->assetURL(ids[2]), *store->assetFilePath(ids[2])); // no longer needs the bundle
    QCOMPARE(bytesOf(ids[2]), logo);
    // With no bytes in the file there is nothing to store under a new name, so the layer keeps its
    // old ID.
    QCOMPARE(ids[3], QStringLiteral("deleted.png"));
    QVERIFY(ids[5].endsWith(QLatin1String(".jpg")));
    QCOMPARE(imported.background->kind, BackgroundKind::none);
    for (qsizetype i = 0; i < t.layers.size(); ++i)
        QVERIFY(imported.layers.at(i).id != t.layers.at(i).id);
}

void TestTemplateFiles::importTwiceGivesSeparateCopies()
{
    auto store = makeStore();
    writeFile(store->assetsURL() + "/a.png", "a");
    Template t = bareTemplate();
    t.layers << imageLayer(QStringLiteral("a.png"));
    const QString path = m_temp->filePath(QStringLiteral("t.quorvel"));
    store->exportTemplate(t, path);
    const Template first = store->importTemplate(path);
    const Template second = store->importTemplate(path);
    QVERIFY(first.id != second.id);
    QVERIFY(first.layers[0].id != second.layers[0].id);
    QVERIFY(first.assetIDs() != second.assetIDs());
    QCOMPARE(first.name, QStringLiteral("Bare"));
    QCOMPARE(second.name, QStringLiteral("Bare"));
    // The original a.png plus one new file per import; the second import must not reuse the first
    // one's file.
    QCOMPARE(QDir(store->assetsURL()).entryList(QDir::Files).size(), 3);
}

void TestTemplateFiles::importedAssetNames_data()
{
    // The key is the asset's name inside the template file; the extension is what the newly named
    // file must end in.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("extension");
    QTest::newRow("lower case") << "a.gif"
                                << "gif";
    QTest::newRow("upper case kept") << "X.PNG"
                                     << "PNG";
    QTest::newRow("no extension") << "picture"
                                  << "png";
    // A leading dot does not start an extension, so the png fallback applies.
    QTest::newRow("hidden name") << ".profile"
                                 << "png";
    QTest::newRow("climbing out") << "a.png/../../../x"
                                  << "png";
    // Of the whole path only the extension survives; the folders before it must have no effect on
    // where the file goes.
    QTest::newRow("climbing with extension") << "../../../.config/autostart/x.desktop"
                                             << "desktop";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "png";
    QTest::newRow("backslashes") << "..\\..\\evil.mp4"
                                 << "mp4";
    QTest::newRow("dot dot") << ".."
                             << "png";
    QTest::newRow("separator in extension") << "a.p/ng"
                                            << "png";
    QTest::newRow("odd characters") << "a.p ng"
                                    << "png";
    QTest::newRow("non-ASCII extension") << "a.p\u00E9"
                                         << "png";
    // These 17 letters are too long to be kept as an extension.
    QTest::newRow("overlong extension") << "a.abcdefghijklmnopq"
                                        << "png";
    QTest::newRow("trailing dot") << "a."
                                  << "png";
    QTest::newRow("empty key") << ""
                               << "png";
}

void TestTemplateFiles::importedAssetNames()
{
    QFETCH(QString, key);
    QFETCH(QString, extension);
    auto store = makeStore();
    Template t = bareTemplate();
    // The layer has to name the same key as the entry, because import writes only assets that the
    // template uses.
    t.layers << imageLayer(key);
    TemplateFile file{1, t, {}};
    file.assets.insert(key, "payload");
    const QString path = m_temp->filePath(QStringLiteral("hostile.quorvel"));
    writeFile(path, TemplateJSON::encodeTemplateFile(file));
    // Taken after the template file is written, so the listing already includes it and any later
    // difference comes from the import.
    const QStringList before = QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Template imported = store->importTemplate(path);
    const QString newID = *std::get<ImageContent>(imported.layers[0].content).assetID;
    const QRegularExpressionMatch match = newIDPattern.match(newID);
    QVERIFY2(match.hasMatch(), qPrintable(newID));
    QCOMPARE(match.captured(1), extension);
    // Exactly one file under exactly the new name shows that the key itself was not used as a
    // path.
    QCOMPARE(QDir(store->assetsURL()).entryList(QDir::Files), QStringList{newID});
    QCOMPARE(readFile(store->assetsURL() + u'/' + newID), QByteArray("payload"));
    QCOMPARE(QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The folder above the assets is compared too, since a key with ".." could otherwise place a
    // file there.
    QCOMPARE(QDir(m_base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"Assets", "Fonts"}));
}

void TestTemplateFiles::importAndExportFailures()
{
    auto store = makeStore();
    // A file that can't be read gives ImportError, while one whose contents can't be decoded gives
    // TemplateJSONError.
    QVERIFY_THROWS_EXCEPTION(ImportError, store->importTemplate(m_temp->filePath("missing.quorvel")));

    const QString notJSON = m_temp->filePath("bad.quorvel");
    writeFile(notJSON, "not a template");
    QVERIFY_THROWS_EXCEPTION(TemplateJSONError, store->importTemplate(notJSON));

    // The assets object is required even for a template that uses none; leaving it out is an
    // error, not an empty set.
    const QString noAssets = m_temp->filePath("no-assets.quorvel");
    writeFile(noAssets, "{\"version\":1,\"template\":" + TemplateJSON::encodeTemplate(bareTemplate()) + "}");
    QVERIFY_THROWS_EXCEPTION(TemplateJSONError, store->importTemplate(noAssets));

    // The version number does not stop an import: a file marked 7 is read like one marked 1.
    const QString version7 = m_temp->filePath("v7.quorvel");
    writeFile(version7,
              "{\"version\":7,\"assets\":{},\"template\":" + TemplateJSON::encodeTemplate(bareTemplate()) + "}");
    QCOMPARE(store->importTemplate(version7).name, QStringLiteral("Bare"));

    Template bad = bareTemplate();
    // JSON has no way to write NaN, so encoding fails, and it must do so before the target file is
    // created.
    bad.transitionDuration = std::numeric_limits<double>::quiet_NaN();
    const QString target = m_temp->filePath("nan.quorvel");
    QVERIFY_THROWS_EXCEPTION(TemplateJSONError, store->exportTemplate(bad, target));
    QVERIFY(!QFile::exists(target));
    QVERIFY_THROWS_EXCEPTION(ImportError,
                             store->exportTemplate(bareTemplate(), m_temp->filePath("no/such/folder/x.quorvel")));
}

void TestTemplateFiles::importChecksEveryAssetBeforeWritingAny()
{
    auto store = makeStore();
    Template t = bareTemplate();
    t.layers << imageLayer(QStringLiteral("a.png")) << imageLayer(QStringLiteral("b.png"));
    const QString path = m_temp->filePath(QStringLiteral("half.quorvel"));
    // "QUJD" is valid Base64 for "ABC", but "*" is outside the Base64 alphabet, so the first asset
    // decodes and the second fails.
    writeFile(path,
              "{\"version\":1,\"assets\":{\"a.png\":\"QUJD\",\"b.png\":\"QU*D\"},\"template\":"
                  + TemplateJSON::encodeTemplate(t) + "}");
    try {
        store->importTemplate(path);
        QFAIL("imported");
    } catch (const TemplateJSONError &error) {
        // The error names the entry that failed, here the second one.
        QCOMPARE(error.codingPath(), QStringLiteral("assets.b.png"));
    }
    // The good a.png must not have been written either, or a failed import would leave a stray
    // file behind.
    QCOMPARE(QDir(store->assetsURL()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Other writers escape the slashes of Base64 text and may add spaces.
void TestTemplateFiles::importReadsFilesOfOtherJSONWriters()
{
    auto store = makeStore();
    Template t = bareTemplate();
    t.layers << imageLayer(QStringLiteral("a.png"));
    // The bytes ff ff fe encode to "///+", which guarantees slashes to escape. The length of 11
    // leaves out the literal's terminating zero.
    const QByteArray bytes("\xff\xff\xfe picture", 11);
    QByteArray text = bytes.toBase64();
    QVERIFY(text.contains('/'));
    text.replace("/", "\\/");
    const QString path = m_temp->filePath(QStringLiteral("other.quorvel"));
    // The keys also come in a different order, with the version last, so the reader can't count on
    // seeing it first.
    writeFile(path,
              "{\n  \"template\" : " + TemplateJSON::encodeTemplate(t, TemplateJSON::Style::pretty)
                  + ",\n  \"assets\" : {\n    \"a.png\" : \"" + text + "\"\n  },\n  \"version\" : 1\n}\n");
    const Template imported = store->importTemplate(path);
    QCOMPARE(readFile(*store->assetURL(imported.assetIDs().value(0))), bytes);
}

void TestTemplateFiles::filesPastTheSizeLimitAreRefused()
{
    auto store = makeStore();
    // Sparse files: large in size, nothing on disk or in memory.
    const QString big = m_temp->filePath(QStringLiteral("big.quorvel"));
    {
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the limit, to test the bound itself.
        QVERIFY(file.resize(TemplateStore::maxTemplateFileBytes + 1));
    }
    try {
        store->importTemplate(big);
        QFAIL("imported");
    } catch (const ImportError &error) {
        // The message shows the bare file name, not the path that was passed in.
        QCOMPARE(error.message(),
                 QStringLiteral("The file \u201Cbig.quorvel\u201D is too large to import. Template "
                                "files of up to 1 GB can be imported."));
    }
    QCOMPARE(QDir(store->assetsURL()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // What import would refuse is not exported either.
    Template t = bareTemplate();
    for (const QString &name : {QStringLiteral("one.mov"), QStringLiteral("two.mov")}) {
        QFile file(store->assetsURL() + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file is 2/5 of the limit, so together they hold 4/5 and would fit as raw bytes.
        // Base64 turns 3 bytes into 4, which makes 4/5 × 4/3 = 16/15 of the limit, so export has
        // to reckon with the encoded size.
        QVERIFY(file.resize(TemplateStore::maxTemplateFileBytes / 5 * 2));
        t.layers << videoLayer(name);
    }
    const QString target = m_temp->filePath(QStringLiteral("out.quorvel"));
    QVERIFY_THROWS_EXCEPTION(ImportError, store->exportTemplate(t, target));
    QVERIFY(!QFile::exists(target));
}

void TestTemplateFiles::importWritesOnlyTheAssetsTheTemplateUses()
{
    auto store = makeStore();
    Template t = bareTemplate();
    Layer hidden = imageLayer(QStringLiteral("hidden.png"));
    // A hidden layer still belongs to the template, so its picture counts as used.
    hidden.isHidden = true;
    t.layers << imageLayer(QStringLiteral("shown.png")) << hidden << videoLayer(QStringLiteral("clip.mov"))
             << imageLayer(QStringLiteral("shown.png"));
    TemplateBackground background;
    background.kind = BackgroundKind::none; // not shown, still kept with the template
    background.assetID = QStringLiteral("bg.jpg");
    t.background = background;
    TemplateFile file{1, t, {}};
    // Each asset's content is its own name, so reading a file back tells which entry it came from.
    for (const char *used : {"shown.png", "hidden.png", "clip.mov", "bg.jpg"})
        file.assets.insert(QString::fromLatin1(used), QByteArray(used));
    // No layer or background names these entries, so none of them may reach the assets folder.
    for (int i = 0; i < 2000; ++i)
        file.assets.insert(QStringLiteral("k%1.png").arg(i), "unused");
    const QString path = m_temp->filePath(QStringLiteral("padded.quorvel"));
    writeFile(path, TemplateJSON::encodeTemplateFile(file));

    // This form of import also returns the names of the files it wrote, which stay protected from
    // removeUnusedAssets until releaseAssets is called.
    const ImportedTemplate imported = store->importTemplateHolding(path);
    const QStringList ids = imported.value.assetIDs();
    // Four layers and the background give five IDs, but shown.png appears twice, so only four
    // files are stored.
    QCOMPARE(ids.size(), 5);
    QStringList stored = QDir(store->assetsURL()).entryList(QDir::Files);
    QCOMPARE(stored.size(), 4);
    QStringList held = imported.heldAssets;
    // Both lists are sorted because the order of the held names does not matter, only that they
    // match the files on disk.
    stored.sort();
    held.sort();
    QCOMPARE(held, stored);
    QCOMPARE(readFile(*store->assetURL(ids[0])), QByteArray("shown.png"));
    QCOMPARE(readFile(*store->assetURL(ids[1])), QByteArray("hidden.png"));
    QCOMPARE(readFile(*store->assetURL(ids[2])), QByteArray("clip.mov"));
    QCOMPARE(ids[3], ids[0]);
    QCOMPARE(readFile(*store->assetURL(ids[4])), QByteArray("bg.jpg"));

    // Held until the template is in a list, then the sweep may take them.
    store->removeUnusedAssets({});
    // No template was passed as using them, so the hold alone kept the four files.
    QCOMPARE(QDir(store->assetsURL()).entryList(QDir::Files).size(), 4);
    store->releaseAssets(imported.heldAssets);
    // The hold is gone now, and the files stay because a template in the list uses them. With the
    // empty list below nothing protects them any more.
    store->removeUnusedAssets({imported.value});
    QCOMPARE(QDir(store->assetsURL()).entryList(QDir::Files).size(), 4);
    store->removeUnusedAssets({});
    QVERIFY(QDir(store->assetsURL()).entryList(QDir::Files).isEmpty());
}

void TestTemplateFiles::importBoundsTheAssetEntries_data()
{
    QTest::addColumn<qsizetype>("entries");
    QTest::addColumn<bool>("imports");
    // The bound is inclusive: exactly the maximum still imports, and one more is refused.
    QTest::newRow("at the bound") << TemplateStore::maxTemplateFileAssets << true;
    QTest::newRow("one past the bound") << TemplateStore::maxTemplateFileAssets + 1 << false;
}

void TestTemplateFiles::importBoundsTheAssetEntries()
{
    QFETCH(qsizetype, entries);
    QFETCH(bool, imports);
    auto store = makeStore();
    Template t = bareTemplate();
    // One layer uses one entry, so a successful import writes a single file however many entries
    // are listed.
    t.layers << imageLayer(QStringLiteral("k0.png"));
    QByteArray json = "{\"version\":1,\"template\":" + TemplateJSON::encodeTemplate(t) + ",\"assets\":{";
    // The first entry gets no leading comma; each later one brings its own, which keeps the JSON
    // valid.
    for (qsizetype i = 0; i < entries; ++i)
        json += (i ? ",\"k" : "\"k") + QByteArray::number(i) + ".png\":\"QUJD\"";
    json += "}}";
    const QString path = m_temp->filePath(QStringLiteral("entries.quorvel"));
    writeFile(path, json);

    if (imports) {
        const Template imported = store->importTemplate(path);
        QCOMPARE(readFile(*store->assetURL(imported.assetIDs().value(0))), QByteArray("ABC"));
        QCOMPARE(QDir(store->assetsURL()).entryList(QDir::Files).size(), 1);
        return;
    }
    try {
        store->importTemplate(path);
        QFAIL("imported");
    } catch (const ImportError &error) {
        // The expected count is formatted with the system locale, so digit grouping matches the
        // message wherever the test runs.
        QCOMPARE(error.message(),
                 QStringLiteral("The file \u201Centries.quorvel\u201D can\u2019t be imported: it "
                                "lists more than %1 pictures and videos, far more than a template "
                                "can show.")
                     .arg(QLocale::system().toString(TemplateStore::maxTemplateFileAssets)));
    }
    QVERIFY(QDir(store->assetsURL()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestTemplateFiles::importsLandInTheStoreFolders()
{
    auto store = makeStore();
    QImage picture(8, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString pngPath = m_temp->filePath(QStringLiteral("red.png"));
    QVERIFY(picture.save(pngPath));
    const QString imageID = store->importImage(pngPath);
    QVERIFY(imageID.endsWith(QStringLiteral(".png")));
    // Comparing with a filled optional checks both that the ID resolves and that it points into
    // the store's own assets folder.
    QCOMPARE(store->assetURL(imageID), std::optional(QDir(store->assetsURL()).filePath(imageID)));

    QFuture<ImportedVideo> video
        = store->importVideo(QStringLiteral(QUORVEL_SOURCE_ROOT "/tests/store/data/plain.mp4"));
    // Blocks until the video import has finished, so the file checks below can't run too early.
    const ImportedVideo imported = video.result();
    QVERIFY(imported.assetID.endsWith(QStringLiteral(".mp4")));
    QVERIFY(QFileInfo::exists(QDir(store->assetsURL()).filePath(imported.assetID)));
    QVERIFY(imported.size.isValid());
}

// A core application is enough here, since QImage can be filled and saved without a GUI
// application.
QTEST_GUILESS_MAIN(TestTemplateFiles)
#include "tst_templatefiles.moc"
