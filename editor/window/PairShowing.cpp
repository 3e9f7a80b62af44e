/*
 * Finds the files behind a row of the cards popup and judges or converts what was read from them.
 * rowFiles works from the row's text and extension entries alone and yields names; cardFilePath
 * then looks for such a name on disk, so a file the row expects may still give an empty path. The
 * size checks, the alert and the notice text keep no state between calls.
 */
#include "window/PairShowing.h"

#include "window/CardGameReading.h"

#include "app/EditorTexts.h"

#include "CardGameFormat.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Paths.h"
#include "ReadFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace bdxcreator {

namespace {

constexpr qsizetype kFirstPairRow = 3;

const QString kCardSize = QStringLiteral("100x142");
const QString kNoPicture = QStringLiteral("0x0");
const QString kBoardSize = QStringLiteral("832x600");

bool isFolderItself(const QString& path)
{
    // isDir alone would follow a link and accept its target.
    const QFileInfo item(path);
    return !path.isEmpty() && item.exists() && !item.isSymLink() && item.isDir();
}

// A usable file of the folder: there, and not a link.
QString usableChild(const QString& folder, const QString& name)
{
    const QString path = common::checkedChildPath(folder, name);
    if (path.isEmpty())
        return {};
    const QFileInfo item(path);
    return item.exists() && !item.isSymLink() ? path : QString();
}

} // namespace

RowFiles rowFiles(qsizetype row, const QString& rowText, const QString& c1ext, const QString& c2ext, bool ordered)
{
    using Place = CardFileRef::Place;
    RowFiles files;
    if (row < 0)
        return files;
    if (row < kFirstPairRow) {
        if (c1ext.isEmpty())
            return files;
        // Row 0 has a fixed file name and uses c1ext only as the sign that there is a file, so
        // stems[0] is never read. With ".png", row 1 gives kFondStem followed by ".png".
        static const QString stems[] = {QString(), common::kFondStem, common::kDosStem};
        files.card1 = {Place::GameFolder, row == 0 ? QString(common::kCopyrightFileName) : stems[row] + c1ext};
        return files;
    }
    if (rowText.startsWith(u'\\'))
        return files;
    // A pair row "Chat" with ".png" and ".wav" gives "Chat-A.png" and "Chat-B.wav" when ordered,
    // else "Chat-1.png" and "Chat-2.wav".
    if (!c1ext.isEmpty())
        files.card1 = {Place::CardFolder, rowText + (ordered ? QStringLiteral("-A") : QStringLiteral("-1")) + c1ext};
    if (!c2ext.isEmpty())
        files.card2 = {Place::CardFolder, rowText + (ordered ? QStringLiteral("-B") : QStringLiteral("-2")) + c2ext};
    return files;
}

QString cardFilePath(const QString& gamesRoot, const QString& gameName, const CardFileRef& file)
{
    if (file.place == CardFileRef::Place::None)
        return {};
    const QString game = gameFolderPath(gamesRoot, gameName);
    if (!isFolderItself(game))
        return {};
    if (file.place == CardFileRef::Place::GameFolder)
        return usableChild(game, file.name);

    const QString cards = cardFolderPath(gamesRoot, gameName);
    if (!isFolderItself(cards))
        return {};
    if (const QString exact = usableChild(cards, file.name); !exact.isEmpty())
        return exact;
    const QStringList names = QDir(cards).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                    QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        // The first match decides: if it is a link the result is empty, even when a later name
        // would match too.
        if (common::sameName(name, file.name))
            return usableChild(cards, name);
    }
    return {};
}

bool card1Misfits(qsizetype row, const QString& sizeText)
{
    // Row 1 also takes the board size: "832x600" fits there but misfits on row 2.
    return sizeText != kCardSize && sizeText != kNoPicture && !(row == 1 && sizeText == kBoardSize);
}

bool card2Misfits(qsizetype row, const QString& sizeText)
{
    return row >= kFirstPairRow && sizeText != kCardSize && sizeText != kNoPicture;
}

void alerteFichiersNonLus(const QStringList& fileNames, QWidget* parent)
{
    // Beeps and shows the box even for an empty list, so the caller needs names to report.
    Fncts::BeepNbT(1);
    Fncts::MyDialogBox(fileNames.join(u'\n') + u'\n' + Localisation::Txt_FichNonConform(), QString(),
                       Localisation::Btn_Ok(), QString(), QString(), 1, parent);
}

QString noticeAreaText(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = common::toCrLineEnds(decoder.decode(bytes));
    // All trailing CRs go first, so a notice of blank lines alone ends up empty and gets none
    // back, while "A" followed by three CRs keeps one.
    while (text.endsWith(u'\r'))
        text.chop(1);
    if (!text.isEmpty())
        text += u'\r';
    return text;
}

QString readNoticeArea(const QString& path)
{
    const auto bytes = common::readRegularFile(path, common::kMaxNoticeBytes);
    // An empty notice and one that could not be read give the same result.
    return bytes ? noticeAreaText(*bytes) : QString();
}

} // namespace bdxcreator
