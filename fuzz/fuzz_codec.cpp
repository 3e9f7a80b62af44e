// Unscrambles arbitrary text as a scores line and splits it into its fields;
// then scrambles arbitrary text with an arbitrary key and checks that it comes
// back unchanged, two alphabet characters per UTF-8 byte.

#include "Fncts/CoDec.h"
#include "windows/ScoresFile.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const QString line = Fncts::CoDec(text, QString::fromLatin1(brindlex::ScoresFile::CleScores), false, 1);
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.isEmpty())
        std::abort();

    // First byte: the length of the key taken from the front of the text.
    if (size > 0) {
        const qsizetype keyLength = qMin<qsizetype>(data[0] % 16, text.size());
        const QString key = text.mid(1, keyLength);
        const QString plain = text.mid(1 + keyLength);
        const QString scrambled = Fncts::CoDec(plain, key, true, 1);
        if (!key.isEmpty() && scrambled.size() != plain.toUtf8().size() * 2)
            std::abort();
        // A cut may leave half a surrogate pair, which no UTF-8 text can carry.
        const bool validText = QString::fromUtf8(plain.toUtf8()) == plain;
        if (validText && Fncts::CoDec(scrambled, key, false, 1) != plain)
            std::abort();
    }
    return 0;
}
