#pragma once

#include "app/ControlEnabling.h"
#include "app/WinNomDossJeu_Rules.h"

#include "FolderOps.h"
#include "SaveFile.h"
#include "Fncts/Flags.h"
#include "TextCardWriter.h"
#include "ui/AppShell.h"

#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QWidget;

namespace bdxcreator {

class MenuBar1;
class WinMain;

// The main window, created and opened on first use (defined with the window).
WinMain* winMain();

// What the application object needs of the main window. The window
// implements it and installs itself with App::setWindowHost; until it does,
// the application object acts as if no card game were open.
class WindowHost
{
public:
    virtual ~WindowHost() = default;

    // The window, parent of the dialogs that the commands show.
    virtual QWidget* hostWidget() = 0;

    // Inputs of the control enabling.
    virtual QString NomJeuCour() const = 0;
    virtual QString TypCart1() const = 0;
    virtual int PopupCartesIndex() const = 0; // -1 when no row is selected
    virtual bool DrapSauverCart1() const = 0;
    virtual bool DrapSauverCart2() const = 0;
    virtual bool ChBoxImgC1PropValue() const = 0;
    virtual bool BevButtEditTxtValue() const = 0;
    // Sets the Enabled or Visible state of each named control.
    virtual void applyControlStates(const std::vector<ControlState>& states) = 0;
    // Enabled state of the Open and Save buttons, which the File menu's
    // Open and Save items copy.
    virtual bool PushButtOuvFichEnabled() const = 0;
    virtual bool PushButtSauvFichEnabled() const = 0;

    // Commands.
    // False when the user chose to go back to unsaved cards.
    virtual bool VrifCartesSauvees() = 0;
    // Opens a file chosen by the user into card 1.
    virtual void ActOuvrF() = 0;
    // Writes the edited pair or special card.
    virtual void ActSauvF() = 0;
    // Sends the update-check request (SocketVerMaJ).
    virtual void EnvoyerVerMaJ() = 0;
    // Closes the main window as a quit of the application.
    virtual void closeWindow() = 0;
};

// The editor's application object: the state that its windows share, the
// request slot, the menu bar and the menu handlers. One instance for the
// program's life, reached by app().
class App : public QApplication
{
    Q_OBJECT
public:
    using VersionData = common::VersionData;

    // One row of the menu-handler table: an item name and its handler.
    struct MenuHandler
    {
        const char* itemName;
        bool (App::*action)();
    };

    // Creates the application object with its version data and menu bar.
    App(int& argc, char** argv);
    ~App() override;

    // The program: start-up, main window, event loop.
    static int run(int argc, char** argv);

    // The preferences folder by the rule (makeEditorPrefsFolder), made the
    // first time it is asked and the same for the program's life: run() asks
    // before its once-per-user check, which locks it before anything of the
    // user's is read, and the main window's opening takes it over.
    const QString& prefsFolder();

    // Start-up steps, in the order run() calls them after the constructor.
    void _ApplicationAddMenuHandlers();
    void _LateStartup();
    void _MakeDefaultView();

    const VersionData& Version() const { return m_version; }
    // The one menu bar, shown by the main window.
    MenuBar1* MenuBar() const;

    // The main window's side of the application object; nullptr when none.
    void setWindowHost(WindowHost* host) { m_windowHost = host; }
    WindowHost* windowHost() const { return m_windowHost; }

    // Keeps a window created on first use until the program ends; windows are
    // destroyed before the application object, last kept first.
    template <class W>
    W* KeepWindow(std::unique_ptr<W> window)
    {
        return m_windows.keep(std::move(window));
    }

    // The 16 rows that start-up registers, in registration order.
    static const std::vector<MenuHandler>& MenuHandlers();
    // The handler registered under an item name, or nullptr.
    const MenuHandler* RegisteredHandler(const QString& itemName) const;
    // Runs the handler registered under item's name. False when none is.
    bool DispatchMenuItem(QAction* item);

