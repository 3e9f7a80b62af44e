/*
 * Joins the rules, the workers and the side windows of the game to state that lives in the main
 * window and the application object. The rules and workers hold this object as their host and
 * change the game through etat(), which is the window's own Jeu, while the other windows find it
 * through the pointers that installer() sets. The card list, scores, chronometer and pair note
 * windows are looked up again at each use and may be absent: a command then does nothing and a
 * query gives a neutral value such as -1. A load goes from lancerChargement() to FinChgtPlateau(),
 * and the flag held between them decides whose thumbnails Vignette() returns.
 */
#include "board/GameHosts.h"

#include "board/WinMain.h"

#include "app/App.h"
#include "app/GamesMenu.h"
#include "app/Ressources.h"
#include "windows/WinChrono.h"
#include "windows/WinControle.h"
#include "windows/WinCopyRgPaire.h"
#include "windows/WinEnregistr.h"
#include "windows/WinScores.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace brindlex {

namespace {

// The game sounds' clips are shared: ticking and card sounds play through
// the ones the resources keep.
void jouerEnBoucle(const platform::SoundRef& clip, bool play)
{
    // An empty reference means there is no clip to play, and the call is then silent.
    if (!clip)
        return;
    if (play)
        clip->playLooping();
    else
        clip->stop();
}

} // namespace

// The members are built in the order of their declaration in the class, not of this list, so both
// must stay the same: the server and m_lettres have to exist before the members that receive them.
GameHosts::GameHosts(WinMain& window)
    : m_w(window)
    , m_requests(*static_cast<RequestHost*>(this))
    , m_chargeur(m_requests, window.plateau(), *this)
    , m_lettres(*this)
    , m_regles(*this, m_lettres)
    , m_flip(*this, m_requests, *window.ThreadAffInvCarte())
    , m_distribution(*this, m_requests, *window.ThreadAffPlateau())
    , m_clavier(*this, m_regles, m_lettres)
    , m_canvas(*this, m_regles)
{
    // Done in the body because the server is built before the loading worker, whose thread it
    // needs here.
    m_requests.setWorkers(window.ThreadAffInvCarte(), &m_chargeur.ThreadChgPlateau(), window.ThreadAffPlateau());
}

GameHosts::~GameHosts()
{
    // Runs before any member is destroyed, so the installed host pointers never lead to an object
    // whose rules or workers are already gone.
    desinstaller();
}

void GameHosts::installer()
{
    setSideHost(this);
    setScoresHost(this);
    setDialogsHost(this);
}

void GameHosts::desinstaller()
{
    // Each pointer is compared first, so a different host installed since then stays in place.
    // This also makes a second call harmless, as when the destructor follows an explicit removal.
    if (sideHost() == this)
        setSideHost(nullptr);
    if (scoresHost() == this)
        setScoresHost(nullptr);
    if (dialogsHost() == this)
        setDialogsHost(nullptr);
}

bool GameHosts::lancerChargement(LoadInputs inputs)
{
    // Raised before the start, because the worker may run at once and a thumbnail request must
    // already find the flag set.
    m_chargement = true;
    if (!m_chargeur.start(std::move(inputs))) {
        m_chargement = false;
        return false;
    }
    return true;
}

// PlayHost

PlayState& GameHosts::etat()
{
    // A reference, not a copy: what the rules and workers write here is at once what the other
    // methods read from Jeu.
    return m_w.Jeu;
}

BoardPicture& GameHosts::plateau()
{
    return m_w.plateau();
}

PlaySettings GameHosts::reglages() const
{
    // A snapshot: a setting changed in the window later does not reach a copy already handed out,
    // so a caller sees it only by asking again.
    PlaySettings s;
    s.Px = m_w.Px;
    s.Py = m_w.Py;
    s.NbCartes = m_w.NbCartes;
    s.Animations = m_w.Animations;
    s.SonOn = m_w.SonOn;
    s.VoirTouches = m_w.VoirTouches;
    s.VoirRectoCartes = m_w.VoirRectoCartes;
    s.TicTacOn = m_w.TicTacOn;
    s.NbPasAnimDistrib = m_w.NbPasAnimDistrib;
    s.NbPasAnimCartes = m_w.NbPasAnimCartes;
    s.PausePairTrouv = m_w.PausePairTrouv;
    s.PausePairNonTv = m_w.PausePairNonTv;
    // The two lists change only in the preferences dialog, which cannot open
    // while the menus are off for a deal.
    s.ModeDistrib = m_w.ModeDistrib;
    s.PosTasCartes = m_w.PosTasCartes;
    return s;
}

