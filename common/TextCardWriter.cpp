#include "TextCardWriter.h"

namespace common {

QString textCardFileText(const QString& text, const TextCardHeader& header, bool headerFromSettings, bool cardFile)
{
    const QString body = toCrLineEnds(text);
    QString line = headerFromSettings ? textCardHeaderLine(header) : QString();
    if (line.isEmpty() && cardFile && body.startsWith(u'#'))
        line = QStringLiteral("#"); // read as the defaults: the text's own first line stays text
    if (line.isEmpty())
        return body;
    return line + u'\r' + body;
}

} // namespace common