    virtual void Event_Open();
    // Sets the enabled state of the 16 command items.
    virtual void Event_EnableMenuItems();
    virtual bool _ApplePrefs_Action();
    virtual bool _AppleVMaJ_Action();
    virtual bool _AppleApropos_Action();
    virtual bool _FichierOuvrFich_Action();
    virtual bool _FichierSauvFich_Action();
    virtual bool _FichierLanceBdxJeu_Action();
    virtual bool _AideAide_Action();
    virtual bool _FichierDupliqJeuC_Action();
    virtual bool _FichierExpDossJeu_Action();
    virtual bool _FichierImpDossJeu_Action();
    virtual bool _FichierImpFichText_Action();
    virtual bool _FichierNouvJeuC_Action();
    virtual bool _FichierRefaireMenuJ_Action();
    virtual bool _FichierRenomJeuC_Action();
    virtual bool _FichierSuppJeuC_Action();
    virtual bool _FichierReFormatCtext_Action();
    // Sets every preference to its default, then reads the preferences file.
    // True when there was no file (a first start) or it could not be read.
    virtual bool PrefsCharger();
    // WinInfos: the about window, modal; the main window shows it at a first
    // start.
    virtual void ShowWinInfos();
    // Writes the preferences file.
    virtual void PrefsSauver();
    // Sets the main window's editing controls from the program's state, then
    // refreshes the menu items.
    virtual void EnableMenuBoutons();
    // True when extension is one of the card files' (with withImgBdx: one of
    // the pictures' that the background and back take).
    virtual bool ExtInFileType(const QString& extension, bool withImgBdx);
    // The collection prefix of a card-game name ("Group#"), or empty.
    virtual QString RetNomGrp(const QString& name);
    virtual void Constructor();

    // Imports a text file as text cards.
    void ImpFichText();
    // True when the games root cannot be used (a test folder cannot be made
    // and removed there).
    bool VrifDossJeuOk();
    // The text with one word per line.
    QString ReplEspEoF(const QString& text);
    // Gives every text card of the current card game the shown card's format.
    void ReFormatCtext();

    // The card-game folder commands (App_GameFolders.cpp): what the main
    // window does for them, installed by the window; nothing until it is.
    struct GameFolderHooks
    {
        std::function<void(const QString&)> setNomJeuCour;
        std::function<void(bool)> FairePopJeux;
        std::function<void()> SupprimJeuCcour;
        common::CopyFile copyFile; // the copy of one file; empty: the plain copy
        common::SwapOps swapOps;   // the card writes of the text import; empty members: the real ones
        common::FolderSwapOps folderOps; // the steps of an export's or import's swap; empty members: the real ones
    };
    GameFolderHooks gameFolderHooks;
    // Shows WinNomDossJeu modally over the request in ThrPt1; use: what its
    // OK does with a free name in mode "+".
    virtual void ShowWinNomDossJeu(NamingUse use = NamingUse::MakeFolder);

    // The text card shown in card 1, as the text import reads it.
    struct ShownTextCard
    {
        bool shown = false;   // card 1 is a text card
        bool pairRow = false; // a pair's row is selected: its settings make a header
        qint16 size = 0;      // EdTailleTextCart1
        bool centred = false; // BevButtCentrTxt
        bool title = true;    // ChBoxPrLgTitr
        QColor colour;        // CoulTextCart1

        // The header these settings make (a colour switched off makes none).
        common::TextCardHeader header() const { return common::textCardHeaderOf(size, centred, title, colour); }
    };
    // Installed by the window; without it no text card is shown.
    std::function<ShownTextCard()> shownTextCard;

    // The inputs of the control enabling, read from the program's state now.
    EnableInputs enableInputs() const;

    // Program-wide state. Folder items are QFileInfo; an empty one is none.
    QFileInfo DossierPref; // folder of "BdxCreator Prefs.txt"
    bool initProg = false; // control-event guard of the main window
    QFileInfo DossJeux; // the games root
    bool AutoCheckUpdt = false;
    QDateTime DateDerLaunch;
    QDateTime DateDuJour;
    bool DrapOkQuit = false;
    // Request slot: text and number; idle: empty and -1 (0 until the main
    // window has opened). The rotation worker writes ThrPt1 once.
    Fncts::SharedText ThrPt1;
    QFileInfo BdxJeu; // the game program that "Lancer Brindlex…" starts
    QFileInfo DossImpExp;
    QFileInfo DossFichImpTxt;
    bool AutoCreDossJ = false;
    std::atomic<qint16> ThrPn1 { 0 };

protected:
    // The calls below reach windows and services; each names what it calls.
    // WinPrefs: the preferences dialog, modal.
    virtual void ShowWinPrefs();

    // The parent of the commands' dialogs: the main window, when there is one.
    QWidget* dialogParent() const;

private:
    // A page of the program's site ("BdxCreator_FAQ.html"), beside the
    // update-check address.
    static QUrl siteAddress(const QString& fileName);
    void BindMenuBar();
    void CloseMainWindow();

    VersionData m_version;
    QString m_prefsFolder;
    QPointer<MenuBar1> m_menuBar;
    WindowHost* m_windowHost = nullptr;
    common::KeptWindows m_windows;
    QHash<QString, const MenuHandler*> m_handlers;
    int m_drapMenuListener = 0;
};

// The running application object, or nullptr when there is none (or it is
// not the editor's).
App* app();

// True when item exists and is enabled: the guard that every command runs first.
bool itemEnabled(const QAction* item);

} // namespace bdxcreator
