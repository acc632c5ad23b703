/*
 * Exercises the screenshot tool at three levels: the command-line parser on argument lists, the
 * registry and renderer inside this process, and the built tool as a child process whose exit
 * codes and image files are checked. A static registration adds two small views and two fixtures
 * before main() runs, so they are there when the rows of the rendering test are made from the
 * registry. A render goes from a view's name through its fixture, which puts services into a
 * context, to the view's factory, which reads them from that same context. The registry is shared
 * by the whole process, so names refused or taken in one test stay so in the next.
 */
#include "tools/screenshot/ScreenshotEnvironment.h"
#include "tools/screenshot/ScreenshotOptions.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/ScreenshotRenderer.h"

#include "Quorvel/app/AppModel.h"
#include "platform/Clock.h"
#include "tests/support/ChildProcess.h"
#include "tools/fakes/FakeServices.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvel;

// The screenshot tool: its command line, its registry and fixture hook, and
// every registered view rendered (only that it renders; the look is judged
// by eye).
class TestScreenshot : public QObject {
    Q_OBJECT
private slots:
    void options_data();
    void options();
    void darkOption();
    void everyRegisteredViewRenders_data();
    void everyRegisteredViewRenders();
    void registryRefusesTakenAndUnusableNames();
    void fixtureBuildsWhatTheViewReads();
    void unknownViewOrFixtureIsAnError();
    void appModelFixtureHoldsWhatViewsShow();
    void toolListsAndRendersTheGallery();
};

namespace {

// What a fixture hands a view: here a stand-in for the application model.
struct FixtureModel {
    QString greeting;
};

// Registers at static initialisation, before QApplication exists. That works because only lambdas
// are stored here; the widgets are built when a render calls them. The 200 is the width used when
// a render asks for 0, as fixtureBuildsWhatTheViewReads checks.
const ScreenshotRegistration testRegistration(
    {ScreenshotView{QStringLiteral("test.fixture-reader"), QStringLiteral("reads the fixture's model"), 200,
                    QStringLiteral("test.greeting"),
                    [](ScreenshotContext &context) -> std::unique_ptr<QWidget> {
                        // Found by type, so it must be the type the fixture put in. Without a
                        // fixture the pointer is null and the label says "no model", which lets a
                        // test tell the two cases apart.
                        auto *model = context.services.get<FixtureModel>();
                        auto root = std::make_unique<QWidget>();
                        auto *layout = new QVBoxLayout(root.get());
                        auto *label = new QLabel(model ? model->greeting : QStringLiteral("no model"));
                        label->setObjectName(QStringLiteral("greeting"));
                        layout->addWidget(label);
                        root->setProperty("clockNow", context.clock ? context.clock->now() : -1.0);
                        return root;
                    }},
     ScreenshotView{QStringLiteral("test.asked-width"),
                    QStringLiteral("as wide as it is asked to be, or 111"),
                    0,
                    {},
                    [](ScreenshotContext &context) -> std::unique_ptr<QWidget> {
                        auto root = std::make_unique<QWidget>();
                        // This view registers width 0, so a render that asks for 0 reaches the
                        // factory as 0 and gives 111, while 300 gives 300. The odd fallback cannot
                        // be mistaken for a width that came from elsewhere.
                        root->setFixedSize(context.width > 0 ? context.width : 111, 50);
                        return root;
                    }}},
    {ScreenshotFixture{QStringLiteral("test.greeting"), QStringLiteral("a model with a greeting"),
                       [](ScreenshotContext &context) {
                           // The context shares ownership of the model, which therefore outlives
                           // this call. An empty string returned from a fixture means success;
                           // other text is the reason it failed.
                           context.services.put(std::make_shared<FixtureModel>(FixtureModel{"Hello from the fixture"}));
                           return QString();
                       }},
     ScreenshotFixture{QStringLiteral("test.failing"), QStringLiteral("cannot be set up"),
                       [](ScreenshotContext &) { return QStringLiteral("no templates"); }}});

} // namespace