CardCell GameHosts::cellule(int colonne, int rangee) const
{
    // A cell outside the board gives a default CardCell, so the arrays below are never indexed out
    // of range.
    if (!PlayState::dansPlateau(colonne, rangee))
        return {};
    CardCell cell;
    cell.NomCarte = m_w.NomCarte[colonne][rangee];
    cell.CarteRecto = m_w.CarteRecto[colonne][rangee];
    cell.CarteSonore = m_w.CarteSonore[colonne][rangee];
    cell.SonCarte = m_w.SonCarte[colonne][rangee];
    return cell;
}

QImage GameHosts::CarteVerso() const
{
    return m_w.CarteVerso;
}

QImage GameHosts::Masque() const
{
    return m_w.Masque;
}

platform::SoundRef GameHosts::Son(int index) const
{
    // With 5 sounds, index 4 gives the last one, while 5 and -1 give an empty reference. The sign
    // is tested first, since -1 cast to std::size_t would become a huge index.
    return index >= 0 && index < int(m_w.Son.size()) ? m_w.Son[std::size_t(index)] : platform::SoundRef();
}

platform::SoundRef GameHosts::SonCarte(int numero) const
{
    // Numbers other than 1 to 3 give an empty reference.
    switch (numero) {
    case 1:
        return brindlex::SonCarte1();
    case 2:
        return brindlex::SonCarte2();
    case 3:
        return brindlex::SonCarte3();
    default:
        return {};
    }
}

bool GameHosts::InitProg() const
{
    return app()->InitProg;
}

QStringList GameHosts::CharTouches() const
{
    return app()->CharTouches;
}

QFileInfo GameHosts::DossJeuCourant() const
{
    return app()->DossJeuCourant;
}

void GameHosts::setFichWinCopRight(const QFileInfo& note)
{
    app()->FichWinCopRight = note;
}

bool GameHosts::quitting() const
{
    // Either flag is enough: the one set through setQuitting() or the application's own.
    return m_quitting || app()->DrapOkQuit;
}

void GameHosts::invalidateBoard()
{
    // update() only schedules a repaint, so several calls made before the event loop runs again
    // merge into one painting.
    if (BoardCanvas* canvas = m_w.CanvPlat())
        canvas->update();
}

void GameHosts::invalidateBoard(const QRect& rect)
{
    if (BoardCanvas* canvas = m_w.CanvPlat())
        canvas->update(rect);
}

void GameHosts::setCurseurDoigt(bool doigt)
{
    BoardCanvas* canvas = m_w.CanvPlat();
    if (!canvas)
        return;
    // unsetCursor() gives the canvas its parent's cursor back rather than forcing an arrow.
    if (doigt)
        canvas->setCursor(Qt::PointingHandCursor);
    else
        canvas->unsetCursor();
}

QImage GameHosts::IconApp_128() const
{
    // The namespace has to be written out: inside the class, the bare name would find this method
    // instead of the shared resource function.
    const ScaledPictureRef icone = brindlex::IconApp_128();
    return icone ? icone->forScale(1.0) : QImage();
}

int GameHosts::rangCarte(const QString& nom) const
{
    WinControle* liste = winControle();
    return liste ? liste->rangCarte(nom) : -1;
}

void GameHosts::selectionnerRang(int row, bool selected)
{
    if (WinControle* liste = winControle())
        liste->selectionnerRang(row, selected);
}

void GameHosts::montrerRang(int row)
{
    if (WinControle* liste = winControle())
        liste->montrerRang(row);
}

void GameHosts::trierListe()
{
    if (WinControle* liste = winControle())
        liste->trierListe();
}

qint16 GameHosts::RowClic() const
{
    // The clicked row is kept in the list window itself. Without that window, setRowClic() drops
    // its value and this reads -1.
    WinControle* liste = winControle();
    return liste ? liste->RowClic : qint16(-1);
}

void GameHosts::setRowClic(qint16 row)
{
    if (WinControle* liste = winControle())
        liste->RowClic = row;
}

void GameHosts::setTimerChrono(bool running)
{
    WinChrono* chrono = winChrono();
    if (!chrono)
        return;
    // Only the timer that drives the chronometer window is touched here; the play clock in Jeu is
    // not.
    if (running)
        chrono->TimerChrono()->start();
    else
        chrono->TimerChrono()->stop();
}

void GameHosts::remettreChrono()
{
    // Resets what the window shows and its TpsMem, not the game's TpsChrono, which
    // resetBoardForLoad() or setTpsChrono() has to change.
    if (WinChrono* chrono = winChrono()) {
        chrono->TpsMem = 0;
        chrono->StaticTextChrono()->setText(QStringLiteral("00:00:00"));
    }
}

