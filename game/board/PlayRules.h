#pragma once

// The rules of play on the main thread, kept apart from the window: flip
// requests and their two-slot queue, the start and end of each flip, the
// game clock's stops that switch the chronometer, the note of a found pair,
// the end of the deal and the end of a game with its ranking.

#include <QString>

namespace brindlex {

class KeyLettersLogo;
class PlayHost;

// A card's pair name and suffix, from its base name: the name less its last
// "-" and suffix letter (the card-game folder's rule).
struct PairParts
{
    QString nom;
    QString suffixe;
};
PairParts partiesPaire(const QString& nomCarte);

// The pair rule of play: the same pair name (letter case ignored) and the
// suffixes ("A", "B"), ("1", "2") or ("2", "1") in the order turned.
bool formentPaire(const QString& c1, const QString& n1, const QString& c2, const QString& n2);

class PlayRules
{
public:
    PlayRules(PlayHost& host, KeyLettersLogo& lettres);

    // A request to turn a cell (board, keyboard, card list); the caller has
    // set MouseIn.
    void InverserCarte(qint16 colonne, qint16 rangee);
    // Starts the flip of a cell (InvEnCours already set).
    void DebAffInvCarte(qint16 colonne, qint16 rangee);
    // After request 8: starts the next queued flip or gives the beep owed.
    void FinAffInvCarte();
    // Request 8 with a note: the note window with the clock stopped.
    void AffWRgPr();
    // The end of a game (verify: take the time and rank it) and the reset
    // before every load (verify false).
    void FinPartie(bool verify);
    // Request 15: the board becomes playable.
    void FinAffPlateau();

    // A stop of the game clock opened or closed on the main thread: the
    // outermost one also switches the chronometer's timer.
    void ouvrirArretChrono();
    void fermerArretChrono();
    // A game ended or replaced while paused: the pause goes off (flag, check
    // mark, board box) and its clock stop closes; the chronometer stays
    // stopped, as the game it timed is over.
    void quitterPause();

private:
    PlayHost& m_host;
    KeyLettersLogo& m_lettres;
};

} // namespace brindlex
