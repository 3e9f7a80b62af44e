#pragma once

// The card-game commands of the File menu: loading a game of the games menu
// or of any folder, the load dialog, the support folder, the editor's
// hand-over and starting the editor, importing the current game and the
// download page. Each takes the host of the games menu (GamesMenu.h); the
// application object's handlers test their item first, then call these.

#include "app/GamesMenu.h"

#include "FolderOps.h"

#include <QString>
#include <QUrl>

namespace brindlex {

// App._FichSmJeu_Action once its item is enabled: asks, then loads the game
// of item index; a missing folder is told and the marks come back.
void ChargerJeuDuMenu(LibraryHost& host, qint64 index);

// App._FichierChargerAutreJeu_Action once its item is enabled: a folder
// dialog, the question, then the chosen folder is loaded.
void ChargerAutreJeu(LibraryHost& host);

// App.FichChoixGrp: rebuilds the games menu with the collections dialog,
// then the load dialog; ends the program when the menu cannot be built.
void FichChoixGrp(LibraryHost& host);

// App._FichierChoixGrp_Action once its item is enabled: the collections
// (no Alt), another support folder (Alt) or the default one (Alt+Shift).
void ChoisirCollectionsOuSupport(LibraryHost& host);

// A folder the user may choose as support folder: it holds "DurazEdezi"
// and "Sons", or no visible item at all.
bool isAcceptedSupportFolder(const QString& folder);
// A support folder the game can run from: an existing folder whose
// "DurazEdezi" is an existing folder. The start-up passes over a recorded
// folder that is not (an accepted empty one) for the rest of its rules.
bool isUsableSupportFolder(const QString& folder);

// App.LirePathBdxCreator: takes a hand-over of the editor from the clipboard
// (and clears a refused one), normalises a "\" reference in place, and with
// resolve (or after a hand-over) sets DossJeuCourant. The current game's name.
QString LirePathBdxCreator(LibraryHost& host, bool resolve);

// The editor program the game can start: the recorded one when it is an
// executable regular file, else "BdxCreator" beside the game, else on the
// search path; empty when none is.
QString findEditorProgram(const QString& recorded, const QString& programFolder);

// App._FichierLanceBdxCrt_Action once its item is enabled.
void LancerBdxCreator(LibraryHost& host);

// App._FichierImportJeuCour_Action once its item is enabled. What a killed
// copy left in "DurazEdezi" is undone before the name is looked at. The copy
// goes to a hidden name inside "DurazEdezi" and takes the game's name only
// when complete, so a failed copy leaves any game of that name as it was.
void ImporterJeuCourant(LibraryHost& host);
void ImporterJeuCourant(LibraryHost& host, const common::CopyFile& copyFile, const common::FolderSwapOps& ops = {});

// App._FichierTeleChargerJeu_Action once its item is enabled: the
// instructions, then the download page and "DurazEdezi" in the file manager.
void TelechargerJeux(LibraryHost& host);

// The card-games download page and the editor's page.
QUrl downloadPageUrl();
QUrl editorPageUrl();

} // namespace brindlex
