#pragma once

// The main window's side of every piece of the game: the request server with
// the loading, dealing and flip workers, the rules of play, the keyboard, the
// key letters and the board canvas's handlers, and the hosts through which
// the side windows, the scores windows and the dialogs reach the game's
// state. The main window owns one instance; it forwards to the window and
// the application object.

#include "board/BoardCanvas.h"
#include "board/DealingWorker.h"
#include "board/FlipWorker.h"
#include "board/KeyLettersLogo.h"
#include "board/KeyboardPlay.h"
#include "board/LoadingWorker.h"
#include "board/PlayHost.h"
#include "board/PlayRules.h"
#include "board/RequestHost.h"
#include "board/ThreadRequests.h"
#include "windows/DialogsHost.h"
#include "windows/ScoresHost.h"
#include "windows/SideWindows.h"

#include <atomic>
#include <vector>

namespace brindlex {

class WinMain;

class GameHosts final : public PlayHost,
                        public RequestHost,
                        public LoadingHost,
                        public SideHost,
                        public ScoresHost,
                        public DialogsHost
{
public:
    // The window's flip and dealing threads must exist already.
    explicit GameHosts(WinMain& window);
    ~GameHosts() override;
    GameHosts(const GameHosts&) = delete;
    GameHosts& operator=(const GameHosts&) = delete;

    // Installs this object as the side windows', scores windows' and
    // dialogs' host, or takes it out again when it is the one installed.
    void installer();
    void desinstaller();

    ThreadRequests& requests() { return m_requests; }
    LoadingWorker& chargeur() { return m_chargeur; }
    KeyLettersLogo& lettres() { return m_lettres; }
    PlayRules& regles() { return m_regles; }
    DealingWorker& distribution() { return m_distribution; }
    KeyboardPlay& clavier() { return m_clavier; }
    CanvPlatHandlers& canvas() { return m_canvas; }

    // Starts a load; false when one still runs.
    bool lancerChargement(LoadInputs inputs);
    // True from the start of a load until its end request was served.
    bool chargementEnCours() const { return m_chargement; }
    // The quit path has begun: no ranking, no new flip.
    void setQuitting(bool quitting) { m_quitting = quitting; }

    // PlayHost
    PlayState& etat() override;
    BoardPicture& plateau() override;
    PlaySettings reglages() const override;
    CardCell cellule(int colonne, int rangee) const override;
    QImage CarteVerso() const override;
    QImage Masque() const override;
    platform::SoundRef Son(int index) const override;
    platform::SoundRef SonCarte(int numero) const override;
    bool InitProg() const override;
    QStringList CharTouches() const override;
    QFileInfo DossJeuCourant() const override;
    void setFichWinCopRight(const QFileInfo& note) override;
    bool quitting() const override;
    void invalidateBoard() override;
    void invalidateBoard(const QRect& rect) override;
    void setCurseurDoigt(bool doigt) override;
    QImage IconApp_128() const override;
    int rangCarte(const QString& nom) const override;
    void selectionnerRang(int row, bool selected) override;
    void montrerRang(int row) override;
    void trierListe() override;
    qint16 RowClic() const override;
    void setRowClic(qint16 row) override;
    void setTimerChrono(bool running) override;
    void remettreChrono() override;
    void TicTac(bool play) override;
    bool basculerOptionsPause() override;
    bool basculerOptionsVoirTouches() override;
    void EnableMenuBoutons() override;
    void showMainWindow() override;
    void montrerNotePaire() override;
    void VerifierScore() override;
    void runFlipThread(qint16 colonne, qint16 rangee, qint16 row) override;

    // RequestHost
    bool ClicEnCours() const override;
    bool InvEnCours() const override;
    bool Start() const override;
    QWidget* mainWindow() const override;
    void showWindowsAtStart() override;
    // The windows that the start-up's load shows once it has read the card
    // back and the background, made ready while the load pauses at its start.
    void prepareWindowsAtStart();
    void AfficherLogo(bool show) override;
    void deselectCardRow(int row) override;
    void removeCardRow(int row) override;
    void AffWRgPr() override;
    void setInvEnCours(bool running) override;
    void FinAffInvCarte() override;
    void FinPartie(bool verify) override;
    void setMainTitle(const QString& title) override;
    void setAboutGameMenuText(const QString& text) override;
    void setCardListStatus(const QString& text) override;
    void addCardRow(const QString& name) override;
    void fillCardRow(int row, const QString& text, const QImage& thumbnail, const QString& column,
                     const QString& cellRow) override;
    QImage Vignette(int index) const override;
    void FinChgtPlateau(bool loaded, const QString& gameName, const QString& previousScoresFile) override;
    void FinAffPlateau() override;

    // LoadingHost
    void stopFlip() override;
    void resetBoardForLoad() override;

    // SideHost
    bool InitDistrib() const override;
    bool Paused() const override;
    void setMouseIn(bool mouseIn) override;
    bool Triche() const override;
    void setTriche(bool triche) override;
    qint16 NbCartes() const override;
    void InverserCarte(qint16 colonne, qint16 rangee) override;
    void ToucheAppuyee(const QString& key) override;
    PlayClockReading PlayClock() const override;
    void setTpsChrono(double seconds) override;
    bool TicTacOn() const override;
    void setTicTacOn(bool on) override;
    void startTimerQuit() override;
    bool DrapOkQuit() const override;
    bool DrapBdxSupCt() const override;
    QString PathJeuCourant() const override;
    QFileInfo DossierJeux() const override;
    QAction* FenetreControle() const override;

    // ScoresHost
    ScoresTable& MeilleursScores() override;
    qint16 Rang() const override;
    void setRang(qint16 rang) override;
    double TpsChrono() const override;
    void setNbCartes(qint16 nbCartes) override;
    QString NomFichScores() const override;
    ScoresOptions Options() const override;
    bool DistribAuto() const override;
    bool SonOn() const override;
    void DebChgtPlateau() override;
    void setListeCartesEnabled(bool enabled) override;
    QFileInfo DossierPref() const override;
    void setDossJeuCourant(const QFileInfo& folder) override;
    void setPathJeuCourant(const QString& reference) override;
    QString NomRecord() const override;
    void setNomRecord(const QString& name) override;
    bool ReponseAlerte() const override;
    void setReponseAlerte(bool answer) override;
    QAction* FenetreScores() const override;
    QList<QAction*> FichSmJeu() const override;
    QAction* OptSmNbC(int k) const override;

    // DialogsHost
    qint16 TaillTextPaire() const override;
    void setTaillTextPaire(qint16 taille) override;
    void setBoutonResetEnabled(bool enabled) override;
    QFileInfo FichWinCopRight() const override;
    bool VerrouPref() const override;
    std::array<qint64, 4> WcopRgPair() const override;
    void setWcopRgPair(const std::array<qint64, 4>& place) override;
    QStringList TabGrpJeux() const override;
    void setTabGrpJeux(const QStringList& collections) override;
    QString ShortVersion() const override;
    QString Copyright() const override;

private:
    // The card list and the scores window when their items are checked, the
    // chronometer and the main window, in the order they are shown.
    std::vector<QWidget*> windowsAtStart() const;

    WinMain& m_w;
    std::atomic<bool> m_chargement{false};
    std::atomic<bool> m_quitting{false};
    QString m_nomRangEnAttente; // the name of request 13's row, until it is filled

    // In the order of their wiring: the server first, the workers after it.
    ThreadRequests m_requests;
    LoadingWorker m_chargeur;
    KeyLettersLogo m_lettres;
    PlayRules m_regles;
    FlipWorker m_flip;
    DealingWorker m_distribution;
    KeyboardPlay m_clavier;
    CanvPlatHandlers m_canvas;
};

} // namespace brindlex
