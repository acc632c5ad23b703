/*
 * Drives XdgLoginItem against real files in temporary folders, so what counts is the bytes on disk
 * and how they are read back. An item is built from a folder and a program path; registering
 * writes the entry, and isEnabled judges whatever file stands at filePath, whoever wrote it. The
 * data-driven tests feed that reading with hand-made entries and send awkward program paths
 * through the Exec quoting and back. The tests share no files, since each works in its own
 * QTemporaryDir.
 */
#include "platform/XdgLoginItem.h"
#include "tests/support/ScopedEnvironment.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QString program = QStringLiteral("/home/ada/.local/bin/quorvel");

// Creates the parent folder first, because QFile does not. A failed QVERIFY marks the running test
// as failed but returns only from this helper, not from its caller.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file and an empty one both give an empty array, so callers compare with text that is
// not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The application as an XDG autostart entry, on real files in a temporary
// configuration folder.
class TestLoginItem : public QObject {
    Q_OBJECT
private slots:
    void registerAndUnregister();
    void statusOfAnExistingFile_data();
    void statusOfAnExistingFile();
    void anyProgramPathRoundTrips_data();
    void anyProgramPathRoundTrips();
    void someoneElsesFileIsNotRemoved();
    void failuresCarryTheSystemsText();
    void defaultFolderFollowsTheConfigHome();
};

void TestLoginItem::registerAndUnregister()
{
    QTemporaryDir config;
    const QString folder = config.filePath(QStringLiteral("autostart"));
    XdgLoginItem item(folder, program);
    // The autostart folder does not exist yet: asking must cope with that, and registering must
    // create it.
    QVERIFY(!item.isEnabled());

    QString error;
    QVERIFY(item.registerItem(&error));
    QVERIFY(error.isEmpty());
    QVERIFY(item.isEnabled());
    QCOMPARE(item.filePath(), folder + QStringLiteral("/quorvel.desktop"));
    const QByteArray text = readFile(item.filePath());
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    QVERIFY(text.contains("\nType=Application\n"));
    QVERIFY(text.contains("\nName=Quorvel\n"));
    // The newlines on both sides pin the whole line, so nothing may stand before the key or after
    // the closing quote.
    QVERIFY(text.contains("\nExec=\"/home/ada/.local/bin/quorvel\"\n"));
    // Written whole and renamed in: no temporary file is left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("quorvel.desktop")});

    // Again: the same file, still enabled.
    QVERIFY(item.registerItem(&error));
    QVERIFY(item.isEnabled());

    QVERIFY(item.unregisterItem(&error));
    QVERIFY(!QFileInfo::exists(item.filePath()));
    QVERIFY(!item.isEnabled());
    // Nothing left to remove is no failure.
    QVERIFY(item.unregisterItem(&error));
}

void TestLoginItem::statusOfAnExistingFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("enabled");
    const QByteArray ours = XdgLoginItem::entryText(program);
    QTest::newRow("ours") << ours << true;
    // Appending works because the entry's text ends in a newline and its last group is [Desktop
    // Entry]; otherwise the added key would land on another line or in another group.
    QTest::newRow("switched off by the desktop") << ours + "Hidden=true\n" << false;
    QTest::newRow("switched off by the session settings") << ours + "X-GNOME-Autostart-enabled=false\n" << false;
    QTest::newRow("hidden false") << ours + "Hidden=false\n" << true;
    QTest::newRow("unquoted program, arguments, spaces around =")
        << QByteArray("# by hand\n[Desktop Entry]\nType = Application\nExec = /home/ada/.local/bin/quorvel --tray\n")
        << true;
    // The file name of the program is the same and only its folder differs, so the whole path has
    // to be compared.
    QTest::newRow("another program") << XdgLoginItem::entryText(QStringLiteral("/usr/bin/quorvel")) << false;
    QTest::newRow("our program in another group")
        << QByteArray("[Desktop Action Go]\nType=Application\nExec=/home/ada/.local/bin/quorvel\n") << false;
    QTest::newRow("not an application") << QByteArray("[Desktop Entry]\nType=Link\nExec=/home/ada/.local/bin/quorvel\n")
                                        << false;
    QTest::newRow("quote never closed") << QByteArray(
        "[Desktop Entry]\nType=Application\nExec=\"/home/ada/.local/bin/quorvel\n")
                                        << false;
    QTest::newRow("empty file") << QByteArray() << false;
    // The length is given because the data begins with a zero byte. Without it the constructor
    // would stop there and this row would repeat the empty file.
    QTest::newRow("not text") << QByteArray("\x00\xff\xfe[Desktop", 9) << false;
}

