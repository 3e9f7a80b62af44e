#pragma once

#include "app/PrefsJeu.h"
#include "board/BoardPicture.h"
#include "board/PlayHost.h"
#include "windows/ScoresFile.h"

#include "UpdateCheck.h"

#include "platform/SoundService.h"
#include "platform/Timings.h"

#include <QImage>
#include <QMainWindow>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimer;

namespace platform {
class WorkerThread;
}

namespace common {
class LabBlockUI;
}

namespace brindlex {

class GameHosts;
using common::LabBlockUI;
class WinMain;

// A board array, indexed [column 0..7][row 0..3]. Cell i of the row-major
// order is column i % 8, row i / 8.
template <class T>
using Cellules = std::array<std::array<T, 4>, 8>;

constexpr int kColonnes = 8;
constexpr int kRangees = 4;
constexpr int kLargeurPlateau = 832;
constexpr int kHauteurPlateau = 600;
constexpr int kLargeurCarte = 100;
constexpr int kHauteurCarte = 142;

// The board canvas: paints the board picture and passes its mouse events to
// the main window.
class BoardCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit BoardCanvas(WinMain* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    WinMain* m_window;
};

// The update check's socket and routines, shared with the editor.
using common::UpdateSocket;
namespace UpdateCheck = common::UpdateCheck;

// The game's main window and the holder of the game's shared state. The
// properties are read and written directly by the whole game. Those that the
// workers and the main thread both touch are atomic; the state of play is
// one PlayState (Jeu), whose flags the window's own names refer to; the
// board pictures are drawn and painted through one guarded BoardPicture.
class WinMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit WinMain(QWidget* parent = nullptr);
    ~WinMain() override;

    // The state of play shared with the workers: cells face up and empty,
    // flags, the try, the flip queue and the game clock.
    PlayState Jeu;

    // Board pictures and geometry: the whole board TampFdImg and its
    // background Fond, 832 x 600, with the loading bar.
    BoardPicture& plateau() { return m_plateau; }
    const BoardPicture& plateau() const { return m_plateau; }
    QImage CarteVerso;  // card back, 100 x 142
    QImage Masque;      // card-shape mask, 100 x 142, 8 bits
    std::atomic<qint16> Px{0};
    std::atomic<qint16> Py{0};
    std::array<QImage, 32> Vignette; // 20 x 28 thumbnails, by cell number

    // Card state per cell
    Cellules<QImage> CarteRecto{};
    Cellules<QString> NomCarte{};
    Cellules<bool> CarteSonore{};
    Cellules<platform::SoundRef> SonCarte{};

    // The dealt game and its configuration
    std::atomic<qint16> NbCartes{0};
    std::atomic<qint16>& NbPaires{Jeu.NbPaires};
    std::atomic<bool> AvecImage{false};
    std::atomic<bool> AvecTexte{false};
    std::atomic<bool> AvecSon{false};
    std::atomic<bool> DansOrdre{false};
    std::atomic<bool> VoirRectoCartes{false};
    QString NomFichScores;
    std::atomic<qint16>& TaillTextPaire{Jeu.TaillTextPaire};
    QStringList ImgExt;
    QStringList TextExt;
    QStringList SonExt;

    // The card flip in progress and the try (in Jeu)
    std::atomic<bool>& InvEnCours{Jeu.InvEnCours};
    std::atomic<bool>& MouseIn{Jeu.MouseIn};
    std::atomic<bool>& ArAnimInv{Jeu.ArAnimInv};
    std::atomic<qint16>& Cx{Jeu.Cx};
    std::atomic<qint16>& Cy{Jeu.Cy};
    QString& C1{Jeu.C1};
    QString& C2{Jeu.C2};
    QString& N1{Jeu.N1};
    QString& N2{Jeu.N2};
    std::atomic<qint16>& Cx1{Jeu.Cx1};
    std::atomic<qint16>& Cy1{Jeu.Cy1};
    std::atomic<qint16>& Cx2{Jeu.Cx2};
    std::atomic<qint16>& Cy2{Jeu.Cy2};
    std::atomic<qint16>& Row1{Jeu.Row1};
    std::atomic<qint16>& Row2{Jeu.Row2};
    std::atomic<bool> Triche{false};

