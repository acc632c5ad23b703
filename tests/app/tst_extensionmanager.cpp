/*
 * Tests ExtensionManager against fake services, with no real system, clock or camera involved. A
 * call such as install, uninstall or checkProperties makes the manager submit a request; the test
 * then answers it by id through the fake service and checks the status, signals and number of
 * requests that follow. Camera presence and the passing of time are fed in by hand. An answer can
 * itself lead to another request: a finished activation asks for properties, and found properties
 * can start an update or a diagnosis. The order in which a test answers is therefore part of what
 * it checks.
 */
#include "Quorvel/app/ExtensionManager.h"
#include "Quorvel/app/ExtensionTexts.h"
#include "tests/support/LogCapture.h"
#include "tools/fakes/FakeServices.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;
using Kind = ExtensionStatus::Kind;
using RequestKind = SystemExtensionRequestKind;
using Props = SystemExtensionProperties;
using PropsList = QList<SystemExtensionProperties>;

namespace QTest {
// Lets a failed QCOMPARE print both statuses in words. QtTest frees the returned text with
// delete[], so it has to be a fresh copy from qstrdup and not a pointer into the temporary byte
// array.
template<> char *toString(const ExtensionStatus &status)
{
    return qstrdup(status.debugText().toUtf8().constData());
}
} // namespace QTest

// Needed for the data tables: addColumn and QFETCH carry these types through QVariant.
Q_DECLARE_METATYPE(ExtensionStatus)
Q_DECLARE_METATYPE(SystemExtensionError)

namespace {

// The flags after the build are, in order, switched on, waiting for approval and being removed.
// The four helpers set at most one of them; rows that need a mixture write Props out in full.
Props enabled(const QString &build)
{
    return Props{build, true, false, false};
}
Props disabled(const QString &build)
{
    return Props{build, false, false, false};
}
Props removing(const QString &build)
{
    return Props{build, false, false, true};
}
Props awaiting(const QString &build)
{
    return Props{build, false, true, false};
}

// Counts as installed only while the home folder is /home/quorvel. Tests that set no home folder
// rely on the fakes having that one.
const QString homeProgram = QStringLiteral("/home/quorvel/.local/bin/quorvel");
const QString downloadsProgram = QStringLiteral("/home/quorvel/Downloads/quorvel/bin/quorvel");

// A manager on fakes, with an extension bundle of the given build.
struct Fixture {
    explicit Fixture(const std::optional<QString> &build = QStringLiteral("7"),
                     const QString &program = QStringLiteral("/usr/bin/quorvel"))
    {
        // The bundle and program path are set before the manager is made, because a bundle once
        // read is not read again.
        fakes.useExtensionBundle(build);
        fakes.location.programPath = program;
        manager = std::make_unique<ExtensionManager>(fakes.services());
    }

    SystemExtensionRequestID last(RequestKind kind) const
    {
        const auto request = fakes.systemExtensions.last(kind);
        // Gives 0 when no request of this kind was submitted, so a missing request shows up as an
        // id that matches nothing the test meant.
        return request ? request->request.id : 0;
    }
    int count(RequestKind kind) const { return fakes.systemExtensions.count(kind); }

    // An activation that finished: installing, with the grace time running.
    void activate()
    {
        manager->install();
        fakes.systemExtensions.finish(last(RequestKind::activation));
    }

    // Must stay above the manager. Members are destroyed in reverse order, and the manager calls
    // into the fake service when it goes, to have its requests forgotten.
    FakeServices fakes;
    std::unique_ptr<ExtensionManager> manager;
};

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which QtTest then runs
// once for each row. A new test needs its declaration here, or it is not run.
class TestExtensionManager : public QObject {
    Q_OBJECT
private slots:
    void isInApplicationsFolder_data();
    void isInApplicationsFolder();
    void install_data();
    void install();
    void bundleIsReadOnceAndRemembered();
    void requestFailure_data();
    void requestFailure();
    void failedPropertiesRequestOnlyCancelsDiagnosis();
    void diagnosis_data();
    void diagnosis();
    void systemInfo_data();
    void systemInfo();
    void automaticUpdate_data();
    void automaticUpdate();
    void automaticUpdateHappensOnceAndKeepsDiagnosisPending();
    void graceTime_data();
    void graceTime();
    void presenceWithoutGraceTime_data();
    void presenceWithoutGraceTime();
    void deactivation_data();
    void deactivation();
    void restartStatusOutlivesDeviceReports();
    void answersAreReadByTheRequestTheyBelongTo();
    void answersGivenDuringSubmitAreReadCorrectly();
    void unknownAndRepeatedAnswersDoNothing();
    void sameFailureTwiceNotifiesOnce();
    void approvalOpensTheFirstPlaceThatOpens_data();
    void approvalOpensTheFirstPlaceThatOpens();
    void replacementIsAlwaysAccepted();
    void revealOpensTheProgramFolder();
    void managerGoneForgetsItsRequests();
    void textsNameNoPlacesOfTheOtherPlatform();
};

void TestExtensionManager::isInApplicationsFolder_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("home");
    QTest::addColumn<bool>("expected");
    const QString home = QStringLiteral("/home/quorvel");
    QTest::newRow("/usr") << QStringLiteral("/usr/bin/quorvel") << home << true;
    QTest::newRow("/usr/local") << QStringLiteral("/usr/local/bin/quorvel") << home << true;
    QTest::newRow("/opt") << QStringLiteral("/opt/quorvel/bin/quorvel") << home << true;
    QTest::newRow("~/.local") << homeProgram << home << true;
    // A home folder with a trailing slash must give the same answer, so the path cannot be built
    // by plain joining and comparing.
    QTest::newRow("~/.local, home with slash") << homeProgram << home + u'/' << true;
    QTest::newRow("downloads") << downloadsProgram << home << false;
    QTest::newRow("build tree") << QStringLiteral("/work/quorvel/build/Quorvel/app/quorvel") << home << false;
    QTest::newRow("another user's .local") << QStringLiteral("/home/other/.local/bin/quorvel") << home << false;
    // Guards against a bare text prefix: "/usrlocal/bin/quorvel" starts with "/usr" but lies in
    // another folder. The comparison has to end at a slash. The next row asks the same of
    // ".local".
    QTest::newRow("look-alike prefix") << QStringLiteral("/usrlocal/bin/quorvel") << home << false;
    QTest::newRow("look-alike .local") << QStringLiteral("/home/quorvel/.localx/bin/quorvel") << home << false;
    // The path has to be resolved before it is compared. This one starts with /opt/ but comes out
    // as /home/quorvel/bin/quorvel, which is in none of the accepted folders.
    QTest::newRow("dot-dot out of /opt") << QStringLiteral("/opt/../home/quorvel/bin/quorvel") << home << false;
    QTest::newRow("relative") << QStringLiteral("usr/bin/quorvel") << home << false;
    // With an empty home folder, home plus "/.local" would be "/.local" and would match this
    // program. An unknown home must therefore switch the rule off.
    QTest::newRow("no home") << QStringLiteral("/.local/bin/quorvel") << QString() << false;
}

