#pragma once

#include "app/MenuBar.h"
#include "ui/AppShell.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class QAction;

namespace brindlex {

class DialogsHost;
class LibraryHost;
class WinMain;

// The game's application object: the program-wide state, the menu bar and
// every menu handler. One instance for the program's life, reached by app().
class App : public QApplication
{
    Q_OBJECT
public:
    using VersionData = common::VersionData;

    // One row of the menu-handler table: an item name and the handler bound to
    // it, plain or receiving the index of a numbered family's member.
    struct MenuHandler
    {
        const char* itemName;
        bool (App::*action)();
        bool (App::*indexedAction)(qint64);
    };

    // Creates the application object with its version data and its menu bar.
    App(int& argc, char** argv);
    ~App() override;

    // The program: start-up, main window, event loop.
    static int run(int argc, char** argv);

    // The preferences folder by the rule (gamePrefsRule), made the first time
    // it is asked and the same for the program's life: run() asks before its
    // once-per-user check, which locks it before anything of the user's is
    // read, and the main window's start-up takes it over.
    const QString& prefsFolder();

    // Start-up steps, in the order run() calls them after the constructor.
    void _ApplicationAddMenuHandlers();
    void _LateStartup();
    void _MakeDefaultView();

    const VersionData& Version() const { return m_version; }
    Menu1* MenuBar() const { return m_menuBar; }

    // Keeps a window created on first use until the program ends; windows are
    // destroyed before the application object, last kept first.
    template <class W>
    W* KeepWindow(std::unique_ptr<W> window)
    {
        return m_windows.keep(std::move(window));
    }

    // The 21 rows that start-up registers, in registration order.
    static const std::vector<MenuHandler>& MenuHandlers();
    // The handler registered under an item name, or nullptr.
    const MenuHandler* RegisteredHandler(const QString& itemName) const;
    // Runs the handler registered under item's name (with its Index for a
    // family member). False when that name has no handler.
    bool DispatchMenuItem(QAction* item);

    virtual void Event_Open();
    // Sets the enabled state of every command item from the program's state.
    virtual void Event_EnableMenuItems();
    virtual void Event_AppearanceChanged();
    virtual bool _AideAide_Action();
    virtual bool _AppleAPropos_Action();
    virtual bool _AppleAPropJeu_Action();
    virtual bool _AppleVMaJ_Action();
    virtual bool _FenetreControle_Action();
    virtual bool _FichierNouvellePartie_Action();
    virtual bool _FenetreScores_Action();
    virtual bool _ApplePrefs_Action();
    virtual bool _FichierTeleChargerJeu_Action();
    virtual bool _OptionsAnimations_Action();
    virtual bool _FichSmJeu_Action(qint64 index);
    virtual bool _OptionsPause_Action();
    virtual bool _OptionsSon_Action();
    virtual bool _OptionsVoirTouches_Action();
    virtual bool _OptSmNbC_Action(qint64 index);
    virtual bool _FichierChargerAutreJeu_Action();
    virtual bool _AideVerrPref_Action();
    virtual bool _FichierChoixGrp_Action();
    virtual bool _FichierLanceBdxCrt_Action();
    virtual bool _FichierImportJeuCour_Action();
    virtual bool _AidePerso_Action();
    // The card-game or sound name of a game-path reference.
    virtual QString RetNomJeuSon(const QString& reference, bool allowOutside);
    // The card-game library's view of the program (games menu, card-game
    // commands, start-up's games menu).
    LibraryHost& Library();
    // Refreshes the enabling of the menus and of the side windows' buttons.
    virtual void EnableMenuBoutons();
    virtual void Constructor();

    // Program-wide state. Folder items are QFileInfo; an empty one is none.
    QFileInfo DossierPref;
    bool ReponseAlerte = false;
    QFileInfo DossJeuCourant;
    QFileInfo DossierJeux;
    QDateTime DateDuJour;
    QDateTime DateDerLaunch;
    bool AutoCheckUpdt = false;
    QString NomRecord;
    bool InitProg = false;
    QStringList CharTouches; // always 32 letters, one per cell
    bool DrapOkQuit = false;
    QFileInfo DossierBdxSupp;
    QFileInfo FichWinCopRight;
    std::array<qint64, 4> WcopRgPair {};
    bool VerrouPref = false;
    qint16 NbJeux = 0;
    qint16 NbSepGrp = 0;
    QStringList TabGrpJeux;
    QFileInfo DossierSons;
    QString PathJeuCourant;
    QString NomJeuDef;
    bool DrapGrps = false;
    bool DrapBdxSupCt = false;
    // Kept for the preferences store, which reads and writes them.
    QFileInfo BdxCreat;
    QString TabTxtAliasJxCs;
    QString TabTxtAliasSons;

protected:
    // The calls below reach windows and subsystems; each names what it calls.
    // The main window, created and opened on first use.
    virtual WinMain* MainWindow();
    // WinControle: show or hide the card list.
    virtual void ShowWinControle(bool visible);
    // WinScores: show or hide the best scores.
    virtual void ShowWinScores(bool visible);
    // WinPrefs: the preferences window, modal.
    virtual void ShowWinPrefs();
    // WinInfos: the about window, modal.
    virtual void ShowWinInfos();
    // WinCopyRgPaire: the notice window, modal.
    virtual void ShowWinCopyRgPaire();
    // WinMain.DebChgtPlateau: deals a new game of the current card game.
    virtual void DebChgtPlateau();
    // WinMain.ModePause: applies WinMain.Paused.
    virtual void ModePause();
    // WinMain.AfficherTouches: redraws the key letters on the cards.
    virtual void AfficherTouches();
    // WinMain.SocketVerMaJ: sends the update-check request.
    virtual void SendUpdateRequest();
    // WinScores.BoutonReset, WinScores.BoutonFermer, WinControle.BoutonFermer.
    virtual void EnableSideWindowButtons(bool resetEnabled, bool closeEnabled);
    // Opens a document with the desktop's default program; false when the
    // desktop could not.
    virtual bool OpenDocument(const QString& path);
    // Waits while the lock sound plays.
    virtual void PlayLockSound();

    // Takes over a card game handed over by the editor; the current card
    // game's name.
    QString LirePathBdxCreator(bool resolve);

private:
    friend class AppLibraryHost;
    friend class AppDialogsHost;

    void BindMenuBar();
    // Gives the dialogs their view of the program.
    void InstallDialogsHost();
    void CloseMainWindow();
    // The help-missing dialog, which offers the about window and the FAQ.
    void offerAboutInstead();
    // One beep and the folder-not-found message naming the card game.
    void ShowFolderNotFound(const QString& gameName);

    VersionData m_version;
    QString m_prefsFolder;
    QPointer<Menu1> m_menuBar;
    common::KeptWindows m_windows;
    QHash<QString, const MenuHandler*> m_handlers;
    std::unique_ptr<LibraryHost> m_libraryHost;
    std::unique_ptr<DialogsHost> m_dialogsHost;
    int m_drapMenuListener = 0;
    bool TpDrapMenuA = false;
};

// The running application object, or nullptr when there is none (or it is
// not the game's).
App* app();

// True when item exists and is enabled: the guard that every command runs first.
bool itemEnabled(const QAction* item);

} // namespace brindlex
