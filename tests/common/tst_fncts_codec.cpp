/*
 * Checks a text scrambler and two colour-text readers through Qt Test. The scrambler turns each
 * UTF-8 byte of a text into two characters: it adds one key byte, wraps at 256 and writes the sum
 * as two base-61 digits; passing false for the third argument reverses this. Its tests cover round
 * trips, vectors worked out by hand, how key bytes are assigned, and damaged input. The colour
 * tests cover both the value read and what a refusal leaves behind. No state is shared between
 * tests.
 */
#include "Fncts/CoDec.h"
#include "Fncts/Colours.h"
#include "PlatformDoubles.h"

#include <QtTest>

namespace {

// The 61 digits in order of value: '@' is 0, '1' is 25, '0' is 34, 'a' is 35 and 'z' is 60. Order
// matters because tests compute expected characters by index. The largest byte, 255, is 4*61 + 11,
// so a leading digit never goes above 4.
const QString kAlphabet = QStringLiteral("@#&(){}[]-_$*%=+:/;.,!?<>1234567890abcdefghijklmnopqrstuvwxyz");

} // namespace

// Qt Test runs a slot ending in _data before its namesake, then calls the namesake once per row.
// The names given to QFETCH must match those in addColumn.
class TstFnctsCodec : public QObject
{
    Q_OBJECT

private slots:
    void codec_roundTripsEveryText_data();
    void codec_roundTripsEveryText();
    void codec_matchesHandComputedVectors_data();
    void codec_matchesHandComputedVectors();
    void codec_leavesEmptyTextOrKeyUnchanged();
    void codec_reportsModeZeroAsInternalError();
    void codec_oneByteKeyShiftsEveryByte();
    void codec_keyByteChangesOnlyItsPairs();
    void codec_survivesGarbage_data();
    void codec_survivesGarbage();

    void colour_readsValidTexts_data();
    void colour_readsValidTexts();
    void colour_refusesInvalidTextsAndKeepsColour_data();
    void colour_refusesInvalidTextsAndKeepsColour();
    void hexDec_readsLastTwoDigits_data();
    void hexDec_readsLastTwoDigits();
};

void TstFnctsCodec::codec_roundTripsEveryText_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("key");
    QTest::newRow("ascii") << "Ana\t00:01:02'03\t0000062.03" << "bertinvalorq";
    QTest::newRow("accents") << QStringLiteral("Élodie Müller & Çà\tÿ") << "bertinvalorq";
    QTest::newRow("empty slot") << "\t\t9999999.99" << "bertinvalorq";
    QTest::newRow("four-byte character") << QStringLiteral("\U0001F600 x") << "bertinvalorq";
    QTest::newRow("one-byte key") << "Tabs\tand text" << "z";
    // The key has three characters but four UTF-8 bytes, so counting characters and counting bytes
    // would give different key positions.
    QTest::newRow("accented key") << "plain" << QStringLiteral("clé");
    // All the bytes here are at least 189 and both key bytes at least 191, so each sum passes 255
    // and has to wrap.
    QTest::newRow("bytes near 255") << QStringLiteral("\u00FF\u07FF\uFFFD") << QStringLiteral("\u00FF");
}

void TstFnctsCodec::codec_roundTripsEveryText()
{
    QFETCH(QString, plain);
    QFETCH(QString, key);
    const QString scrambled = Fncts::CoDec(plain, key, true, 1);
    // The length follows UTF-8 bytes, not characters: the row with the four-byte character has 6
    // bytes and gives 12 characters.
    QCOMPARE(scrambled.size(), plain.toUtf8().size() * 2);
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        const qsizetype pos = kAlphabet.indexOf(scrambled[i]);
        QVERIFY(pos >= 0);
        if (i % 2 == 0)
            QVERIFY(pos < 5); // the first character of a pair is one of the first five
    }
    // A second call must give the same text, so mode 1 may not mix in anything random or keep
    // state between calls.
    QCOMPARE(Fncts::CoDec(plain, key, true, 1), scrambled);
    QCOMPARE(Fncts::CoDec(scrambled, key, false, 1), plain);
}