void TestExtensionManager::isInApplicationsFolder()
{
    QFETCH(QString, program);
    QFETCH(QString, home);
    QFETCH(bool, expected);
    // The namespace is needed because this slot has the same name and would hide the free
    // function.
    QCOMPARE(quorvel::isInApplicationsFolder(program, home), expected);

    FakeServices fakes;
    fakes.useExtensionBundle(QStringLiteral("7"));
    fakes.location.programPath = program;
    fakes.location.homeFolder = home;
    ExtensionManager manager(fakes.services());
    QCOMPARE(manager.isInApplicationsFolder(), expected);
    // Outside an installed prefix nothing is asked of the system.
    manager.install();
    // Checks both directions at once: wrongLocation must appear when the program is outside the
    // prefixes and must not appear when it is inside.
    QCOMPARE(manager.status() == ExtensionStatus(Kind::wrongLocation), !expected);
    QCOMPARE(fakes.systemExtensions.count(RequestKind::activation), expected ? 1 : 0);
}

void TestExtensionManager::install_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("hasBundle");
    QTest::addColumn<bool>("hasIdentifier");
    QTest::addColumn<ExtensionStatus>("expected");
    QTest::addColumn<int>("activations");
    // A bundle without an identifier is treated like no bundle at all, since a request has to name
    // the extension it is for. Both rows expect this same failure and no request.
    const auto missing = ExtensionStatus::failed(ExtensionTexts::missingExtension());
    QTest::newRow("installed program") << homeProgram << true << true << ExtensionStatus(Kind::installing) << 1;
    QTest::newRow("outside the prefixes")
        << downloadsProgram << true << true << ExtensionStatus(Kind::wrongLocation) << 0;
    QTest::newRow("no bundle") << homeProgram << false << true << missing << 0;
    QTest::newRow("manifest without identifier") << homeProgram << true << false << missing << 0;
}

void TestExtensionManager::install()
{
    QFETCH(QString, program);
    QFETCH(bool, hasBundle);
    QFETCH(bool, hasIdentifier);
    QFETCH(ExtensionStatus, expected);
    QFETCH(int, activations);

    FakeServices fakes;
    // Without this call the fakes have no bundle, which is the "no bundle" row.
    if (hasBundle)
        fakes.useExtensionBundle(QStringLiteral("7"),
                                 hasIdentifier ? std::optional<QString>(QStringLiteral("com.x")) : std::nullopt);
    fakes.location.programPath = program;
    ExtensionManager manager(fakes.services());
    manager.install();
    QCOMPARE(manager.status(), expected);
    QCOMPARE(fakes.systemExtensions.count(RequestKind::activation), activations);
    // The activation is submitted but not answered, and the grace time starts with the answer.
    QVERIFY(!manager.awaitingDeviceSince());
    if (activations)
        QCOMPARE(fakes.systemExtensions.last(RequestKind::activation)->request.identifier, QStringLiteral("com.x"));

    // Without an extension, removing and asking do nothing.
    manager.uninstall();
    manager.checkProperties(true);
    // Removing and asking add one request each. That makes 1 + 2 = 3 for the installed program and
    // 0 + 2 = 2 outside the prefixes: the location holds back installing, but not these two.
    // Without a bundle or identifier the total is 0.
    const int expectedRequests = hasBundle && hasIdentifier ? activations + 2 : 0;
    QCOMPARE(int(fakes.systemExtensions.submitted.size()), expectedRequests);
    QCOMPARE(manager.isUninstalling(), hasBundle && hasIdentifier);
}

void TestExtensionManager::bundleIsReadOnceAndRemembered()
{
    // The bundle has no build here, yet its identifier is still known, so the two values do not
    // depend on each other. Both are asked for before the bundle changes.
    Fixture f(std::nullopt);
    QVERIFY(!f.manager->bundledBuild());
    QCOMPARE(f.manager->extensionIdentifier(), QStringLiteral("com.fenmoor.quorvel.Extension"));
    // A bundle that changes while the application runs is not read again.
    f.fakes.useExtensionBundle(QStringLiteral("9"), QStringLiteral("other"));
    QVERIFY(!f.manager->bundledBuild());
    QCOMPARE(f.manager->extensionIdentifier(), QStringLiteral("com.fenmoor.quorvel.Extension"));
}

