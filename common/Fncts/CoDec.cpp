/*
 * Turns text into pairs of alphabet characters and back, shifting each UTF-8 byte by a byte of a
 * repeating key. CoDec screens the arguments, then hands over to one of two helpers that mirror
 * each other. Both must walk the key in the same order and use the same alphabet, or the text does
 * not come back.
 */
#include "Fncts/CoDec.h"

#include "platform/DialogService.h"

#include <QByteArray>

namespace Fncts {

namespace {

// The order is part of the stored form: moving one character changes how text already scrambled
// reads back.
constexpr char kAlphabet[] = "@#&(){}[]-_$*%=+:/;.,!?<>1234567890abcdefghijklmnopqrstuvwxyz";
constexpr int kAlphabetLength = sizeof(kAlphabet) - 1;
static_assert(kAlphabetLength == 61);

// Position of c in the alphabet, -1 when absent.
int alphabetIndex(QChar c)
{
    if (c.unicode() > 0x7F)
        return -1;
    for (int i = 0; i < kAlphabetLength; ++i) {
        if (kAlphabet[i] == c.toLatin1())
            return i;
    }
    return -1;
}

QString scrambleBytes(const QByteArray& plain, const QByteArray& key)
{
    const qsizetype keyLength = key.size();
    QString out;
    out.reserve(plain.size() * 2);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // The byte at position p (from 1) takes key byte (p mod K), from 0.
        const int k = static_cast<unsigned char>(key[(i + 1) % keyLength]);
        // Two base-61 digits hold the sum, the high one first. For "A" (65) with the key "k"
        // (107), n is 172 = 2 * 61 + 50, written "&p".
        const int n = (static_cast<unsigned char>(plain[i]) + k) % 256;
        out += QLatin1Char(kAlphabet[n / kAlphabetLength]);
        out += QLatin1Char(kAlphabet[n % kAlphabetLength]);
    }
    return out;
}

QString unscrambleText(const QString& text, const QByteArray& key)
{
    const qsizetype keyLength = key.size();
    QByteArray bytes;
    bytes.reserve(text.size() / 2 + 1);
    for (qsizetype j = 0, pair = 1; j < text.size(); j += 2, ++pair) {
        const int p1 = alphabetIndex(text[j]);
        // A lone last character still gives a byte, its missing partner counting as -1.
        const int p2 = j + 1 < text.size() ? alphabetIndex(text[j + 1]) : -1;
        const int k = static_cast<unsigned char>(key[pair % keyLength]);
        // Out-of-range values only come from text the scrambler did not make;
        // their low byte is kept.
        const int v = p1 * kAlphabetLength + p2 - k;
        // The mask also undoes the wrap at 256: plain 200 with key byte 100 is stored as 44, and
        // 44 - 100 = -56 masks back to 200.
        bytes += static_cast<char>(v & 0xFF);
    }
    return QString::fromUtf8(bytes);
}

} // namespace

QString CoDec(const QString& text, const QString& key, bool scramble, qint16 mode)
{
    // An empty key must stop here, since the helpers take a remainder by its length.
    if (text.isEmpty() || key.isEmpty())
        return text;
    if (mode != 1) {
        platform::dialogs().plainMessage(
            QStringLiteral("Error ! Please contact the authors.\nCoDec. TypeCrypt = %1 shouldn't be used !").arg(mode),
            nullptr);
        return {};
    }
    const QByteArray keyBytes = key.toUtf8();
    return scramble ? scrambleBytes(text.toUtf8(), keyBytes) : unscrambleText(text, keyBytes);
}

} // namespace Fncts
