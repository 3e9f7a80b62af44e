/*
 * Rewrites the text cards of one folder in place. The walk lists the names once, lets reformatName
 * pick the text cards, reads each file's bytes and hands the new content to ReSauvTxt with the
 * path it came from. That content is made in two steps: the old header line is cut off, then the
 * card writer sets the text under the chosen format. An entry that fails a test is passed over and
 * the walk goes on.
 */
#include "app/TextReformat.h"

#include "window/CardFileWriter.h"

#include "FolderEntries.h"
#include "ReadFile.h"
#include "TextCardAutoSize.h"
#include "TextCardWriter.h"

#include <QDir>
#include <QFileInfo>

namespace bdxcreator {

std::optional<ReformatName> reformatName(const QString& fileName)
{
    if (common::isSkippedItemName(fileName) || !common::isCheckedComponent(fileName))
        return std::nullopt;
    const QString extension = common::extensionOfName(fileName);
    if (common::cardKindOf(extension) != common::CardKind::Text)
        return std::nullopt;
    const std::optional<common::CardFileName> parts = common::splitCardFileName(fileName, extension);
    if (!parts)
        return std::nullopt;
    // The last two characters are the dash and the suffix, cut from the name itself so that their
    // letter case survives.
    return ReformatName{parts->pairName, parts->baseName.right(2)};
}

QString textWithoutHeader(const QByteArray& content, bool oneWordPerLine)
{
    QString text = common::decodeTextCard(content);
    // The header ends at the first CR: "#x", CR, "Lion" gives "Lion". Without a CR the whole card
    // is header and the text comes out empty.
    if (text.startsWith(u'#')) {
        const qsizetype lineEnd = text.indexOf(u'\r');
        text = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
    }
    // Must follow the header's removal: ReplEspEoF turns blanks into CRs, so a header holding
    // blanks would be split and its tail kept as text.
    return oneWordPerLine ? ReplEspEoF(text) : text;
}

QString reformattedCardText(const QByteArray& content, const ReformatFormat& format)
{
    const QString text = textWithoutHeader(content, format.keys.oneWordPerLine);
    common::TextCardHeader header = format.header;
    // Measured on the final text, after any split into words, and set in a copy of the header, so
    // one card's size never reaches the next.
    if (format.keys.autoSize)
        header.size = common::autoTextSize(text, format.keys.fillHeight, format.keys.title, format.keys.widestWord);
    return common::textCardFileText(text, header, format.headerFromSettings, true);
}

void reformatTextCards(const QString& cardsFolder, const ReformatFormat& format, const SaveDialogContext& context,
                       const ReformatIo& io)
{
    const bool replaceable =
        io.canReplaceIn ? io.canReplaceIn(cardsFolder) : QFileInfo(cardsFolder).isWritable();
    if (!replaceable)
        return;
    const QDir folder(cardsFolder);
    const common::EntryFolder entries(cardsFolder);
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const std::optional<ReformatName> parts = reformatName(name);
        if (!parts)
            continue;
        const QString path = entries.filePath(name);
        // Taken itself, as it is now: a link or anything but a regular file
        // (a FIFO, a folder) stays, and so does a name gone since the listing.
        const QFileInfo item(path);
        // isFile() follows a link to its target, so a link to a regular file would pass without
        // the first test.
        if (item.isSymLink() || !item.isFile())
            continue;
        const std::optional<QByteArray> content =
            io.read ? io.read(path) : common::readRegularFile(path, common::kMaxTextCardBytes);
        // A card that is not UTF-8 stays as it is: rewritten from its
        // decoded text, its other bytes would be lost.
        if (!content || !content->isValidUtf8())
            continue;
        ReSauvTxt(reformattedCardText(*content, format), CardTarget{cardsFolder, parts->stem, parts->suffix},
                  QStringLiteral("Text"), context, path, io.ops);
    }
}

} // namespace bdxcreator