void TestExtensionManager::requestFailure_data()
{
    QTest::addColumn<SystemExtensionError>("error");
    QTest::addColumn<ExtensionStatus>("expected");
    // The percent signs are bait. If the system's text were used as a format or passed through a
    // further arg() call, "%1" would be replaced and the comparison would fail.
    const QString text = QStringLiteral("Disk full %1 %s %n");
    auto error = [&](qint64 code) { return SystemExtensionError::make(code, text); };
    // Most rows take the expected sentence from ExtensionTexts and so check which status a code
    // leads to. Rows 1 and 7 spell the sentence out, which pins the wording as well.
    auto failed = [&](qint64 code) { return ExtensionStatus::failed(ExtensionTexts::requestFailed(code, text)); };
    QTest::newRow("1 unknown") << error(1)
                               << ExtensionStatus::failed(QStringLiteral(
                                      "Couldn't install the camera extension (error 1): Disk full %1 %s %n"));
    QTest::newRow("2 entitlement") << error(2) << failed(2);
    // Codes 3, 11 and 12 do not end in a failure message. A wrong location has its own status, a
    // cancelled request leaves the extension not installed, and a superseded one still counts as
    // installing.
    QTest::newRow("3 location") << error(3) << ExtensionStatus(Kind::wrongLocation);
    QTest::newRow("4 not found") << error(4) << failed(4);
    QTest::newRow("5 no identifier") << error(5) << failed(5);
    QTest::newRow("6 duplicate") << error(6) << failed(6);
    QTest::newRow("7 category") << error(7)
                                << ExtensionStatus::failed(QStringLiteral(
                                       "Couldn't install the camera extension (error 7): Disk full %1 %s %n"));
    QTest::newRow("8 signature") << error(8) << failed(8);
    QTest::newRow("9 validation") << error(9) << failed(9);
    QTest::newRow("10 policy") << error(10) << failed(10);
    QTest::newRow("11 cancelled") << error(11) << ExtensionStatus(Kind::notInstalled);
    QTest::newRow("12 superseded") << error(12) << ExtensionStatus(Kind::installing);
    QTest::newRow("13 authorisation") << error(13) << failed(13);
    // Code 4 has a meaning only within the system extension domain. From another domain the number
    // is ignored and the error's text is shown as it is.
    QTest::newRow("another domain") << SystemExtensionError{QStringLiteral("NSCocoaErrorDomain"), 4, text}
                                    << ExtensionStatus::failed(text);
}

void TestExtensionManager::requestFailure()
{
    QFETCH(SystemExtensionError, error);
    QFETCH(ExtensionStatus, expected);
    Fixture f;
    f.manager->install();
    // Starts a removal while the activation is still open. The failure below answers the
    // activation, and it has to clear the uninstalling flag all the same.
    f.manager->uninstall();
    QVERIFY(f.manager->isUninstalling());

    // Captured from here on, so the exact comparison below sees just what the failure logs.
    LogCapture log;
    f.fakes.systemExtensions.fail(f.last(RequestKind::activation), error);
    QCOMPARE(f.manager->status(), expected);
    QVERIFY(!f.manager->isUninstalling());
    QCOMPARE(log.lines(),
             QStringList{QStringLiteral("Quorvel: system extension request failed: ") + error.description()});
    QVERIFY(log.lines().first().contains(QStringLiteral("Disk full %1 %s %n")));

    // Messages name the code in decimal where they name one.
    if (expected.kind() == Kind::failed && error.domain == SystemExtensionError::systemExtensionDomain()
        && error.code != 10 && error.code != 13)
        QVERIFY(expected.message().contains(QStringLiteral("(error ") + QString::number(error.code) + u')'));
}

void TestExtensionManager::failedPropertiesRequestOnlyCancelsDiagnosis()
{
    Fixture f;
    f.manager->checkProperties(true);
    QVERIFY(f.manager->diagnoseAfterPropertyCheck());
    LogCapture log;
    QSignalSpy changes(f.manager.get(), &ExtensionManager::changed);
    // Asking for properties changes nothing on the system, so its failure is no news to the user:
    // no log line, no signal, and the status stays unknown. The pending diagnosis must still be
    // dropped, or a later unrelated answer would set it off.
    f.fakes.systemExtensions.fail(f.last(RequestKind::properties), 1);
    QVERIFY(!f.manager->diagnoseAfterPropertyCheck());
    QVERIFY(log.lines().isEmpty());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::unknown));
}

