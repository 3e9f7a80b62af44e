/*
 * Turns one card over on a worker thread and settles the try it belongs to. lancer stores the
 * card's place and starts the thread; run gathers these in a Run, calls retourner and posts end
 * request 8 whatever the outcome. The first card of a try is only remembered in PlayState, which
 * carries it to the next run; the second is compared with it, and the two are then taken off the
 * board or turned back. Tour draws the turning, while the callers open and close the clock stop
 * around it. A refused request ends the run early.
 */
#include "board/FlipWorker.h"

#include "board/BoardGeometry.h"
#include "board/BoardPicture.h"
#include "board/KeyLettersLogo.h"
#include "board/PlayHost.h"
#include "board/PlayRules.h"
#include "board/ThreadRequests.h"

#include "CardGameFormat.h"
#include "Fncts/Paths.h"
#include "Fncts/Sound.h"
#include "platform/KeyService.h"
#include "platform/Ticks.h"
#include "platform/Timings.h"
#include "platform/WorkerThread.h"

#include <QPainter>

#include <algorithm>
#include <functional>

namespace brindlex {

namespace {

constexpr qint64 kAttenteCourteMs = 160;

bool toucheArret()
{
    const platform::KeyService& k = platform::keys();
    return k.isHeld(platform::HeldKey::Escape) || k.isHeld(platform::HeldKey::Space)
        || k.isHeld(platform::HeldKey::Tab);
}

} // namespace

void attendreImage(platform::WorkerThread& self, qint64& dernierMs)
{
    // With a speed of 0 or less there is no wait at all. Otherwise only the rest of the frame time
    // is slept: if 5 ms went into drawing, the sleep is the floor less 5.
    if (platform::speed() > 0.0) {
        const qint64 reste = platform::timings::kFrameFloorMs - (platform::msNow() - dernierMs);
        if (reste > 0)
            self.Sleep(reste);
    }
    // Taken after the sleep, so the next frame is measured from the end of this wait.
    dernierMs = platform::msNow();
}

// What one run keeps from its start to its end.
struct FlipWorker::Run
{
    Run(platform::WorkerThread& thread, PlayState& state)
        : self(thread)
        , etat(state)
    {
    }

    platform::WorkerThread& self;
    // A reference, not a copy: the try's first card must outlive this run, and flags set elsewhere
    // must be seen during it.
    PlayState& etat;
    qint16 colonne = 0;
    qint16 rangee = 0;
    qint16 row = -1;
    int s = 0;  // steps of the flip
    int s2 = 0; // steps of the turn-back
    bool note = false;
    bool arret = false; // the thread was asked to stop: end at once
    // Source for erasing cells, fetched once at the start so that the whole run restores from the
    // same background.
    QImage fond;
    QImage verso;
    QStringList lettres;
    QFileInfo dossJeu;
    QFont police;
    qint64 dernierMs = 0;

