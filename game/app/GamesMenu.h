#pragma once

// The games submenu of the File menu: one item per card-game folder of
// "DurazEdezi", the games that belong to no collection first, then each
// collection shown, set off by a separator; the current game's item carries
// the check mark. The commands that load, import or choose card games
// (GamesLibrary.h) reach the program's state through the same host.

#include "CardGameFormat.h"

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QWidget;

namespace brindlex {

// Name of the games submenu's item family.
inline constexpr char kFamilleJeux[] = "FichSmJeu";

// What the games menu and the card-game commands read and change of the
// program: the application object's state (in place), the main window and
// the dialogs they show. The program's implementation forwards to App,
// WinMain and the dialogs; tests give their own. Main thread only.
class LibraryHost
{
public:
    virtual ~LibraryHost() = default;

    // The application object's state.
    virtual QFileInfo& DossierJeux() = 0;
    virtual QFileInfo& DossJeuCourant() = 0;
    virtual QString& PathJeuCourant() = 0;
    virtual QString NomJeuDef() const = 0;
    virtual qint16& NbJeux() = 0;
    virtual qint16& NbSepGrp() = 0;
    virtual bool& DrapGrps() = 0;
    virtual QStringList& TabGrpJeux() = 0;
    virtual QFileInfo& DossierBdxSupp() = 0;
    virtual QFileInfo& BdxCreat() = 0;
    // The answer of the last confirmation dialog: True = deal.
    virtual bool ReponseAlerte() const = 0;
    // The folder that holds the program.
    virtual QString programFolder() const = 0;

    // The menu of FichierChargerJeu, which holds item 0 of the family.
    virtual QMenu* gamesMenu() = 0;
    // The Options items for 12, 16, 24 and 32 cards (k = 0 to 3), or null.
    virtual QAction* OptSmNbC(int k) = 0;

    // The main window's state and calls.
    virtual qint16 NbCartes() const = 0;
    virtual void setNbCartes(qint16 nbCartes) = 0;
    virtual void setRang(qint16 rang) = 0;
    // WinMain.DebChgtPlateau: loads the current card game and deals.
    virtual void DebChgtPlateau() = 0;
    // WinMain.Close: the quit path, then the program ends.
    virtual void closeMainWindow() = 0;

    // WinGroup with TampTabGrp = collections, modal; it leaves the choice in
    // TabGrpJeux.
    virtual void showWinGroup(const QStringList& collections) = 0;
    // WinChargJeuCarte with its two texts, modal; it sets NbCartes, the
    // card-count marks and ReponseAlerte.
    virtual void showWinChargJeuCarte(const QString& texteAff1, const QString& texteAff2) = 0;
    // WinEnregistr as the load dialog (Rang is -30 already), modal; it
    // records the chosen game, the card count and ReponseAlerte.
    virtual void showLoadDialog() = 0;
};

// Item index of the family in menu, or null.
QAction* gamesMenuItem(const QMenu* menu, qint64 index);
// Items 0 to NbJeux + NbSepGrp - 1, in menu order (separators included).
QList<QAction*> gamesMenuItems(LibraryHost& host);

// The name of the current card game's item: the name of a "\" reference, or
// of a "file:///" reference that names a folder of the games folder itself
// (the editor hands a card game over in that form); else the empty text.
QString currentGameItemName(LibraryHost& host);

// The card-game folders of a games folder, by the menu's rules: visible
// folders (or links to one), whose names can be stored in a reference. What
// a killed write of ours left there is undone first (common::cleanLeftovers).
struct GamesListing
{
    QStringList sansGroupe; // sorted
    QStringList avecGroupe; // sorted
    QStringList groupes;    // collection names, sorted, each once
    bool defaultFound = false;
};
GamesListing listGamesFolder(const QString& dossierJeux, const QString& nomJeuDef);

// The one order of card-game and collection names.
using common::nameLess;

// App.ChargerMenuJeu: builds the submenu (which holds item 0 alone) from the
// games folder, first offering the collections dialog when asked and some
// collection exists. False when "DurazEdezi" or the default game is missing
// (told to the user, unless the games folder is not set at all).
bool ChargerMenuJeu(LibraryHost& host, bool offerDialog);

// App.ChoixGroupes: back to item 0 alone, built again with the collections
// dialog offered; every item then follows the menus-enabled flag.
bool ChoixGroupes(LibraryHost& host);

} // namespace brindlex
