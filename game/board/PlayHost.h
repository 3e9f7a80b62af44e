#pragma once

// What play (the board canvas, the dealing and flip workers, the flip queue,
// the game clock, the keyboard and the key letters) needs of the main window
// and the application object. The main window implements PlayHost and owns
// one PlayState; tests give their own.

#include "platform/SoundService.h"
#include "windows/SideWindows.h"

#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>

namespace brindlex {

class BoardPicture;

// The game clock in ticks: the start of the game moved on by every ended
// stop, and the stops in force, which nest. One lock, so the chronometer
// always reads the three fields together while the flip worker changes them.
class PlayClock
{
public:
    // The first card of a game: no stop in force, the game starts now.
    void demarrer(qint64 now)
    {
        QMutexLocker lock(&m_mutex);
        m_lecture = PlayClockReading{now, 0, 0};
    }
    // Opens a stop; true when it is the outermost one.
    bool ouvrirArret(qint64 now)
    {
        QMutexLocker lock(&m_mutex);
        const bool premier = m_lecture.NoAttPause == 0;
        if (premier)
            m_lecture.TicksAttPause = now;
        ++m_lecture.NoAttPause;
        return premier;
    }
    // Closes a stop; the outermost one moves the start of the game on by
    // the stopped span. True when it was the outermost one.
    bool fermerArret(qint64 now)
    {
        QMutexLocker lock(&m_mutex);
        const bool dernier = m_lecture.NoAttPause == 1;
        if (dernier)
            m_lecture.TicksPartie += now - m_lecture.TicksAttPause;
        --m_lecture.NoAttPause;
        return dernier;
    }
    // A load: no stop in force any more, whatever was left open.
    void sansArret()
    {
        QMutexLocker lock(&m_mutex);
        m_lecture.NoAttPause = 0;
        m_lecture.TicksAttPause = 0;
    }
    PlayClockReading lecture() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lecture;
    }
    int NoAttPause() const { return lecture().NoAttPause; }

private:
    mutable QMutex m_mutex;
    PlayClockReading m_lecture;
};

// The state of play shared by the main thread and the workers: flags and
// numbers are atomic; the try's texts are written only by the flip worker
// while it runs and read by nobody else meanwhile; the flip queue belongs to
// the main thread.
struct PlayState
{
    static constexpr qint16 kVide = -128;  // empty queue slot, press that did not count
    static constexpr qint16 kRefus = -127; // refusal owed a beep, press during a flip

    // Per cell, index row * 8 + column.
    std::array<std::atomic<bool>, 32> Recto{};
    std::array<std::atomic<bool>, 32> CaseVide{};

    std::atomic<bool> InitDistrib{false};
    std::atomic<bool> PlatEnCours{false};
    std::atomic<bool> Start{false};
    std::atomic<bool> Paused{false};
    std::atomic<bool> InvEnCours{false};
    std::atomic<bool> ClicEnCours{false};
    std::atomic<bool> MouseIn{false};
    std::atomic<bool> ArAnimInv{false};
    std::atomic<bool> ArretInv{false};

    // The board canvas's last press and release.
    std::atomic<qint16> Cx{0};
    std::atomic<qint16> Cy{0};
    std::atomic<qint16> ClicDownCarteX{kVide};
    std::atomic<qint16> ClicDownCarteY{kVide};

    // The current try.
    QString C1;
    QString C2;
    QString N1;
    QString N2;
    std::atomic<qint16> Cx1{0};
    std::atomic<qint16> Cy1{0};
    std::atomic<qint16> Cx2{0};
    std::atomic<qint16> Cy2{0};
    std::atomic<qint16> Row1{-1};
    std::atomic<qint16> Row2{-1};
    std::atomic<qint16> NbPaires{0};
    // -1 no pair notes, 0 "NotesCartes", 9 to 19 "NotesCartes#n".
    std::atomic<qint16> TaillTextPaire{-1};

    // The flip queue (main thread only).
    qint16 BuffX = kVide;
    qint16 BuffY = kVide;
    qint16 BuffXb = kVide;
    qint16 BuffYb = kVide;

    PlayClock horloge;
    std::atomic<double> TpsChrono{0.0};

    // The note of the pair just found, named by the flip worker and shown by
    // the end of its flip.
    void setNoteTrouvee(const QFileInfo& note)
    {
        QMutexLocker lock(&m_noteMutex);
        m_note = note;
    }
    QFileInfo noteTrouvee() const
    {
        QMutexLocker lock(&m_noteMutex);
        return m_note;
    }