// The rows follow the order in which the diagnosis decides: waiting for approval, then being
// removed, then switched on, then switched off, then no copy at all. Moving one of these checks
// changes the result of the rows that mix states.
void TestExtensionManager::diagnosis_data()
{
    QTest::addColumn<std::optional<QString>>("bundled");
    QTest::addColumn<PropsList>("copies");
    QTest::addColumn<ExtensionStatus>("expected");
    const std::optional<QString> seven = QStringLiteral("7");
    QTest::newRow("approval wins over everything")
        << seven << PropsList{enabled("7"), removing("6"), awaiting("7")} << ExtensionStatus(Kind::needsApproval);
    QTest::newRow("a copy being removed")
        << seven << PropsList{enabled("7"), removing("6")} << ExtensionStatus(Kind::rebootRequired);
    // This copy is both waiting and being removed. Approving it would achieve nothing, so the
    // removal decides.
    QTest::newRow("approval of a copy being removed does not count")
        << seven << PropsList{Props{QStringLiteral("6"), false, true, true}} << ExtensionStatus(Kind::rebootRequired);
    QTest::newRow("running this build") << seven << PropsList{enabled("7")}
                                        << ExtensionStatus::failed(ExtensionTexts::runningButNoCamera("7"));
    // The first copy that is switched on decides. The disabled 7 is passed over and 9 is named,
    // although an enabled 7 follows. The text for another build is also used when that build is
    // the newer one, as here.
    QTest::newRow("running another build") << seven << PropsList{disabled("7"), enabled("9"), enabled("7")}
                                           << ExtensionStatus::failed(ExtensionTexts::olderBuildRunning("9", "7"));
    QTest::newRow("running a build that is no number")
        << seven << PropsList{enabled("abc")} << ExtensionStatus::failed(ExtensionTexts::olderBuildRunning("abc", "7"));
    // With no build to compare, the running copy cannot count as this build, and "?" fills the gap
    // in the sentence.
    QTest::newRow("no bundled build") << std::optional<QString>() << PropsList{enabled("7")}
                                      << ExtensionStatus::failed(ExtensionTexts::olderBuildRunning("7", "?"));
    QTest::newRow("switched off") << seven << PropsList{disabled("7"), disabled("7")}
                                  << ExtensionStatus::failed(ExtensionTexts::switchedOff());
    QTest::newRow("nothing kept") << seven << PropsList{} << ExtensionStatus::failed(ExtensionTexts::notKept());
}

void TestExtensionManager::diagnosis()
{
    QFETCH(std::optional<QString>, bundled);
    QFETCH(PropsList, copies);
    QFETCH(ExtensionStatus, expected);
    Fixture f(bundled);
    f.manager->checkProperties(true);
    f.fakes.systemExtensions.foundProperties(f.last(RequestKind::properties), copies);
    QCOMPARE(f.manager->status(), expected);
    QVERIFY(!f.manager->diagnoseAfterPropertyCheck());
    // None of the rows may lead to an automatic update, which would set the status to installing
    // and put the diagnosis off. Their copies are not older than the bundled build, cannot be
    // compared with it, or include one being removed.
    QCOMPARE(f.count(RequestKind::activation), 0);

    // Without a pending diagnosis the same answer changes no status.
    Fixture quiet(bundled);
    // A second manager is used because the first has already been given a status.
    quiet.manager->checkProperties(false);
    quiet.fakes.systemExtensions.foundProperties(quiet.last(RequestKind::properties), copies);
    QCOMPARE(quiet.manager->status(), ExtensionStatus(Kind::unknown));
}

void TestExtensionManager::systemInfo_data()
{
    QTest::addColumn<PropsList>("copies");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << PropsList{} << QStringLiteral("Not installed");
    QTest::newRow("one on") << PropsList{enabled("7")} << QStringLiteral("Build 7 \u00B7 switched on");
    // Build 8 has all three flags set and reads as "being removed", so removal is tested before
    // approval, and approval before switched on. The copies keep the order in which the system
    // listed them.
    QTest::newRow("each state, in order")
        << PropsList{Props{QStringLiteral("8"), true, true, true}, awaiting("7"), enabled("6"), disabled("5")}
        << QStringLiteral("Build 8 \u00B7 being removed;  Build 7 \u00B7 waiting for approval;  Build 6 \u00B7 "
                          "switched on;  Build 5 \u00B7 switched off");
}

void TestExtensionManager::systemInfo()
{
    QFETCH(PropsList, copies);
    QFETCH(QString, expected);
    Fixture f;
    // Before the first answer there is no text at all, which is different from the answer "Not
    // installed".
    QVERIFY(!f.manager->systemInfo());
    QSignalSpy notices(f.manager.get(), &ExtensionManager::systemInfoChanged);
    // Asks and answers twice with the same copies. The second answer gives the same text, so it
    // must not send a second signal. Each round needs its own request, since an answered id is no
    // longer listened to.
    for (int i = 0; i < 2; ++i) {
        f.manager->checkProperties(false);
        f.fakes.systemExtensions.foundProperties(f.last(RequestKind::properties), copies);
    }
    QCOMPARE(f.manager->systemInfo(), expected);
    QCOMPARE(notices.count(), 1);
}

// An update needs a bundled build that is a whole number, an installed copy with a lower one, no
// copy with a higher one, no removal in progress and a program inside the prefixes. The rows after
// the first four each break one of these conditions.
void TestExtensionManager::automaticUpdate_data()
{
    QTest::addColumn<QString>("bundled");
    QTest::addColumn<PropsList>("copies");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("uninstalling");
    QTest::addColumn<bool>("updates");
    const QString installed = QStringLiteral("/usr/bin/quorvel");
    QTest::newRow("6 to 7") << "7" << PropsList{enabled("6")} << installed << false << true;
    // The copy "abc" cannot be compared and is left out of the decision; 6 is below 7, so the
    // update goes ahead.
    QTest::newRow("6 and abc to 7") << "7" << PropsList{enabled("6"), enabled("abc")} << installed << false << true;
    QTest::newRow("switched-off older copy") << "7" << PropsList{disabled("6")} << installed << false << true;
    // Builds are read as signed numbers, so "+3" is 3 and "-1" is below it. Compared as text, the
    // result would depend on the sign characters.
    QTest::newRow("signs") << "+3" << PropsList{enabled("-1")} << installed << false << true;
    QTest::newRow("bundled 7.1") << "7.1" << PropsList{enabled("6")} << installed << false << false;
    // Twenty nines do not fit in 64 bits, so the conversion fails and the build counts as no
    // number. It must not wrap round or be cut to some value that then compares as newer.
    QTest::newRow("bundled beyond 64 bits")
        << "99999999999999999999" << PropsList{enabled("6")} << installed << false << false;
    QTest::newRow("installed beyond 64 bits")
        << "7" << PropsList{enabled("99999999999999999999")} << installed << false << false;
    QTest::newRow("a copy being removed")
        << "7" << PropsList{enabled("6"), removing("5")} << installed << false << false;
    QTest::newRow("same build") << "7" << PropsList{enabled("7")} << installed << false << false;
    // Build 6 alone would call for an update to 7, but the 8 beside it is newer and stops it, so
    // an older application does not replace a newer extension.
    QTest::newRow("newer installed") << "7" << PropsList{enabled("8"), enabled("6")} << installed << false << false;
    QTest::newRow("nothing installed") << "7" << PropsList{} << installed << false << false;
    QTest::newRow("outside the prefixes") << "7" << PropsList{enabled("6")} << downloadsProgram << false << false;
    QTest::newRow("while uninstalling") << "7" << PropsList{enabled("6")} << installed << true << false;
}

