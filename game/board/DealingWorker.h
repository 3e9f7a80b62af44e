#pragma once

// The dealing worker: puts the prepared cards into their cells of the board
// picture, flying each from a pile along a quarter of an ellipse when the
// animations are on, and always ends with request 15.

#include <QtGlobal>

#include <optional>
#include <random>

namespace platform {
class WorkerThread;
}

namespace brindlex {

class PlayHost;
class ThreadRequests;

class DealingWorker
{
public:
    DealingWorker(PlayHost& host, ThreadRequests& requests, platform::WorkerThread& thread);

    // Main thread: deals the cards of the load that just ended.
    void lancer();

    // Tests: the seed of the next deal's generator (none: a random seed).
    void setGraine(std::optional<quint32> graine) { m_graine = graine; }

private:
    void run(platform::WorkerThread& self);
    void distribuer(platform::WorkerThread& self);

    PlayHost& m_host;
    ThreadRequests& m_requests;
    platform::WorkerThread& m_thread;
    std::optional<quint32> m_graine;
};

} // namespace brindlex
