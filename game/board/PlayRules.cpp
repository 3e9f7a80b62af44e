/*
 * Carries a game from the end of a deal, through its flips, to its ranking, all on state held by
 * the PlayHost. A request enters through InverserCarte, which either starts a flip at once with
 * DebAffInvCarte or leaves it in the two buffer slots while another flip runs. When a flip ends,
 * FinAffInvCarte takes the next waiting cell and starts it in turn, so InvEnCours must already be
 * cleared by then. Clock stops nest and must be closed as often as they are opened, since
 * FinPartie reports a stop left open.
 */
#include "board/PlayRules.h"

#include "board/BoardGeometry.h"
#include "board/BoardPicture.h"
#include "board/KeyLettersLogo.h"
#include "board/PlayHost.h"

#include "CardGameFormat.h"
#include "Fncts/Flags.h"
#include "Fncts/Sound.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/Ticks.h"

#include <QPainter>

namespace brindlex {

namespace {

bool tientCase(qint16 x, qint16 y)
{
    // The queue relies on its markers kVide and kRefus failing this test, so that neither is taken
    // for a cell.
    return x >= 0 && y >= 0;
}

} // namespace

PairParts partiesPaire(const QString& nomCarte)
{
    // The fallback below cuts at the first "-" and takes the last character: "a-b-c" gives "a" and
    // "C", and "Chat" without a dash gives "Chat" and "T".
    if (const auto parts = common::splitCardFileName(nomCarte, QString()))
        return {parts->pairName, QString(parts->suffix)};
    // A name outside the folder format: the text before its first "-".
    return {nomCarte.section(u'-', 0, 0), nomCarte.right(1).toUpper()};
}

bool formentPaire(const QString& c1, const QString& n1, const QString& c2, const QString& n2)
{
    if (c1.compare(c2, Qt::CaseInsensitive) != 0)
        return false;
    // Suffix case is ignored too: "a" then "b" matches, while "B" then "A" does not, unlike "2"
    // then "1".
    const QString a = n1.toUpper();
    const QString b = n2.toUpper();
    return (a == u"A" && b == u"B") || (a == u"1" && b == u"2") || (a == u"2" && b == u"1");
}

PlayRules::PlayRules(PlayHost& host, KeyLettersLogo& lettres)
    : m_host(host)
    , m_lettres(lettres)
{
}

void PlayRules::InverserCarte(qint16 colonne, qint16 rangee)
{
    PlayState& e = m_host.etat();
    // While this flag is set, the request server's mustWait holds back any worker request, so the
    // slots are not read half written.
    e.ClicEnCours = true;
    if (e.MouseIn) {
        if (e.InvEnCours) {
            if (e.BuffX == PlayState::kVide && e.BuffY == PlayState::kVide) {
                e.BuffX = colonne;
                e.BuffY = rangee;
            } else if (e.BuffXb == PlayState::kVide && e.BuffYb == PlayState::kVide) {
                e.BuffXb = colonne;
                e.BuffYb = rangee;
            } else {
                // Both slots are taken, so the oldest request is lost: with (1,0) and (2,0)
                // waiting, a request for (3,0) leaves (2,0) and (3,0).
                e.BuffX = e.BuffXb;
                e.BuffY = e.BuffYb;
                e.BuffXb = colonne;
                e.BuffYb = rangee;
            }
        } else {
            e.InvEnCours = true;
            e.ArAnimInv = false;
            e.ArretInv = false;
            DebAffInvCarte(colonne, rangee);
        }
    } else if (e.InvEnCours) {
        // A refusal during a flip is owed a beep at its end. It takes the first slot, the cell
        // waiting there moves to the second, and what the second held is lost.
        e.BuffXb = e.BuffX;
        e.BuffYb = e.BuffY;
        e.BuffX = PlayState::kRefus;
        e.BuffY = PlayState::kRefus;
    } else {
        platform::beeper().beep();
    }
    e.ClicEnCours = false;
}

void PlayRules::DebAffInvCarte(qint16 colonne, qint16 rangee)
{
    PlayState& e = m_host.etat();
    const PlaySettings reglages = m_host.reglages();
    // A position off the board gives an empty name, hence rank -1, and ends in the beep below.
    const QString nom = PlayState::dansPlateau(colonne, rangee) ? m_host.cellule(colonne, rangee).NomCarte : QString();
    const int i = nom.isEmpty() ? -1 : m_host.rangCarte(nom);
    if (e.Row1 != -1)
        m_host.selectionnerRang(e.Row1, true);
    const qint16 rowClic = m_host.RowClic();
    if (rowClic != -1 && rowClic != i && rowClic != e.Row1)
        m_host.selectionnerRang(rowClic, false);
    if (!e.Start) {
        if (reglages.VoirRectoCartes) {
            const QImage verso = m_host.CarteVerso();
            m_host.plateau().drawBoard([&](QImage& board) {
                QPainter p(&board);
                // Cells are numbered row by row, eight to a row: k = 19 is column 3, row 2.
                for (int k = 0; k < geometrie::kNbCases; ++k) {
                    if (!m_host.cellule(k % 8, k / 8).NomCarte.isEmpty())
                        p.drawImage(geometrie::rectCase(k % 8, k / 8, reglages.Px, reglages.Py).topLeft(), verso);
                }
            });
            m_host.invalidateBoard();
        }
        e.horloge.demarrer(platform::ticksNow());
        m_host.setTimerChrono(true);
        if (reglages.TicTacOn)
            m_host.TicTac(true);
        e.Start = true;
    }
    if (i >= 0 && !e.recto(colonne, rangee)) {
        m_host.selectionnerRang(i, true);
        m_host.montrerRang(i);
        m_host.runFlipThread(colonne, rangee, qint16(i));
    } else {
        platform::beeper().beep();
        // No worker was started, so no end of flip will clear this flag; left set, it would make
        // every later request wait in the queue.
        e.InvEnCours = false;
    }
}

void PlayRules::FinAffInvCarte()
{
    PlayState& e = m_host.etat();
    bool pris = false;
    qint16 x = 0;
    qint16 y = 0;
    if (e.BuffX == PlayState::kRefus || e.BuffY == PlayState::kRefus) {
        platform::beeper().beep();
        e.BuffX = PlayState::kVide;
        e.BuffY = PlayState::kVide;
        if (tientCase(e.BuffXb, e.BuffYb)) {
            pris = true;
            x = e.BuffXb;
            y = e.BuffYb;
        }
        e.BuffXb = PlayState::kVide;
        e.BuffYb = PlayState::kVide;
    } else if (tientCase(e.BuffX, e.BuffY)) {
        pris = true;
        x = e.BuffX;
        y = e.BuffY;
        // The queue moves up before the flip starts, so the second request becomes the next one.
        e.BuffX = e.BuffXb;
        e.BuffY = e.BuffYb;
        e.BuffXb = PlayState::kVide;
        e.BuffYb = PlayState::kVide;
    }
    // The game's last pair was found by the flip that just ended: what waits
    // is dropped, so that it cannot start a new game's clock.
    if (!e.Start) {
        e.BuffX = e.BuffY = e.BuffXb = e.BuffYb = PlayState::kVide;
        return;
    }
    // The cell has already left the queue here, so a request met by ArretInv is dropped, not kept
    // for later.
    if (pris && !e.ArretInv) {
        e.InvEnCours = true;
        DebAffInvCarte(x, y);
    }
}

void PlayRules::ouvrirArretChrono()
{
    PlayState& e = m_host.etat();
    // Read before the new stop is opened, so that only a stop with none around it switches the
    // timer off.
    if (e.horloge.NoAttPause() == 0)
        m_host.setTimerChrono(false);
    e.horloge.ouvrirArret(platform::ticksNow());
}

void PlayRules::fermerArretChrono()
{
    if (m_host.etat().horloge.fermerArret(platform::ticksNow()))
        m_host.setTimerChrono(true);
}

void PlayRules::quitterPause()
{
    PlayState& e = m_host.etat();
    if (!e.Paused)
        return;
    e.Paused = m_host.basculerOptionsPause();
    // Closed on the clock itself, since fermerArretChrono could switch the chronometer's timer
    // back on.
    e.horloge.fermerArret(platform::ticksNow());
    m_host.invalidateBoard();
}

void PlayRules::AffWRgPr()
{
    // Read once, so that the sound is restarted only if it was stopped here, even if the setting
    // changes meanwhile.
    const bool ticTac = m_host.reglages().TicTacOn;
    ouvrirArretChrono();
    if (ticTac)
        m_host.TicTac(false);
    m_host.setCurseurDoigt(false);
    m_host.setFichWinCopRight(m_host.etat().noteTrouvee());
    m_host.montrerNotePaire();
    fermerArretChrono();
    if (ticTac)
        m_host.TicTac(true);
}

void PlayRules::FinPartie(bool verify)
{
    PlayState& e = m_host.etat();
    const PlaySettings reglages = m_host.reglages();
    // A game that ends while paused ends out of the pause: the paused span
    // does not count in its time.
    quitterPause();
    const int ouverts = e.horloge.NoAttPause();
    if (ouverts != 0) {
        platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors, FinPartie\nNoAttPause ")
                                             + QString::number(ouverts) + QStringLiteral(" and should be 0 !"),
                                         nullptr);
    }
    m_host.setTimerChrono(false);
    if (reglages.TicTacOn)
        m_host.TicTac(false);
    e.Row1 = -1;
    e.Row2 = -1;
    m_host.setRowClic(-1);
    e.BuffX = e.BuffY = e.BuffXb = e.BuffYb = PlayState::kVide;
    // Only a game whose every pair was found, and not one that ends on the
    // way out of the program, is timed and ranked.
    const bool fini = reglages.NbCartes > 0 && e.NbPaires * 2 >= reglages.NbCartes;
    if (verify && fini && !m_host.quitting()) {
        // A start at tick 600 read at tick 4200 gives 60.0.
        e.TpsChrono = double(platform::ticksNow() - e.horloge.lecture().TicksPartie) / 60.0;
        m_lettres.AfficherLogo(true);
        m_host.invalidateBoard();
        m_host.VerifierScore();
    }
}

void PlayRules::FinAffPlateau()
{
    PlayState& e = m_host.etat();
    const PlaySettings reglages = m_host.reglages();
    m_host.trierListe();
    if (reglages.VoirTouches)
        m_lettres.AfficherTouches();
    m_host.invalidateBoard();
    if (reglages.SonOn)
        Fncts::PlayT(m_host.Son(0), false);
    // FinPartie compares this count with the number of cards, so a count left from the last game
    // could make a new one look finished.
    e.NbPaires = 0;
    m_host.remettreChrono();
    e.InitDistrib = true;
    e.PlatEnCours = false;
    // ThreadRequests also passes this flag to FinPartie as verify when a flip ends with the game
    // over, so it decides whether that game can be ranked.
    Fncts::DrapMenu = true;
    m_host.EnableMenuBoutons();
    m_host.showMainWindow();
}

} // namespace brindlex