void TestExtensionManager::automaticUpdate()
{
    QFETCH(QString, bundled);
    QFETCH(PropsList, copies);
    QFETCH(QString, program);
    QFETCH(bool, uninstalling);
    QFETCH(bool, updates);
    Fixture f(bundled, program);
    // Sent before the question, so the removal is still open when the answer arrives. Updating
    // then would undo what the user has just asked for.
    if (uninstalling)
        f.manager->uninstall();
    f.manager->checkProperties(false);
    f.fakes.systemExtensions.foundProperties(f.last(RequestKind::properties), copies);
    QCOMPARE(f.count(RequestKind::activation), updates ? 1 : 0);
    QCOMPARE(f.manager->didRequestUpdate(), updates);
    if (updates)
        QCOMPARE(f.manager->status(), ExtensionStatus(Kind::installing));
}

void TestExtensionManager::automaticUpdateHappensOnceAndKeepsDiagnosisPending()
{
    Fixture f;
    f.manager->checkProperties(true);
    f.fakes.systemExtensions.foundProperties(f.last(RequestKind::properties), {enabled("6")});
    QCOMPARE(f.count(RequestKind::activation), 1);
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::installing));
    // The update took the place of the diagnosis, which stays pending: judging the old copy while
    // its replacement is on the way would report a fault too early.
    QVERIFY(f.manager->diagnoseAfterPropertyCheck());

    // The next answer still shows build 6 (the update has not landed): no
    // second update, and the diagnosis that waited runs now.
    f.manager->checkProperties(false);
    f.fakes.systemExtensions.foundProperties(f.last(RequestKind::properties), {enabled("6")});
    QCOMPARE(f.count(RequestKind::activation), 1);
    QCOMPARE(f.manager->status(), ExtensionStatus::failed(ExtensionTexts::olderBuildRunning("6", "7")));
    QVERIFY(!f.manager->diagnoseAfterPropertyCheck());
}

void TestExtensionManager::graceTime_data()
{
    QTest::addColumn<double>("after");
    QTest::addColumn<bool>("present");
    QTest::addColumn<ExtensionStatus>("expected");
    QTest::addColumn<bool>("diagnoses");
    QTest::newRow("found after 5 s") << 5.0 << true << ExtensionStatus(Kind::installed) << false;
    QTest::newRow("found after 20 s") << 20.0 << true << ExtensionStatus(Kind::installed) << false;
    // The limit is 15 seconds and is itself still within the grace time. At 15.000 the manager
    // goes on waiting; at 15.001 it asks for properties in order to diagnose.
    QTest::newRow("missing at 15.000 s") << 15.0 << false << ExtensionStatus(Kind::installing) << false;
    // The status is still installing here, because the diagnosis changes it when the properties
    // are answered, and this test leaves them unanswered.
    QTest::newRow("missing at 15.001 s") << 15.001 << false << ExtensionStatus(Kind::installing) << true;
}

void TestExtensionManager::graceTime()
{
    QFETCH(double, after);
    QFETCH(bool, present);
    QFETCH(ExtensionStatus, expected);
    QFETCH(bool, diagnoses);
    Fixture f;
    f.activate();
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::installing));
    // The start is read from the fake scheduler's clock, so advance() below moves the manager
    // exactly "after" seconds into the grace time.
    QCOMPARE(f.manager->awaitingDeviceSince(), f.fakes.scheduler.now());
    QCOMPARE(f.count(RequestKind::properties), 1); // after every finished activation

    f.fakes.scheduler.advance(after);
    f.manager->cameraPresenceChanged(present);
    QCOMPARE(f.manager->status(), expected);
    QCOMPARE(f.count(RequestKind::properties), diagnoses ? 2 : 1);
    QCOMPARE(f.manager->diagnoseAfterPropertyCheck(), diagnoses);
    // The wait ends when the camera is found or the diagnosis begins. Of the four rows, only
    // "missing at 15.000 s" is still waiting at this point.
    QCOMPARE(bool(f.manager->awaitingDeviceSince()), !present && !diagnoses);
}

