#pragma once

// The File-menu commands on whole card games: new, duplicate, rename,
// delete, rebuild of the games pop-up, and the export and import of a
// card-game folder. Each runs once its menu item has been found enabled;
// what it needs of the application object and the main window comes through
// GameFolderHost, so that tests drive it without either.

#include "FolderOps.h"

#include <QFileInfo>
#include <QString>

#include <functional>

class QWidget;

namespace bdxcreator {

class GameFolderHost
{
public:
    virtual ~GameFolderHost() = default;

    // Parent of the messages and folder dialogs.
    virtual QWidget* dialogParent() = 0;
    // App.DossJeux, App.DossImpExp.
    virtual QFileInfo DossJeux() const = 0;
    virtual QFileInfo DossImpExp() const = 0;
    virtual void setDossImpExp(const QFileInfo& folder) = 0;
    // App.ThrPt1, the request slot that the naming dialog reads.
    virtual QString ThrPt1() const = 0;
    virtual void setThrPt1(const QString& request) = 0;
    // WinMain.NomJeuCour.
    virtual QString NomJeuCour() const = 0;
    virtual void setNomJeuCour(const QString& name) = 0;
    // False when the user goes back to unsaved cards.
    virtual bool VrifCartesSauvees() = 0;
    // Rebuilds the games pop-up (which loads the current game).
    virtual void FairePopJeux(bool rootUsable) = 0;
    // Asks, then deletes the current game; reports its own failures.
    virtual void SupprimJeuCcour() = 0;
    // Writes request into App.ThrPt1 and shows WinNomDossJeu modally;
    // returns once it has closed.
    virtual void showNamingDialog(const QString& request) = 0;
    // Runs a whole-folder copy: off the main thread, the menus held.
    virtual bool runFolderWork(const std::function<bool()>& work) { return common::runOffMainThread(work); }
    // The copy of one file (tests make it fail).
    virtual common::CopyFile copyFile() const { return common::plainCopyFile; }
    // The listing of one folder of the copy (tests make it fail).
    virtual common::ListFolder listFolder() const { return common::listFolderEntries; }
    // The steps of the copy's swap (tests make the old entry's removal fail).
    virtual common::FolderSwapOps swapOps() const { return {}; }
};

void NouvJeuC(GameFolderHost& host);
void DupliqJeuC(GameFolderHost& host);
void RenomJeuC(GameFolderHost& host);
void SuppJeuC(GameFolderHost& host);
void RefaireMenuJ(GameFolderHost& host);
void ExpDossJeu(GameFolderHost& host);
void ImpDossJeu(GameFolderHost& host);

} // namespace bdxcreator