    // State and clock of the game (in Jeu)
    std::atomic<bool>& Start{Jeu.Start};
    std::atomic<bool>& InitDistrib{Jeu.InitDistrib};
    std::atomic<bool>& PlatEnCours{Jeu.PlatEnCours};
    std::atomic<bool>& Paused{Jeu.Paused};
    std::atomic<double>& TpsChrono{Jeu.TpsChrono};

    // Settings of play
    std::atomic<bool> Animations{false};
    std::atomic<bool> SonOn{false};
    std::atomic<bool> VoirTouches{false};
    std::atomic<bool> TicTacOn{false};
    std::atomic<bool> ChJeuDemar{false};
    std::atomic<bool> GroupDemar{false};
    std::atomic<bool> DistribAuto{false};
    std::atomic<bool> DistribRecto{false};
    std::atomic<qint16> NbPasAnimDistrib{0};
    std::atomic<qint16> NbPasAnimCartes{0};
    std::atomic<qint16> PausePairTrouv{0};
    std::atomic<qint16> PausePairNonTv{0};
    std::atomic<qint16> DefTailleTextCartes{0};
    std::atomic<qint16> VolSon{0};
    QList<qint64> ModeDistrib;
    QList<qint64> PosTasCartes;
    std::array<QString, 3> SonPath;
    std::array<platform::SoundRef, 3> Son;

    // Best-scores table of the current configuration
    ScoresTable MeilleursScores; // MNom, MChrono, MScore
    std::atomic<qint16> Rang{0};

    // The pieces of play and the hosts of the other windows, wired to this
    // window.
    GameHosts& hotes() { return *m_hotes; }

    // Controls
    UpdateSocket* SocketVerMaJ() const;
    BoardCanvas* CanvPlat() const;
    QTimer* TimerVerMaJ() const;
    QTimer* TimerQuit() const;
    platform::WorkerThread* ThreadAffPlateau() const;
    QTimer* TimerThr() const;
    platform::WorkerThread* ThreadAffInvCarte() const;
    platform::WorkerThread* ThreadChgPlateau() const;
    brindlex::LabBlockUI* LabBlockUI(int index) const;

    // Menu items of the window's menu bar, found by name; nullptr when
    // the window has no menu bar or no such item.
    QMenu* AideMenu() const;
    QAction* AideVerrPref() const;
    QAction* AidePerso() const;
    QAction* AideAide() const;
    QMenu* OptionsMenu() const;
    QAction* FenetreScores() const;
    QAction* FenetreControle() const;
    QAction* UntitledSeparator0() const;
    QMenu* OptionsNbCartes() const;
    QAction* OptSmNbC(int index) const;
    QAction* UntitledSeparator1() const;
    QAction* OptionsSon() const;
    QAction* OptionsAnimations() const;
    QAction* OptionsVoirTouches() const;
    QAction* OptionsPause() const;
    QMenu* EditMenu() const;
    QAction* ApplePrefs() const;
    QAction* AppleVMaJ() const;
    QAction* AppleAPropJeu() const;
    QAction* AppleAPropos() const;
    QAction* EditSelectAll() const;
    QAction* EditClear() const;
    QAction* EditPaste() const;
    QAction* EditCopy() const;
    QAction* EditCut() const;
    QAction* UntitledSeparator2() const;
    QAction* EditUndo() const;
    QMenu* FichMenu() const;
    QAction* FichierQuitter() const;
    QAction* UntitledSeparator() const;
    QAction* FichierLanceBdxCrt() const;
    QAction* FichierImportJeuCour() const;
    QAction* FichierTeleChargerJeu() const;
    QAction* UntitledSeparator5() const;
    QAction* FichierChoixGrp() const;
    QAction* FichierChargerAutreJeu() const;
    QMenu* FichierChargerJeu() const;
    QAction* FichSmJeu(int index) const;
    QAction* FichierNouvellePartie() const;

    // Events of the window
    bool Event_CancelClose(bool appQuitting);
    bool Event_KeyDown(const QString& key);
    void Event_Open();
    void Event_Moved();
    void Event_Resized();

    // Update check
    void SocketVerMaJ_Error(int code);
    void SocketVerMaJ_PageReceived(const QString& address, int status, const QByteArray& body);
    void TimerVerMaJ_Action();
    // Sends the GET of the version text (the daily check and the menu item).
    void EnvoyerVerMaJ();
    // The address of the version text; the build setting unless changed.
    QUrl adresseVerMaJ() const { return m_adresseVerMaJ; }
    void setAdresseVerMaJ(const QUrl& address) { m_adresseVerMaJ = address; }