    // Only ever sets the flag, so a short key press is remembered after release and the remaining
    // steps of this run are skipped too.
    void verifierTouches() const
    {
        if (toucheArret())
            etat.ArAnimInv = true;
    }
};

FlipWorker::FlipWorker(PlayHost& host, ThreadRequests& requests, platform::WorkerThread& thread)
    : m_host(host)
    , m_requests(requests)
    , m_thread(thread)
{
    m_thread.setRun([this](platform::WorkerThread& self) { run(self); });
}

void FlipWorker::lancer(qint16 colonne, qint16 rangee, qint16 row)
{
    // These members must be written before Start, because run copies them as soon as the thread
    // begins.
    m_colonne = colonne;
    m_rangee = rangee;
    m_row = row;
    // Read here, on the main thread, for the whole run.
    m_lettres = m_host.CharTouches();
    m_dossJeu = m_host.DossJeuCourant();
    m_police = policeTouches();
    m_thread.Start();
}

void FlipWorker::run(platform::WorkerThread& self)
{
    Run r(self, m_host.etat());
    r.colonne = m_colonne;
    r.rangee = m_rangee;
    r.row = m_row;
    r.lettres = m_lettres;
    r.dossJeu = m_dossJeu;
    r.police = m_police;
    bool note = false;
    try {
        note = retourner(self, r);
    } catch (...) {
        note = false;
    }
    // Whatever happened, the flip ends with its end request.
    const bool avecNote = note && !r.etat.ArretInv;
    // The text is sent only when a note was found and ArretInv is not set; otherwise the request
    // carries an empty string. An exception also clears the note flag.
    m_requests.post(self, 8, -1, -1, -1, avecNote ? QStringLiteral("AffWRgPr") : QString());
}

// The whole run; returns the note flag.
bool FlipWorker::retourner(platform::WorkerThread& self, Run& run)
{
    self.Sleep(10);
    run.verifierTouches();
    const PlaySettings reglages = m_host.reglages();
    const bool shift = platform::keys().isHeld(platform::HeldKey::Shift);
    // Shift multiplies the steps by 5, and the turn-back count is derived from the result, so it
    // follows. The key is read once, at the start of the flip.
    run.s = reglages.NbPasAnimCartes * (shift ? 5 : 1);
    run.s2 = geometrie::nbPasRetour(run.s);
    // Tour draws steps 1 to count - 1, so these are the numbers of pictures in each half turn: s =
    // 3 passes with 2. The message does not end the flip; only a refused request does.
    if (run.s - 1 < 2 || run.s2 - 1 < 1) {
        const QString message = QStringLiteral("Error ! Please contact the authors.\n"
                                               "ThreadAffInvCarte, Fin_jP1 should NOT be < 2 and Fin_jP2 should "
                                               "NOT be < 1 :\nFin_jP1 = ")
            + QString::number(run.s - 1) + QStringLiteral("\nFin_jP2 = ") + QString::number(run.s2 - 1);
        if (!m_requests.post(self, 0, 0, -1, -1, message))
            return false;
    }
    run.fond = m_host.plateau().Fond();
    run.verso = m_host.CarteVerso();
    if (retournerFaceVisible(run) == Suite::Abandon)
        return false;
    if (m_host.cellule(run.colonne, run.rangee).CarteSonore)
        carteSonore(run);
    // carteSonore returns nothing, so a stop during the sound is reported through arret.
    if (run.arret)
        return false;

    PlayState& e = run.etat;
    const PairParts parts = partiesPaire(m_host.cellule(run.colonne, run.rangee).NomCarte);
    // Row1 at -1 marks the start of a try. The card is stored and the run ends, leaving it face up
    // until another run brings the second card.
    if (e.Row1 == -1) {
        e.C1 = parts.nom;
        e.N1 = parts.suffixe;
        e.Cx1 = run.colonne;
        e.Cy1 = run.rangee;
        e.Row1 = run.row;
        return false;
    }
    run.verifierTouches();
    e.C2 = parts.nom;
    e.N2 = parts.suffixe;
    e.Cx2 = run.colonne;
    e.Cy2 = run.rangee;
    e.Row2 = run.row;
    // Only the found-pair branch can set run.note; after a mismatch it keeps its initial false.
    if (formentPaire(e.C1, e.N1, e.C2, e.N2)) {
        if (!paireTrouvee(run))
            return false;
    } else {
        self.Sleep(kAttenteCourteMs);
        if (m_host.reglages().SonOn)
            Fncts::PlayT(m_host.Son(2), false);
        self.Sleep(qint64(m_host.reglages().PausePairNonTv) * platform::timings::kMsPerTick);
        // The cards turn back in the order they were shown, first then second. The rows are posted
        // only once both lie face down.
        if (retournerDos(run, e.Cx1, e.Cy1) == Suite::Abandon)
            return false;
        run.verifierTouches();
        self.Sleep(kAttenteCourteMs);
        if (retournerDos(run, e.Cx2, e.Cy2) == Suite::Abandon)
            return false;
        if (!m_requests.post(self, 6, e.Row1, e.Row2))
            return false;
    }
    // Reached only when the try was carried through. The early returns above skip it and leave the
    // try's fields as they are.
    finEssai();
    return run.note;
}

// One card turning on its cell in steps squeezed pictures: it narrows to
// its middle line, then opens again from it, and is at last laid flat. A
// phase that returns Suite::Abandon has closed the clock stop, except
// poser, which runs after the stop is closed.
struct FlipWorker::Tour
{
    Tour(FlipWorker& worker, Run& r, int colonne, int rangee, int nbPas)
        : w(worker)
        , run(r)
        , e(r.etat)
        , reglages(worker.m_host.reglages())
        , cell(geometrie::rectCase(colonne, rangee, reglages.Px, reglages.Py))
        , steps(nbPas)
        , plateau(worker.m_host.plateau())
    {
    }

