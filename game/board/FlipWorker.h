#pragma once

// The flip worker: one run turns one card face up, records it as the first
// card of a try or tests it against the first, then takes a found pair off
// the board or turns both cards back, and always ends with request 8.

#include <QFileInfo>
#include <QFont>
#include <QString>
#include <QStringList>

#include <atomic>

namespace platform {
class WorkerThread;
}

namespace brindlex {

class PlayHost;
class ThreadRequests;

// The frame floor of the animations: waits what is left of one frame since
// the last one (nothing in tests, where the speed is 0). Worker thread.
void attendreImage(platform::WorkerThread& self, qint64& dernierMs);

class FlipWorker
{
public:
    // thread: the flip thread, owned by the main window; requests: its server.
    FlipWorker(PlayHost& host, ThreadRequests& requests, platform::WorkerThread& thread);

    // Main thread: runs the flip of a cell and its card-list row.
    void lancer(qint16 colonne, qint16 rangee, qint16 row);

private:
    enum class Suite { Continuer, Abandon };
    struct Run;
    struct Tour;

    void run(platform::WorkerThread& self);
    bool retourner(platform::WorkerThread& self, Run& run);
    Suite retournerFaceVisible(Run& run);
    Suite retournerDos(Run& run, int colonne, int rangee);
    void carteSonore(Run& run);
    bool paireTrouvee(Run& run);
    void chercherNote(Run& run);
    void finEssai();

    PlayHost& m_host;
    ThreadRequests& m_requests;
    platform::WorkerThread& m_thread;
    std::atomic<qint16> m_colonne{0};
    std::atomic<qint16> m_rangee{0};
    std::atomic<qint16> m_row{-1};
    // Set before the thread starts, read by its run.
    QStringList m_lettres;
    QFileInfo m_dossJeu;
    QFont m_police;
};

} // namespace brindlex