void TestScreenshot::options_data()
{
    // The order of the columns is the order in which each row below streams its values. Rows that
    // are not valid still fill the last four columns, but options() returns before it compares
    // them.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("fixture");
    // Width 0 stands for "no width given" and 1.0 is the scale when none is given. QtTest stores a
    // plain string literal as a QString, so "" fits the fixture column.
    QTest::newRow("plain") << QStringList{"controls.buttons", "out.png"} << true << "controls.buttons" << 0 << 1.0
                           << "";
    QTest::newRow("all options") << QStringList{"v", "o.png", "--width", "480", "--scale", "2", "--fixture", "f"}
                                 << true << "v" << 480 << 2.0 << "f";
    QTest::newRow("options first") << QStringList{"--scale", "1.5", "v", "o.png"} << true << "v" << 0 << 1.5 << "";
    // Listing is the one valid form without a view and an output file; the next row shows that a
    // view beside it is refused.
    QTest::newRow("list") << QStringList{"--list"} << true << "" << 0 << 1.0 << "";
    QTest::newRow("list with a view") << QStringList{"--list", "v"} << false << "" << 0 << 1.0 << "";
    QTest::newRow("no output") << QStringList{"v"} << false << "" << 0 << 1.0 << "";
    QTest::newRow("too many") << QStringList{"v", "o.png", "extra"} << false << "" << 0 << 1.0 << "";
    QTest::newRow("width not a number") << QStringList{"v", "o.png", "--width", "wide"} << false << "" << 0 << 1.0
                                        << "";
    QTest::newRow("width zero") << QStringList{"v", "o.png", "--width", "0"} << false << "" << 0 << 1.0 << "";
    // 100000 is a well-formed positive integer, so its refusal has to come from an upper limit and
    // not from the number conversion.
    QTest::newRow("width huge") << QStringList{"v", "o.png", "--width", "100000"} << false << "" << 0 << 1.0 << "";
    QTest::newRow("scale missing") << QStringList{"v", "o.png", "--scale"} << false << "" << 0 << 1.0 << "";
    // Qt's own text-to-double conversion accepts "inf", so a successful conversion is not enough
    // to accept a scale.
    QTest::newRow("scale not finite") << QStringList{"v", "o.png", "--scale", "inf"} << false << "" << 0 << 1.0 << "";
    QTest::newRow("scale negative") << QStringList{"v", "o.png", "--scale", "-2"} << false << "" << 0 << 1.0 << "";
    QTest::newRow("unknown option") << QStringList{"v", "o.png", "--colour"} << false << "" << 0 << 1.0 << "";
}

void TestScreenshot::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    QFETCH(QString, view);
    QFETCH(int, width);
    QFETCH(double, scale);
    QFETCH(QString, fixture);
    const ParsedScreenshotOptions parsed = ScreenshotOptions::parse(arguments);
    // Together these two checks demand exactly one outcome: options with no error text, or an
    // error text with no options.
    QCOMPARE(parsed.options.has_value(), valid);
    QCOMPARE(parsed.error.isEmpty(), valid);
    // The optional is empty here, so the comparisons below must not be reached.
    if (!valid)
        return;
    QCOMPARE(parsed.options->view, view);
    QCOMPARE(parsed.options->width, width);
    QCOMPARE(parsed.options->scale, scale);
    QCOMPARE(parsed.options->fixture, fixture);
}

void TestScreenshot::darkOption()
{
    // Placing --dark before another option shows that it takes no value: had it swallowed
    // "--scale", the scale of 2 checked below would be lost.
    const ParsedScreenshotOptions dark = ScreenshotOptions::parse({"v", "o.png", "--dark", "--scale", "2"});
    QVERIFY(dark.options);
    QVERIFY(dark.options->dark);
    QCOMPARE(dark.options->scale, 2.0);
    const ParsedScreenshotOptions light = ScreenshotOptions::parse({"v", "o.png"});
    QVERIFY(light.options);
    QVERIFY(!light.options->dark);
}

