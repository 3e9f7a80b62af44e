#include "app/GamesLibrary.h"

#include "app/FileTypes.h"
#include "app/PrefsStartup.h"
#include "board/DealPreparation.h"

#include "CardGameFormat.h"
#include "Cleaning.h"
#include "FolderEntries.h"
#include "FolderOps.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Dialogs.h"
#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "Fncts/Placement.h"
#include "Fncts/Remove.h"
#include "Fncts/Small.h"
#include "GameRef.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "ProgramFinder.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/KeyService.h"
#include "platform/Launcher.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include <array>

namespace brindlex {

namespace {


// Used both as the folder's name on disk and as the first field of an inside reference, so the two
// cannot drift apart.
QString jeuxWord()
{
    return QLatin1String(kNomDossierJeux);
}

using common::entryExists;

void markCardCount(LibraryHost& host)
{
    // Each existing item is set or cleared, so no old mark survives; a count that is not in
    // kCardCounts leaves none checked.
    for (int k = 0; k < int(kCardCounts.size()); ++k) {
        if (QAction* item = host.OptSmNbC(k))
            item->setChecked(kCardCounts[std::size_t(k)] == host.NbCartes());
    }
}

// The check mark on the item of the current game, none when it lies outside
// the games folder.
void markCurrentGame(LibraryHost& host)
{
    const QString current = currentGameItemName(host);
    for (QAction* item : gamesMenuItems(host)) {
        if (!item->isSeparator())
            item->setChecked(!current.isEmpty() && Fncts::MenuLabEt(item->text(), false) == current);
    }
}

void showFolderNotFound(const QString& name)
{
    platform::beeper().beep();
    Fncts::MyDialogBox(common::fillMarks(Localisation::Txt_DossNotFound(), {name}), QString(),
                       Localisation::Btn_Ok(), QString(), QString(), 0, nullptr);
}

// "DurazEdezi" is gone: the program cannot go on.
void quitGamesFolderMissing(LibraryHost& host)
{
    // Closing the window does not stop the calling function, so callers must return right after
    // this.
    platform::beeper().beep();
    Fncts::MyDialogBox(common::msgGamesFolderMissing(), QString(), Localisation::Btn_Quit(), QString(), QString(), 1,
                       nullptr);
    host.closeMainWindow();
}

bool gamesFolderExists(LibraryHost& host)
{
    return Fncts::PasNil_Existe_Alias(host.DossierJeux(), true);
}

using common::isProgram;

// The import's failure box; detail: nothing or the replacement's.
void importFailed(bool replacement)
{
    platform::beeper().beep();
    const QString message = replacement ? common::msgReplacementFailed() : Localisation::Txt_ErrImportJeu();
    Fncts::MyDialogBox(message, QString(), Localisation::Btn_Ok(), QString(), QString(), 1, nullptr);
}

} // namespace

// Asks first, then moves the check mark, and only then looks at the disk. A folder that turns out
// to be missing therefore needs the count and the marks put back, while the current game's fields
// have not been touched yet.
void ChargerJeuDuMenu(LibraryHost& host, qint64 index)
{
    QAction* chosen = gamesMenuItem(host.gamesMenu(), index);
    if (!chosen || !chosen->isEnabled() || chosen->isSeparator())
        return;
    // Taken before the question, so that a card count changed while it is open can be restored if
    // the folder is missing.
    const qint16 countBefore = host.NbCartes();
    const QString name = Fncts::MenuLabEt(chosen->text(), false);
    host.showWinChargJeuCarte(common::fillMarks(Localisation::Txt_VoulezVousNouvPartie(), {name}),
                              Localisation::Txt_VousPouvezEgal());
    if (!host.ReponseAlerte())
        return;
    for (QAction* item : gamesMenuItems(host)) {
        if (!item->isSeparator())
            item->setChecked(item == chosen);
    }
    if (!gamesFolderExists(host)) {
        quitGamesFolderMissing(host);
        return;
    }
    // An empty result means the name was not accepted as a child of the games folder; it is
    // treated like a missing folder.
    const QString child = common::checkedChildPath(host.DossierJeux().absoluteFilePath(), name);
    if (!child.isEmpty() && Fncts::PasNil_Existe_Alias(QFileInfo(child), true)) {
        host.DossJeuCourant() = QFileInfo(child);
        host.PathJeuCourant() = common::insideReference(jeuxWord(), name);
        host.DebChgtPlateau();
        return;
    }
    // The count has to be restored first, because markCardCount reads it back from the host.
    // markCurrentGame then finds the old game, as its folder and reference were never replaced.
    host.setNbCartes(countBefore);
    showFolderNotFound(name);
    markCardCount(host);
    markCurrentGame(host);
}

void ChargerAutreJeu(LibraryHost& host)
{
    const QFileInfo current = host.DossJeuCourant();
    QFileInfo start;
    if (!Fncts::IsNone(current)) {
        const QString parent = current.absolutePath();
        // The dialog opens on the folder that holds the current game. A root folder is its own
        // parent (for "/" both paths are "/"), so it is used itself.
        start = parent == current.absoluteFilePath() ? current : QFileInfo(parent);
    }
    const QFileInfo folder = Fncts::MyDialogFolder(start, Localisation::Txt_ChoisirUnDoss(), nullptr);
    if (Fncts::IsNone(folder))
        return;
    const QString name = folder.fileName();
    // Such a name could not be written as the current game's reference.
    const QString outside = common::outsideReference(folder.absoluteFilePath());
    // Refused before the question, so the user is not asked about a folder that could not be
    // loaded.
    if (outside.isEmpty()) {
        showFolderNotFound(name);
        return;
    }
    host.showWinChargJeuCarte(common::fillMarks(Localisation::Txt_VoulezVousNouvPartie(), {name}),
                              Localisation::Txt_VousPouvezDepl());
    if (!host.ReponseAlerte())
        return;
    if (!gamesFolderExists(host)) {
        quitGamesFolderMissing(host);
        return;
    }
    // Both sides of the comparison below go through cleanPath, so a doubled separator or a ".."
    // does not make equal paths differ.
    const QString chosenPath = QDir::cleanPath(folder.absoluteFilePath());
    const common::EntryFolder games(host.DossierJeux().absoluteFilePath());
    // Empty serves as the sign for "no menu item matches". The loop fills it when the chosen
    // folder is one of the listed games; if it is still empty afterwards, the outside reference is
    // stored.
    host.PathJeuCourant().clear();
    for (QAction* item : gamesMenuItems(host)) {
        if (item->isSeparator())
            continue;
        const QString itemName = Fncts::MenuLabEt(item->text(), false);
        const bool same = QDir::cleanPath(games.filePath(itemName)) == chosenPath;
        item->setChecked(same);
        if (same)
            host.PathJeuCourant() = common::insideReference(jeuxWord(), itemName);
    }
    // Folder and reference must both be in place before DebChgtPlateau below.
    host.DossJeuCourant() = Fncts::MemeItem(folder);
    if (host.PathJeuCourant().isEmpty())
        host.PathJeuCourant() = outside;
    host.DebChgtPlateau();
}

void FichChoixGrp(LibraryHost& host)
{
    // Nothing further can be loaded without the menu, so a false result closes the main window and
    // skips the dialog.
    if (!ChoixGroupes(host)) {
        host.closeMainWindow();
        return;
    }
    host.setRang(-30);
    host.showLoadDialog();
    // Set back to -1 whether the user accepted or not, and before the board change starts.
    host.setRang(-1);
    if (host.ReponseAlerte())
        host.DebChgtPlateau();
}

bool isAcceptedSupportFolder(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    // Only the presence of both names is tested here, not that they are folders;
    // isUsableSupportFolder is stricter and wants a folder.
    if (QFileInfo::exists(dir.filePath(jeuxWord())) && QFileInfo::exists(dir.filePath(QLatin1String(kNomDossierSons))))
        return true;
    // Hidden and system entries are listed too, so that isSkippedItemName decides what counts. An
    // empty list passes, since none_of is true for it; one entry that is not skipped refuses the
    // folder.
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::none_of(names.begin(), names.end(), [](const QString& n) { return !common::isSkippedItemName(n); });
}

bool isUsableSupportFolder(const QString& folder)
{
    // An empty path is refused at once, as QDir would take it for the current folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return QFileInfo(QDir(folder).filePath(jeuxWord())).isDir();
}

void ChoisirCollectionsOuSupport(LibraryHost& host)
{
    // Read once, so both tests see the same keys. Shift matters only together with Alt; Shift
    // alone leads to the collections.
    const Qt::KeyboardModifiers modifiers = platform::keys().modifiers();
    if (!modifiers.testFlag(Qt::AltModifier)) {
        FichChoixGrp(host);
        return;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        host.DossierBdxSupp() = QFileInfo(QDir(host.programFolder()).filePath(QLatin1String(kNomDossierSupport)));
    } else {
        const QFileInfo chosen = Fncts::MyDialogFolder(host.DossierBdxSupp(), Localisation::Txt_SelectDossBdxSupp(),
                                                       nullptr);
        if (Fncts::IsNone(chosen))
            return;
        // A refused folder costs a beep only: the recorded one stays and the program goes on.
        if (!isAcceptedSupportFolder(chosen.absoluteFilePath())) {
            platform::beeper().beep();
            return;
        }
        host.DossierBdxSupp() = Fncts::MemeItem(chosen);
    }
    // The new support folder is only recorded, nothing is reloaded. The box has a single button
    // and the window closes after it.
    Fncts::MyDialogBox(Localisation::Txt_ApplicVaQuitter(), QString(), Localisation::Btn_Quit(), QString(), QString(),
                       1, nullptr);
    host.closeMainWindow();
}

QString LirePathBdxCreator(LibraryHost& host, bool resolve)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const common::HandOver handOver = common::parseHandOver(clipboard ? clipboard->text() : QString());
    if (handOver.status == common::HandOverStatus::Accepted) {
        host.PathJeuCourant() = handOver.reference;
        // The new reference names another game, so the folder must follow even if the caller did
        // not ask; otherwise DossJeuCourant would still point to the former game.
        resolve = true;
        markCurrentGame(host);
    }
    // Taken or refused, a hand-over is read once.
    if (handOver.status != common::HandOverStatus::NotHandOver)
        Fncts::PressPapTxt(QString());

