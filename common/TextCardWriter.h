#pragma once

// The content of a text-card file as the editor writes it: an optional header
// line, then the card's text, every line end a single CR. The game reads it
// back with common::parseTextCard.

#include "CardGameFormat.h"

#include <QColor>
#include <QString>

namespace common {

// The header of a text card's settings as the editor shows them: size,
// centring, title line and colour, where a colour that is switched off (not
// opaque) writes no colour code.
TextCardHeader textCardHeaderOf(qint16 size, bool centred, bool titleLine, const QColor& colour);

// The file text for text and its settings.
// headerFromSettings: a header line is made from header (false: the card's
// row takes no header, as the notice, background and back rows).
// cardFile: the text goes to a card file, which the game reads for a header;
// a text that begins with "#" and gets no header line of its own is then
// written after a bare "#" line, so that the whole text shows. The notice is
// plain text and takes no such line.
QString textCardFileText(const QString& text, const TextCardHeader& header, bool headerFromSettings, bool cardFile);

} // namespace common