// Rows come from the registry at run time, so a newly registered view is covered without a change
// here. Each view gets two: "test.asked-width" at width 0, its own choice, and "test.asked-width
// narrow" at 320.
void TestScreenshot::everyRegisteredViewRenders_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("width");
    const QList<ScreenshotView> views = ScreenshotRegistry::views();
    // An empty registry would leave nothing to render, so that is a failure in itself.
    QVERIFY(!views.isEmpty());
    for (const ScreenshotView &view : views) {
        QTest::newRow(qPrintable(view.name)) << view.name << 0;
        QTest::newRow(qPrintable(view.name + QStringLiteral(" narrow"))) << view.name << 320;
    }
}

void TestScreenshot::everyRegisteredViewRenders()
{
    QFETCH(QString, view);
    QFETCH(int, width);
    // The empty fixture name leaves the view with its default fixture, if it has one.
    const ScreenshotRenderer::Result result = ScreenshotRenderer::render(view, width, QString());
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QVERIFY(!result.image.isNull());
    QVERIFY(result.image.width() > 0 && result.image.height() > 0);
    // At least, not exactly: the image is measured in device pixels, so at a ratio of 2 a width of
    // 320 gives 640, and a view may also need more room than it was given.
    if (width > 0)
        QVERIFY(result.image.width() >= width);
}

// Offers names that must be turned down and checks that the refusals are recorded. QtTest runs the
// slots in declaration order, so the next test also shows that a refused duplicate did not replace
// the first view: it still finds the greeting label, which the factory here does not make.
void TestScreenshot::registryRefusesTakenAndUnusableNames()
{
    // A working factory, so that in the first three offers the name alone can be the reason for
    // refusal.
    const auto make = [](ScreenshotContext &) { return std::make_unique<QWidget>(); };
    QVERIFY(!ScreenshotRegistry::addView(ScreenshotView{QStringLiteral("test.fixture-reader"), {}, 0, {}, make}));
    QVERIFY(!ScreenshotRegistry::addView(ScreenshotView{QStringLiteral("has space"), {}, 0, {}, make}));
    QVERIFY(!ScreenshotRegistry::addView(ScreenshotView{QStringLiteral("--list"), {}, 0, {}, make}));
    // The reverse case: a usable name with an empty factory.
    QVERIFY(!ScreenshotRegistry::addView(ScreenshotView{QStringLiteral("test.no-factory"), {}, 0, {}, {}}));
    QVERIFY(!ScreenshotRegistry::addFixture(
        ScreenshotFixture{QStringLiteral("test.greeting"), {}, [](ScreenshotContext &) { return QString(); }}));
    const QStringList problems = ScreenshotRegistry::problems();
    // One entry each, matched by the name inside the text. The loop below then sorts by the same
    // marks: a problem without one of them belongs to a view or fixture that this test did not
    // offer.
    QVERIFY(problems.filter(QStringLiteral("test.fixture-reader")).size() == 1);
    QVERIFY(problems.filter(QStringLiteral("has space")).size() == 1);
    // The views the program ships register without problems.
    for (const QString &problem : problems)
        QVERIFY2(problem.contains(QStringLiteral("test.")) || problem.contains(QStringLiteral("has space"))
                     || problem.contains(QStringLiteral("--list")),
                 qPrintable(problem));
}

