/*
 * Turns a card-game folder into what the main window shows, in separate steps. listCardGame does
 * the disk work: it cleans the game folder, then records its fixed items and card entries.
 * readCardGame works from that listing and the alert answers through a Reader, whose phases share
 * m_result and run in a set order: fixed items, card scan, partner check, rows. countsText grows
 * from phase to phase, so that order is also the order of its text. Entries refused while alerts
 * are on are collected on the way, and offerDeletions later rebuilds their paths and removes those
 * the user gives up.
 */
#include "window/CardGameReading.h"

#include "app/EditorTexts.h"

#include "Cleaning.h"
#include "FolderEntries.h"
#include "FolderOps.h"
#include "Fncts/FracTexte.h"
#include "Fncts/Paths.h"
#include "Fncts/Remove.h"
#include "ProtectedGames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace bdxcreator {

namespace {

const QString kLineEnd = QStringLiteral("\n");
// Rows 0 to 2 belong to the notice, the background and the card back, so the pair count is the row
// count less 3.
constexpr qsizetype kFirstPairRow = 3;
// Blank rows are added until this row exists. Rows 3 to 18 make 16 pairs, which matches the 32
// cards that scanCards expects.
constexpr qsizetype kLastBlankRow = 18;

namespace fs = std::filesystem;

// The entry name of folder as the listing gave it, looked at itself (a link
// is not followed).
ListedItem listedItem(const fs::path& folder, const fs::path& name)
{
    ListedItem listed;
    listed.name = common::nameText(name);
    listed.entry = name;
    const fs::path path = folder / name;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    // A failed status query gives a type that is neither link nor folder, so link, usableLink and
    // folder all stay false and the name is still listed.
    listed.link = fs::is_symlink(status);
    if (listed.link) {
        // Usable: its target exists and is not itself a link.
        const fs::path target = fs::read_symlink(path, error);
        if (!error && !target.empty()) {
            // A relative target counts from the folder that holds the link, not from the working
            // directory: a link to "b.txt" in "Cartes" is looked up as "Cartes/b.txt".
            const fs::file_status reached = fs::symlink_status(target.is_absolute() ? target : folder / target, error);
            listed.usableLink = !error && fs::exists(reached) && !fs::is_symlink(reached);
        }
    }
    listed.folder = fs::is_directory(status);
    listed.hidden = common::isHiddenName(listed.name);
    return listed;
}

bool isFolderItself(const QFileInfo& item)
{
    // exists() and isDir() follow links, so without the isSymLink test a link to a folder would
    // pass.
    return item.exists() && !item.isSymLink() && item.isDir();
}

// The entry that a folder listing gave as entry, in that folder itself.
// An exception to the checked-component rule of checkedChildPath: the name
// comes from the folder's own listing and stands for that very entry, so a
// "\" or a control character in it is kept (such an entry is refused, and
// offered for deletion, for bearing one), and its bytes are kept whatever
// their encoding. It still names one entry: not empty, not "." or "..", no
// "/". Empty otherwise.
fs::path listedEntryPath(const QString& folder, const fs::path& entry)
{
    // The text of the name keeps ".", "/" and NUL as they are.
    if (folder.isEmpty() || !common::isOneEntryName(common::nameText(entry)))
        return {};
    // The one-entry check above matters here too: operator/ lets an entry that starts with "/"
    // replace the folder instead of extending it.
    return common::fsPath(QDir(folder).absolutePath()) / entry;
}

QString piece(qint16 n)
{
    // The counts text alternates pieces and values: piece 1, then three digits for the fixed items
    // followed by pieces 2, 3 and 4, the card count, piece 5, the pair count, piece 6.
    return Fncts::FracTexte(Localisation::Txt_CopFdDosCartes(), n);
}

// An accepted card file of "Cartes".
struct AcceptedCard
{
    QString extension;
    common::CardFileName parts;
};

// The state one reading shares between its phases.
class Reader
{
public:
    Reader(const CardGameListing& listing, const ReadingRequest& request, const AlertAnswer& alert)
        : m_listing(listing), m_request(request), m_alert(alert), m_alerts(request.alerts)
    {
    }