    // A cell outside the board counts as empty and face down.
    static bool dansPlateau(int c, int r) { return c >= 0 && c < 8 && r >= 0 && r < 4; }
    bool recto(int c, int r) const { return dansPlateau(c, r) && Recto[std::size_t(r * 8 + c)]; }
    void setRecto(int c, int r, bool v)
    {
        if (dansPlateau(c, r))
            Recto[std::size_t(r * 8 + c)] = v;
    }
    bool caseVide(int c, int r) const { return !dansPlateau(c, r) || CaseVide[std::size_t(r * 8 + c)]; }
    void setCaseVide(int c, int r, bool v)
    {
        if (dansPlateau(c, r))
            CaseVide[std::size_t(r * 8 + c)] = v;
    }

private:
    mutable QMutex m_noteMutex;
    QFileInfo m_note;
};

// The settings of play as one reading (the preferences and options of the
// main window). Workers read it again wherever a setting may have changed.
struct PlaySettings
{
    qint16 Px = 16;
    qint16 Py = 16;
    qint16 NbCartes = 0;
    bool Animations = true;
    bool SonOn = true;
    bool VoirTouches = false;
    bool VoirRectoCartes = false;
    bool TicTacOn = false;
    qint16 NbPasAnimDistrib = 10;
    qint16 NbPasAnimCartes = 6;
    qint16 PausePairTrouv = 24;
    qint16 PausePairNonTv = 16;
    QList<qint64> ModeDistrib{0, 1, 2, 3, 4};
    QList<qint64> PosTasCartes{0, 1, 2, 3, 4, 5, 6, 7, 8};
};

// One board cell as the load prepared it.
struct CardCell
{
    QString NomCarte; // base name; empty when the cell holds no card
    QImage CarteRecto;
    bool CarteSonore = false;
    platform::SoundRef SonCarte;
};

class PlayHost
{
public:
    virtual ~PlayHost() = default;

    // Any thread.
    virtual PlayState& etat() = 0;
    virtual BoardPicture& plateau() = 0;
    virtual PlaySettings reglages() const = 0;
    // Stable from the end of a load to the start of the next one.
    virtual CardCell cellule(int colonne, int rangee) const = 0;
    virtual QImage CarteVerso() const = 0;
    virtual QImage Masque() const = 0;
    // Event sounds: 0 after the deal, 1 pair found, 2 pair not found.
    virtual platform::SoundRef Son(int index) const = 0;
    // The card sounds 1 to 3.
    virtual platform::SoundRef SonCarte(int numero) const = 0;

    // Main thread only from here on.
    virtual bool InitProg() const = 0;
    // 32 letters, cell row * 8 + column.
    virtual QStringList CharTouches() const = 0;
    virtual QFileInfo DossJeuCourant() const = 0;
    virtual void setFichWinCopRight(const QFileInfo& note) = 0;
    // The quit path has begun.
    virtual bool quitting() const = 0;
    // The board canvas repaints, without erasing, whole or one rectangle.
    virtual void invalidateBoard() = 0;
    virtual void invalidateBoard(const QRect& rect) = 0;
    // The main window's cursor: the pointing finger or the standard pointer.
    virtual void setCurseurDoigt(bool doigt) = 0;
    // The application icon drawn as the logo.
    virtual QImage IconApp_128() const = 0;

    // The card list: the first row whose name is nom (-1 none), selection,
    // scrolling into view, sorting, the last clicked row.
    virtual int rangCarte(const QString& nom) const = 0;
    virtual void selectionnerRang(int row, bool selected) = 0;
    virtual void montrerRang(int row) = 0;
    virtual void trierListe() = 0;
    virtual qint16 RowClic() const = 0;
    virtual void setRowClic(qint16 row) = 0;

    // The chronometer's timer, its display back to "00:00:00", the ticking.
    virtual void setTimerChrono(bool running) = 0;
    virtual void remettreChrono() = 0;
    virtual void TicTac(bool play) = 0;

    // The menu items Pause and key letters: toggles the check mark, keeps the
    // window's flag (Paused, VoirTouches) equal to it and returns it.
    virtual bool basculerOptionsPause() = 0;
    virtual bool basculerOptionsVoirTouches() = 0;
    virtual void EnableMenuBoutons() = 0;
    virtual void showMainWindow() = 0;

    // The pair-note window, modal; the ranking of a finished game.
    virtual void montrerNotePaire() = 0;
    virtual void VerifierScore() = 0;
    // Runs the flip thread for a cell and its card-list row.
    virtual void runFlipThread(qint16 colonne, qint16 rangee, qint16 row) = 0;
};

} // namespace brindlex
