/*
 * Builds the text of a card file: textCardHeaderOf gathers the settings, and textCardFileText puts
 * their header line before the text.
 */
#include "TextCardWriter.h"

namespace common {

TextCardHeader textCardHeaderOf(qint16 size, bool centred, bool titleLine, const QColor& colour)
{
    TextCardHeader header;
    header.size = size;
    header.centred = centred;
    header.titleLine = titleLine;
    // Otherwise the header keeps its default colour.
    if (colour.isValid() && colour.alpha() == 255)
        header.colour = colour;
    return header;
}

QString textCardFileText(const QString& text, const TextCardHeader& header, bool headerFromSettings, bool cardFile)
{
    const QString body = toCrLineEnds(text);
    QString line = headerFromSettings ? textCardHeaderLine(header) : QString();
    if (line.isEmpty() && cardFile && body.startsWith(u'#'))
        line = QStringLiteral("#"); // read as the defaults: the text's own first line stays text
    // Without a header line no separating CR is added either, so "abc" stays "abc".
    if (line.isEmpty())
        return body;
    return line + u'\r' + body;
}

} // namespace common