    CardGameReading run();

private:
    void raise(const QString& message);
    void refuse(std::vector<CardGameReading::Refused>& refused, const ListedItem& item, const QString& problem);
    const ListedItem* fixedItem(const QString& name) const;
    bool findFixed(const QString& name);
    void readFixedItems();
    void scanCards(const std::vector<ListedItem>& items);
    void checkPartners();
    void addPair(const AcceptedCard& first, const QString& partnerExtension);
    void buildRows();

    // These three references are borrowed from the caller of readCardGame, so a Reader must not
    // outlive that call.
    const CardGameListing& m_listing;
    const ReadingRequest& m_request;
    const AlertAnswer& m_alert;
    bool m_alerts;
    CardGameReading m_result;
    std::vector<AcceptedCard> m_accepted;
    // One record per pair that gets a row, with four fields parted by tabs: pair name, extension
    // of card 1, extension of card 2, and "True" when the pair is ordered, else "False".
    QStringList m_records;
};

void Reader::raise(const QString& message)
{
    if (!m_alerts)
        return;
    // An answer other than 1, or an empty callback, switches alerts off for the rest of the
    // reading; nothing switches them on again.
    m_alerts = m_alert && m_alert(message) == 1;
}

void Reader::refuse(std::vector<CardGameReading::Refused>& refused, const ListedItem& item, const QString& problem)
{
    // The callers leave the item out of the result either way. With alerts off it is also not
    // recorded, so it is not offered for deletion later.
    if (!m_alerts)
        return;
    // Recorded before the alert is shown, so the item whose alert the user answers with "Ne plus
    // alerter" is still offered for deletion.
    refused.push_back({item.name, item.entry});
    raise(item.name + kLineEnd + problem);
}

const ListedItem* Reader::fixedItem(const QString& name) const
{
    const auto found = std::find_if(m_listing.fixedItems.begin(), m_listing.fixedItems.end(),
                                    [&name](const ListedItem& item) { return item.name == name; });
    return found == m_listing.fixedItems.end() ? nullptr : &*found;
}

// True when the item is there and usable; a link to a usable item is refused.
bool Reader::findFixed(const QString& name)
{
    const ListedItem* item = fixedItem(name);
    // A link without a usable target counts as missing here: no alert is raised, and a picture
    // search goes on to the next extension.
    if (!item || (item->link && !item->usableLink))
        return false;
    if (item->link) {
        refuse(m_result.refusedGameItems, *item, Localisation::Txt_AliasNonAccept());
        return false;
    }
    return true;
}

void Reader::readFixedItems()
{
    // Rows are written by index, so run() must have put the three empty entries in PopC1ext before
    // this.
    if (findFixed(common::kCopyrightFileName))
        m_result.PopC1ext[0] = QStringLiteral(".txt");
    const std::pair<QString, qsizetype> pictures[] = {{common::kFondStem, 1}, {common::kDosStem, 2}};
    for (const auto& [stem, row] : pictures) {
        for (const QString& extension : editorImgExt()) {
            // The first usable extension wins: with "Fond.png" and "Fond.jpg" both present, row 1
            // gets ".png". A refused link does not end the search.
            if (findFixed(stem + extension)) {
                m_result.PopC1ext[row] = extension;
                break;
            }
        }
    }
}

void Reader::scanCards(const std::vector<ListedItem>& items)
{
    for (const ListedItem& item : items) {
        if (item.hidden || common::isSkippedItemName(item.name))
            continue;
        // Tested before type and name, so a link is reported as a link whatever it is called.
        // Unlike in findFixed, a broken link is refused here as well.
        if (item.link) {
            refuse(m_result.refusedCardItems, item, Localisation::Txt_AliasNonAccept());
            continue;
        }
        const QString extension = common::extensionOfName(item.name);
        if (item.folder || common::cardKindOf(extension) == common::CardKind::None) {
            refuse(m_result.refusedCardItems, item, Localisation::Txt_ErreurTypeCarte());
            continue;
        }
        // A "\" or a control character would break the pair records and the
        // rows that stand for nothing on disk.
        const auto parts = common::splitCardFileName(item.name, extension);
        if (!parts || !common::isCheckedComponent(item.name)) {
            refuse(m_result.refusedCardItems, item, Localisation::Txt_ErreurNomCarte());
            continue;
        }
        m_accepted.push_back({extension, *parts});
    }
    // Taken now because checkPartners empties m_accepted. It includes cards that turn out to have
    // no partner or whose pair gets no row.
    m_result.cardCount = static_cast<qsizetype>(m_accepted.size());
    m_result.countsText += QString::number(m_result.cardCount) + piece(5);
    // Comes after the alerts for single items, so it stays silent if one of those answers switched
    // alerts off. An empty or missing card folder raises it with 0.
    if (m_result.cardCount != 32) {
        const QString text = Localisation::Txt_ErreurNbCartes();
        raise(Fncts::FracTexte(text, 1) + QString::number(m_result.cardCount) + Fncts::FracTexte(text, 2));
    }
}

void Reader::checkPartners()
{
    std::vector<AcceptedCard> remaining = std::move(m_accepted);
    while (!remaining.empty()) {
        // A copy, because the erase below shifts the list and a reference would then show the next
        // card.
        const AcceptedCard first = remaining.front();
        remaining.erase(remaining.begin());
        std::optional<std::size_t> partner;
        for (std::size_t j = 0; j < remaining.size(); ++j) {
            const AcceptedCard& other = remaining.at(j);
            if (!common::sameName(other.parts.pairName, first.parts.pairName))
                continue;
            // Same pair name but suffixes that do not go together: the alert names both files and
            // the search continues, so a real partner further on is still found.
            if (!common::suffixesFormPair(first.parts.suffix, other.parts.suffix)) {
                raise(first.parts.baseName + QStringLiteral(" \u2026 ") + other.parts.baseName + kLineEnd
                      + Localisation::Txt_CartesFormantPaire());
                continue;
            }
            if (partner) {
                // The card is then treated as having no partner, and both candidates stay in
                // remaining to be judged in their own turn.
                partner.reset(); // a second partner: neither is taken
                break;
            }
            partner = j;
        }
        QString partnerExtension;
        if (partner) {
            partnerExtension = remaining.at(*partner).extension;
            // Taking the partner out keeps it from starting a second pair. The index still holds,
            // since nothing was erased after the search.
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(*partner));
        } else {
            // The card is not dropped: it goes on to addPair with an empty partner extension,
            // which leaves one side of its row blank.
            raise(first.parts.baseName + kLineEnd + Localisation::Txt_CarteDoiventPaire());
        }
        // A pair named like a fixed row is counted but gets no row.
        const bool namedLikeFixedRow
            = std::any_of(m_result.rows.begin(), m_result.rows.end(),
                          [&first](const QString& row) { return common::sameName(row, first.parts.pairName); });
        // m_result.rows holds just the three fixed captions at this point, because buildRows runs
        // later.
        if (!namedLikeFixedRow)
            addPair(first, partnerExtension);
    }
}