// Goes the same way twice, first through the renderer and then by hand, because an image can show
// its size but not the text of a label.
void TestScreenshot::fixtureBuildsWhatTheViewReads()
{
    // The view's default fixture is set up when none is named.
    const ScreenshotRenderer::Result withDefault
        = ScreenshotRenderer::render(QStringLiteral("test.fixture-reader"), 0, {});
    QVERIFY2(withDefault.error.isEmpty(), qPrintable(withDefault.error));
    // The view's registered width of 200 in device pixels: 200 at a ratio of 1, 400 at a ratio of
    // 2.
    QCOMPARE(withDefault.image.width(), 200 * int(qApp->devicePixelRatio()));

    ScreenshotContext context;
    const std::optional<ScreenshotFixture> fixture = ScreenshotRegistry::fixture(QStringLiteral("test.greeting"));
    QVERIFY(fixture);
    // The fixture has to fill the context before make() reads it; in the other order the label
    // would say "no model".
    QVERIFY(fixture->setUp(context).isEmpty());
    const std::unique_ptr<QWidget> widget
        = ScreenshotRegistry::view(QStringLiteral("test.fixture-reader"))->make(context);
    QCOMPARE(widget->findChild<QLabel *>(QStringLiteral("greeting"))->text(), QStringLiteral("Hello from the fixture"));

    // A view learns the width asked for, so it can lay itself out for it.
    const int ratio = int(qApp->devicePixelRatio());
    QCOMPARE(ScreenshotRenderer::render(QStringLiteral("test.asked-width"), 300, {}).image.width(), 300 * ratio);
    QCOMPARE(ScreenshotRenderer::render(QStringLiteral("test.asked-width"), 0, {}).image.width(), 111 * ratio);
}

// Three failures, each told by its own words: an unknown view, an unknown fixture for a known
// view, and a fixture that exists but reports that it cannot be set up.
void TestScreenshot::unknownViewOrFixtureIsAnError()
{
    QVERIFY(
        ScreenshotRenderer::render(QStringLiteral("no.such.view"), 0, {}).error.contains(QStringLiteral("no view")));
    QVERIFY(ScreenshotRenderer::render(QStringLiteral("test.fixture-reader"), 0, QStringLiteral("no.such.fixture"))
                .error.contains(QStringLiteral("no fixture")));
    // The fixture's own reason has to come through in the renderer's error, not just the fact that
    // it failed.
    const QString failed
        = ScreenshotRenderer::render(QStringLiteral("test.fixture-reader"), 0, QStringLiteral("test.failing")).error;
    QVERIFY2(failed.contains(QStringLiteral("no templates")), qPrintable(failed));
}

// Pins the data that views rendered with this fixture can count on. Changing the fixture's
// templates, their order or their hotkeys shows up here before it shows in the images.
void TestScreenshot::appModelFixtureHoldsWhatViewsShow()
{
    ScreenshotContext context;
    const std::optional<ScreenshotFixture> fixture = ScreenshotRegistry::fixture(QStringLiteral("app-model"));
    QVERIFY(fixture);
    QVERIFY(fixture->setUp(context).isEmpty());
    AppModel *model = context.services.get<AppModel>();
    QVERIFY(model);
    QVERIFY(context.services.get<ISettings>());
    QVERIFY(context.services.get<testing::FakeServices>());
    // Loading must be finished when setUp() returns, since no event loop runs between the two.
    QVERIFY(!model->isLoading());

    const QList<Template> templates = model->templates();
    QVERIFY(templates.size() >= 6);
    QCOMPARE(templates[0].name, QStringLiteral("Evening Show"));
    // The later hotkeyConflict() check reads this hotkey; a failed check returns from the test, so
    // an empty one is never dereferenced.
    QVERIFY(!templates[0].libraryID && templates[0].hotkey);
    QCOMPARE(model->activeTemplateID(), std::optional<QUuid>(templates[1].id));
    QVERIFY(std::any_of(templates.begin(), templates.end(), [](const Template &t) { return t.libraryID.has_value(); }));
    QCOMPARE(std::count_if(templates.begin(), templates.end(),
                           [](const Template &t) { return t.folder == QStringLiteral("Interviews"); }),
             2);
    QVERIFY(model->clearHotkey() && model->nextHotkey() && model->previousHotkey());
    QCOMPARE(model->failedHotkeys(), QList<Hotkey>());
    // Asking about the first template's own keys must name that template as their holder.
    QCOMPARE(model->hotkeyConflict(templates[0].hotkey->keyCode, templates[0].hotkey->modifiers),
             std::optional<QString>(QStringLiteral("Evening Show")));
    QVERIFY(!model->cameraFrames().image().isNull());
    // Lets the services go while the rest of the context still stands; the model pointer is not to
    // be used past this line.
    context.services.clear();
}

