/*
 * Runs the real rules, request server, flip worker and dealing worker on a board of 8 columns by 4
 * rows, with no window. The host is both the PlayHost that the parts call and the RequestHost that
 * the request server calls; it passes some calls on to the rules or the key letters and notes,
 * answers or ignores the others. The references from etat and plateau let the parts change the
 * very fields that tests read. A test can call placerCartes, start a flip with retourner, let
 * events be processed until auRepos is true, then check the records.
 */
#pragma once

// The game's play wired as the main window wires it, over plain state: the
// request server with its three workers, the flip queue and rules, the
// dealing and flip workers, the keyboard and the key letters. Tests set the
// cells and settings, then drive the board through the same calls as the
// window. Each call that the main window would make is recorded.

#include "board/BoardPicture.h"
#include "board/DealingWorker.h"
#include "board/FlipWorker.h"
#include "board/KeyLettersLogo.h"
#include "board/KeyboardPlay.h"
#include "board/PlayHost.h"
#include "board/PlayRules.h"
#include "board/RequestHost.h"
#include "board/ThreadRequests.h"

#include "platform/WorkerThread.h"

#include <QColor>
#include <QCoreApplication>
#include <QPainter>

#include <array>
#include <functional>
#include <vector>

namespace testsupport {

class PlayTestHost final : public brindlex::PlayHost, public brindlex::RequestHost
{
public:
    PlayTestHost()
    {
        QImage fond(832, 600, QImage::Format_RGB32);
        fond.fill(QColor(0, 90, 0));
        plateauImg.setFondAndBoard(fond);
        verso = QImage(100, 142, QImage::Format_ARGB32_Premultiplied);
        verso.fill(QColor(0, 0, 200));
        masque = QImage(100, 142, QImage::Format_Grayscale8);
        masque.fill(Qt::white);
        // Indices 0 to 25 give "A" to "Z". Indices 26 to 31 first receive "A" as a filler, which
        // the next loop replaces with "0" to "5"; index 27 ends as "1".
        for (int i = 0; i < 32; ++i)
            lettres << QString(QChar(u'A' + (i < 26 ? i : 0))) ;
        for (int i = 26; i < 32; ++i)
            lettres[i] = QString::number(i - 26);
        requests.setWorkers(&flipThread, &loadingThread, &dealingThread);
    }

    // Both threads are finished here, while the members still exist: after this body, flip and
    // distribution are destroyed before the threads that they were given.
    ~PlayTestHost() override
    {
        flipThread.finish(5000);
        dealingThread.finish(5000);
    }

    // Puts n cards of pairs "P<k>-1"/"P<k>-2" into the first cells of the
    // row-major order, each with a face of its own colour.
    void placerCartes(int n)
    {
        // n must be from 0 to 32, as the cells are indexed without a check. An odd n leaves the
        // last card without its partner: 3 gives P0-1, P0-2 and P1-1.
        settings.NbCartes = qint16(n);
        // All 32 cells are reset first, so a smaller set after a larger one leaves no old cards
        // behind.
        for (int i = 0; i < 32; ++i) {
            cells[std::size_t(i)] = brindlex::CardCell{};
            etatJeu.CaseVide[std::size_t(i)] = true;
            etatJeu.Recto[std::size_t(i)] = false;
        }
        listeCartes.clear();
        for (int i = 0; i < n; ++i) {
            brindlex::CardCell& cell = cells[std::size_t(i)];
            cell.NomCarte = QStringLiteral("P%1-%2").arg(i / 2).arg(i % 2 + 1);
            cell.CarteRecto = QImage(100, 142, QImage::Format_ARGB32_Premultiplied);
            // Green runs from 0 to 190 in steps of 10 and then repeats, so cards 0 and 20 have the
            // same colour.
            cell.CarteRecto.fill(QColor(200, 10 * (i % 20), 0));
            etatJeu.CaseVide[std::size_t(i)] = false;
            listeCartes << cell.NomCarte;
        }
    }

    // PlayHost
    brindlex::PlayState& etat() override { return etatJeu; }
    brindlex::BoardPicture& plateau() override { return plateauImg; }
    brindlex::PlaySettings reglages() const override { return settings; }
    // Cells are stored row by row, eight to a row: column 3 of row 2 is index 19. c must be 0 to 7
    // and r 0 to 3.
    brindlex::CardCell cellule(int c, int r) const override { return cells[std::size_t(r * 8 + c)]; }
    QImage CarteVerso() const override { return verso; }
    QImage Masque() const override { return masque; }
    platform::SoundRef Son(int) const override { return {}; }
    platform::SoundRef SonCarte(int) const override { return {}; }
    bool InitProg() const override { return initProg; }
    QStringList CharTouches() const override { return lettres; }
    QFileInfo DossJeuCourant() const override { return dossJeu; }
    void setFichWinCopRight(const QFileInfo& note) override { fichWinCopRight = note; }
    bool quitting() const override { return quitte; }
    void invalidateBoard() override
    {
        // The counter takes in every full repaint, but the code is noted only while request 3 is
        // the current one, so repaints asked for at other times stay out of codes.
        ++repeintsComplets;
        if (requests.ThrNo == 3)
            codes.push_back(3);
    }
    void invalidateBoard(const QRect& rect) override
    {
        repeints.push_back(rect);
        if (surRepeint)
            surRepeint();
    }
    void setCurseurDoigt(bool doigt) override { curseurDoigt = doigt; }
    QImage IconApp_128() const override { return icone; }
    int rangCarte(const QString& nom) const override { return int(listeCartes.indexOf(nom)); }
    void selectionnerRang(int row, bool selected) override { selections.push_back({row, selected}); }
    void montrerRang(int) override {}
    void trierListe() override { ++tris; }
    qint16 RowClic() const override { return rowClic; }
    void setRowClic(qint16 row) override { rowClic = row; }
    void setTimerChrono(bool running) override { timerChrono.push_back(running); }
    void remettreChrono() override { ++chronoRemis; }
    void TicTac(bool) override {}
    bool basculerOptionsPause() override
    {
        etatJeu.Paused = !etatJeu.Paused;
        return etatJeu.Paused;
    }
    bool basculerOptionsVoirTouches() override
    {
        settings.VoirTouches = !settings.VoirTouches;
        return settings.VoirTouches;
    }
    void EnableMenuBoutons() override {}
    void showMainWindow() override
    {
        if (requests.ThrNo == 11)
            codes.push_back(11);
    }
    void montrerNotePaire() override { notesMontrees << fichWinCopRight.fileName(); }
    void VerifierScore() override { tempsClasses.push_back(etatJeu.TpsChrono); }
    void runFlipThread(qint16 c, qint16 r, qint16 row) override
    {
        // The flip is noted before the switch is tested, so flipsLances fills up even when
        // flipReel is false and no worker is started.
        flipsLances.push_back({c, r});
        if (flipReel)
            flip.lancer(c, r, row);
    }