void TstFnctsCodec::codec_matchesHandComputedVectors_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("scrambled");
    // 'A'(65) + 'b'(98) = 163 = 2*61 + 41 -> "&g"; 'z'(122) + 'a'(97) = 219 = 3*61 + 36 -> "(b".
    QTest::newRow("first byte takes the second key byte") << "Az" << "ab" << "&g(b";
    // C2 BF + 65: 259 wraps to 3 -> "@("; 191 + 65 = 256 wraps to 0 -> "@@".
    QTest::newRow("wrap to the first character twice") << QStringLiteral("\u00BF") << "A" << "@(@@";
}

void TstFnctsCodec::codec_matchesHandComputedVectors()
{
    QFETCH(QString, plain);
    QFETCH(QString, key);
    QFETCH(QString, scrambled);
    QCOMPARE(Fncts::CoDec(plain, key, true, 1), scrambled);
    QCOMPARE(Fncts::CoDec(scrambled, key, false, 1), plain);
}

void TstFnctsCodec::codec_leavesEmptyTextOrKeyUnchanged()
{
    testsupport::ScriptedDialogs dialogs;
    for (const bool scramble : {true, false}) {
        // Mode 0 is included to pin the order of checks: with an empty text or key the input comes
        // back before the mode is looked at, so no message appears.
        for (const qint16 mode : {qint16(0), qint16(1)}) {
            QCOMPARE(Fncts::CoDec(QString(), QStringLiteral("key"), scramble, mode), QString());
            QCOMPARE(Fncts::CoDec(QStringLiteral("a\tb"), QString(), scramble, mode), QStringLiteral("a\tb"));
        }
    }
    QVERIFY(dialogs.plainMessages.isEmpty());
}

// With text and key both present, mode 0 yields an empty string and exactly one plain message,
// whose wording is compared in full.
void TstFnctsCodec::codec_reportsModeZeroAsInternalError()
{
    testsupport::ScriptedDialogs dialogs;
    QCOMPARE(Fncts::CoDec(QStringLiteral("abc"), QStringLiteral("key"), true, 0), QString());
    QCOMPARE(dialogs.plainMessages,
             QStringList{QStringLiteral("Error ! Please contact the authors.\nCoDec. TypeCrypt = 0 shouldn't be used !")});
    QVERIFY(dialogs.boxes.empty());
}

void TstFnctsCodec::codec_oneByteKeyShiftsEveryByte()
{
    const QByteArray plain = QStringLiteral("héllo\t9").toUtf8();
    const QString scrambled = Fncts::CoDec(QString::fromUtf8(plain), QStringLiteral("k"), true, 1);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // For 'h', 104 + 107 = 211 = 3*61 + 28, giving "(4". The cast matters where char is
        // signed: a byte of 0x80 would count as -128, and the negative sum would make a negative
        // index.
        const int n = (static_cast<unsigned char>(plain[i]) + 'k') % 256;
        QCOMPARE(scrambled[2 * i], kAlphabet[n / 61]);
        QCOMPARE(scrambled[2 * i + 1], kAlphabet[n % 61]);
    }
}

void TstFnctsCodec::codec_keyByteChangesOnlyItsPairs()
{
    const QString plain = QStringLiteral("abcdefghi");
    const QString a = Fncts::CoDec(plain, QStringLiteral("xyz"), true, 1);
    const QString b = Fncts::CoDec(plain, QStringLiteral("xyw"), true, 1);
    // Byte i (from 1) takes key byte (i mod 3) from 0: the third key byte serves i = 2, 5, 8.
    for (int i = 1; i <= plain.size(); ++i) {
        // Byte i owns the two characters from 2*(i - 1). As 'z' and 'w' differ by 3, sums using
        // them can't coincide after wrapping, while the other pairs must stay equal because no
        // byte influences its neighbours.
        const bool differs = a.mid(2 * (i - 1), 2) != b.mid(2 * (i - 1), 2);
        QCOMPARE(differs, i % 3 == 2);
    }
}

