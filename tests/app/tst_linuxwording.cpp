// The words of the other platform stay out of what users read: every text
// of the texts files (*Texts, *Rules) and every text of the views (titles,
// tooltips, messages) is read from the sources and run through the list of
// words that must not appear on Linux.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The build has to define the macro as a string literal, because QStringLiteral accepts nothing
// else.
const QString sourceRoot = QStringLiteral(QUORVEL_SOURCE_ROOT);

// The folders whose sources are views: every string in them is shown.
const QStringList viewFolders = {QStringLiteral("Quorvel/menubar"),        QStringLiteral("Quorvel/editor"),
                                 QStringLiteral("Quorvel/inspector"),      QStringLiteral("Quorvel/controls"),
                                 QStringLiteral("Quorvel/importer/sheet"), QStringLiteral("Quorvel/shell")};

// Words as written; a word also when it starts a sentence.
const QStringList forbidden = {
    QStringLiteral("macOS"),           QStringLiteral("Mac"),
    QStringLiteral("Finder"),          QStringLiteral("menu bar"),
    QStringLiteral("System Settings"), QStringLiteral("Control Center"),
    QStringLiteral("\u2318"),          QStringLiteral("\u2325"),
    QStringLiteral("\u2303"),          QStringLiteral("Portrait"),
    QStringLiteral("Studio Light"),    QStringLiteral("Center Stage"),
};

// Decodes one escape. On entry i stands on the character after the backslash; on return it stands
// on the last character used, so the caller's own step moves past it.
QString decodeEscape(const QString &literal, qsizetype &i)
{
    const QChar c = literal[i];
    switch (c.unicode()) {
    case 'n':
        return QStringLiteral("\n");
    case 't':
        return QStringLiteral("\t");
    case 'u': {
        const QString hex = literal.mid(i + 1, 4);
        i += 4;
        return QString(QChar(char16_t(hex.toUShort(nullptr, 16))));
    }
    // Covers an escaped quote or backslash, which stands for itself.
    default:
        return QString(c);
    }
}

// The string literals of a C++ source, adjacent ones joined (a sentence
// split over lines is one text), comments and character literals skipped.
QStringList stringLiterals(const QString &source)
{
    // One pass over the source. The text being built is held back in current until the next
    // literal shows whether it goes on.
    QStringList texts;
    QString current;
    // True from the end of a literal until other code follows. White space and comments leave it
    // alone; any other character, a comma or parenthesis included, clears it.
    bool joinable = false;
    qsizetype i = 0;
    const qsizetype n = source.size();
    while (i < n) {
        const QChar c = source[i];
        // Stops at the line break without using it up; the main loop then skips it as white space.
        if (c == u'/' && i + 1 < n && source[i + 1] == u'/') {
            while (i < n && source[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && source[i + 1] == u'*') {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            // A block comment without an end runs to the end of the source.
            i = end < 0 ? n : end + 2;
            continue;
        }
        // Skipped as a whole, because a quote mark inside a character literal would otherwise open
        // a string.
        if (c == u'\'') {
            ++i;
            while (i < n && source[i] != u'\'') {
                if (source[i] == u'\\')
                    ++i;
                ++i;
            }
            ++i;
            joinable = false;
            continue;
        }
        if (c == u'"') {
            // The earlier text is complete only when this literal does not continue it. Empty
            // texts are not kept.
            if (!joinable && !current.isEmpty()) {
                texts << current;
                current.clear();
            }
            ++i;
            while (i < n && source[i] != u'"') {
                // The character after a backslash is read here, so an escaped quote does not end
                // the literal.
                if (source[i] == u'\\') {
                    ++i;
                    current += decodeEscape(source, i);
                } else {
                    current += source[i];
                }
                ++i;
            }
            ++i;
            joinable = true;
            continue;
        }
        // Only white space and QStringLiteral's closing keep two literals one.
        if (!c.isSpace())
            joinable = false;
        ++i;
    }
    // The last text has no literal after it to push it out.
    if (!current.isEmpty())
        texts << current;
    return texts;
}

// Returns the words found, in the order of the forbidden list and once each, however often they
// occur in the text.
QStringList forbiddenIn(const QString &text)
{
    QStringList found;
    for (const QString &word : forbidden) {
        // Words need a boundary on both sides; a glyph counts wherever it stands.
        const bool letters = word[0].isLetter();
        QString pattern = QRegularExpression::escape(word);
        if (letters) {
            // Only the first letter may change: "menu bar" also matches "Menu bar", while "system
            // settings" does not match "System Settings".
            const QString capital = word.left(1).toUpper() + word.mid(1);
            // No letter or digit may touch the word, so "Mac" is not found in "Macintosh". Both
            // forms are filled in by one arg call, so neither is searched for placeholders.
            pattern = QStringLiteral("(?<![\\p{L}\\p{N}])(?:%1|%2)(?![\\p{L}\\p{N}])")
                          .arg(QRegularExpression::escape(word), QRegularExpression::escape(capital));
        }
        if (QRegularExpression(pattern).match(text).hasMatch())
            found << word;
    }
    return found;
}

} // namespace

// The first pair of slots tests the scanner on small samples, and the second runs it over the real
// sources. A scanner that found nothing would let the second pair pass, so the first has to hold.
class TestLinuxWording : public QObject {
    Q_OBJECT
private slots:
    void listFindsTheWords_data();
    void listFindsTheWords();
    void noWordOfTheOtherPlatform_data();
    void noWordOfTheOtherPlatform();
};

void TestLinuxWording::listFindsTheWords_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("sentence") << QStringLiteral(R"(x = QStringLiteral("Reveal it in Finder");)")
                              << QStringList{QStringLiteral("Finder")};
    // The forbidden words are split between two literals and appear only once these are joined.
    QTest::newRow("split over lines") << QStringLiteral("QStringLiteral(\"The name in the menu \"\n  \"bar\")")
                                      << QStringList{QStringLiteral("menu bar")};
    // In a raw string the escapes reach the scanner as typed, six characters each, and it has to
    // turn them into the glyphs expected here.
    QTest::newRow("escaped glyph") << QStringLiteral(R"(QStringLiteral("Use \u2318 and \u2325"))")
                                   << QStringList{QStringLiteral("\u2318"), QStringLiteral("\u2325")};
    QTest::newRow("sentence start") << QStringLiteral(R"("Menu bar extras")")
                                    << QStringList{QStringLiteral("menu bar")};
    QTest::newRow("words that only contain one")
        << QStringLiteral(R"("machine, macro, Macintosh-free")") << QStringList{};
    QTest::newRow("Linux wording") << QStringLiteral(R"("Open system settings, then the file manager")")
                                   << QStringList{};
    // Only "shown" is read; the word in the comment above it does not count.
    QTest::newRow("comment") << QStringLiteral("// as the Finder does\n\"shown\"") << QStringList{};
    QTest::newRow("two literals apart") << QStringLiteral(R"(f("Control"); g("Center");)") << QStringList{};
}