void Reader::addPair(const AcceptedCard& first, const QString& partnerExtension)
{
    // Puts the two files in card order whichever was met first: if first is "-2" with ".wav" and
    // its partner is "-1" with ".txt", card 1 gets ".txt" and card 2 ".wav".
    const bool firstIsCard1 = first.parts.suffix == u'1' || first.parts.suffix == u'A';
    const QString& card1 = firstIsCard1 ? first.extension : partnerExtension;
    const QString& card2 = firstIsCard1 ? partnerExtension : first.extension;
    common::DealKinds& kinds = m_result.kinds;
    for (const QString& extension : {first.extension, partnerExtension}) {
        const common::CardKind kind = common::cardKindOf(extension);
        // The flags gather over all pairs that reach this method, so one picture or one ordered
        // pair is enough to set its flag for the game.
        kinds.AvecImage |= kind == common::CardKind::Picture;
        kinds.AvecTexte |= kind == common::CardKind::Text;
        kinds.AvecSon |= kind == common::CardKind::Sound;
    }
    const bool ordered = common::isOrderedSuffix(first.parts.suffix);
    kinds.DansOrdre |= ordered;
    const QChar tab = u'\t';
    // Tabs can part the fields because scanCards refused names with control characters. Example:
    // Chat, .png, .wav, False.
    m_records.append(first.parts.pairName + tab + card1 + tab + card2 + tab
                     + (ordered ? QStringLiteral("True") : QStringLiteral("False")));
}

