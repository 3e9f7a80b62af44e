#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace common {

// Draws a text card's face (100 x 142) from its text with CR line ends, and
// reports what the header said. Safe on a worker thread: it draws into a new
// QImage with one font at pixel sizes, so a card looks the same everywhere.
// blankCard is drawn under the text (its top-left 100 x 142); defaultSize is
// the pixel size used when the header gives none.
QImage FaireCtext(qint16& size, bool& centred, bool& titleLine, QColor& colour, QString& titleText,
                  QString& bodyText, const QString& cardText, const QImage& blankCard, int defaultSize);

// The font of text cards at a pixel size.
QFont textCardFont(int pixelSize, bool bold);
// Height of a text wrapped to a width as the renderer lays it out (0 for the empty text).
int wrappedTextHeight(const QString& text, const QFont& font, int width);

// The 1-based position of the first carriage return of text; without one,
// length + 1 when length is 1 or more, else 0.
qint16 PositionCr(const QString& text, qint16 length);

} // namespace common
