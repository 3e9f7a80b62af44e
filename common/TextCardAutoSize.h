#pragma once

#include <QString>
#include <QStringList>

namespace common {

// The automatic text size of a text card: counting up from 7, the last size
// (6 to 144) up to which the text keeps meeting the chosen criteria on the
// card, measured with the renderer's layout.
// text: the card's text without header, lines separated by CR.
// fillHeight: the whole text fits the card's height, centred.
// titleLine: the first line is a bold title line.
// widestWord: no word is wider than a line.
// Neither criterion: the title fits on one line.
qint16 autoTextSize(const QString& text, bool fillHeight, bool titleLine, bool widestWord);

// The words whose widths bound the size: a text split at blanks, Tabs and
// line breaks, each of "/", "-", "+", "=", "?" and "!" ending a word unless a
// no-break space touches it; words joined by no-break spaces stay one.
QStringList textCardWords(const QString& text);

} // namespace common