    // The card narrows to its middle line, then its cell is left empty.
    Suite fermer(const QImage& face)
    {
        // Decided once, before the steps: if a key cuts them short, the emptied cell is still
        // shown below. Without animation the cell is emptied but no repaint is posted.
        const bool animer = reglages.Animations && !e.ArAnimInv;
        if (animer && etapes(face, true) == Suite::Abandon)
            return Suite::Abandon;
        plateau.drawBoard([this](QImage& board) { restaurer(board); });
        if (animer && !montrer())
            return abandonner();
        return Suite::Continuer;
    }

    // The card opens from its middle line (the settings are read again).
    Suite ouvrir(const QImage& face)
    {
        // A stop key pressed during the closing half has set ArAnimInv by now, so the opening half
        // is skipped and the card goes straight to poser.
        if (w.m_host.reglages().Animations && !e.ArAnimInv)
            return etapes(face, false);
        return Suite::Continuer;
    }

    // The card laid flat: the background, then dessus; then its repaint.
    Suite poser(const std::function<void(QImage&)>& dessus)
    {
        plateau.drawBoard([&](QImage& board) {
            // The background goes first because the card's mask leaves transparent parts, through
            // which remains of the last step would show.
            restaurer(board);
            dessus(board);
        });
        if (!w.m_requests.post(run.self, 4, qint16(cell.x()), qint16(cell.y()))) {
            // Besides returning Abandon, a refused request sets arret. The clock stop is not
            // touched, since the caller closed it before calling poser.
            run.arret = true;
            return Suite::Abandon;
        }
        return Suite::Continuer;
    }

    const QRect& cellule() const { return cell; }

private:
    FlipWorker& w;
    Run& run;
    PlayState& e;
    const PlaySettings reglages;
    // Computed from reglages in the constructor, so it must stay declared after it: members are
    // initialised in declaration order.
    const QRect cell;
    const int steps;
    BoardPicture& plateau;

    // Puts the background back under the cell.
    void restaurer(QImage& board) const
    {
        QPainter p(&board);
        // Source mode overwrites the alpha too, so no trace of the card remains where the
        // background is transparent.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(cell.topLeft(), run.fond, cell);
    }

    // Posts the repaint of the cell; false when the flip is to be abandoned.
    bool montrer()
    {
        // Returning false does not close the clock stop; the callers do that by returning
        // abandonner().
        if (!w.m_requests.post(run.self, 4, qint16(cell.x()), qint16(cell.y()))) {
            run.arret = true;
            return false;
        }
        attendreImage(run.self, run.dernierMs);
        return true;
    }

    Suite abandonner()
    {
        // Closes the stop opened by the caller before fermer or ouvrir, so an abandoned flip does
        // not leave it open.
        e.horloge.fermerArret(platform::ticksNow());
        return Suite::Abandon;
    }

