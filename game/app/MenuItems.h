#pragma once

#include <QtGlobal>

class QAction;

// Accessors of the items of the game's menu bar, one per command item and
// submenu parent, named after the item. Each looks its item up anew in the
// installed bar (nothing is cached) and returns nullptr when the bar holds no
// such item, when there is no bar, or when called off the main thread; every
// caller checks the result.
namespace brindlex {

QAction* FichierNouvellePartie();
QAction* FichierChargerJeu();
QAction* FichSmJeu(qint64 index);
QAction* FichierChargerAutreJeu();
QAction* FichierChoixGrp();
QAction* FichierTeleChargerJeu();
QAction* FichierImportJeuCour();
QAction* FichierLanceBdxCrt();
QAction* AppleAPropos();
QAction* AppleAPropJeu();
QAction* AppleVMaJ();
QAction* ApplePrefs();
QAction* OptionsPause();
QAction* OptionsVoirTouches();
QAction* OptionsAnimations();
QAction* OptionsSon();
QAction* OptionsNbCartes();
QAction* OptSmNbC(qint64 index);
QAction* FenetreControle();
QAction* FenetreScores();
QAction* AideAide();
QAction* AidePerso();
QAction* AideVerrPref();

} // namespace brindlex
