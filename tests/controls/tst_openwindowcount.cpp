/*
 * Checks how showing and hiding windows drives a count, an activation policy and an activation
 * call. Recorder hooks into the count and logs what it asks for, so whole sequences can be
 * compared with an expected list. WindowPresence sits between one window and the shared count and
 * passes on only real changes, including the one at its destruction.
 */
#include "Quorvel/controls/OpenWindowCount.h"

#include <QtTest>

using namespace quorvel;

// Lists of policies travel through a test data column, which stores its values as meta types. The
// macro belongs outside any namespace, hence the full name.
Q_DECLARE_METATYPE(quorvel::ActivationPolicy)

// The count of open settings and editor windows, and the policy it sets.
class TestOpenWindowCount : public QObject {
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void presencePairsShowingsAndHidings();
};

namespace {

// The hooks capture this object's address, so a Recorder must stay in place and outlive every
// change of the count it is attached to.
struct Recorder {
    QList<ActivationPolicy> policies;
    int activations = 0;

    void attach(OpenWindowCount &count)
    {
        count.setPolicyHook([this](ActivationPolicy policy) { policies.append(policy); });
        count.setActivateHook([this] { ++activations; });
    }
};

constexpr auto regular = ActivationPolicy::regular;
constexpr auto accessory = ActivationPolicy::accessory;

} // namespace

void TestOpenWindowCount::sequences_data()
{
    // '+' a window shown, '-' a window hidden.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QList<ActivationPolicy>>("policies");
    QTest::addColumn<int>("activations");
    // Each showing applies regular and activates, even when it is already regular. Hiding one of
    // two windows leaves a count of 1 and applies nothing, so two policies are logged for three
    // steps.
    QTest::newRow("settings, editor, settings closed: still regular")
        << "++-" << qint64(1) << QList<ActivationPolicy>{regular, regular} << 2;
    QTest::newRow("then the editor closed: tray only")
        << "++--" << qint64(0) << QList<ActivationPolicy>{regular, regular, accessory} << 2;
    QTest::newRow("closed and reopened: applied again each time")
        << "+-+-+" << qint64(1) << QList<ActivationPolicy>{regular, accessory, regular, accessory, regular} << 3;
    QTest::newRow("hidden without showing: stays 0, tray only")
        << "-" << qint64(0) << QList<ActivationPolicy>{accessory} << 0;
    // The second hiding finds 0, stays there and applies accessory again. The next showing
    // therefore gives 1, not 0.
    QTest::newRow("extra hiding does not go below 0")
        << "+--+" << qint64(1) << QList<ActivationPolicy>{regular, accessory, accessory, regular} << 2;
}

void TestOpenWindowCount::sequences()
{
    QFETCH(QString, steps);
    QFETCH(qint64, count);
    QFETCH(QList<ActivationPolicy>, policies);
    QFETCH(int, activations);
    OpenWindowCount windows;
    Recorder recorder;
    recorder.attach(windows);
    for (QChar step : steps) {
        if (step == QLatin1Char('+'))
            windows.noteWindowShown();
        else
            windows.noteWindowHidden();
    }
    QCOMPARE(qint64(windows.count()), count);
    QCOMPARE(recorder.policies, policies);
    QCOMPARE(recorder.activations, activations);
}

void TestOpenWindowCount::presencePairsShowingsAndHidings()
{
    OpenWindowCount windows;
    Recorder recorder;
    recorder.attach(windows);
    {
        // The inner scope destroys both presences while the recorder still exists, so the hiding
        // sent by a destructor is logged too.
        WindowPresence settings(windows);
        WindowPresence editor(windows);
        QVERIFY(settings.shown());
        // A second show event (restored from minimised) counts nothing.
        QVERIFY(!settings.shown());
        QVERIFY(editor.shown());
        QCOMPARE(windows.count(), 2);
        QVERIFY(settings.hidden());
        QVERIFY(!settings.hidden());
        QCOMPARE(windows.count(), 1);
        // The editor is destroyed while shown: it counts as hidden.
    }
    QCOMPARE(windows.count(), 0);
    QCOMPARE(recorder.policies.last(), accessory);
    // Without hooks nothing is needed.
    OpenWindowCount bare;
    bare.noteWindowShown();
    bare.noteWindowHidden();
    QCOMPARE(bare.count(), 0);
}

QTEST_GUILESS_MAIN(TestOpenWindowCount)
#include "tst_openwindowcount.moc"
