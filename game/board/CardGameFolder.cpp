/*
 * Checks a card game folder and turns its files into a shuffled list of 16 pairs.
 * validateCardGameFolder runs the steps in order: pair notes, card back, background, listing,
 * pairing; it returns at the first failure with what was gathered so far. listCards sorts the
 * files into recognised cards and issues, and pairCards matches the recognised ones by pair name
 * and suffix. Progress, questions and warnings go out through optional callbacks, and the listing
 * can be stopped through an atomic flag.
 */
#include "board/CardGameFolder.h"

#include "Fncts/FracTexte.h"
#include "Fncts/Paths.h"
#include "Localisation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <memory>

namespace brindlex {

namespace {

const QString kLineEnd = QStringLiteral("\n");

// Usable: exists and, when it is a link, leads to an existing item that is not a link.
bool usable(const QFileInfo& item)
{
    return Fncts::PasNil_Existe_Alias(item, true);
}

// The item itself, or its target when it is a link.
QFileInfo resolved(const QFileInfo& item)
{
    return item.isSymLink() ? Fncts::GetTargetItem_f(item) : item;
}

} // namespace

RandomDraw systemRandomDraw()
{
    // The generator is shared so that copies of the returned function continue one sequence
    // instead of repeating it. bounded leaves out its upper limit, hence high + 1: both low and
    // high can be drawn.
    auto generator = std::make_shared<QRandomGenerator>(QRandomGenerator::securelySeeded());
    return [generator](int low, int high) { return static_cast<int>(generator->bounded(low, high + 1)); };
}

// Tells the notes apart by name alone: plain "NotesCartes" gives 0 and wins over the numbered
// ones, "NotesCartes#12" gives 12, and no such item gives -1. With several numbers the lowest is
// returned.
qint16 detectPairNotes(const QString& gameFolder)
{
    const QDir folder(gameFolder);
    if (QFileInfo::exists(folder.filePath(QStringLiteral("NotesCartes"))))
        return 0;
    for (qint16 n = 9; n <= 19; ++n) {
        if (QFileInfo::exists(folder.filePath(QStringLiteral("NotesCartes#") + QString::number(n))))
            return n;
    }
    return -1;
}

FolderPicture readFolderPicture(const QString& gameFolder, const QString& stem, QSize expected)
{
    const QDir folder(gameFolder);
    FolderPicture result;
    QFileInfo chosen;
    // The order of ImgExt decides: the first usable file wins, and extensions without a decoder
    // are passed over so that a later one can still be found.
    for (const QString& extension : common::ImgExt()) {
        if (common::hasNoDecoder(extension))
            continue;
        const QFileInfo candidate(folder.filePath(stem + extension));
        if (usable(candidate)) {
            chosen = candidate;
            break;
        }
    }
    // An empty path means that no extension matched; the bare stem is the last attempt. If that
    // fails too, the result stays empty and is not marked unreadable, so a missing picture differs
    // from a damaged one.
    if (chosen.filePath().isEmpty()) {
        const QFileInfo plain(folder.filePath(stem));
        if (!usable(plain))
            return result;
        chosen = plain;
    }
    result.path = resolved(chosen).absoluteFilePath();
    const common::PictureFile picture = readPictureCorner(result.path, expected);
    if (picture.image.isNull()) {
        result.unreadable = true;
        return result;
    }
    result.image = picture.image;
    // A wrong size is only flagged; the image is kept and used all the same.
    result.sizeWarning = picture.size != expected;
    return result;
}

CardListing listCards(const QString& gameFolder, const ListingCallbacks& callbacks, const std::atomic_bool* cancel)
{
    CardListing listing;
    const QFileInfo cartes(QDir(gameFolder).filePath(common::kCartesFolderName));
    if (cartes.exists() && cartes.isDir()) {
        listing.cartesPath = cartes.absoluteFilePath();
        const QDir dir(listing.cartesPath);
        // System is needed for links whose target is gone: Qt leaves them out otherwise, and they
        // could not be reported as Alias. Hidden items are listed as well and skipped below, so
        // they count towards the progress.
        const QFileInfoList items = dir.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        listing.itemCount = static_cast<int>(items.size());
        // An eighth of the item count, used as the spacing of the reported percentages: 32 items
        // give 4, so only multiples of 4 are reported.
        const int step = qRound(listing.itemCount * 0.125);

        for (int i = 1; i <= listing.itemCount; ++i) {
            if (cancel && cancel->load()) {
                listing.cancelled = true;
                break;
            }
            const int percent = qRound(i * 100.0 / listing.itemCount);
            // The step is 0 for fewer than 4 items, and the test avoids a division by zero; such a
            // short list reports nothing before the final 100.
            if (callbacks.progress && (step == 0 ? percent == 0 : percent % step == 0))
                callbacks.progress(percent);

            const QFileInfo item = Fncts::MemeItem(items.at(i - 1));
            const QString name = item.fileName();
            std::optional<ItemProblem> problem;
            QString extension;
            // Tested before the skipped and hidden names, so a broken link is reported whatever
            // its name.
            if (!usable(item)) {
                if (!item.isSymLink() && !item.exists())
                    continue; // gone since the folder was listed
                problem = ItemProblem::Alias;
            } else if (common::isSkippedItemName(name) || item.isHidden()) {
                continue;
            } else {
                // For a link, the target decides the type, while the pair and suffix are read from
                // the link's own name further down.
                const QFileInfo target = resolved(item);
                extension = Fncts::Extension_f(target);
                if (target.isDir() || common::cardKindOf(extension) == common::CardKind::None)
                    problem = ItemProblem::Type;
            }
            std::optional<common::CardFileName> split;
            if (!problem) {
                split = common::splitCardFileName(name, Fncts::Extension_f(item));
                if (!split)
                    problem = ItemProblem::Name;
            }

            if (problem) {
                QString text;
                switch (*problem) {
                case ItemProblem::Alias: text = Localisation::Txt_ErreurAlias(); break;
                case ItemProblem::Type: text = Localisation::Txt_ErreurTypeCarte(); break;
                case ItemProblem::Name: text = Localisation::Txt_ErreurNomCarte(); break;
                }
                const QString message = name + kLineEnd + text;
                listing.issues.push_back({name, *problem, message});
                // Without an ask callback the answer counts as 1, which goes on with the next
                // item; 2 stops the listing. The issue is already recorded by then.
                const int answer = callbacks.ask ? callbacks.ask(message) : 1;
                // The flag is read again because it may have been set while the question was open.
                if (answer == 2 || (cancel && cancel->load())) {
                    listing.cancelled = true;
                    break;
                }
                continue;
            }

            // Only the first 32 cards are stored but all are counted, so a folder with 40 cards
            // fails the count check and the message can say 40.
            if (listing.recognisedCount < 32) {
                listing.recognised.push_back({name, item.absoluteFilePath(), split->baseName, split->pairName,
                                              split->suffix, common::cardKindOf(extension)});
            }
            ++listing.recognisedCount;
        }
    }
    // Sent in every case, also after a cancellation or when there is no cards folder, so a
    // progress display always reaches its end.
    if (callbacks.progress)
        callbacks.progress(100);
    return listing;
}

QString countMessage(int recognisedCount)
{
    const QString text = Localisation::Txt_ErreurNbCartes();
    // The number goes between the first and second pieces of the localised text.
    return Fncts::FracTexte(text, 1) + QString::number(recognisedCount) + Fncts::FracTexte(text, 2);
}

// Draws a card at random, finds its one partner among the rest and removes both, until none is
// left. The draw thus shuffles both the order of the pairs and which card of a pair comes first;
// partners end up side by side, at 0 and 1, 2 and 3 and so on. An empty list gives no pairs and no
// error. After an error, pairs may already hold earlier matches, so callers must test ok() first.
Pairing pairCards(std::vector<CardFile> recognised, const RandomDraw& random)
{
    Pairing result;
    if (recognised.size() % 2 != 0) {
        result.error = countMessage(static_cast<int>(recognised.size()));
        return result;
    }
    while (!recognised.empty()) {
        const int last = static_cast<int>(recognised.size()) - 1;
        // The clamp keeps the index valid even if the supplied function returns a number outside
        // the range asked for.
        const int r = qBound(0, random(0, last), last);
        CardFile pending = recognised.at(r);
        // Taken out before the search, so that the card cannot be matched with itself.
        recognised.erase(recognised.begin() + r);

        std::optional<std::size_t> partner;
        bool twoPartners = false;
        for (std::size_t j = 0; j < recognised.size(); ++j) {
            const CardFile& other = recognised.at(j);
            if (!common::sameName(other.pairName, pending.pairName))
                continue;
            // Sharing a pair name is not enough: if the suffixes do not go together, the whole
            // pairing fails and the message names both cards.
            if (!common::suffixesFormPair(pending.suffix, other.suffix)) {
                result.error = pending.baseName + QStringLiteral(" \u2026 ") + other.baseName + kLineEnd
                    + Localisation::Txt_CartesFormantPaire();
                return result;
            }
            if (partner) {
                twoPartners = true;
                break;
            }
            partner = j;
        }
        // Exactly one partner is required. An even count does not ensure this: with pair names A,
        // A, B, C the total is fine, but B and C each stand alone.
        if (!partner || twoPartners) {
            result.error = pending.baseName + kLineEnd + Localisation::Txt_CarteDoiventPaire();
            return result;
        }
        result.pairs.push_back(std::move(pending));
        // Copied before the erase below, which would invalidate the element.
        result.pairs.push_back(recognised.at(*partner));
        recognised.erase(recognised.begin() + static_cast<std::ptrdiff_t>(*partner));
    }
    return result;
}

CardGameFolderResult validateCardGameFolder(const QString& gameFolder, bool blankBackground,
                                            const ValidationCallbacks& callbacks, const RandomDraw& random,
                                            const std::atomic_bool* cancel)
{
    CardGameFolderResult result;
    if (!usable(QFileInfo(gameFolder)) || !QFileInfo(gameFolder).isDir())
        return result;

    result.TaillTextPaire = detectPairNotes(gameFolder);
    // Each warning is both kept in the result and passed on at once, so callers without a callback
    // still get it.
    const auto warn = [&](const QString& message) {
        result.warnings.push_back(message);
        if (callbacks.warn)
            callbacks.warn(message);
    };

    result.dos = readFolderPicture(gameFolder, common::kDosStem, kCardSize);
    // Only a back that exists but cannot be read ends the check; a missing one leaves an empty
    // image and the check goes on.
    if (result.dos.unreadable)
        return result;
    if (result.dos.sizeWarning)
        warn(Localisation::Txt_TailleImgCarteDos());

    // With a blank background the folder's own picture is not looked for, so a damaged one cannot
    // fail the check.
    if (!blankBackground) {
        result.fond = readFolderPicture(gameFolder, common::kFondStem, kBoardSize);
        if (result.fond.unreadable)
            return result;
        if (result.fond.sizeWarning)
            warn(Localisation::Txt_TailleImgFond());
    }

    result.listing = listCards(gameFolder, callbacks.listing, cancel);
    // Exactly 32 cards are needed. A cancelled listing sets cancelled and no message, since its
    // count is incomplete and would mislead.
    if (result.listing.recognisedCount != 32) {
        if (result.listing.cancelled)
            result.cancelled = true;
        else
            result.failureMessage = countMessage(result.listing.recognisedCount);
        return result;
    }

    Pairing pairing = pairCards(result.listing.recognised, random);
    if (!pairing.ok()) {
        result.failureMessage = pairing.error;
        return result;
    }
    // Reached only with all 32 cards matched, so pairList holds 16 pairs.
    result.pairList = std::move(pairing.pairs);
    result.ok = true;
    return result;
}

} // namespace brindlex
