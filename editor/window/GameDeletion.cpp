#include "window/GameDeletion.h"

#include "ProtectedGames.h"
#include "app/EditorTexts.h"

#include "CardGameFormat.h"
#include "FileDescriptor.h"
#include "FolderOps.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Paths.h"
#include "Fncts/RemovalCheck.h"
#include "MessageTexts.h"
#include "SaveFile.h"

#include <sys/stat.h>


namespace bdxcreator {

namespace {

void reportFailure(QWidget* parent)
{
    Fncts::BeepNbT(1);
    Fncts::MyDialogBox(Localisation::Txt_ErrOpeSurDossJeu(), QString(), Localisation::Btn_Ok(), QString(), QString(), 1,
                       parent);
}

} // namespace

bool refuseProtectedGame(const QString& nomJeuCour, bool forDeletion, QWidget* parent)
{
    if (!(forDeletion ? common::isUndeletableGame(nomJeuCour) : common::isReadOnlyGame(nomJeuCour)))
        return false;
    Fncts::BeepNbT(1);
    Fncts::MyDialogBox(common::fillMarks(Localisation::Txt_PasJeuDefaut(), {nomJeuCour}), QString(),
                       Localisation::Btn_Ok(), QString(), QString(), 1, parent);
    return true;
}

GameDeletion SupprimJeuCcour(const QString& dossJeux, const QString& nomJeuCour,
                             const std::optional<EntryIdentity>& read, int memPopJInd, const QString& rowAboveText,
                             QWidget* parent, const Fncts::DeleteEntry& deleteEntry,
                             const common::MountProbe& mountPoint)
{
    Fncts::BeepNbT(1);
    const qint16 answer = Fncts::MyDialogBox(common::fillMarks(Localisation::Txt_SurEffJeuC(), {nomJeuCour}), QString(),
                                             Localisation::Btn_NePasSupp(), Localisation::Btn_SuppJeuC(), QString(), 0,
                                             parent);
    if (answer != 2)
        return {nomJeuCour, false};
    const auto refuse = [&] {
        reportFailure(parent);
        return GameDeletion {nomJeuCour, true};
    };
    const QFileInfo games = dossJeux.isEmpty() ? QFileInfo() : QFileInfo(dossJeux);
    // A name that would leave the games folder names no game of it.
    if (!Fncts::PasNil_Existe_Alias(games, true) || nomJeuCour.isEmpty()
        || common::checkedChildPath(games.filePath(), nomJeuCour).isEmpty())
        return refuse();
    // The games folder's one look up: the game is reached through it alone.
    // The game is opened once there, the entry itself, and what it opened
    // must be the entry read: a folder found in its place, or where none was
    // read, is not removed. The check, the opening up and the removal of what
    // it holds go through that descriptor, never its name, so that another
    // folder renamed into its place meanwhile is neither looked at nor
    // changed.
    const common::FileDescriptor folder(common::openFolderPath(common::fsPath(games.absoluteFilePath())));
    const std::filesystem::path name = common::fsPath(nomJeuCour);
    const common::FileDescriptor game(folder.get() < 0 ? -1 : common::openEntryAt(folder.get(), name));
    struct stat opened {};
    if (!read || game.get() < 0 || ::fstat(game.get(), &opened) != 0 || common::identityOf(opened) != *read)
        return refuse();
    // Nothing goes unless all of it can go.
    const common::MountProbe probe = mountPoint ? mountPoint : common::MountProbe(common::isMountPoint);
    if (!Fncts::canRemoveWhole(folder.get(), game.get(), probe))
        return refuse();
    // A card game whose folders its owner may not write to (copied from a
    // read-only disk) could not be emptied.
    common::openUpFolders(game.get());
    bool removedSome = false;
    const Fncts::DeleteEntry removal = [&deleteEntry, &removedSome](int parentFolder, const std::filesystem::path& entry) {
        const bool removed = deleteEntry ? deleteEntry(parentFolder, entry) : Fncts::plainDeleteEntry(parentFolder, entry);
        removedSome = removedSome || removed;
        return removed;
    };
    // Removed only while its name is still the entry opened: one renamed
    // into its place meanwhile is left whole.
    if (!Fncts::RemoveOpenedEntryAt(folder.get(), name, game.get(), removal, probe))
        return {memPopJInd <= 0 ? QString() : rowAboveText, false};
    if (!removedSome)
        return refuse();
    reportFailure(parent);
    // The card game stays current; what is left of it is read again.
    return {QStringLiteral("\\") + nomJeuCour, false};
}

} // namespace bdxcreator
