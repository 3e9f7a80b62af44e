#pragma once

#include <QString>

// The keyed scrambler of the scores lines: every UTF-8 byte of a plain text
// becomes two characters of a 61-character alphabet, shifted by the key's bytes.
namespace Fncts {

// Scrambles (scramble set) or unscrambles text with key. Mode 1 is the only
// alphabet; any other mode is a programming error, reported in a plain message
// box, and gives an empty text. An empty text or key is returned unchanged.
// Unscrambling text that was not scrambled with this key never fails: it gives
// one byte per pair of characters, possibly meaningless.
QString CoDec(const QString& text, const QString& key, bool scramble, qint16 mode);

} // namespace Fncts