void Reader::buildRows()
{
    // Whole records are sorted, so a pair's extensions and order flag move with its name and the
    // four lists stay aligned by index.
    std::sort(m_records.begin(), m_records.end(), common::nameLess);
    for (const QString& record : std::as_const(m_records)) {
        const QStringList fields = record.split(u'\t');
        m_result.rows.append(fields.value(0));
        m_result.PopC1ext.append(fields.value(1));
        m_result.PopC2ext.append(fields.value(2));
        m_result.PopOrdo.append(fields.value(3) == QStringLiteral("True"));
    }
    // Must be taken before the blank rows are added, or they would count as pairs: 16 pairs give
    // 19 rows, and 19 - 3 = 16.
    m_result.pairCount = m_result.rows.size() - kFirstPairRow;
    m_result.countsText += QString::number(m_result.pairCount) + piece(6);

    // Runs before the padding, so a blank row cannot be selected. Without a match the selection
    // stays on row 3; with several, the last one wins.
    for (qsizetype row = 0; row < m_result.rows.size(); ++row) {
        if (common::sameName(m_result.rows.at(row), m_request.rowToSelect))
            m_result.selectedRow = row;
    }
    // With 4 pairs there are 7 rows, so 12 blank ones follow, at rows 7 to 18. With 16 pairs or
    // more none is added.
    while (m_result.rows.size() <= kLastBlankRow) {
        m_result.rows.append(blankPairRow(m_result.rows.size()));
        m_result.PopC1ext.append(QString());
        m_result.PopC2ext.append(QString());
        m_result.PopOrdo.append(false);
    }
}

CardGameReading Reader::run()
{
    m_result.countsText = piece(1);
    m_result.selectedRow = kFirstPairRow;
    m_result.rows = {Localisation::Txt_Copyright(), Localisation::Txt_Fond(), Localisation::Txt_Dos()};
    m_result.PopC1ext = {QString(), QString(), QString()};
    m_result.PopC2ext = m_result.PopC1ext;
    m_result.PopOrdo = {false, false, false};

    // When nothing can be read the later phases still run, giving the three captions, zero counts
    // and blank pair rows.
    const bool read = m_request.rootUsable && !m_request.gameName.isEmpty() && m_listing.gameFolder;
    if (read)
        readFixedItems();
    // Each fixed row shows as 1 when an extension was found for it and 0 otherwise.
    for (qsizetype row = 0; row < kFirstPairRow; ++row)
        m_result.countsText += QString(m_result.PopC1ext.at(row).isEmpty() ? QChar(u'0') : QChar(u'1'))
            + piece(static_cast<qint16>(row + 2));

    // Without a card folder the count check still runs, on nothing.
    const std::vector<ListedItem> none;
    scanCards(read && m_listing.cardFolder ? m_listing.cardItems : none);
    checkPartners();
    buildRows();

    // Overrides the row that buildRows selected, so it has to come after it.
    if (!m_request.liveEvents)
        m_result.selectedRow = 0;
    // Needs the kinds that checkPartners gathered through addPair.
    m_result.scoreText = scoreLabelText(m_request.gameName, m_result.kinds);
    // A member is not moved from on return by itself, hence the explicit move. It empties
    // m_result, so a Reader serves for one run.
    return std::move(m_result);
}

} // namespace

const QStringList& editorImgExt()
{
    // The order is the search priority of readFixedItems.
    static const QStringList list{QStringLiteral(".bmp"), QStringLiteral(".png"), QStringLiteral(".jpg"),
                                  QStringLiteral(".jpeg"), QStringLiteral(".pct"), QStringLiteral(".pict"),
                                  QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".gif")};
    return list;
}

QString gameFolderPath(const QString& gamesRoot, const QString& gameName)
{
    return common::checkedChildPath(gamesRoot, gameName);
}

QString cardFolderPath(const QString& gamesRoot, const QString& gameName)
{
    const QString game = gameFolderPath(gamesRoot, gameName);
    return game.isEmpty() ? QString() : common::checkedChildPath(game, common::kCartesFolderName);
}