void GameHosts::TicTac(bool play)
{
    jouerEnBoucle(brindlex::TicTac(), play);
}

bool GameHosts::basculerOptionsPause()
{
    // The menu item's check mark decides when the item exists; the opposite of Paused serves only
    // without it. If Paused is false but the item is already checked, the item becomes unchecked
    // and Paused stays false, so the two agree again afterwards.
    bool coche = !m_w.Jeu.Paused;
    if (QAction* item = m_w.OptionsPause()) {
        item->setChecked(!item->isChecked());
        coche = item->isChecked();
    }
    m_w.Jeu.Paused = coche;
    return coche;
}

bool GameHosts::basculerOptionsVoirTouches()
{
    // Works as the pause toggle does: the item's new mark is copied to VoirTouches, and the flag
    // is simply inverted when there is no item. The next reglages() carries the new value.
    bool coche = !m_w.VoirTouches;
    if (QAction* item = m_w.OptionsVoirTouches()) {
        item->setChecked(!item->isChecked());
        coche = item->isChecked();
    }
    m_w.VoirTouches = coche;
    return coche;
}

void GameHosts::EnableMenuBoutons()
{
    app()->EnableMenuBoutons();
}

void GameHosts::showMainWindow()
{
    m_w.show();
}

void GameHosts::montrerNotePaire()
{
    if (WinCopyRgPaire* note = winCopyRgPaire())
        note->showModal();
}

void GameHosts::VerifierScore()
{
    // The qualified name is needed to reach the free function, as this method hides it. The cast
    // picks the scores side of this object as its host.
    brindlex::VerifierScore(*static_cast<ScoresHost*>(this));
}

void GameHosts::runFlipThread(qint16 colonne, qint16 rangee, qint16 row)
{
    m_flip.lancer(colonne, rangee, row);
}

// RequestHost

bool GameHosts::ClicEnCours() const
{
    return m_w.Jeu.ClicEnCours;
}

bool GameHosts::InvEnCours() const
{
    return m_w.Jeu.InvEnCours;
}

bool GameHosts::Start() const
{
    return m_w.Jeu.Start;
}

QWidget* GameHosts::mainWindow() const
{
    return &m_w;
}

std::vector<QWidget*> GameHosts::windowsAtStart() const
{
    std::vector<QWidget*> windows;
    // A checked item is not enough: its window must exist too, or it is left out.
    if (QAction* item = m_w.FenetreControle(); item && item->isChecked()) {
        if (WinControle* liste = winControle())
            windows.push_back(liste);
    }
    if (QAction* item = m_w.FenetreScores(); item && item->isChecked()) {
        if (WinScores* scores = winScores())
            windows.push_back(scores);
    }
    if (WinChrono* chrono = winChrono())
        windows.push_back(chrono);
    // Added without a condition, so the result is never empty, and last, so the main window is
    // shown after the others.
    windows.push_back(&m_w);
    return windows;
}

void GameHosts::prepareWindowsAtStart()
{
    // Styles and layouts are settled while the windows are still hidden, which leaves less work
    // for the moment they appear.
    for (QWidget* window : windowsAtStart()) {
        window->ensurePolished();
        if (QLayout* layout = window->layout())
            layout->activate();
        // Makes the native window, still hidden: showing it then only maps it.
        window->winId();
    }
}

void GameHosts::showWindowsAtStart()
{
    // The list is built again rather than kept from the preparation, so an item checked or
    // unchecked in between is respected.
    for (QWidget* window : windowsAtStart())
        window->show();
}

void GameHosts::AfficherLogo(bool show)
{
    m_lettres.AfficherLogo(show);
}

void GameHosts::deselectCardRow(int row)
{
    selectionnerRang(row, false);
}

void GameHosts::removeCardRow(int row)
{
    if (WinControle* liste = winControle())
        liste->supprimerRangs(row, row);
}

void GameHosts::AffWRgPr()
{
    m_regles.AffWRgPr();
}

void GameHosts::setInvEnCours(bool running)
{
    m_w.Jeu.InvEnCours = running;
}

void GameHosts::FinAffInvCarte()
{
    m_regles.FinAffInvCarte();
}

void GameHosts::FinPartie(bool verify)
{
    m_regles.FinPartie(verify);
}

void GameHosts::setMainTitle(const QString& title)
{
    m_w.setWindowTitle(title);
}

void GameHosts::setAboutGameMenuText(const QString& text)
{
    if (QAction* item = m_w.AppleAPropJeu())
        item->setText(text);
}

