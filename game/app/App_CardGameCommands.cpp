// The card-game commands of the File menu and the reading of the editor's
// hand-over. The card-game library completes the commands.

#include "App.h"

#include "app/MenuItems.h"

#include "Fncts/Placement.h"
#include "GameRef.h"
#include "platform/DialogService.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

namespace brindlex {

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
    const common::HandOver handOver = common::parseHandOver(QGuiApplication::clipboard()->text());
    if (handOver.status == common::HandOverStatus::Accepted) {
        PathJeuCourant = handOver.reference;
        resolve = true;
    }
    // A hand-over is read once, taken or refused.
    if (handOver.status != common::HandOverStatus::NotHandOver)
        Fncts::PressPapTxt(QString());

    if (PathJeuCourant.startsWith(u'\\')) {
        const QString reference = common::normaliseInsideReference(PathJeuCourant);
        const QString name = RetNomJeuSon(reference, false);
        if (resolve && !name.isEmpty() && !DossierJeux.filePath().isEmpty())
            DossJeuCourant = QFileInfo(QDir(DossierJeux.absoluteFilePath()).filePath(name));
        return name;
    }
    if (PathJeuCourant.startsWith(QStringLiteral("file:///"))) {
        const QString name = RetNomJeuSon(PathJeuCourant, true);
        if (resolve)
            DossJeuCourant = QFileInfo(common::outsideReferenceFolder(PathJeuCourant));
        return name;
    }
    return QString();
}

bool App::_FichierTeleChargerJeu_Action()
{
    if (!itemEnabled(FichierTeleChargerJeu()))
        return true;
    // Opens the download page and the games folder (card-game library).
    return true;
}

bool App::_FichierChargerAutreJeu_Action()
{
    if (!itemEnabled(FichierChargerAutreJeu()))
        return true;
    // Loads a card game from any folder (card-game library).
    return true;
}

bool App::_FichierChoixGrp_Action()
{
    if (!itemEnabled(FichierChoixGrp()))
        return true;
    // Chooses the collections of the games menu (card-game library).
    return true;
}

bool App::_FichierLanceBdxCrt_Action()
{
    if (!itemEnabled(FichierLanceBdxCrt()))
        return true;
    // Starts the editor program (card-game library).
    return true;
}

bool App::_FichierImportJeuCour_Action()
{
    if (!itemEnabled(FichierImportJeuCour()))
        return true;
    // Copies the current card game into the games folder (card-game library).
    return true;
}

bool App::_FichSmJeu_Action(qint64 index)
{
    if (!itemEnabled(FichSmJeu(index)))
        return true;
    // Loads the card game of the chosen games-menu item (card-game library).
    return true;
}

} // namespace brindlex
