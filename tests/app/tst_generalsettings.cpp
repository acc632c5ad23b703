// The general settings: the login item on the first launch and after it,
// and a failed change of it.

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/app/GeneralSettings.h"
#include "tools/fakes/FakeServices.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

class TestGeneralSettings : public QObject {
    Q_OBJECT

private slots:
    void theFirstLaunchRegistersTheLoginItemOnce();
    void aFailedChangeKeepsTheValueAssigned();
};

void TestGeneralSettings::theFirstLaunchRegistersTheLoginItemOnce()
{
    FakeServices fakes;
    {
        GeneralSettings settings(fakes.services());
        QVERIFY(!settings.launchAtLogin());
        settings.applyLoginItemOnFirstLaunch();
        QVERIFY(settings.launchAtLogin());
        QVERIFY(fakes.loginItem.enabled);
        settings.setLaunchAtLogin(false);
    }
    // The user turned it off; the next launch leaves it so.
    GeneralSettings again(fakes.services());
    again.applyLoginItemOnFirstLaunch();
    QVERIFY(!again.launchAtLogin());
    QVERIFY(!fakes.loginItem.enabled);
    QCOMPARE(fakes.log.matching(QStringLiteral("loginItem.register")).size(), 1);
}

void TestGeneralSettings::aFailedChangeKeepsTheValueAssigned()
{
    FakeServices fakes;
    fakes.loginItem.registerSucceeds = false;
    GeneralSettings settings(fakes.services());
    QSignalSpy changed(&settings, &GeneralSettings::launchAtLoginChanged);

    settings.setLaunchAtLogin(true);

    QCOMPARE(changed.count(), 1);
    QVERIFY(settings.launchAtLogin());
    QVERIFY(!fakes.loginItem.enabled);
}

QTEST_GUILESS_MAIN(TestGeneralSettings)
#include "tst_generalsettings.moc"
