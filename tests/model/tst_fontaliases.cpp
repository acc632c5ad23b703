/*
 * Asks fontconfig which installed font it would really pick for each family name in the table,
 * with the application's alias file loaded on top of the system configuration. initTestCase()
 * builds that configuration once, every row of aliasedFamily() matches against it, and
 * cleanupTestCase() destroys it. Because a real match is made, the replacement families have to be
 * installed where the test runs.
 */
#include <QtTest>

#include <fontconfig/fontconfig.h>

// The alias file that ships with the application maps the families the
// built-in templates name to free families of the same kind.
class TestFontAliases : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aliasedFamily_data();
    void aliasedFamily();

private:
    // Owned by this class; null until initTestCase() has loaded it.
    FcConfig *m_config = nullptr;
};

void TestFontAliases::initTestCase()
{
    m_config = FcInitLoadConfigAndFonts();
    QVERIFY(m_config);
    const QByteArray path = QByteArrayLiteral(QUORVEL_SOURCE_ROOT "/resources/fontconfig/60-quorvel-font-aliases.conf");
    // Parsed after the system's own files, so the aliases join those rules. A false result, such
    // as for a file that cannot be parsed, stops the test here.
    QVERIFY(FcConfigParseAndLoad(m_config, reinterpret_cast<const FcChar8 *>(path.constData()), FcTrue));
}

void TestFontAliases::cleanupTestCase()
{
    if (m_config)
        FcConfigDestroy(m_config);
}

void TestFontAliases::aliasedFamily_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("drawnWith");
    QTest::newRow("script") << "Snell Roundhand"
                            << "Z003";
    QTest::newRow("book serif") << "Georgia"
                                << "C059";
    QTest::newRow("display serif") << "Didot"
                                   << "GFS Didot";
    QTest::newRow("rounded hand") << "Chalkboard SE"
                                  << "Comic Neue";
    QTest::newRow("chalk") << "Chalkduster"
                           << "Comic Neue";
    QTest::newRow("geometric sans") << "Avenir Next"
                                    << "URW Gothic";
}

void TestFontAliases::aliasedFamily()
{
    QFETCH(QString, named);
    QFETCH(QString, drawnWith);

    FcPattern *pattern = FcPatternCreate();
    // The UTF-8 buffer lives only until the end of this statement; the pattern keeps its own copy
    // of the string.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(named.toUtf8().constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    // Both substitutions have to run before the match: the first applies the alias rules, the
    // second fills in what the pattern leaves open.
    FcConfigSubstitute(m_config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(m_config, pattern, &result);
    FcPatternDestroy(pattern);
    QVERIFY(match);
    FcChar8 *family = nullptr;
    QCOMPARE(FcPatternGetString(match, FC_FAMILY, 0, &family), FcResultMatch);
    const QString matched = QString::fromUtf8(reinterpret_cast<const char *>(family));
    // The family string belongs to the match, so it is copied into a QString before this call
    // frees it.
    FcPatternDestroy(match);
    QCOMPARE(matched, drawnWith);
}

QTEST_GUILESS_MAIN(TestFontAliases)
#include "tst_fontaliases.moc"