void TestExtensionManager::presenceWithoutGraceTime_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("program");
    QTest::addColumn<ExtensionStatus>("expected");
    const QString installed = QStringLiteral("/usr/bin/quorvel");
    // Has to match the error that the "failed" branch of the test sends: code 4 with an empty
    // text.
    const auto failure = ExtensionStatus::failed(ExtensionTexts::requestFailed(4, QString()));
    // A missing camera changes just two states: unknown and installed. The others say something
    // the user still needs to read, such as a failure or a pending approval, and a poll must not
    // wipe it away. A camera that is found leads to installed from every state listed except a
    // pending restart.
    QTest::newRow("unknown, absent") << "unknown" << false << installed << ExtensionStatus(Kind::notInstalled);
    QTest::newRow("unknown, absent, outside")
        << "unknown" << false << downloadsProgram << ExtensionStatus(Kind::wrongLocation);
    QTest::newRow("installed, absent") << "installed" << false << installed << ExtensionStatus(Kind::notInstalled);
    QTest::newRow("installing, absent") << "installing" << false << installed << ExtensionStatus(Kind::installing);
    QTest::newRow("approval, absent") << "needsApproval" << false << installed << ExtensionStatus(Kind::needsApproval);
    QTest::newRow("failed, absent") << "failed" << false << installed << failure;
    QTest::newRow("restart, absent") << "rebootRequired" << false << installed << ExtensionStatus(Kind::rebootRequired);
    QTest::newRow("unknown, present") << "unknown" << true << installed << ExtensionStatus(Kind::installed);
    QTest::newRow("failed, present") << "failed" << true << installed << ExtensionStatus(Kind::installed);
    QTest::newRow("approval, present") << "needsApproval" << true << installed << ExtensionStatus(Kind::installed);
    QTest::newRow("restart, present") << "rebootRequired" << true << installed << ExtensionStatus(Kind::rebootRequired);
}

void TestExtensionManager::presenceWithoutGraceTime()
{
    QFETCH(QString, before);
    QFETCH(bool, present);
    QFETCH(QString, program);
    QFETCH(ExtensionStatus, expected);
    Fixture f(QStringLiteral("7"), program);
    auto &service = f.fakes.systemExtensions;
    // Brings the manager into the state by the calls and answers that lead there in use, so no
    // test-only setter is needed. "unknown" matches no branch and leaves the manager as it was
    // made.
    if (before == QLatin1String("installed")) {
        f.manager->cameraPresenceChanged(true);
    } else if (before == QLatin1String("installing")) {
        f.manager->install();
    } else if (before == QLatin1String("needsApproval")) {
        f.manager->install();
        service.needsApproval(f.last(RequestKind::activation));
    } else if (before == QLatin1String("failed")) {
        f.manager->install();
        service.fail(f.last(RequestKind::activation), 4, QString());
    } else if (before == QLatin1String("rebootRequired")) {
        f.manager->install();
        service.finish(f.last(RequestKind::activation), SystemExtensionResult::willCompleteAfterReboot);
    }
    // Makes sure that no route above has started the grace time, which would make an absent camera
    // mean something else. An activation that completes after a restart must not start it either.
    QVERIFY(!f.manager->awaitingDeviceSince());
    f.manager->cameraPresenceChanged(present);
    QCOMPARE(f.manager->status(), expected);
}

void TestExtensionManager::deactivation_data()
{
    QTest::addColumn<bool>("afterReboot");
    QTest::addColumn<ExtensionStatus>("expected");
    QTest::newRow("completed") << false << ExtensionStatus(Kind::notInstalled);
    QTest::newRow("after a restart") << true << ExtensionStatus(Kind::rebootRequired);
}

void TestExtensionManager::deactivation()
{
    QFETCH(bool, afterReboot);
    QFETCH(ExtensionStatus, expected);
    Fixture f;
    f.manager->cameraPresenceChanged(true);
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::installed));
    f.manager->uninstall();
    QVERIFY(f.manager->isUninstalling());
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::installed)); // unchanged until the answer
    f.manager->cameraPresenceChanged(false);
    // The camera can show up again while the removal is still running. Taking that as installed
    // would make the status flicker until the removal is answered.
    f.manager->cameraPresenceChanged(true);
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::notInstalled)); // absent, then no `installed` while removing

    f.fakes.systemExtensions.finish(f.last(RequestKind::deactivation),
                                    afterReboot ? SystemExtensionResult::willCompleteAfterReboot
                                                : SystemExtensionResult::completed);
    QCOMPARE(f.manager->status(), expected);
    QVERIFY(!f.manager->isUninstalling());
    QVERIFY(!f.manager->awaitingDeviceSince());
    // A finished removal asks for the properties once, with or without a restart, so that the
    // system info catches up.
    QCOMPARE(f.count(RequestKind::properties), 1);
}

void TestExtensionManager::restartStatusOutlivesDeviceReports()
{
    // A removal that completes after a restart leaves the old camera loaded:
    // the one-second poll keeps finding it, and must not call it ready.
    Fixture f;
    f.manager->cameraPresenceChanged(true);
    f.manager->uninstall();
    f.fakes.systemExtensions.finish(f.last(RequestKind::deactivation), SystemExtensionResult::willCompleteAfterReboot);
    for (int second = 0; second < 3; ++second) {
        f.fakes.scheduler.advance(1.0);
        f.manager->cameraPresenceChanged(true);
        QCOMPARE(f.manager->status(), ExtensionStatus(Kind::rebootRequired));
    }
    // Only a new request clears it.
    f.manager->install();
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::installing));
    // A camera that is found settles the matter at once, though the new activation has not been
    // answered.
    f.manager->cameraPresenceChanged(true);
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::installed));

    // The same after an activation that completes after a restart.
    Fixture g;
    g.manager->install();
    g.fakes.systemExtensions.finish(g.last(RequestKind::activation), SystemExtensionResult::willCompleteAfterReboot);
    g.manager->cameraPresenceChanged(true);
    QCOMPARE(g.manager->status(), ExtensionStatus(Kind::rebootRequired));
}