void TestScreenshot::toolListsAndRendersTheGallery()
{
    // A path set by the build. QStringLiteral needs it to be a string literal, not an expression.
    const QString tool = QStringLiteral(QUORVEL_SCREENSHOT_TOOL);
    {
        testing::ChildProcess list(tool, {QStringLiteral("--list")});
        const QByteArray output = list.finish();
        QCOMPARE(list.process.exitCode(), 0);
        // The tab is part of the match, so a longer name that merely starts the same way does not
        // count.
        QVERIFY2(output.contains("controls.buttons\t"), output.constData());
        QVERIFY(output.contains("controls.values\t"));
        QVERIFY(output.contains("controls.recorder\t"));
        QVERIFY(output.contains("--fixture app-model\t"));
    }
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("one.png"));
    const QString two = dir.filePath(QStringLiteral("two.png"));
    {
        testing::ChildProcess render(
            tool, {QStringLiteral("controls.values"), one, QStringLiteral("--width"), QStringLiteral("600")});
        render.finish();
        QCOMPARE(render.process.exitCode(), 0);
    }
    {
        testing::ChildProcess render(tool,
                                     {QStringLiteral("controls.values"), two, QStringLiteral("--width"),
                                      QStringLiteral("600"), QStringLiteral("--scale"), QStringLiteral("2")});
        render.finish();
        QCOMPARE(render.process.exitCode(), 0);
    }
    const QString dark = dir.filePath(QStringLiteral("dark.png"));
    {
        testing::ChildProcess render(tool,
                                     {QStringLiteral("controls.values"), dark, QStringLiteral("--width"),
                                      QStringLiteral("600"), QStringLiteral("--dark")});
        render.finish();
        QCOMPARE(render.process.exitCode(), 0);
    }
    const QImage small(one);
    const QImage large(two);
    // A file that could not be loaded gives a null image of width 0, so these two checks also
    // guard the reads below.
    QCOMPARE(small.width(), 600);
    QCOMPARE(large.width(), 1200);
    // Scale 2 turns 600 into 1200 and must double the height too: the layout stays that of 600,
    // drawn with more pixels.
    QCOMPARE(large.height(), 2 * small.height());
    // The same view on the dark palette: a dark window behind it.
    QVERIFY(QColor(small.pixel(2, 2)).lightness() > 128);
    // Lightness runs from 0 to 255, so 128 splits dark from light. The pixel is taken close to the
    // corner, where the window's background is expected.
    QVERIFY(QColor(QImage(dark).pixel(2, 2)).lightness() < 128);
    {
        testing::ChildProcess bad(tool, {QStringLiteral("no.such.view"), dir.filePath(QStringLiteral("x.png"))});
        bad.finish();
        // A request that is well formed but cannot be met exits with 1 and leaves no file;
        // arguments that cannot be parsed, as in the next block, exit with 2.
        QCOMPARE(bad.process.exitCode(), 1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.png"))));
    }
    {
        testing::ChildProcess usage(tool, {QStringLiteral("--width")});
        usage.finish();
        QCOMPARE(usage.process.exitCode(), 2);
    }
}

// Written out instead of using QTEST_MAIN because prepareProcess() has to run before QApplication
// is built, when Qt settles its platform and scaling. prepareApplication() follows once the object
// exists. The result of qExec() becomes the exit code, so a failed check fails the program.
int main(int argc, char **argv)
{
    ScreenshotEnvironment::prepareProcess(1.0);
    QApplication app(argc, argv);
    ScreenshotEnvironment::prepareApplication();
    TestScreenshot test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenshot.moc"
