#pragma once

class QAction;

// Accessors of the command items of the editor's menu bar, named after the
// item. Each looks its item up anew in the installed bar and returns nullptr
// when there is no such item, no bar, or when called off the main thread.
namespace bdxcreator {

QAction* FichierOuvrFich();
QAction* FichierSauvFich();
QAction* FichierNouvJeuC();
QAction* FichierDupliqJeuC();
QAction* FichierRenomJeuC();
QAction* FichierSuppJeuC();
QAction* FichierImpFichText();
QAction* FichierImpDossJeu();
QAction* FichierExpDossJeu();
QAction* FichierReFormatCtext();
QAction* FichierRefaireMenuJ();
QAction* FichierLanceBdxJeu();
QAction* AppleApropos();
QAction* AppleVMaJ();
QAction* ApplePrefs();
QAction* AideAide();

} // namespace bdxcreator