void TstFnctsCodec::codec_survivesGarbage_data()
{
    QTest::addColumn<QString>("text");
    const QString good = Fncts::CoDec(QStringLiteral("Ana\t00:01:02'03\t0000062.03"), QStringLiteral("bertinvalorq"), true, 1);
    // 26 plain bytes give 52 characters; dropping one leaves 25 whole pairs and a lone leading
    // digit.
    QTest::newRow("odd length") << good.left(good.size() - 1);
    QTest::newRow("single character") << "z";
    QTest::newRow("outside the alphabet") << "AZ\t\"~^`|QW";
    QTest::newRow("non-BMP") << QStringLiteral("\U0001F600\U0001F600z");
    // "zz" stands for 60*61 + 60 = 3720, far above 255, so scrambling can't produce such a pair.
    QTest::newRow("highest pairs") << "zzzzzzzz";
    QTest::newRow("scrambled with another key") << Fncts::CoDec(QStringLiteral("Ana\t00:01:02'03\t0000062.03"), QStringLiteral("other"), true, 1);
}

void TstFnctsCodec::codec_survivesGarbage()
{
    QFETCH(QString, text);
    const QString plain = Fncts::CoDec(text, QStringLiteral("bertinvalorq"), false, 1);
    // One byte per pair; invalid UTF-8 turns into replacement characters, never more text.
    QVERIFY(plain.toUtf8().size() <= ((text.size() + 1) / 2) * 3);
    QVERIFY(plain != QStringLiteral("Ana\t00:01:02'03\t0000062.03"));
}

void TstFnctsCodec::colour_readsValidTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("opaque black") << "&c00000000" << QColor(0, 0, 0, 255);
    QTest::newRow("opaque white") << "&cFFFFFF00" << QColor(255, 255, 255, 255);
    // The last two digits hold transparency, not alpha: 0x78 is 120, so the alpha expected is 135.
    QTest::newRow("channels in order") << "&c12345678" << QColor(0x12, 0x34, 0x56, 255 - 0x78);
    QTest::newRow("fully transparent") << "&cA0B0C0FF" << QColor(0xA0, 0xB0, 0xC0, 0);
}

void TstFnctsCodec::colour_readsValidTexts()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    // Red matches none of the rows, so a reader that returned true without setting the colour
    // would fail.
    QColor colour(Qt::red);
    QVERIFY(Fncts::ColConvLire(colour, text));
    QCOMPARE(colour.rgba(), expected.rgba());
}

void TstFnctsCodec::colour_refusesInvalidTextsAndKeepsColour_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("9 characters") << "&c0000000";
    QTest::newRow("11 characters") << "&c000000000";
    QTest::newRow("empty") << "";
    // From here to the blank digit, the rows have the correct ten characters and fail on content
    // alone, not on length.
    QTest::newRow("second character") << "&C00000000";
    QTest::newRow("first character") << "#c00000000";
    QTest::newRow("G among the digits") << "&c00G00000";
    QTest::newRow("lower-case digit") << "&cff000000";
    QTest::newRow("blank digit") << "&c000000 0";
    QTest::newRow("text-card form without alpha") << "&cFF0000";
}

void TstFnctsCodec::colour_refusesInvalidTextsAndKeepsColour()
{
    QFETCH(QString, text);
    // Each channel starts at a distinct non-zero value, so a partial write shows. In "&c00G00000"
    // the red digits are valid, and storing them before meeting the G would turn 10 into 0.
    QColor colour(10, 20, 30, 40);
    QVERIFY(!Fncts::ColConvLire(colour, text));
    QCOMPARE(colour, QColor(10, 20, 30, 40));
}

// Only the last two characters count, so "1FF" gives 255 rather than 511. A bad digit in either
// place gives -1, which can't be mistaken for a value from 0 to 255, while empty text counts as 0.
void TstFnctsCodec::hexDec_readsLastTwoDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("7") << "7" << 7;
    QTest::newRow("F") << "F" << 15;
    QTest::newRow("FF") << "FF" << 255;
    QTest::newRow("1FF") << "1FF" << 255;
    QTest::newRow("G") << "G" << -1;
    QTest::newRow("GF") << "GF" << -1;
    QTest::newRow("FG") << "FG" << -1;
    QTest::newRow("ignored junk before") << "xyz0A" << 10;
}

void TstFnctsCodec::hexDec_readsLastTwoDigits()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(Fncts::ColConvHexDec(text)), expected);
}

// Runs the tests without a GUI application object. The moc include that follows is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstFnctsCodec)
#include "tst_fncts_codec.moc"
