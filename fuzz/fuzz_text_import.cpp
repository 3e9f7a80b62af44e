// Feeds arbitrary bytes to the import of a tab-separated text file, to the
// text-card writer and to the rewrite of a card's format: cells hold no Tab,
// what the writer puts in a card file reads back as its text and settings,
// and a card file rewritten with another format reads back as its text under
// that format.
#include "app/TextImport.h"
#include "app/TextReformat.h"
#include "window/CardFileWriter.h"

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
    QString expected = common::toCrLineEnds(text);
    while (expected.endsWith(u'\r'))
        expected.chop(1);
    const auto readsBack = [&expected](const QString& file, const common::TextCardHeader& settings) {
        const common::TextCardContent back = common::parseTextCard(file);
        return back.cardText == expected && back.header.size == settings.size
            && back.header.centred == settings.centred && back.header.titleLine == settings.titleLine
            && back.header.colour == settings.colour;
    };
    // With a header from the settings, and without one (the defaults read
    // back, "#" texts included), as text and as the bytes of the card file.
    for (const bool withHeader : {true, false}) {
        const QString file = common::textCardFileText(text, header, withHeader, true);
        const common::TextCardHeader settings = withHeader ? header : common::TextCardHeader();
        const QByteArray written = bdxcreator::textCardFileBytes(file);
        if (!readsBack(file, settings) || written != (file.endsWith(u'\r') ? file : file + u'\r').toUtf8())
            std::abort();

        // The card file rewritten with the other choice of header: its text
        // under the new settings, and a second rewrite changes nothing. (A
        // leading byte-order mark is dropped by the rewrite, as by the game.)
        if (text.startsWith(QChar(0xFEFF)))
            continue;
        bdxcreator::ReformatFormat format;
        format.headerFromSettings = !withHeader;
        format.header = header;
        const QString rewritten = bdxcreator::reformattedCardText(written, format);
        if (!readsBack(rewritten, withHeader ? common::TextCardHeader() : header)
            || bdxcreator::reformattedCardText(bdxcreator::textCardFileBytes(rewritten), format)
                != common::toCrLineEnds(QString::fromUtf8(bdxcreator::textCardFileBytes(rewritten))))
            std::abort();
    }
    return 0;
}
