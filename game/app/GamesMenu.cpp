/*
 * Builds and rebuilds the submenu of card games from the folders on disk. ChargerMenuJeu takes a
 * sorted GamesListing from listGamesFolder, turns it into items numbered from 0 without a gap, and
 * marks the current game. The two counters NbJeux and NbSepGrp, kept by the host, are the shared
 * state: their sum is both the index of the next item and the bound of each walk over the family.
 * A build therefore expects both at 0 and item 0 present, which is what ChoixGroupes restores
 * before it builds again.
 */
#include "app/GamesMenu.h"

#include "app/MenuBar.h"
#include "app/PrefsStartup.h"

#include "CardGameFormat.h"
#include "Cleaning.h"
#include "FolderEntries.h"
#include "FolderOps.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "Fncts/Small.h"
#include "GameRef.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include <algorithm>
#include <memory>

namespace brindlex {

namespace {

const QString kFamille = QLatin1String(kFamilleJeux);

bool isFamilyItem(const QAction* item, qint64 index)
{
    if (item->objectName() != kFamille)
        return false;
    // The validity test matters for index 0: an item without the property gives an invalid
    // variant, whose toLongLong() is 0, and would pass for item 0.
    const QVariant itemIndex = item->property(kItemIndexProperty);
    return itemIndex.isValid() && itemIndex.toLongLong() == index;
}

// A folder entry the menu lists: visible, a folder or a link to a visible
// folder (a link whose target is missing is passed over).
bool isListedFolder(const QFileInfo& entry)
{
    if (common::isSkippedItemName(entry.fileName()))
        return false;
    if (!entry.isSymLink())
        return entry.isDir();
    // A link is judged twice, by its own name above and by its target's name here, so a visible
    // link to a skipped folder is not listed either.
    const QFileInfo target = Fncts::GetTargetItem_f(entry);
    return target.exists() && target.isDir() && !common::isSkippedItemName(target.fileName());
}

void sortNames(QStringList& names)
{
    std::sort(names.begin(), names.end(), nameLess);
}

void internalError(const QString& detail)
{
    platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors.\n") + detail, nullptr);
}

// Step that ends a failed build: item 0 reads "#", and the user is told that
// the program cannot run.
bool failBuild(LibraryHost& host, const QString& message)
{
    if (QAction* first = gamesMenuItem(host.gamesMenu(), 0))
        first->setText(QStringLiteral("#"));
    platform::beeper().beep();
    Fncts::MyDialogBox(message, QString(), Localisation::Btn_Quit(), QString(), QString(), 1, nullptr);
    return false;
}

// The item at the next index: item 0, or a new member of the family.
QAction* nextItem(LibraryHost& host, const QString& caption)
{
    // Games and separators share one numbering. With 3 games and 1 separator, indexes 0 to 3 are
    // taken and the next item gets 4. The caller raises the matching counter afterwards; without
    // that the next call would reuse the index.
    const qint64 index = host.NbJeux() + host.NbSepGrp();
    QMenu* menu = host.gamesMenu();
    if (index == 0) {
        QAction* first = gamesMenuItem(menu, 0);
        if (first)
            first->setText(caption);
        return first;
    }
    QAction* item = appendFamilyMember(menu, kFamille, index, caption);
    // Set on appended items alone. Item 0 comes from the menu bar's own table, so ChargerMenuJeu
    // checks its property separately.
    if (item)
        item->setProperty(kItemAutoEnableProperty, false);
    return item;
}

} // namespace

QAction* gamesMenuItem(const QMenu* menu, qint64 index)
{
    if (!menu)
        return nullptr;
    const QList<QAction*> items = menu->actions();
    // The search goes by name and index property, not by position, so other entries in the same
    // menu do not shift the result.
    const auto found = std::find_if(items.begin(), items.end(),
                                    [index](const QAction* item) { return isFamilyItem(item, index); });
    return found == items.end() ? nullptr : *found;
}

QList<QAction*> gamesMenuItems(LibraryHost& host)
{
    QList<QAction*> items;
    const qint64 count = host.NbJeux() + host.NbSepGrp();
    for (qint64 i = 0; i < count; ++i) {
        if (QAction* item = gamesMenuItem(host.gamesMenu(), i))
            items.append(item);
    }
    return items;
}

QString currentGameItemName(LibraryHost& host)
{
    const QString& reference = host.PathJeuCourant();
    if (!reference.startsWith(QLatin1String("file:///")))
        return common::RetNomJeuSon(reference, false);
    const QString folder = common::outsideReferenceFolder(reference);
    const QString name = common::verifiedGameName(reference, folder);
    if (name.isEmpty())
        return {};
    // An empty result must be refused before the comparison, or two folders that both came out
    // empty would count as equal.
    const QString games = common::canonicalFolder(host.DossierJeux().absoluteFilePath());
    if (games.isEmpty() || common::canonicalFolder(QFileInfo(folder).absolutePath()) != games)
        return {};
    return name;
}

GamesListing listGamesFolder(const QString& dossierJeux, const QString& nomJeuDef)
{
    GamesListing listing;
    // What a killed write of ours left is undone first, so that a card game
    // that a killed import moved aside is listed again under its name.
    common::cleanLeftovers(dossierJeux, common::CleanScope::GamesFolder);
    // Hidden and system entries are asked for as well, because isListedFolder does the filtering
    // by the program's own rule. Order is of no use here: the three lists are sorted at the end.
    const QFileInfoList entries = QDir(dossierJeux).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // A name that cannot be written as a reference could not be loaded
        // again at the next start.
        if (!common::isStorableInReference(name) || !isListedFolder(entry))
            continue;
        // Reached only by an entry that passed both tests above, so a default game that is present
        // but hidden counts as missing.
        if (name == nomJeuDef)
            listing.defaultFound = true;
        const QString collection = common::RetNomGrp(name);
        if (collection.isEmpty()) {
            listing.sansGroupe.append(name);
        } else {
            listing.avecGroupe.append(name);
            if (!listing.groupes.contains(collection))
                listing.groupes.append(collection);
        }
    }
    sortNames(listing.sansGroupe);
    sortNames(listing.avecGroupe);
    sortNames(listing.groupes);
    return listing;
}