    // Quit path
    void TimerQuit_Action();

    // Board canvas and play
    void CanvPlat_Paint(QPainter& painter, const QRect& area);
    bool CanvPlat_MouseDown(int x, int y);
    void CanvPlat_MouseUp(int x, int y);
    void CanvPlat_MouseMove(int x, int y);
    void ToucheAppuyee(const QString& key);
    // Draws the application icon centred on the board picture, or paints
    // over that place.
    void AfficherLogo(bool show);
    // The menu commands Pause (the flag Paused just set) and key letters
    // (the flag VoirTouches just set).
    void ModePause();
    void AfficherTouches();

    // Board loading
    // Starts loading the card game of the current folder; the end of the load
    // calls FinChgtPlateau on the main thread.
    void DebChgtPlateau();
    void FinChgtPlateau(bool ok, const QString& cardGame, const QString& oldScoresName);
    // Runs the dealing thread.
    void LancerDistribution();
    // End of the deal: the menus come back.
    void FinAffPlateau();

    // Seams of the tests: each hook, when set, replaces one outside step
    // of the opening sequence.
    struct Hooks
    {
        std::function<void()> chargeur;            // the loading thread of DebChgtPlateau
        std::function<bool()> dialogueChargement;  // the load dialog; returns the answer
        std::function<void()> aPropos;             // the about window
        std::function<void()> distribution;        // the dealing thread
        std::function<void(int)> quitter;          // the application's exit
        std::function<bool()> menuJeux;            // the games menu's building
        std::function<bool()> choixGroupes;        // the collections' choice
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // The folders the start-up uses: the preferences folder, made by the
    // rule as App::prefsFolder makes it (empty: the application's), and the
    // program's folder (empty: the platform's).
    void setDossiersDemarrage(const QString& dossierPref, const QString& programme)
    {
        m_dossierPref = dossierPref;
        m_dossierProgramme = programme;
    }

    // The size of the window: the board and the menu bar.
    QSize tailleFenetre() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The board's keys typed while the menu bar holds the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class TestAccess;

    void Layout();
    void CreateControls();
    void _CreateControls0();
    QAction* menuItem(const QString& name, int index = -1) const;
    QMenu* menuNamed(const QString& name) const;
    // Ends the menu bar's keyboard browsing, unless one of its menus is open.
    void quitterBarreMenus();

    // The opening sequence, one state at a time.
    void FinWMopen(const QString& step);
    bool afficherDialogueChargement();
    void arreterTravailleurs();
    void aPropos();
    void activerMenus();
    // The side windows and the about window of the opening sequence.
    void montrerAPropos();
    void montrerFenetreChrono();
    void montrerFenetreControle();
    void montrerFenetreScores();
    void replacerFenetreChrono();
    // The chronometer's ticking check box, or otherwise without one.
    bool tictacCoche(bool otherwise) const;
    // The quit path's stop of the chronometer and of the scores window's timer.
    void arreterFenetresLaterales();
    // The games menu: built at start, built again after the collections'
    // choice.
    bool ChargerMenuJeu();
    bool ChoixGroupes();

    // The preferences: read into the application and the window at start,
    // gathered and written at quit.
    bool PrefsCharger();
    void PrefsSauver();
    QString dossierProgramme() const;

    // Parts of the start-up.
    void creerImages();
    bool verifierEcran();
    bool dossierPreferences();
    bool chargerPreferences(bool& premierDemarrage);
    void echecDemarrage();
    void verificationQuotidienne();

    // Private properties
    // The state of the opening sequence (see FinWMopen).
    QString TypWMopen;
    // Takes the cells, pictures and kinds of the load that just ended.
    void reprendreChargement();

    BoardPicture m_plateau;
    std::unique_ptr<GameHosts> m_hotes; // made once the controls exist
    bool m_chargementLance = false;     // the loading worker runs for this window
    QUrl m_adresseVerMaJ;
    bool m_opened = false;
    bool m_drapAffInfos = false; // the about window is due once in the opening
    Hooks m_hooks;
    PrefsJeu m_prefsLues; // the preferences as read at start
    QString m_dossierPref;
    QString m_dossierProgramme;
};

// The single main window, created and opened on first use; the application
// object keeps it until the program ends.
WinMain* winMain();
// The main window when it exists, without creating it.
WinMain* winMainIfExists();

} // namespace brindlex