    // RequestHost
    bool ClicEnCours() const override { return etatJeu.ClicEnCours; }
    bool InvEnCours() const override { return etatJeu.InvEnCours; }
    bool Start() const override { return etatJeu.Start; }
    QWidget* mainWindow() const override { return nullptr; }
    void showWindowsAtStart() override {}
    void AfficherLogo(bool show) override { touchesLogo.AfficherLogo(show); }
    void deselectCardRow(int row) override { deselections.push_back(row); }
    void removeCardRow(int row) override
    {
        // The request is recorded even if the row is out of range; the check below only guards the
        // list, for instance against the -1 that rangCarte gives for an unknown name. Rows after
        // the removed one move up by one.
        suppressions.push_back(row);
        if (row >= 0 && row < listeCartes.size())
            listeCartes.removeAt(row);
    }
    void AffWRgPr() override { regles.AffWRgPr(); }
    void setInvEnCours(bool running) override { etatJeu.InvEnCours = running; }
    void FinAffInvCarte() override
    {
        ++finsRetournement;
        regles.FinAffInvCarte();
    }
    void FinPartie(bool verify) override { regles.FinPartie(verify); }
    void setMainTitle(const QString&) override {}
    void setAboutGameMenuText(const QString&) override {}
    void setCardListStatus(const QString&) override {}
    void addCardRow(const QString&) override {}
    void fillCardRow(int, const QString&, const QImage&, const QString&, const QString&) override {}
    QImage Vignette(int) const override { return {}; }
    void FinChgtPlateau(bool, const QString&, const QString&) override {}
    void FinAffPlateau() override
    {
        ++finsDistribution;
        // 15 is noted before the rules run, so any code that they cause comes after it in codes.
        codes.push_back(15);
        regles.FinAffPlateau();
    }

    // The turn of a card as the board canvas asks for it.
    void retourner(int c, int r)
    {
        etatJeu.MouseIn = true;
        regles.InverserCarte(qint16(c), qint16(r));
    }
    bool auRepos() const
    {
        // The cast is there because TimerThr is called from a const method; only the timer's state
        // is read. The loading thread is not consulted.
        return !etatJeu.InvEnCours && flipThread.State() == platform::WorkerThread::NotRunning
            && dealingThread.State() == platform::WorkerThread::NotRunning
            && !const_cast<brindlex::ThreadRequests&>(requests).TimerThr().isActive();
    }

    // State and settings.
    brindlex::PlayState etatJeu;
    brindlex::BoardPicture plateauImg;
    brindlex::PlaySettings settings;
    std::array<brindlex::CardCell, 32> cells{};
    QImage verso;
    QImage masque;
    QImage icone;
    QStringList lettres;
    QStringList listeCartes;
    QFileInfo dossJeu;
    QFileInfo fichWinCopRight;
    bool initProg = true;
    bool quitte = false;
    qint16 rowClic = -1;
    bool flipReel = true; // false: flips are only recorded
    std::function<void()> surRepeint; // called at every request 4

    // Records.
    int repeintsComplets = 0;
    std::vector<int> codes; // requests 3, 11 and 15 served, in order
    std::vector<QRect> repeints;
    bool curseurDoigt = false;
    std::vector<std::pair<int, bool>> selections;
    std::vector<int> deselections;
    std::vector<int> suppressions;
    std::vector<bool> timerChrono;
    std::vector<double> tempsClasses;
    QStringList notesMontrees;
    int tris = 0;
    int chronoRemis = 0;
    int finsRetournement = 0;
    int finsDistribution = 0;
    std::vector<std::pair<int, int>> flipsLances;

    // The wiring, in the main window's order.
    platform::WorkerThread flipThread;
    platform::WorkerThread loadingThread;
    platform::WorkerThread dealingThread;
    // Members are built in declaration order and destroyed in reverse. The threads therefore
    // precede the workers, touchesLogo precedes regles and clavier, and the state fields above
    // exist before any part that might call back into the host. The cast selects the RequestHost
    // base.
    brindlex::ThreadRequests requests{*static_cast<brindlex::RequestHost*>(this)};
    brindlex::KeyLettersLogo touchesLogo{*this};
    brindlex::PlayRules regles{*this, touchesLogo};
    brindlex::FlipWorker flip{*this, requests, flipThread};
    brindlex::DealingWorker distribution{*this, requests, dealingThread};
    brindlex::KeyboardPlay clavier{*this, regles, touchesLogo};
};

} // namespace testsupport