void TestExtensionManager::answersAreReadByTheRequestTheyBelongTo()
{
    // Uninstall, then Install before the removal is answered: the removal's
    // answer is still a removal, not a finished activation with a grace time.
    Fixture f;
    f.manager->uninstall();
    // The kind of request is remembered by id. Reading the answer by what the manager was last
    // asked to do would take this removal for the activation that followed it.
    const auto deactivation = f.last(RequestKind::deactivation);
    f.manager->install();
    QVERIFY(!f.manager->isUninstalling());
    f.fakes.systemExtensions.finish(deactivation);
    // The removal's answer sets the status even though an activation is open; the answer to that
    // activation then brings it back to installing.
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::notInstalled));
    QVERIFY(!f.manager->awaitingDeviceSince());

    f.fakes.systemExtensions.finish(f.last(RequestKind::activation));
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::installing));
    QVERIFY(f.manager->awaitingDeviceSince());
}

void TestExtensionManager::answersGivenDuringSubmitAreReadCorrectly()
{
    Fixture f;
    auto &service = f.fakes.systemExtensions;
    // The fake answers from inside the submit call, before the manager gets control back. The
    // manager must therefore have noted the id and kind of a request before it submits it, or the
    // answer would look unknown and be dropped.
    service.onSubmit = [&](const FakeSystemExtensionService::Submitted &entry) {
        if (entry.request.kind == RequestKind::activation)
            service.finish(entry.request.id);
        else if (entry.request.kind == RequestKind::properties)
            service.foundProperties(entry.request.id, {enabled("7")});
    };
    // Everything happens within this one call: the activation is submitted and finished, that
    // submits the properties request, and its answer sets the system info. The counts below show
    // that the nesting repeats nothing.
    f.manager->install();
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::installing));
    QVERIFY(f.manager->awaitingDeviceSince());
    QCOMPARE(f.manager->systemInfo(), QStringLiteral("Build 7 \u00B7 switched on"));
    QCOMPARE(f.count(RequestKind::activation), 1);
    QCOMPARE(f.count(RequestKind::properties), 1);
}

void TestExtensionManager::unknownAndRepeatedAnswersDoNothing()
{
    Fixture f;
    f.manager->cameraPresenceChanged(true);
    LogCapture log;

    // Answers for ids the manager never asked about.
    f.manager->checkProperties(false);
    const auto properties = f.last(RequestKind::properties);
    // Taken from the fake so that answers can be sent straight to the manager, including ones for
    // ids the service did not hand out.
    ISystemExtensionDelegate *delegate = f.fakes.systemExtensions.find(properties)->delegate;
    delegate->requestDidFinish(9999, SystemExtensionResult::completed);
    delegate->requestDidFail(9999, SystemExtensionError::make(1, QStringLiteral("x")));
    delegate->requestFoundProperties(9999, {});
    delegate->requestNeedsUserApproval(9999);
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::installed));

    // A properties request answered twice: found, then finished.
    f.fakes.systemExtensions.foundProperties(properties, {enabled("7")});
    // The id was closed by the answer above. A finish that still counted could be taken for a
    // completed activation and start a grace time.
    f.fakes.systemExtensions.finish(properties);
    // Properties answers for an activation are not properties.
    f.manager->install();
    const auto activation = f.last(RequestKind::activation);
    // If this empty list were accepted, the system info below would read "Not installed" in place
    // of build 7.
    f.fakes.systemExtensions.foundProperties(activation, {});

    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::installing));
    QVERIFY(!f.manager->awaitingDeviceSince());
    QCOMPARE(f.manager->systemInfo(), QStringLiteral("Build 7 \u00B7 switched on"));
    QCOMPARE(f.count(RequestKind::properties), 1);
    // An unknown failure is dropped before logging, so even requestDidFail with 9999 leaves no
    // line.
    QVERIFY(log.lines().isEmpty());
}

void TestExtensionManager::sameFailureTwiceNotifiesOnce()
{
    Fixture f;
    // Two spies, because the manager sends a signal for the status and a general one for any
    // change. Both must stay silent when the new status equals the old one.
    QSignalSpy statusNotices(f.manager.get(), &ExtensionManager::statusChanged);
    QSignalSpy notices(f.manager.get(), &ExtensionManager::changed);
    f.manager->install();
    f.fakes.systemExtensions.fail(f.last(RequestKind::activation), 7, QStringLiteral("same"));
    QCOMPARE(statusNotices.count(), 2); // installing, failed

    // The same failure again, for another request: no notice.
    f.manager->uninstall();
    // Statuses are equal when kind and message are equal. Starting the removal did not change the
    // status, so this failure meets the same text and the count stays at 2; with "other" below it
    // becomes 3.
    f.fakes.systemExtensions.fail(f.last(RequestKind::deactivation), 7, QStringLiteral("same"));
    QCOMPARE(statusNotices.count(), 2);
    QCOMPARE(notices.count(), 2);

    // Another message is another status.
    f.manager->uninstall();
    f.fakes.systemExtensions.fail(f.last(RequestKind::deactivation), 7, QStringLiteral("other"));
    QCOMPARE(statusNotices.count(), 3);
    QCOMPARE(notices.count(), 3);
}