    // A reference to the host's own field, so the normalised text is written back to the
    // application.
    QString& reference = host.PathJeuCourant();
    if (reference.startsWith(u'\\')) {
        reference = common::normaliseInsideReference(reference);
        const QString name = common::RetNomJeuSon(reference, false);
        if (resolve && !name.isEmpty()) {
            // For "\DurazEdezi\Fleurs\" the final backslash is dropped, the name is "Fleurs" and
            // the child path is that folder of DossierJeux. A name that gives no child path leaves
            // DossJeuCourant as it was, yet is still returned.
            const QString child = common::checkedChildPath(host.DossierJeux().absoluteFilePath(), name);
            if (!child.isEmpty())
                host.DossJeuCourant() = QFileInfo(child);
        }
        return name;
    }
    if (reference.startsWith(QLatin1String("file:///"))) {
        const QString name = common::RetNomJeuSon(reference, true);
        // Only the part before the first tab is turned into a folder; a text without a tab is used
        // whole.
        if (resolve)
            host.DossJeuCourant() = QFileInfo(common::outsideReferenceFolder(reference.section(u'\t', 0, 0)));
        return name;
    }
    // A reference of neither form gives no name and leaves DossJeuCourant alone.
    return {};
}

QString findEditorProgram(const QString& recorded, const QString& programFolder)
{
    return common::findProgram(recorded, programFolder, QLatin1String(kNomProgrammeEditeur));
}

