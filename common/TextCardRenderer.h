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

// How a text card's text sits on the card at one pixel size, as the renderer
// lays it out: line height L, ascent A (L x 0.65 rounded), title height T (the
// gap under a title included when a body follows), body height B, span
// S = T + B - (L - A) from the top of the first line to the last baseline,
// and the first baseline of the text centred on the card. The renderer pins
// the text to the top margin instead when it is not centred or when the
// centred baseline lies above ascent + 10.
struct TextCardMetrics
{
    int lineHeight = 0;
    int ascent = 0;
    int titleHeight = 0;
    int bodyHeight = 0;
    int span = 0;
    int centredBaseline = 0;

    // The first baseline of a centred card lies at its centred place.
    bool fitsCentred() const;
    // The first baseline the renderer draws at.
    int baseline(bool centred) const;
};
// titleText is measured in bold when titleLine is set, bodyText in the
// regular weight; both wrapped at the renderer's line width.
TextCardMetrics measureTextCard(const QString& titleText, const QString& bodyText, bool titleLine, int pixelSize);

// The 1-based position of the first carriage return of text; without one,
// length + 1 when length is 1 or more, else 0.
qint16 PositionCr(const QString& text, qint16 length);

} // namespace common