    // Steps 1 to steps-1 of one half of the turn. Closing, each picture is
    // drawn over the background; opening, over the previous picture, and the
    // background goes back once it is shown. After each step the keys, then
    // the stop flags: a stop key ends the steps, a stop of the game abandons.
    Suite etapes(const QImage& face, bool fermeture)
    {
        for (int j = 1; j <= steps - 1; ++j) {
            const int h = geometrie::hauteurEtape(j, steps);
            // The whole face is squeezed into this band. With h = 20, closing starts 20 pixels
            // lower and is 40 shorter, while opening starts 20 above the middle and is 40 high.
            const QRect bande = fermeture
                ? QRect(cell.x(), cell.y() + h, geometrie::kCarteL, geometrie::kCarteH - 2 * h)
                : QRect(cell.x(), cell.y() + geometrie::kDemiCarteH - h, geometrie::kCarteL, 2 * h);
            plateau.drawBoard([&](QImage& board) {
                if (fermeture)
                    restaurer(board);
                QPainter p(&board);
                p.drawImage(bande, face);
            });
            if (!montrer())
                return abandonner();
            if (!fermeture)
                plateau.drawBoard([this](QImage& board) { restaurer(board); });
            run.verifierTouches();
            // Read once so that both tests below see the same value. ArretInv abandons the flip
            // only together with ArAnimInv; ArAnimInv alone just ends the steps, and the card is
            // then laid flat.
            const bool sortir = e.ArAnimInv;
            if (sortir && e.ArretInv)
                return abandonner();
            QThread::yieldCurrentThread();
            if (sortir)
                break;
        }
        return Suite::Continuer;
    }
};

FlipWorker::Suite FlipWorker::retournerFaceVisible(Run& run)
{
    PlayState& e = run.etat;
    Tour tour(*this, run, run.colonne, run.rangee, run.s);
    const QImage recto = m_host.cellule(run.colonne, run.rangee).CarteRecto;

    // The stop spans both halves of the turn. Abandoned phases close it themselves, so the single
    // close below serves the normal path only.
    e.horloge.ouvrirArret(platform::ticksNow());
    if (tour.fermer(run.verso) == Suite::Abandon)
        return Suite::Abandon;
    if (m_host.reglages().SonOn)
        Fncts::PlayT(m_host.SonCarte(2), false);
    run.verifierTouches();
    // The state changes between the halves, when the back is gone and the face not yet drawn.
    e.setRecto(run.colonne, run.rangee, true);
    if (tour.ouvrir(recto) == Suite::Abandon)
        return Suite::Abandon;
    e.horloge.fermerArret(platform::ticksNow());
    return tour.poser([&](QImage& board) {
        QPainter p(&board);
        p.drawImage(tour.cellule().topLeft(), recto);
    });
}

void FlipWorker::carteSonore(Run& run)
{
    // The pauses and the sound fall within one clock stop. A cell without a clip still takes the
    // two short pauses, 320 ms in all.
    PlayState& e = run.etat;
    e.horloge.ouvrirArret(platform::ticksNow());
    run.self.Sleep(kAttenteCourteMs);
    const platform::SoundRef son = m_host.cellule(run.colonne, run.rangee).SonCarte;
    if (son) {
        son->play();
        // A bounded wait: the clip reports its end at the latest after its
        // length; the keys only stop the sound here.
        while (son->isPlaying() && !run.self.stopRequested()) {
            if (toucheArret())
                son->stop();
            run.self.Sleep(platform::timings::kPollStepMs);
        }
        if (run.self.stopRequested()) {
            son->stop();
            // The function still runs to its end, so the clock stop is closed on this path too;
            // retourner then sees arret and returns.
            run.arret = true;
        }
    }
    run.self.Sleep(kAttenteCourteMs);
    e.horloge.fermerArret(platform::ticksNow());
}

// The found pair taken off the board; false when the thread must stop.
bool FlipWorker::paireTrouvee(Run& run)
{
    PlayState& e = run.etat;
    platform::WorkerThread& self = run.self;
    self.Sleep(kAttenteCourteMs);
    if (m_host.reglages().SonOn)
        Fncts::PlayT(m_host.Son(1), false);
    // The note is looked up before the pause and before the cards leave the board, while C1 still
    // names the pair.
    chercherNote(run);
    self.Sleep(qint64(m_host.reglages().PausePairTrouv) * platform::timings::kMsPerTick);
    const PlaySettings reglages = m_host.reglages();
    // Copies the background over one cell and marks it empty, then posts its repaint. The result
    // is false when that request is refused, and the caller then gives up.
    auto vider = [&](int c, int r) {
        const QRect cell = geometrie::rectCase(c, r, reglages.Px, reglages.Py);
        m_host.plateau().drawBoard([&](QImage& board) {
            QPainter p(&board);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(cell.topLeft(), run.fond, cell);
        });
        e.setCaseVide(c, r, true);
        return m_requests.post(self, 4, qint16(cell.x()), qint16(cell.y()));
    };
    if (!vider(e.Cx1, e.Cy1))
        return false;
    self.Sleep(kAttenteCourteMs);
    if (!vider(e.Cx2, e.Cy2))
        return false;
    const qint16 r1 = e.Row1;
    const qint16 r2 = e.Row2;
    // The larger row is sent first whatever the order of the flips: rows 3 and 9 go out as 9, 3.
    if (!m_requests.post(self, 7, std::max(r1, r2), std::min(r1, r2)))
        return false;
    // Counted only after the removal request was accepted, and before finEssai compares the count
    // with the number of cards.
    e.NbPaires = qint16(e.NbPaires + 1);
    return true;
}

// Looks for the notes folder, then for a file named after the pair, and records the outcome in
// PlayState and run.note. A missing folder sets TaillTextPaire to -1, so later pairs skip the
// search as long as it stays negative.
void FlipWorker::chercherNote(Run& run)
{
    PlayState& e = run.etat;
    const QFileInfo& dossJeu = run.dossJeu;
    QFileInfo note;
    const qint16 taille = e.TaillTextPaire;
    if (taille >= 0 && Fncts::PasNil_Existe_Alias(dossJeu, true)) {
        // A size of 0 means the plain folder name, and 12 gives "NotesCartes#12".
        const QString nomNotes = taille == 0 ? QStringLiteral("NotesCartes")
                                             : QStringLiteral("NotesCartes#") + QString::number(taille);
        const QString notes = common::checkedChildPath(dossJeu.absoluteFilePath(), nomNotes);
        if (!notes.isEmpty() && QFileInfo(notes).isDir()) {
            // The full pair name first, then the text before its first "-".
            QStringList noms{e.C1};
            const QString court = e.C1.section(u'-', 0, 0);
            if (court.compare(e.C1, Qt::CaseInsensitive) != 0)
                noms << court;
            bool trouvee = false;
            for (const QString& nom : std::as_const(noms)) {
                for (const char* ext : {".txt", ".htm", ".html"}) {
                    const QString chemin = common::checkedChildPath(notes, nom + QLatin1String(ext));
                    if (chemin.isEmpty())
                        continue;
                    note = QFileInfo(chemin);
                    if (Fncts::PasNil_Existe_Alias(note, true)) {
                        trouvee = true;
                        break;
                    }
                }
                if (trouvee)
                    break;
            }
            // With no file found, note would still hold the last candidate tried; it is set to the
            // full name with .html instead. The existence test at the end keeps run.note false for
            // a path that does not exist.
            if (!trouvee)
                note = QFileInfo(common::checkedChildPath(notes, e.C1 + QStringLiteral(".html")));
        } else {
            e.TaillTextPaire = -1;
        }
    } else {
        e.TaillTextPaire = -1;
    }
    e.setNoteTrouvee(note);
    run.note = e.TaillTextPaire >= 0 && !note.filePath().isEmpty() && Fncts::PasNil_Existe_Alias(note, true);
}

FlipWorker::Suite FlipWorker::retournerDos(Run& run, int colonne, int rangee)
{
    PlayState& e = run.etat;
    // The turn-back uses s2 steps, not the s of the first flip, and may concern a cell other than
    // the one this run was started for.
    Tour tour(*this, run, colonne, rangee, run.s2);
    const QImage recto = m_host.cellule(colonne, rangee).CarteRecto;

    e.horloge.ouvrirArret(platform::ticksNow());
    if (tour.fermer(recto) == Suite::Abandon)
        return Suite::Abandon;
    // Unlike the face-up turn, the stop is closed between the halves and opened again after the
    // sound. ouvrir needs an open one, because abandoning closes it.
    e.horloge.fermerArret(platform::ticksNow());
    if (m_host.reglages().SonOn)
        Fncts::PlayT(m_host.SonCarte(1), false);
    run.verifierTouches();
    e.setRecto(colonne, rangee, false);

    e.horloge.ouvrirArret(platform::ticksNow());
    if (tour.ouvrir(run.verso) == Suite::Abandon)
        return Suite::Abandon;
    e.horloge.fermerArret(platform::ticksNow());
    const bool lettres = m_host.reglages().VoirTouches;
    // value() gives an empty string when the list has no entry for this cell, so a short list is
    // no error.
    const QString lettre = lettres ? run.lettres.value(geometrie::indexCase(colonne, rangee)) : QString();
    return tour.poser([&](QImage& board) {
        {
            QPainter p(&board);
            p.drawImage(tour.cellule().topLeft(), run.verso);
        }
        if (lettres)
            AfficherLaTouche(board, lettre, tour.cellule().x() + 9, tour.cellule().y() + 10, run.police);
    });
}

// Ends a try, whether it found a pair or not. Row1 back at -1 makes the next card flipped count as
// a first one.
void FlipWorker::finEssai()
{
    PlayState& e = m_host.etat();
    e.C1.clear();
    e.C2.clear();
    e.Row1 = -1;
    e.Row2 = -1;
    // With 12 cards, Start is cleared at the sixth pair. The halves are compared as doubles, so an
    // odd count never matches: 13 gives 6.5, where integer division would give 6.
    if (double(e.NbPaires) == double(m_host.reglages().NbCartes) / 2.0)
        e.Start = false;
}

} // namespace brindlex