void LancerBdxCreator(LibraryHost& host)
{
    QString program = findEditorProgram(host.BdxCreat().filePath(), host.programFolder());
    if (program.isEmpty()) {
        const QFileInfo picked = Fncts::MyDialogLoad(QFileInfo(host.programFolder()),
                                                     Localisation::Txt_SelectApplicBdxCrt(),
                                                     FileTypes::QueApp().dialogFilter(), nullptr);
        // The pick is stored even when it fails the test below, since findEditorProgram checks the
        // stored path anew at the next call.
        host.BdxCreat() = picked;
        if (isProgram(picked.filePath()))
            program = picked.absoluteFilePath();
    } else {
        // Stores where the editor was really found, which may differ from the recorded place.
        host.BdxCreat() = QFileInfo(program);
    }
    if (!program.isEmpty()) {
        if (platform::launcher().startProgram(program, {}))
            return;
        // Could not be started: told by a beep, then the editor's page is offered.
        platform::beeper().beep();
    }
    // Reached without a program or after a failed start. The close button comes first here, so the
    // web page is answer 2, whereas in TelechargerJeux it is answer 1.
    const qint16 answer = Fncts::MyDialogBox(Localisation::Txt_PageWebBdxCrt(), QString(), Localisation::Btn_Fermer(),
                                             Localisation::Btn_SiteWeb(), QString(), 0, nullptr);
    if (answer == 2)
        platform::launcher().openUrl(editorPageUrl());
}

void ImporterJeuCourant(LibraryHost& host)
{
    ImporterJeuCourant(host, common::plainCopyFile);
}

