/*
 * Tests the tables of 32 one-character key texts picked by a language code, and the check that
 * accepts or refuses such a table written as one line. The same data goes back and forth between
 * two forms: a list with one entry per key, and a string with the entries parted by single blanks.
 * The refusal rows start from the valid English line and spoil it in one way. A language without a
 * table falls back to English, and callers learn of it through a flag or a message.
 */
#include "app/KeyboardLetters.h"
#include "PlatformDoubles.h"

#include <QtTest>

using namespace brindlex;

namespace {

QStringList lettres(const QString& ligne)
{
    return ligne.split(QLatin1Char(' '));
}

// 32 distinct one-character fields, then the given changes.
QString liste32(const QList<QPair<int, QString>>& changements = {})
{
    // The English table has digits at 0 to 7 and A at 16, so the changes made below at 0, 1 and 5
    // replace digits. An index must stay within 0 to 31, because operator[] does not lengthen the
    // list.
    QStringList champs = TableCharTouches(QStringLiteral("en"));
    for (const auto& [i, texte] : changements)
        champs[i] = texte;
    return champs.join(QLatin1Char(' '));
}

} // namespace

class TestKeyboardLetters : public QObject
{
    Q_OBJECT
private slots:
    void tables_holdTheLettersOfEachLanguage_data()
    {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("fr") << "fr" << "& é \" ' ( § è ! A Z E R T Y U I Q S D F G H J K W X C V B N , ;";
        QTest::newRow("en") << "en" << "1 2 3 4 5 6 7 8 Q W E R T Y U I A S D F G H J K Z X C V B N M ,";
        QTest::newRow("de") << "de" << "1 2 3 4 5 6 7 8 Q W E R T Z U I A S D F G H J K Y X C V B N M ,";
        QTest::newRow("unknown code gives English") << "it"
                                                     << "1 2 3 4 5 6 7 8 Q W E R T Y U I A S D F G H J K Z X C V B N M ,";
    }
    void tables_holdTheLettersOfEachLanguage()
    {
        QFETCH(QString, langue);
        QFETCH(QString, attendu);
        // Starts at true, so a lookup that left the flag alone for a known language would fail.
        bool inconnu = true;
        const QStringList table = TableCharTouches(langue, &inconnu);
        QCOMPARE(table, lettres(attendu));
        QCOMPARE(inconnu, langue == QLatin1String("it"));
        QVERIFY(VerifCharTouche(JoindreCharTouches(table)));
    }

    void initCharTouches_followsTheFrenchTextTable()
    {
        const QStringList table = InitCharTouches();
        QCOMPARE(table.size(), 32);
        QCOMPARE(table.at(0), QStringLiteral("&"));
        QCOMPARE(table.at(2), QStringLiteral("\""));
        QCOMPARE(table.at(3), QStringLiteral("'"));
        QCOMPARE(table.at(8), QStringLiteral("A"));
        QCOMPARE(table.at(31), QStringLiteral(";"));
    }

    void initCharTouches_reportsAnUnknownLanguage()
    {
        testsupport::ScriptedDialogs dialogs;
        QCOMPARE(InitCharTouches(QStringLiteral("de")), TableCharTouches(QStringLiteral("de")));
        QVERIFY(dialogs.plainMessages.isEmpty());
        QCOMPARE(InitCharTouches(QStringLiteral("it")), TableCharTouches(QStringLiteral("en")));
        QCOMPARE(dialogs.plainMessages,
                 QStringList { "Error ! Please contact the authors.\nPrefsCharger, LangNbreLettr = 'it'" });
    }

    void verifCharTouche_acceptsOrRefuses_data()
    {
        QTest::addColumn<QString>("touches");
        QTest::addColumn<bool>("accepte");
        QTest::newRow("default table") << liste32() << true;
        QTest::newRow("31 fields") << QStringList(lettres(liste32()).mid(0, 31)).join(QLatin1Char(' ')) << false;
        // L is not among the English entries, so the count is wrong here without a duplicate.
        QTest::newRow("33 fields") << liste32() + QStringLiteral(" L") << false;
        QTest::newRow("two blanks in a row") << liste32().replace(QStringLiteral("Q W"), QStringLiteral("Q  W"))
                                             << false;
        QTest::newRow("leading blank") << QStringLiteral(" ") + liste32() << false;
        QTest::newRow("trailing blank") << liste32() + QStringLiteral(" ") << false;
        // A split still gives 32 fields, one of them empty, so counting fields is not enough to
        // refuse this line.
        QTest::newRow("empty field replacing one") << liste32({ { 5, QString() } }) << false;
        QTest::newRow("two characters") << liste32({ { 5, QStringLiteral("AB") } }) << false;
        // The "a" at 5 meets the "A" at 16: letters that differ only by case count as duplicates.
        QTest::newRow("a with A") << liste32({ { 5, QStringLiteral("a") } }) << false;
        QTest::newRow("\u00e9 with \u00c9") << liste32({ { 0, QStringLiteral("é") }, { 1, QStringLiteral("É") } })
                                            << false;
        QTest::newRow("\u00e9 is one letter") << liste32({ { 0, QStringLiteral("é") } }) << true;
        // This character takes two QChars in UTF-16, so a test on QString::size() would wrongly
        // refuse it.
        QTest::newRow("letter beyond the basic plane") << liste32({ { 0, QStringLiteral("\U0001D11E") } }) << true;
        QTest::newRow("empty text") << QString() << false;
    }
    void verifCharTouche_acceptsOrRefuses()
    {
        QFETCH(QString, touches);
        QFETCH(bool, accepte);
        QCOMPARE(VerifCharTouche(touches), accepte);
    }
};

QTEST_MAIN(TestKeyboardLetters)
#include "tst_keyboard_letters.moc"
