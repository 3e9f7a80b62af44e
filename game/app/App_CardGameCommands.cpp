// The card-game commands of the File menu and the reading of the editor's
// hand-over, carried out by the card-game library.

#include "App.h"

#include "app/GamesLibrary.h"
#include "app/MenuItems.h"

#include "GameRef.h"
#include "platform/DialogService.h"

namespace brindlex {

// An internal error found by the library function is shown in a message box, but it does not stop
// the call: the name that came back is still returned.
QString App::RetNomJeuSon(const QString& reference, bool allowOutside)
{
    QString internalError;
    const QString name = common::RetNomJeuSon(reference, allowOutside, &internalError);
    if (!internalError.isEmpty())
        platform::dialogs().plainMessage(internalError, nullptr);
    return name;
}

QString App::LirePathBdxCreator(bool resolve)
{
    return brindlex::LirePathBdxCreator(Library(), resolve);
}

bool App::_FichierTeleChargerJeu_Action()
{
    // True here means the command was handled, not that it ran. A missing item counts as disabled,
    // and DispatchMenuItem does not look at the result.
    if (!itemEnabled(FichierTeleChargerJeu()))
        return true;
    TelechargerJeux(Library());
    return true;
}

bool App::_FichierChargerAutreJeu_Action()
{
    if (!itemEnabled(FichierChargerAutreJeu()))
        return true;
    ChargerAutreJeu(Library());
    return true;
}

bool App::_FichierChoixGrp_Action()
{
    if (!itemEnabled(FichierChoixGrp()))
        return true;
    ChoisirCollectionsOuSupport(Library());
    return true;
}

bool App::_FichierLanceBdxCrt_Action()
{
    if (!itemEnabled(FichierLanceBdxCrt()))
        return true;
    LancerBdxCreator(Library());
    return true;
}

bool App::_FichierImportJeuCour_Action()
{
    if (!itemEnabled(FichierImportJeuCour()))
        return true;
    ImporterJeuCourant(Library());
    return true;
}

bool App::_FichSmJeu_Action(qint64 index)
{
    // The index comes from the chosen item's own property, read by DispatchMenuItem. It is used to
    // find the item again for the enabled test, then goes unchanged to the library.
    if (!itemEnabled(FichSmJeu(index)))
        return true;
    ChargerJeuDuMenu(Library(), index);
    return true;
}

} // namespace brindlex