void TestLinuxWording::listFindsTheWords()
{
    QFETCH(QString, source);
    QFETCH(QStringList, found);
    QStringList all;
    for (const QString &text : stringLiterals(source))
        all << forbiddenIn(text);
    // Compares order as well: literal by literal, and within one literal in the order of the
    // forbidden list.
    QCOMPARE(all, found);
}

// Builds the table from the disk, one row for each matching file, so a new file is covered without
// a change here.
void TestLinuxWording::noWordOfTheOtherPlatform_data()
{
    QTest::addColumn<QString>("path");
    QDirIterator files(sourceRoot + QStringLiteral("/Quorvel"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    int texts = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        // The extra one drops the slash after the root.
        const QString relative = path.mid(sourceRoot.size() + 1);
        const QString name = QFileInfo(path).completeBaseName();
        // These names count in any folder; the screenshots exception below applies to views only.
        const bool textsFile = name.endsWith(QLatin1String("Texts")) || name.endsWith(QLatin1String("Rules"));
        // Screenshot scenes hold fixtures, not what the application says.
        const bool view = !relative.contains(QLatin1String("/screenshots/"))
            && std::any_of(viewFolders.cbegin(), viewFolders.cend(),
                           [&](const QString &folder) { return relative.startsWith(folder + u'/'); });
        if (!textsFile && !view)
            continue;
        // Adds one for a texts file and nothing for a view. With a wrong source root the count
        // stays at zero, and the check after the loop fails instead of an empty table passing.
        texts += textsFile;
        QTest::newRow(qPrintable(relative)) << path;
    }
    // The texts files are where they are expected.
    QVERIFY(texts >= 10);
}

// Collects every hit in the file before failing, so one run shows them all with the text they
// stand in.
void TestLinuxWording::noWordOfTheOtherPlatform()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Glyphs typed directly into a source are found as well as escaped ones, since the bytes are
    // decoded as UTF-8.
    const QString source = QString::fromUtf8(file.readAll());
    QStringList problems;
    for (const QString &text : stringLiterals(source)) {
        const QStringList found = forbiddenIn(text);
        if (!found.isEmpty())
            problems << found.join(QStringLiteral(", ")) + QStringLiteral(" in \u201C") + text + u'\u201D';
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

// No application object is needed: the tests only read files and match strings.
QTEST_APPLESS_MAIN(TestLinuxWording)
#include "tst_linuxwording.moc"
