#include "app/GameFolderCommands.h"

#include "app/EditorTexts.h"
#include "window/GameDeletion.h"

#include "CardGameFormat.h"
#include "Cleaning.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Dialogs.h"
#include "Fncts/Paths.h"
#include "GameRef.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "platform/BeepService.h"

#include <QDir>

#include <optional>

namespace bdxcreator {

namespace {

bool rootUsable(const GameFolderHost& host)
{
    return Fncts::PasNil_Existe_Alias(host.DossJeux(), true);
}

// Rebuilds the games pop-up when the command changed the current game.
void closing(GameFolderHost& host, const QString& before)
{
    if (host.NomJeuCour() != before)
        host.FairePopJeux(rootUsable(host));
}

// Answer 1 replaces; Escape and the close box answer 0.
bool replaceConfirmed(GameFolderHost& host, const QString& name)
{
    platform::beeper().beep();
    return Fncts::MyDialogBox(common::fillMarks(Localisation::Txt_JeuExistRempl(), {name}), QString(),
                              Localisation::Btn_Remplacer(), Localisation::Btn_NePasRempl(), QString(), 0,
                              host.dialogParent())
        == 1;
}

void folderError(GameFolderHost& host, const QString& reasonText)
{
    platform::beeper().beep();
    Fncts::MyDialogBox(Localisation::Txt_ErrOpeSurDossJeu() + reasonText, QString(), Localisation::Btn_Ok(), QString(),
                       QString(), 1, host.dialogParent());
}

QString replacementReason()
{
    return QStringLiteral("\n \n") + Localisation::Txt_Rempl_Imposs();
}

// True when replacing the entry name of the canonical folder parent could
// remove the folder source or the games root: the entry (or the folder it
// leads to) is one of them or holds one. Such an export or import is refused
// before the replacement question, so that the source is never removed.
bool replacementHoldsSource(const QString& parent, const QString& name, const QString& source, const QString& root)
{
    const QString entry = common::EntryFolder(parent).filePath(name);
    const auto holds = [&source, &root](const QString& outer) {
        const QString inside = outer.endsWith(u'/') ? outer : outer + u'/';
        return !outer.isEmpty()
            && (source == outer || root == outer || source.startsWith(inside) || root.startsWith(inside));
    };
    return holds(entry) || holds(common::canonicalFolder(entry));
}

// Undoes what a killed copy left in target before anything there is looked
// at: a card game that it moved aside is back under its name, and is asked
// about as any other. Off the main thread: a partial copy may be large.
void cleanTarget(GameFolderHost& host, const QString& target)
{
    host.runFolderWork([&target] {
        common::cleanLeftovers(target, common::CleanScope::GamesFolder);
        return true;
    });
}

// Outcome of the export's or import's copy block.
struct Copied
{
    bool ok = false;
    QString why;
    // The entry of that name may have changed: what was left of an old one
    // after a failed removal went back under it, or it is still aside.
    bool entryChanged = false;
};

// The question when target holds an entry of that name, then the copy under
// a hidden name and the swap. Nothing when the user keeps the old entry.
std::optional<Copied> copyInto(GameFolderHost& host, const QString& source, const QString& target,
                               const QString& name)
{
    // The entry that copyThenSwap replaces: a name that begins with ":" too.
    const QString entry = common::EntryFolder(target).filePath(name);
    if (common::entryExists(entry) && !replaceConfirmed(host, name))
        return std::nullopt;
    common::SwapResult result = common::SwapResult::CopyFailed;
    const common::CopyFile copyFile = host.copyFile();
    const common::ListFolder listFolder = host.listFolder();
    const common::FolderSwapOps ops = host.swapOps();
    host.runFolderWork([&] {
        result = common::copyThenSwap(source, target, name, copyFile, true, listFolder, ops);
        return true;
    });
    Copied copied;
    copied.ok = result == common::SwapResult::Done && common::entryExists(entry);
    // The old entry kept whole, or not wholly removed after the swap.
    if (result == common::SwapResult::CannotMoveAside || result == common::SwapResult::OldKept)
        copied.why = replacementReason();
    copied.entryChanged = result == common::SwapResult::OldKept || result == common::SwapResult::SwapFailed;
    return copied;
}

} // namespace

void NouvJeuC(GameFolderHost& host)
{
    if (!host.VrifCartesSauvees())
        return;
    const QString before = host.NomJeuCour();
    host.showNamingDialog(QStringLiteral("+\t") + Localisation::Txt_MonNouvJeu());
    closing(host, before);
}

void DupliqJeuC(GameFolderHost& host)
{
    if (!host.VrifCartesSauvees())
        return;
    const QString before = host.NomJeuCour();
    host.showNamingDialog(QStringLiteral("d\t") + before + Localisation::Txt_Bis());
    closing(host, before);
}

void RenomJeuC(GameFolderHost& host)
{
    if (!host.VrifCartesSauvees())
        return;
    const QString before = host.NomJeuCour();
    if (!refuseProtectedGame(before, false, host.dialogParent()))
        host.showNamingDialog(QStringLiteral("r\t") + before);
    closing(host, before);
}

void SuppJeuC(GameFolderHost& host)
{
    if (!host.VrifCartesSauvees())
        return;
    const QString before = host.NomJeuCour();
    if (!refuseProtectedGame(before, true, host.dialogParent()))
        host.SupprimJeuCcour();
    closing(host, before);
}

void RefaireMenuJ(GameFolderHost& host)
{
    if (!host.VrifCartesSauvees())
        return;
    host.FairePopJeux(rootUsable(host));
}

void ExpDossJeu(GameFolderHost& host)
{
    if (!host.VrifCartesSauvees())
        return;
    const QFileInfo destination = Fncts::MyDialogFolder(host.DossImpExp(), Localisation::Txt_SelectDestDoss(),
                                                        host.dialogParent());
    if (Fncts::IsNone(destination))
        return;
    const QString name = host.NomJeuCour();
    bool ok = rootUsable(host) && !name.isEmpty();
    QString source;
    QString target;
    if (ok) {
        const QString root = common::canonicalFolder(host.DossJeux().absoluteFilePath());
        source = common::canonicalFolder(common::checkedChildPath(host.DossJeux().absoluteFilePath(), name));
        target = common::canonicalFolder(destination.absoluteFilePath());
        // Into the game itself, inside it, or into the games root; nor over
        // an entry that is or holds the game or the games root.
        ok = !root.isEmpty() && !source.isEmpty() && !target.isEmpty() && target != root
            && !(target == source || target.startsWith(source + u'/'));
        if (ok) {
            cleanTarget(host, target);
            ok = !replacementHoldsSource(target, name, source, root);
        }
    }
    if (ok) {
        const std::optional<Copied> copied = copyInto(host, source, target, name);
        if (!copied)
            return;
        if (copied->ok) {
            host.setDossImpExp(Fncts::MemeItem(destination));
            return;
        }
        folderError(host, copied->why);
        return;
    }
    folderError(host, QString());
}

void ImpDossJeu(GameFolderHost& host)
{
    if (!host.VrifCartesSauvees())
        return;
    const QFileInfo chosen = Fncts::MyDialogFolder(host.DossImpExp(), Localisation::Txt_SelectDossJeu(), host.dialogParent());
    if (Fncts::IsNone(chosen))
        return;
    const QString name = QFileInfo(QDir::cleanPath(chosen.absoluteFilePath())).fileName();
    bool ok = rootUsable(host);
    QString source;
    QString root;
    if (ok) {
        root = common::canonicalFolder(host.DossJeux().absoluteFilePath());
        // A link gives its target's content.
        source = common::canonicalFolder(chosen.absoluteFilePath());
        // The name becomes a game's: listed, and storable in the game's references.
        ok = !root.isEmpty() && !source.isEmpty() && common::isStorableInReference(name)
            && !common::isHiddenName(name) && !common::sameOrNested(root, source);
        if (ok) {
            cleanTarget(host, root);
            ok = !replacementHoldsSource(root, name, source, root);
        }
    }
    if (ok) {
        const std::optional<Copied> copied = copyInto(host, source, root, name);
        if (!copied)
            return;
        if (copied->ok) {
            host.setDossImpExp(QFileInfo(QFileInfo(QDir::cleanPath(chosen.absoluteFilePath())).absolutePath()));
            // The reload marker: the pop-up loads the game even when its name
            // is the one already shown.
            host.setNomJeuCour(QStringLiteral("\\") + name);
            host.FairePopJeux(true);
            return;
        }
        folderError(host, copied->why);
        // A failed replacement of the card game shown may have changed its
        // folder: it is read again, so that the window shows what it holds.
        if (copied->entryChanged && name == host.NomJeuCour()) {
            host.setNomJeuCour(QStringLiteral("\\") + name);
            host.FairePopJeux(true);
        }
        return;
    }
    folderError(host, QString());
}

} // namespace bdxcreator