void GameHosts::setCardListStatus(const QString& text)
{
    if (WinControle* liste = winControle())
        liste->setInfos(text);
}

void GameHosts::addCardRow(const QString& name)
{
    // Nothing reaches the card list yet: the name waits for fillCardRow(), which adds the whole
    // row. A second name given before that replaces the first.
    m_nomRangEnAttente = name;
}

// Second half of addCardRow(), which must come first or the row gets an empty name. The image
// argument is ignored, and a column or cell row that is not a number becomes 0 through toInt().
void GameHosts::fillCardRow(int row, const QString& text, const QImage&, const QString& column,
                            const QString& cellRow)
{
    // The card list takes the row whole; its thumbnail comes from Vignette.
    if (WinControle* liste = winControle())
        liste->ajouterCarte(m_nomRangEnAttente, text, column.toInt(), cellRow.toInt(), row);
    // Cleared even when there is no card list, so a name cannot pass to a later row.
    m_nomRangEnAttente.clear();
}

QImage GameHosts::Vignette(int index) const
{
    // An index out of range gives a null image.
    if (index < 0 || index >= int(m_w.Vignette.size()))
        return {};
    // During a load the thumbnails are the loading worker's, which is
    // suspended while its requests are served.
    if (m_chargement)
        return m_chargeur.result().Vignette[std::size_t(index)];
    return m_w.Vignette[std::size_t(index)];
}

void GameHosts::FinChgtPlateau(bool loaded, const QString& gameName, const QString& previousScoresFile)
{
    // Lowered before the window does its part, so during that work chargementEnCours() is already
    // false and Vignette() reads the window's own thumbnails.
    m_chargement = false;
    m_w.FinChgtPlateau(loaded, gameName, previousScoresFile);
}

void GameHosts::FinAffPlateau()
{
    m_w.FinAffPlateau();
}

// LoadingHost

void GameHosts::stopFlip()
{
    // Only raises the two stop flags and returns; it does not wait for the flip to end.
    m_w.Jeu.ArAnimInv = true;
    m_w.Jeu.ArretInv = true;
}

void GameHosts::resetBoardForLoad()
{
    // Any flip has ended by now and closed its own stop: the new board
    // starts with no clock stop in force, so the game before ends cleanly.
    PlayState& e = m_w.Jeu;
    e.horloge.sansArret();
    // The old game is ended before the fields below are cleared, so the rules still find its own
    // InitDistrib, Start and TpsChrono.
    m_regles.FinPartie(false);
    e.InitDistrib = false;
    e.MouseIn = false;
    e.Start = false;
    e.TpsChrono = 0.0;
    // One index walks the board row by row: with 6 columns, index 13 is column 1 (13 % 6) of row 2
    // (13 / 6). Each cell loses its name and is marked empty and face up; its picture and sound
    // entries are not touched here.
    for (int i = 0; i < kColonnes * kRangees; ++i) {
        const int c = i % kColonnes;
        const int r = i / kColonnes;
        m_w.NomCarte[c][r].clear();
        e.setCaseVide(c, r, true);
        e.setRecto(c, r, true);
    }
}

// SideHost

bool GameHosts::InitDistrib() const
{
    return m_w.Jeu.InitDistrib;
}

bool GameHosts::Paused() const
{
    return m_w.Jeu.Paused;
}

void GameHosts::setMouseIn(bool mouseIn)
{
    m_w.Jeu.MouseIn = mouseIn;
}

bool GameHosts::Triche() const
{
    return m_w.Triche;
}

void GameHosts::setTriche(bool triche)
{
    m_w.Triche = triche;
}

qint16 GameHosts::NbCartes() const
{
    return m_w.NbCartes;
}

void GameHosts::InverserCarte(qint16 colonne, qint16 rangee)
{
    m_regles.InverserCarte(colonne, rangee);
}

void GameHosts::ToucheAppuyee(const QString& key)
{
    m_w.ToucheAppuyee(key);
}

PlayClockReading GameHosts::PlayClock() const
{
    // Gives a reading of the clock as it stands now; the caller has to ask again to follow it.
    return m_w.Jeu.horloge.lecture();
}

void GameHosts::setTpsChrono(double seconds)
{
    // Stores the time only: the play clock that PlayClock() reads is neither moved nor stopped.
    m_w.Jeu.TpsChrono = seconds;
}

bool GameHosts::TicTacOn() const
{
    return m_w.TicTacOn;
}

void GameHosts::setTicTacOn(bool on)
{
    m_w.TicTacOn = on;
}

void GameHosts::startTimerQuit()
{
    m_w.TimerQuit()->start();
}

