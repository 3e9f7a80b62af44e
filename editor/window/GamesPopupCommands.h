#pragma once

// The games popup's change handler: a game row opens that card game, a
// command row creates, duplicates, renames or deletes one, or has the list
// rebuilt. The window and the application object are reached through a small
// host, so that the handler runs without them in tests.

#include <QString>

class QWidget;

namespace bdxcreator {

// The rows of the games list, told apart by their distance from the end: the
// games, a separator, four commands, a separator and the rebuild.
enum class GamesRow { Game, Separator, New, Duplicate, Rename, Delete, Rebuild, Invalid };
GamesRow gamesRowAt(int index, int count);

// The caption a command row must bear (empty for the other rows).
QString gamesRowCaption(GamesRow row);

// What PopupJeux_Change reads and drives.
class GamesPopupHost
{
public:
    virtual ~GamesPopupHost() = default;

    virtual QWidget* parentWindow() = 0;
    // App.initProg.
    virtual bool initProg() const = 0;
    virtual void setInitProg(bool on) = 0;
    // WinMain.NomJeuCour and WinMain.MemPopJInd.
    virtual QString nomJeuCour() const = 0;
    virtual void setNomJeuCour(const QString& name) = 0;
    virtual int memPopJInd() const = 0;
    virtual void setMemPopJInd(int row) = 0;
    // PopupJeux: the selected row (-1 for none), the row count, a row's text,
    // and the selection by code, which raises the change event at once.
    virtual int popupIndex() const = 0;
    virtual int popupCount() const = 0;
    virtual QString popupText(int row) const = 0;
    virtual void selectPopupRow(int row) = 0;
    // Fncts::PasNil_Existe_Alias(App.DossJeux, True).
    virtual bool gamesFolderUsable() const = 0;
    // False: the user goes back to unsaved cards.
    virtual bool VrifCartesSauvees() = 0;
    virtual void FairePopCartes(bool gamesFolderUsable, bool newGame, const QString& rowToSelect) = 0;
    // App.ThrPt1.
    virtual void setThrPt1(const QString& request) = 0;
    // The naming dialog, modal, reading its request in App.ThrPt1; it sets
    // the current game's name when it created, duplicated or renamed one.
    virtual void showWinNomDossJeu() = 0;
    // WinMain.SupprimJeuCcour.
    virtual void SupprimJeuCcour() = 0;
    virtual void EnableMenuBoutons() = 0;
    // Arms TimerAct once after periodMs.
    virtual void armTimerAct(int periodMs) = 0;
};

// WinMain.PopupJeux_Change.
void PopupJeux_Change(GamesPopupHost& host);

} // namespace bdxcreator
