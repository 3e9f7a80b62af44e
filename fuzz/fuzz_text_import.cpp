// Feeds arbitrary bytes to the import of a tab-separated text file and to the
// text-card writer: cells hold no Tab, and what the writer makes of a text
// reads back as that text.
#include "app/TextImport.h"

#include "CardGameFormat.h"
#include "TextCardWriter.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = bdxcreator::importedLines(bytes);
    if (lines.isEmpty())
        std::abort();
    for (const QString& line : lines) {
        if (line.contains(u'\r') || line.contains(u'\n'))
            std::abort();
        for (const QString& text : {line, bdxcreator::ReplEspEoF(line)}) {
            const auto cells = bdxcreator::importedCells(text);
            if (cells.first.contains(u'\t') || cells.second.contains(u'\t'))
                std::abort();
        }
        const QString words = bdxcreator::ReplEspEoF(line);
        if (words.contains(u' ') || words.startsWith(u'\r') || words.endsWith(u'\r') || words.contains(QStringLiteral("\r\r")))
            std::abort();
    }

    // The whole input as one card's text, with settings taken from its first bytes.
    const QString text = QString::fromUtf8(bytes);
    common::TextCardHeader header;
    if (size > 0) {
        header.centred = data[0] & 1;
        header.titleLine = data[0] & 2;
        header.size = (data[0] & 4) ? qint16(6 + data[0] % 139) : 0;
        if (data[0] & 8)
            header.colour = QColor(data[0], 255 - data[0], 7);
    }
    const QString file = common::textCardFileText(text, header, true, true);
    const common::TextCardContent back = common::parseTextCard(file);
    QString expected = common::toCrLineEnds(text);
    while (expected.endsWith(u'\r'))
        expected.chop(1);
    if (back.cardText != expected || back.header.size != header.size || back.header.centred != header.centred
        || back.header.titleLine != header.titleLine || back.header.colour != header.colour)
        std::abort();
    return 0;
}
