/*
 * Gives the rest of the editor its menu items by name. Every accessor passes its own name to
 * lookUp, which checks the thread, then searches the current bar. No pointer is kept here, so a
 * caller gets nullptr rather than a stale item when the bar is gone.
 */
#include "MenuItems.h"

#include "app/MenuBar1.h"

#include "ui/MenuKit.h"

#include <QAction>
#include <QCoreApplication>
#include <QThread>

namespace bdxcreator {

namespace {

// Menus are widgets: they are searched on the main thread only.
QAction* lookUp(const char* name)
{
    auto* application = QCoreApplication::instance();
    // The null test has to come first, since application->thread() needs an object.
    if (!application || QThread::currentThread() != application->thread())
        return nullptr;
    return common::findMenuItem(menuBar1(), QString::fromLatin1(name));
}

} // namespace

// The string must match the item's name in the MenuBar1 tables; a mismatch still compiles, but the
// item is then not found.
QAction* FichierOuvrFich() { return lookUp("FichierOuvrFich"); }
QAction* FichierSauvFich() { return lookUp("FichierSauvFich"); }
QAction* FichierNouvJeuC() { return lookUp("FichierNouvJeuC"); }
QAction* FichierDupliqJeuC() { return lookUp("FichierDupliqJeuC"); }
QAction* FichierRenomJeuC() { return lookUp("FichierRenomJeuC"); }
QAction* FichierSuppJeuC() { return lookUp("FichierSuppJeuC"); }
QAction* FichierImpFichText() { return lookUp("FichierImpFichText"); }
QAction* FichierImpDossJeu() { return lookUp("FichierImpDossJeu"); }
QAction* FichierExpDossJeu() { return lookUp("FichierExpDossJeu"); }
QAction* FichierReFormatCtext() { return lookUp("FichierReFormatCtext"); }
QAction* FichierRefaireMenuJ() { return lookUp("FichierRefaireMenuJ"); }
QAction* FichierLanceBdxJeu() { return lookUp("FichierLanceBdxJeu"); }
QAction* AppleApropos() { return lookUp("AppleApropos"); }
QAction* AppleVMaJ() { return lookUp("AppleVMaJ"); }
QAction* ApplePrefs() { return lookUp("ApplePrefs"); }
QAction* AideAide() { return lookUp("AideAide"); }

} // namespace bdxcreator