bool ChargerMenuJeu(LibraryHost& host, bool offerDialog)
{
    // Counters that are not 0 are reported, but the build goes on and numbers its items from their
    // sum.
    if (host.NbJeux() != 0 || host.NbSepGrp() != 0) {
        internalError(QStringLiteral("ChargerMenuJeu, NbJeux = %1 and NbSepGrp = %2 should be 0!")
                          .arg(host.NbJeux())
                          .arg(host.NbSepGrp()));
    }
    const QFileInfo dossierJeux = host.DossierJeux();
    if (!Fncts::PasNil_Existe_Alias(dossierJeux, true)) {
        // A folder that was not set at all fails without a message; one that is set but missing
        // goes through failBuild.
        if (Fncts::IsNone(dossierJeux))
            return false;
        return failBuild(host, common::msgGamesFolderMissing());
    }

    // The fallback below serves a game named in the games folder's own form
    // only: a game handed over by its URL stays current even when hidden.
    const QString current = common::RetNomJeuSon(host.PathJeuCourant(), false);
    const QString marked = currentGameItemName(host);
    const GamesListing listing = listGamesFolder(dossierJeux.absoluteFilePath(), host.NomJeuDef());
    host.DrapGrps() = !listing.avecGroupe.isEmpty();
    if (!listing.defaultFound)
        return failBuild(host, common::msgDefaultGameMissing(host.NomJeuDef()));

    // The dialog must come before TabGrpJeux is read below, since it leaves the user's choice
    // there.
    if (offerDialog && host.DrapGrps())
        host.showWinGroup(listing.groupes);

    bool currentFound = false;
    const auto addGame = [&](const QString& name) {
        // Taken before nextItem and the increment, while the sum still tells whether this game
        // goes into item 0.
        const bool atZero = host.NbJeux() + host.NbSepGrp() == 0;
        QAction* item = nextItem(host, Fncts::MenuLabEt(name, true));
        if (!item)
            return;
        if (atZero && item->property(kItemAutoEnableProperty).toBool())
            internalError(QStringLiteral("ChargerMenuJeu, FichSmJeu(0).AutoEnable should be False!"));
        item->setSeparator(false);
        item->setCheckable(true);
        const bool isCurrent = !marked.isEmpty() && name == marked;
        item->setChecked(isCurrent);
        currentFound = currentFound || isCurrent;
        ++host.NbJeux();
    };

    for (const QString& name : listing.sansGroupe)
        addGame(name);

    const QStringList& shown = host.TabGrpJeux();
    // A first entry "#" stands for all collections, whatever else the list holds.
    const bool all = !shown.isEmpty() && shown.first() == u"#";
    QString lastShown;
    for (const QString& name : listing.avecGroupe) {
        const QString collection = common::RetNomGrp(name);
        if (!all && !shown.contains(collection))
            continue;
        // A separator precedes a game when the collection changes, but not at index 0. Two games
        // without a collection take 0 and 1; the first game of a shown collection then puts a
        // separator at 2 and itself at 3, leaving NbJeux at 3 and NbSepGrp at 1.
        if (host.NbJeux() + host.NbSepGrp() != 0 && collection != lastShown) {
            if (QAction* separator = nextItem(host, QStringLiteral("-"))) {
                separator->setCheckable(false);
                separator->setSeparator(true);
            }
            ++host.NbSepGrp();
            lastShown = collection;
        }
        addGame(name);
    }

    // The current game is gone or hidden: the first item becomes current.
    if (!current.isEmpty() && !currentFound) {
        if (QAction* first = gamesMenuItem(host.gamesMenu(), 0)) {
            first->setChecked(true);
            // The caption was made with MenuLabEt(name, true); the call with false goes the other
            // way to get the folder name. The reference and the folder are then set together so
            // that both name the same game.
            const QString name = Fncts::MenuLabEt(first->text(), false);
            host.PathJeuCourant() = common::insideReference(QLatin1String(kNomDossierJeux), name);
            host.DossJeuCourant() = QFileInfo(common::EntryFolder(dossierJeux.absoluteFilePath()).filePath(name));
        }
    }
    return true;
}

bool ChoixGroupes(LibraryHost& host)
{
    QMenu* menu = host.gamesMenu();
    // Item 0 is spared because nextItem relabels it instead of creating it. The loop needs the old
    // counters, so they are reset only afterwards.
    for (qint64 i = qint64(host.NbJeux()) + host.NbSepGrp() - 1; i >= 1; --i) {
        if (QAction* item = gamesMenuItem(menu, i)) {
            menu->removeAction(item);
            // The menu owns its items; this one is gone for good.
            std::unique_ptr<QAction> removed(item);
        }
    }
    host.NbJeux() = 0;
    host.NbSepGrp() = 0;
    if (QAction* first = gamesMenuItem(menu, 0)) {
        first->setText(Fncts::MenuLabEt(Localisation::Txt_Attente(), true));
        first->setChecked(false);
    }
    if (!ChargerMenuJeu(host, true))
        return false;
    // The items built above have their auto-enable property off, so their enabled state is set
    // here by hand.
    const bool enabled = Fncts::DrapMenu;
    for (QAction* item : gamesMenuItems(host))
        item->setEnabled(enabled);
    return true;
}

} // namespace brindlex
