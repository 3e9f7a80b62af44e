/*
 * Finds menu items by name for the rest of the program. Each accessor passes its literal, and for
 * a numbered family an index, to lookUp, which searches the current bar at every call. The
 * literals must match the names in the tables of MenuBar.cpp; a mismatch shows up only as a null
 * result at run time.
 */
#include "MenuItems.h"

#include "app/MenuBar.h"

#include <QCoreApplication>
#include <QThread>

#include <optional>

namespace brindlex {

namespace {

// Menus are widgets: they are searched on the main thread only.
QAction* lookUp(const char* name, std::optional<qint64> index = {})
{
    // The null test has to come first, since the thread comparison reads the application object,
    // which does not exist before start or after shutdown.
    auto* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return nullptr;
    return findMenuItem(menu1(), QString::fromLatin1(name), index);
}

} // namespace

QAction* FichierNouvellePartie() { return lookUp("FichierNouvellePartie"); }
QAction* FichierChargerJeu() { return lookUp("FichierChargerJeu"); }
// Indexes count separators as well as games, so an index from 1 up may give a separator.
QAction* FichSmJeu(qint64 index) { return lookUp("FichSmJeu", index); }
QAction* FichierChargerAutreJeu() { return lookUp("FichierChargerAutreJeu"); }
QAction* FichierChoixGrp() { return lookUp("FichierChoixGrp"); }
QAction* FichierTeleChargerJeu() { return lookUp("FichierTeleChargerJeu"); }
QAction* FichierImportJeuCour() { return lookUp("FichierImportJeuCour"); }
QAction* FichierLanceBdxCrt() { return lookUp("FichierLanceBdxCrt"); }
QAction* AppleAPropos() { return lookUp("AppleAPropos"); }
QAction* AppleAPropJeu() { return lookUp("AppleAPropJeu"); }
QAction* AppleVMaJ() { return lookUp("AppleVMaJ"); }
QAction* ApplePrefs() { return lookUp("ApplePrefs"); }
QAction* OptionsPause() { return lookUp("OptionsPause"); }
QAction* OptionsVoirTouches() { return lookUp("OptionsVoirTouches"); }
QAction* OptionsAnimations() { return lookUp("OptionsAnimations"); }
QAction* OptionsSon() { return lookUp("OptionsSon"); }
QAction* OptionsNbCartes() { return lookUp("OptionsNbCartes"); }
QAction* OptSmNbC(qint64 index) { return lookUp("OptSmNbC", index); }
QAction* FenetreControle() { return lookUp("FenetreControle"); }
QAction* FenetreScores() { return lookUp("FenetreScores"); }
QAction* AideAide() { return lookUp("AideAide"); }
QAction* AidePerso() { return lookUp("AidePerso"); }
QAction* AideVerrPref() { return lookUp("AideVerrPref"); }

} // namespace brindlex