void TestExtensionManager::approvalOpensTheFirstPlaceThatOpens_data()
{
    // The columns are the places the service offers, those that the opener accepts, and those the
    // manager is expected to hand to the opener, in order. Trying stops at the first success.
    QTest::addColumn<QStringList>("locations");
    QTest::addColumn<QStringList>("opening");
    QTest::addColumn<QStringList>("tried");
    const QString log = QStringLiteral("file:///home/q/.local/state/quorvel/camera-extension.log");
    const QString folder = QStringLiteral("file:///home/q/.local/share/quorvel/SystemExtensions");
    QTest::newRow("first opens") << QStringList{log, folder} << QStringList{log, folder} << QStringList{log};
    QTest::newRow("second opens") << QStringList{log, folder} << QStringList{folder} << QStringList{log, folder};
    // The first two texts are skipped before the opener sees them, which is why "tried" holds the
    // folder alone.
    QTest::newRow("text that is no URL skipped")
        << QStringList{QStringLiteral("not a url"), QStringLiteral("http://[bad"), folder} << QStringList{folder}
        << QStringList{folder};
    // Both places are tried and neither opens. The status must be needsApproval even so, since the
    // approval is still outstanding.
    QTest::newRow("none opens") << QStringList{log, folder} << QStringList{} << QStringList{log, folder};
    QTest::newRow("no places") << QStringList{} << QStringList{} << QStringList{};
}

void TestExtensionManager::approvalOpensTheFirstPlaceThatOpens()
{
    QFETCH(QStringList, locations);
    QFETCH(QStringList, opening);
    QFETCH(QStringList, tried);
    Fixture f;
    f.fakes.systemExtensions.locations = locations;
    // Captures the list by value, because the opener keeps the function as a member of the fakes.
    f.fakes.urlOpener.accepts = [opening](const QUrl &url) { return opening.contains(url.toString()); };
    f.manager->install();
    f.fakes.systemExtensions.needsApproval(f.last(RequestKind::activation));
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::needsApproval));
    QStringList opened;
    for (const QUrl &url : f.fakes.urlOpener.opened)
        opened << url.toString();
    QCOMPARE(opened, tried);

    // The approval leaves the request open: its answer still counts.
    f.fakes.systemExtensions.finish(f.last(RequestKind::activation));
    // Back to installing, because a finished activation still has to wait for its camera.
    QCOMPARE(f.manager->status(), ExtensionStatus(Kind::installing));
}

void TestExtensionManager::replacementIsAlwaysAccepted()
{
    Fixture f;
    f.manager->install();
    // Builds 9 and 7 are far enough apart that a comparison could object. The manager does not
    // compare them here; deciding whether an update is wanted happens before the activation is
    // sent.
    const auto answer
        = f.fakes.systemExtensions.askReplacement(f.last(RequestKind::activation), enabled("9"), disabled("7"));
    QCOMPARE(answer, SystemExtensionReplacementAction::replace);
}

void TestExtensionManager::revealOpensTheProgramFolder()
{
    Fixture f(QStringLiteral("7"), homeProgram);
    f.manager->revealAppInFinder();
    // The folder is opened and not the program itself, which a file URL to the program could
    // start.
    QCOMPARE(f.fakes.urlOpener.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/quorvel/.local/bin"))});
}

void TestExtensionManager::managerGoneForgetsItsRequests()
{
    Fixture f;
    f.manager->install();
    const auto activation = f.last(RequestKind::activation);
    // Fetched while the manager is alive. After the reset the pointer is only compared with the
    // forgotten list and must not be dereferenced.
    ISystemExtensionDelegate *delegate = f.fakes.systemExtensions.find(activation)->delegate;
    f.manager.reset();
    QVERIFY(f.fakes.systemExtensions.forgotten.contains(delegate));
    // Without the forgetting, this answer would call into a destroyed object.
    f.fakes.systemExtensions.finish(activation); // reaches nobody
}

void TestExtensionManager::textsNameNoPlacesOfTheOtherPlatform()
{
    QStringList texts;
    // Leaves out two kinds that have no sentence of their own: unknown gives an empty text and
    // failed repeats its message. Both are checked at the end.
    for (Kind kind : {Kind::notInstalled, Kind::installing, Kind::needsApproval, Kind::installed, Kind::rebootRequired,
                      Kind::wrongLocation})
        texts << ExtensionStatus(kind).detail();
    // Includes codes 3, 11 and 12, for which the manager shows a status instead; the text function
    // must still return a sentence for them.
    for (qint64 code = 1; code <= 13; ++code)
        texts << ExtensionTexts::requestFailed(code, QStringLiteral("x"));
    texts << ExtensionTexts::missingExtension() << ExtensionTexts::runningButNoCamera("7")
          << ExtensionTexts::olderBuildRunning("6", "7") << ExtensionTexts::switchedOff() << ExtensionTexts::notKept();
    for (const QString &text : texts) {
        QVERIFY2(!text.isEmpty(), "every status but unknown has a sentence");
        // The search is for parts of words and minds case, so a text containing "Machine" would
        // fail because of "Mac". The words are read as UTF-8 since one of them is a symbol outside
        // ASCII.
        for (const char *word : {"macOS", "Mac", "Xcode", "System Settings", "Finder", "Applications folder",
                                 "FaceTime", "\u2318", "xcconfig"})
            QVERIFY2(!text.contains(QString::fromUtf8(word)), qPrintable(text));
    }
    QCOMPARE(ExtensionStatus().detail(), QString());
    QCOMPARE(ExtensionStatus::failed(QStringLiteral("Exactly this.")).detail(), QStringLiteral("Exactly this."));
    // The last three checks hold the advice a user can act on. Rewording these texts is fine as
    // long as the command or instruction stays in them.
    QVERIFY(ExtensionStatus(Kind::wrongLocation).detail().contains(QStringLiteral("./run.sh")));
    QVERIFY(ExtensionStatus(Kind::rebootRequired).detail().contains(QStringLiteral("Log out and back in")));
    QVERIFY(ExtensionTexts::switchedOff().contains(QStringLiteral("journalctl --user")));
}

// Runs with a QCoreApplication and needs no display; URLs go to the fake opener and not to the
// desktop.
QTEST_GUILESS_MAIN(TestExtensionManager)
#include "tst_extensionmanager.moc"