// The copy function and the folder operations are parameters, so a caller can put others in their
// place; the short overload passes plainCopyFile and the default operations.
void ImporterJeuCourant(LibraryHost& host, const common::CopyFile& copyFile, const common::FolderSwapOps& ops)
{
    const QFileInfo games = host.DossierJeux();
    const QFileInfo source = host.DossJeuCourant();
    const QString& reference = host.PathJeuCourant();
    // Both folders must exist, the source may not be a root, which has no name to copy under, and
    // a leading backslash means that the game already belongs to the games folder.
    bool importable = Fncts::PasNil_Existe_Alias(games, true) && Fncts::PasNil_Existe_Alias(source, true)
        && source.absolutePath() != source.absoluteFilePath() && !reference.startsWith(u'\\');
    // Only a reference that passed the tests above gets this message; it is followed by the
    // general failure box below.
    if (importable && !reference.startsWith(QLatin1String("file:///"))) {
        platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors, FichierImportJeuCour\n"
                                                        "What's this path '")
                                             + reference + QStringLiteral("' ?"),
                                         nullptr);
        importable = false;
    }
    const QString name = source.fileName();
    // The nesting test compares canonical paths, and an empty one stops the import.
    const QString gamesPath = common::canonicalFolder(games.absoluteFilePath());
    const QString sourcePath = common::canonicalFolder(source.absoluteFilePath());
    // The copy may neither hold the games folder nor lie inside it.
    if (importable
        && (!common::isStorableInReference(name) || gamesPath.isEmpty() || sourcePath.isEmpty()
            || common::sameOrNested(gamesPath, sourcePath))) {
        importable = false;
    }
    if (!importable) {
        importFailed(false);
        return;
    }

    // What a killed copy left in the games folder is undone before the name
    // is looked at (off the main thread: a partial copy may be large), so that
    // a card game it had moved aside is back and asked about.
    common::runOffMainThread([&gamesPath] {
        common::cleanLeftovers(gamesPath, common::CleanScope::GamesFolder);
        return true;
    });
    const QString destination = common::checkedChildPath(gamesPath, name);
    const bool replacing = entryExists(destination);
    if (replacing) {
        platform::beeper().beep();
        const qint16 answer = Fncts::MyDialogBox(common::fillMarks(Localisation::Txt_JeuExistRempl(), {name}), QString(),
                                                 Localisation::Btn_Remplacer(), Localisation::Btn_NePasRempl(),
                                                 QString(), 0, nullptr);
        // Whatever is not the first button leaves the existing game alone, and nothing has been
        // copied yet.
        if (answer != 1)
            return;
    }

    // The copy is built under a hidden name, then swapped in.
    common::SwapResult result = common::SwapResult::CopyFailed;
    common::runOffMainThread([&] {
        result = common::copyThenSwap(sourcePath, gamesPath, name, copyFile, true, common::listFolderEntries, ops);
        return true;
    });
    if (result != common::SwapResult::Done) {
        // Chooses the message. A failed swap counts as a failed replacement only if a game of that
        // name was there: SwapFailed with replacing false gives the general text, and so does
        // CopyFailed in either case.
        importFailed(result == common::SwapResult::CannotMoveAside || result == common::SwapResult::OldKept
                     || (result == common::SwapResult::SwapFailed && replacing));
        return;
    }

    // Built from the games folder as the host spells it, not from its canonical path, so later
    // comparisons with DossierJeux see the same beginning.
    host.DossJeuCourant() = QFileInfo(common::checkedChildPath(games.absoluteFilePath(), name));
    // The reference now starts with a backslash, so a second import of this game would be refused
    // by the first test.
    host.PathJeuCourant() = common::insideReference(jeuxWord(), name);
    // Comes last, so that the menu rebuild and the load dialog find the imported game already
    // current.
    FichChoixGrp(host);
}

void TelechargerJeux(LibraryHost& host)
{
    if (!gamesFolderExists(host)) {
        quitGamesFolderMissing(host);
        return;
    }
    const qint16 answer = Fncts::MyDialogBox(Localisation::Txt_JeuxTelecharges(), QString(), Localisation::Btn_SiteWeb(),
                                             Localisation::Btn_Fermer(), QString(), 0, nullptr);
    if (answer != 1)
        return;
    // The page and the games folder are opened together, so a downloaded game can be moved
    // straight into place.
    platform::launcher().openUrl(downloadPageUrl());
    platform::launcher().openFolder(host.DossierJeux().absoluteFilePath());
}

QUrl downloadPageUrl()
{
    // The leading slash replaces the whole path of the base: /a/b.txt becomes /jeux/. The site
    // root therefore counts, not the folder of the version file.
    return QUrl(QStringLiteral(BDX_UPDATE_URL)).resolved(QUrl(QStringLiteral("/jeux/")));
}

QUrl editorPageUrl()
{
    // Resolved from the site root in the same way as the download page.
    return QUrl(QStringLiteral(BDX_UPDATE_URL)).resolved(QUrl(QStringLiteral("/bdxcreator/")));
}

} // namespace brindlex
