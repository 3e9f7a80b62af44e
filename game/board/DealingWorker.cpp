/*
 * Deals the prepared cards onto the shared board picture from a worker thread. lancer starts the
 * thread, whose function is run; run calls distribuer and posts the end request 15 even after an
 * exception or an early return. distribuer draws the dealing mode, curves and pile position from
 * the settings, then takes cells one by one, flies the card back there when animated, and lays the
 * card. A private clean copy of the board, holding the background and the cards already landed,
 * serves to erase what the flight leaves behind.
 */
#include "board/DealingWorker.h"

#include "board/BoardGeometry.h"
#include "board/BoardPicture.h"
#include "board/FlipWorker.h"
#include "board/PlayHost.h"
#include "board/ThreadRequests.h"

#include "Fncts/Sound.h"
#include "platform/KeyService.h"
#include "platform/Ticks.h"
#include "platform/Timings.h"
#include "platform/WorkerThread.h"

#include <QPainter>

#include <algorithm>

namespace brindlex {

namespace {

// Fewer steps than this make an error box for every card.
constexpr qint16 kPasDistribMin = 2;
// This limit applies before Shift multiplies the steps by 5, so up to 1000 can be passed on to
// nbPasVol.
constexpr qint16 kPasDistribMax = 200;

bool toucheArret()
{
    const platform::KeyService& k = platform::keys();
    return k.isHeld(platform::HeldKey::Escape) || k.isHeld(platform::HeldKey::Space)
        || k.isHeld(platform::HeldKey::Tab);
}

// One allowed value drawn from a list, values outside lo..hi left out; the
// whole range when none is left.
int tirer(const QList<qint64>& valeurs, int lo, int hi, std::mt19937& alea)
{
    // For 0 to 4, the list {1, 9, 3} leaves 1 and 3 with equal chances; a value listed twice
    // counts twice.
    std::vector<int> ok;
    for (qint64 v : valeurs)
        if (v >= lo && v <= hi)
            ok.push_back(int(v));
    if (ok.empty())
        for (int v = lo; v <= hi; ++v)
            ok.push_back(v);
    std::uniform_int_distribution<std::size_t> d(0, ok.size() - 1);
    return ok[d(alea)];
}

int entre(std::mt19937& alea, int lo, int hi)
{
    std::uniform_int_distribution<int> d(lo, hi);
    return d(alea);
}

} // namespace

DealingWorker::DealingWorker(PlayHost& host, ThreadRequests& requests, platform::WorkerThread& thread)
    : m_host(host)
    , m_requests(requests)
    , m_thread(thread)
{
    m_thread.setRun([this](platform::WorkerThread& self) { run(self); });
}

void DealingWorker::lancer()
{
    m_thread.Start();
}

void DealingWorker::run(platform::WorkerThread& self)
{
    try {
        distribuer(self);
    } catch (...) {
        // The deal still ends with its end request below.
    }
    m_requests.post(self, 15);
}

void DealingWorker::distribuer(platform::WorkerThread& self)
{
    using namespace geometrie;
    // A set seed makes the draws repeatable; without one, each deal seeds itself from the system.
    std::mt19937 alea(m_graine ? *m_graine : std::random_device{}());
    self.Sleep(10);

    BoardPicture& plateau = m_host.plateau();
    QImage propre = plateau.TampFdImg().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // convertToFormat may return an image sharing its pixels when the format already matches. The
    // landings are painted into propre, so it gets its own buffer here.
    propre.detach();
    // One copy serves the whole deal, so pile, cells and step counts stay consistent if the player
    // changes settings meanwhile; only SonOn is read again for each flown card.
    const PlaySettings reglages = m_host.reglages();
    const QImage verso = m_host.CarteVerso();
    PlayState& etat = m_host.etat();

    const int mode = tirer(reglages.ModeDistrib, 0, 4, alea);
    std::array<bool, 4> courbes = tableCourbes(mode);
    // Mode 4 is the random one: a coin toss for each quadrant's curve here, and a random pick
    // among the remaining cells in the loop, where the other modes take the front of the list.
    if (mode == 4)
        for (bool& c : courbes)
            c = entre(alea, 0, 1) == 0;
    std::vector<int> ordre = ordreDistribution(mode, reglages.NbCartes);
    const QPoint tas = positionTas(tirer(reglages.PosTasCartes, 0, 8, alea), reglages.Px, reglages.Py);
    const qint16 nbPasBase = std::clamp(reglages.NbPasAnimDistrib, kPasDistribMin, kPasDistribMax);
    bool anime = reglages.Animations;
    int donnees = 0;
    if (!m_requests.post(self, 11))
        return;

    const QRect rectTas(tas, QSize(kCarteL, kCarteH));
    auto copier = [&](QImage& board, const QRect& rect) {
        QPainter p(&board);
        // Source mode replaces the pixels, alpha included; with normal blending, transparent parts
        // of the clean copy would leave the old card visible.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(rect.topLeft(), propre, rect);
    };
    // The card in hand is already counted when it takes off, so the pile vanishes as the last one
    // leaves: with 12 cards, donnees is 12 during the last flight.
    const auto tasTientCartes = [&] { return donnees < reglages.NbCartes; };
    qint64 dernierMs = platform::msNow();

    while (!ordre.empty()) {
        const std::size_t i = mode == 4 ? std::size_t(entre(alea, 0, int(ordre.size()) - 1)) : 0;
        const int index = ordre[i];
        ordre.erase(ordre.begin() + std::ptrdiff_t(i));
        const int c = index % kColonnes;
        const int r = index / kColonnes;
        const CardCell cellule = m_host.cellule(c, r);
        // An empty cell is passed over before the count, so donnees stays the number of cards
        // really dealt.
        if (cellule.NomCarte.isEmpty())
            continue;
        ++donnees;
        const QPoint destination = rectCase(c, r, reglages.Px, reglages.Py).topLeft();
        qint64 t0 = 0;
        if (anime) {
            t0 = platform::ticksNow();
            const int dx = std::abs(destination.x() - tas.x());
            const int dy = std::abs(destination.y() - tas.y());
            const bool shift = platform::keys().isHeld(platform::HeldKey::Shift);
            const int n = nbPasVol(nbPasBase * (shift ? 5 : 1), dx, dy);
            if (n < 2) {
                const QString message = QStringLiteral("Error ! Please contact the authors.\n"
                                                       "ThreadAffPlateau, NbPaires should NOT be < 2 :\nNbPas = ")
                    + QString::number(n);
                if (!m_requests.post(self, 0, 0, -1, -1, message))
                    return;
            }
            const Vol v = vol(tas, destination, n, courbes[std::size_t(quadrant(tas, destination))]);
            QPoint place = tas;
            // Step n is not flown: the landing below paints the card at its destination.
            for (int pas = 1; pas <= n - 1; ++pas) {
                const QPoint precedente = place;
                place = v.etape(pas);
                plateau.drawBoard([&](QImage& board) {
                    // The first step has no earlier flight picture to erase. Later ones erase the
                    // previous place, which may have overlapped the pile, so the pile is drawn
                    // again before the card.
                    if (pas == 1) {
                        if (donnees == reglages.NbCartes)
                            copier(board, rectTas);
                    } else {
                        copier(board, QRect(precedente, QSize(kCarteL, kCarteH)));
                        if (tasTientCartes()) {
                            copier(board, rectTas);
                            QPainter(&board).drawImage(tas, verso);
                        }
                    }
                    QPainter(&board).drawImage(place, verso);
                });
                if (!m_requests.post(self, 3))
                    return;
                attendreImage(self, dernierMs);
                if (toucheArret()) {
                    // A stop key removes the pile and clears anime for the rest of the deal, so
                    // this card and the following ones are laid without flight, repaint request or
                    // wait.
                    if (tasTientCartes())
                        plateau.drawBoard([&](QImage& board) { copier(board, rectTas); });
                    anime = false;
                    break;
                }
                QThread::yieldCurrentThread();
            }
            plateau.drawBoard([&](QImage& board) { copier(board, QRect(place, QSize(kCarteL, kCarteH))); });
            if (m_host.reglages().SonOn)
                Fncts::PlayT(m_host.SonCarte(entre(alea, 0, 2) + 1), false);
        }

        // The landing: the face or the back, into the clean copy and the board.
        const QImage image = reglages.VoirRectoCartes ? cellule.CarteRecto : verso;
        {
            // Without the landed card in the clean copy, a later flight crossing this cell would
            // erase it from the board.
            QPainter p(&propre);
            p.drawImage(QRect(destination, QSize(kCarteL, kCarteH)), image);
        }
        plateau.drawBoard([&](QImage& board) {
            QPainter p(&board);
            p.drawImage(QRect(destination, QSize(kCarteL, kCarteH)), image);
            if (anime && tasTientCartes())
                p.drawImage(tas, verso);
        });
        etat.setCaseVide(c, r, false);
        // The card is recorded as face down even when VoirRectoCartes paints its face.
        etat.setRecto(c, r, false);
        if (anime) {
            if (!m_requests.post(self, 3))
                return;
            // An animated card is meant to take 2 ticks. With 0 elapsed it sleeps 2; with 1
            // elapsed the remaining tick is not waited for.
            const qint64 attente = 2 - (platform::ticksNow() - t0);
            if (attente > 1)
                self.Sleep(attente * platform::timings::kMsPerTick);
        }
        QThread::yieldCurrentThread();
    }
    self.Sleep(100);
}

} // namespace brindlex