bool GameHosts::DrapOkQuit() const
{
    return app()->DrapOkQuit;
}

bool GameHosts::DrapBdxSupCt() const
{
    return app()->DrapBdxSupCt;
}

QString GameHosts::PathJeuCourant() const
{
    return app()->PathJeuCourant;
}

QFileInfo GameHosts::DossierJeux() const
{
    return app()->DossierJeux;
}

QAction* GameHosts::FenetreControle() const
{
    return m_w.FenetreControle();
}

// ScoresHost

ScoresTable& GameHosts::MeilleursScores()
{
    // The window's own table, so changes made through this reference need no call to store them
    // back.
    return m_w.MeilleursScores;
}

qint16 GameHosts::Rang() const
{
    return m_w.Rang;
}

void GameHosts::setRang(qint16 rang)
{
    m_w.Rang = rang;
}

double GameHosts::TpsChrono() const
{
    return m_w.Jeu.TpsChrono;
}

void GameHosts::setNbCartes(qint16 nbCartes)
{
    // Changes the number alone: no cards are dealt or removed here, and reglages() reports the new
    // value from its next call.
    m_w.NbCartes = nbCartes;
}

QString GameHosts::NomFichScores() const
{
    return m_w.NomFichScores;
}

ScoresOptions GameHosts::Options() const
{
    ScoresOptions o;
    o.AvecImage = m_w.AvecImage;
    o.AvecTexte = m_w.AvecTexte;
    o.AvecSon = m_w.AvecSon;
    o.DansOrdre = m_w.DansOrdre;
    o.VoirRectoCartes = m_w.VoirRectoCartes;
    return o;
}

bool GameHosts::DistribAuto() const
{
    return m_w.DistribAuto;
}

bool GameHosts::SonOn() const
{
    return m_w.SonOn;
}

void GameHosts::DebChgtPlateau()
{
    m_w.DebChgtPlateau();
}

void GameHosts::setListeCartesEnabled(bool enabled)
{
    // Disables the list widget only, so the rest of its window still responds.
    if (WinControle* liste = winControle())
        liste->ListeCartes()->setEnabled(enabled);
}

QFileInfo GameHosts::DossierPref() const
{
    return app()->DossierPref;
}

void GameHosts::setDossJeuCourant(const QFileInfo& folder)
{
    // PathJeuCourant is kept separately and does not follow, so a change of game has to set both.
    app()->DossJeuCourant = folder;
}

void GameHosts::setPathJeuCourant(const QString& reference)
{
    app()->PathJeuCourant = reference;
}

QString GameHosts::NomRecord() const
{
    return app()->NomRecord;
}

void GameHosts::setNomRecord(const QString& name)
{
    app()->NomRecord = name;
}

bool GameHosts::ReponseAlerte() const
{
    return app()->ReponseAlerte;
}

void GameHosts::setReponseAlerte(bool answer)
{
    app()->ReponseAlerte = answer;
}

QAction* GameHosts::FenetreScores() const
{
    return m_w.FenetreScores();
}

QList<QAction*> GameHosts::FichSmJeu() const
{
    return gamesMenuItems(app()->Library());
}

QAction* GameHosts::OptSmNbC(int k) const
{
    return m_w.OptSmNbC(k);
}

// DialogsHost

qint16 GameHosts::TaillTextPaire() const
{
    return m_w.Jeu.TaillTextPaire;
}

void GameHosts::setTaillTextPaire(qint16 taille)
{
    m_w.Jeu.TaillTextPaire = taille;
}

void GameHosts::setBoutonResetEnabled(bool enabled)
{
    if (WinScores* scores = winScores())
        scores->BoutonReset()->setEnabled(enabled);
}

QFileInfo GameHosts::FichWinCopRight() const
{
    return app()->FichWinCopRight;
}

bool GameHosts::VerrouPref() const
{
    return app()->VerrouPref;
}

std::array<qint64, 4> GameHosts::WcopRgPair() const
{
    // The four numbers are returned as a copy; a change takes effect only through setWcopRgPair().
    return app()->WcopRgPair;
}

void GameHosts::setWcopRgPair(const std::array<qint64, 4>& place)
{
    app()->WcopRgPair = place;
}

QStringList GameHosts::TabGrpJeux() const
{
    return app()->TabGrpJeux;
}

void GameHosts::setTabGrpJeux(const QStringList& collections)
{
    app()->TabGrpJeux = collections;
}

QString GameHosts::ShortVersion() const
{
    return app()->Version().shortVersion;
}

QString GameHosts::Copyright() const
{
    // The text comes from the longVersion field of the version record.
    return app()->Version().longVersion;
}

} // namespace brindlex