CardGameListing listCardGame(const QString& gamesRoot, const QString& gameName)
{
    CardGameListing listing;
    const QString game = gameFolderPath(gamesRoot, gameName);
    if (game.isEmpty())
        return listing;
    // Taken before the folder test, so a file or a link that bears the game's name is identified
    // too.
    listing.identity = common::entryIdentityAt(AT_FDCWD, common::fsPath(game));
    if (!isFolderItself(QFileInfo(game)))
        return listing;
    listing.gameFolder = true;
    // What a killed save left goes before anything is listed: an unfinished
    // commit is finished or undone, so that the cards read are all old or all
    // new.
    common::cleanCardGame(game, gameName);

    const QDir folder(game);
    const fs::path gamePath = common::fsPath(game);
    QStringList fixedNames{common::kCopyrightFileName};
    for (const QString& stem : {QString(common::kFondStem), QString(common::kDosStem)}) {
        for (const QString& extension : editorImgExt())
            fixedNames.append(stem + extension);
    }
    // Probes 19 exact names, the notice and two stems with nine extensions each, instead of
    // listing the whole game folder.
    for (const QString& name : std::as_const(fixedNames)) {
        if (common::entryExists(folder.filePath(name)))
            listing.fixedItems.push_back(listedItem(gamePath, common::fsPath(name)));
    }

    const QFileInfo cards(folder.filePath(common::kCartesFolderName));
    if (!isFolderItself(cards))
        return listing;
    listing.cardFolder = true;
    // The names as the listing gives them, in the order of the name without
    // case, then of the bytes.
    const fs::path cardsPath = common::fsPath(cards.filePath());
    // A listing that fails is read as an empty folder, while cardFolder stays true.
    std::vector<fs::path> names = common::plainListEntries(cardsPath).value_or(std::vector<fs::path>());
    std::vector<std::pair<QString, fs::path>> sorted;
    sorted.reserve(names.size());
    // std::move is just a cast here; the path is moved inside emplace_back, after its key has been
    // computed from it.
    for (fs::path& name : names)
        sorted.emplace_back(common::nameText(name).toLower(), std::move(name));
    std::sort(sorted.begin(), sorted.end());
    listing.cardItems.reserve(sorted.size());
    for (const auto& [key, name] : sorted)
        listing.cardItems.push_back(listedItem(cardsPath, name));
    return listing;
}

CardGameReading readCardGame(const CardGameListing& listing, const ReadingRequest& request, const AlertAnswer& alert)
{
    return Reader(listing, request, alert).run();
}

QString blankPairRow(qsizetype row)
{
    // Row 3 gives "01" and row 18 gives "16". The leading "\" keeps these rows apart from real
    // pairs, since scanCards refuses names that contain one.
    return u'\\' + Localisation::Txt_Paire() + QString::number(row - 2).rightJustified(2, u'0');
}

QString scoreLabelText(const QString& gameName, const common::DealKinds& kinds)
{
    return Localisation::StTextScore() + common::scoresFileName(gameName, 0, false, kinds);
}

void offerDeletions(const CardGameReading& reading, const QString& gamesRoot, const QString& gameName,
                    const DeletionDialogs& dialogs)
{
    if (common::isUndeletableGame(gameName) || !dialogs.offer)
        return;
    const QString text = Localisation::Txt_SurEffFich();
    const auto offerEach = [&](const std::vector<CardGameReading::Refused>& refused, const QString& folder) {
        for (const CardGameReading::Refused& item : refused) {
            const QString message = Fncts::FracTexte(text, 1) + item.name + Fncts::FracTexte(text, 2) + kLineEnd
                + u' ' + kLineEnd + Localisation::Txt_FichNonConform();
            // Closing the box or any answer but 2 keeps the item.
            if (dialogs.offer(message) != 2)
                continue;
            // The item itself goes, a link and never its target; nothing outside the game.
            const fs::path path = folder.isEmpty() || QFileInfo(folder).isSymLink()
                ? fs::path()
                : listedEntryPath(folder, item.entry);
            // An empty path counts as a failure and does not reach the removal. The folder is
            // looked at again for each item, after its question has been answered.
            const bool failed = path.empty() || Fncts::RemoveFileOrFolder(path, false);
            if (failed && dialogs.failed)
                dialogs.failed();
        }
    };
    // Both folder paths are built again from the names; if one comes out empty, each accepted
    // deletion in it ends in failed().
    offerEach(reading.refusedGameItems, gameFolderPath(gamesRoot, gameName));
    offerEach(reading.refusedCardItems, cardFolderPath(gamesRoot, gameName));
}

} // namespace bdxcreator