void TestLoginItem::statusOfAnExistingFile()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, enabled);
    QTemporaryDir config;
    XdgLoginItem item(config.path(), program);
    writeFile(item.filePath(), text);
    QCOMPARE(item.isEnabled(), enabled);
}

void TestLoginItem::anyProgramPathRoundTrips_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/quorvel");
    QTest::newRow("spaces") << QStringLiteral("/home/ada/My Programs/quorvel");
    QTest::newRow("shell characters") << QStringLiteral("/opt/a$HOME/`id`/x;y|z&\"q\"/quorvel");
    // In an Exec line %u is a field code, so a literal percent sign has to be escaped to come back
    // as part of the path.
    QTest::newRow("percent") << QStringLiteral("/opt/100%u/quorvel");
    QTest::newRow("backslashes") << QStringLiteral("/opt/back\\slash\\\\/quorvel");
    QTest::newRow("tab and newline") << QStringLiteral("/opt/a\tb\nc/quorvel");
    QTest::newRow("non-ASCII") << QStringLiteral("/home/z\u00FC\u00DF/\u6F22\u5B57/quorvel");
}

void TestLoginItem::anyProgramPathRoundTrips()
{
    QFETCH(QString, path);
    const QString exec = XdgLoginItem::execValue(path);
    // One line, and the program comes back as it was.
    QVERIFY(!exec.contains(u'\n'));
    QCOMPARE(XdgLoginItem::programOfExec(exec), path);

    // The same path once more through a real file, where the Exec value must also survive being
    // written and parsed as a line of the entry.
    QTemporaryDir config;
    XdgLoginItem item(config.path(), path);
    QString error;
    QVERIFY(item.registerItem(&error));
    QVERIFY(item.isEnabled());
    // Another program reads it as not its own.
    QVERIFY(!XdgLoginItem(config.path(), QStringLiteral("/usr/bin/other")).isEnabled());
}

void TestLoginItem::someoneElsesFileIsNotRemoved()
{
    QTemporaryDir config;
    XdgLoginItem item(config.path(), program);
    const QByteArray theirs = XdgLoginItem::entryText(QStringLiteral("/usr/bin/other"));
    writeFile(item.filePath(), theirs);

    QString error;
    // Success although the file stays: there was no entry of ours to remove, and the other
    // program's bytes must be untouched.
    QVERIFY(item.unregisterItem(&error));
    QCOMPARE(readFile(item.filePath()), theirs);

    // Registering makes the entry ours.
    QVERIFY(item.registerItem(&error));
    QVERIFY(item.isEnabled());
    QCOMPARE(readFile(item.filePath()), XdgLoginItem::entryText(program));
}

void TestLoginItem::failuresCarryTheSystemsText()
{
    QTemporaryDir config;
    // A file where the folder should be: even root cannot write below it.
    const QString folder = config.filePath(QStringLiteral("autostart"));
    writeFile(folder, "not a folder");
    XdgLoginItem item(folder, program);

    QString error;
    QVERIFY(!item.registerItem(&error));
    QVERIFY2(error.startsWith(item.filePath() + QStringLiteral(": ")), qPrintable(error));
    // The 2 counts the colon and the space, so some text from the system must follow the path.
    QVERIFY(error.size() > item.filePath().size() + 2);
    QVERIFY(!item.isEnabled());
}

void TestLoginItem::defaultFolderFollowsTheConfigHome()
{
    QTemporaryDir config;
    ScopedEnvironment env;
    // Environment values are bytes, so the path is encoded the way file names are.
    env.set("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCOMPARE(XdgLoginItem::defaultFolder(), config.path() + QStringLiteral("/autostart"));
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestLoginItem)
#include "tst_loginitem.moc"
