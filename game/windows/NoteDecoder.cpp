/*
 * Decodes pictures on worker threads that share one State, guarded by its mutex. decode queues a
 * job; work takes the oldest, decodes it with the mutex released and posts the picture to the
 * receiver's thread, where done runs. close and stop raise atomic flags that a decode under way
 * polls, and stop then waits a bounded time for the workers.
 */
#include "windows/NoteDecoder.h"

#include "ReadFile.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace brindlex::notices {

struct NoteDecoder::State
{
    struct Job
    {
        // Keeps the client alive while its job is under way, so its raw pointer in running stays
        // valid.
        std::shared_ptr<Client> client;
        QByteArray bytes;
        QSize bound;
        std::function<void(const QImage&)> done;
    };

    // Whether the next job may begin: none under way is live (its note
    // still open), and fewer than kMostAtOnce are under way.
    bool mayBegin() const
    {
        // With one decode running, a queued job waits until that decode ends or its client closes;
        // with two running it waits even if both clients are closed.
        return !jobs.empty() && std::ssize(running) < kMostAtOnce
            && std::all_of(running.begin(), running.end(), [](const Client* client) { return client->closed(); });
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable stopped;
    std::deque<Job> jobs;
    std::vector<const Client*> running; // the clients of the decodes under way
    std::atomic<bool> ending = false;
    std::array<bool, kMostAtOnce> ended {};
    QObject* receiver = nullptr;
    Counts counts;
    std::array<std::thread, kMostAtOnce> threads;
};

NoteDecoder& NoteDecoder::instance()
{
    // Turns null when the application object deletes its child, so a later call makes a new
    // decoder.
    static QPointer<NoteDecoder> decoder;
    if (!decoder)
        decoder = new NoteDecoder(QCoreApplication::instance());
    return *decoder;
}

NoteDecoder::NoteDecoder(QObject* parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
{
    m_state->receiver = this;
    // Each thread holds its own reference to the state, which therefore outlives the decoder if
    // stop detaches the thread.
    for (int worker = 0; worker < kMostAtOnce; ++worker)
        m_state->threads[size_t(worker)] = std::thread([state = m_state, worker] { work(state, worker); });
    if (QCoreApplication::instance() != nullptr)
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { stop(); });
}

NoteDecoder::~NoteDecoder()
{
    stop();
}

void NoteDecoder::stop()
{
    std::unique_lock lock(m_state->mutex);
    // Both aboutToQuit and the destructor come here; the exchange lets one call through, so each
    // thread is joined or detached once.
    if (m_state->ending.exchange(true))
        return;
    m_state->jobs.clear();
    m_state->wake.notify_all();
    m_state->stopped.wait_for(lock, std::chrono::milliseconds(kEndWaitMs), [this] {
        return std::all_of(m_state->ended.begin(), m_state->ended.end(), [](bool ended) { return ended; });
    });
    const std::array<bool, kMostAtOnce> ended = m_state->ended;
    lock.unlock();
    // A decoder that does not read for longer is left to the process's end;
    // it holds only the state it shares.
    for (size_t worker = 0; worker < ended.size(); ++worker) {
        if (ended[worker])
            m_state->threads[worker].join();
        else
            m_state->threads[worker].detach();
    }
}

void NoteDecoder::decode(const std::shared_ptr<Client>& client, QByteArray bytes, QSize bound,
                         std::function<void(const QImage&)> done)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->ending || client->closed())
        return;
    m_state->jobs.push_back({client, std::move(bytes), bound, std::move(done)});
    m_state->wake.notify_all();
}

void NoteDecoder::close(Client& client)
{
    std::lock_guard lock(m_state->mutex);
    // Set under the mutex, so that no worker misses the change between testing mayBegin and
    // sleeping, and decode cannot queue a job for this client after the erase.
    client.m_closed = true;
    std::erase_if(m_state->jobs, [&client](const State::Job& job) { return job.client.get() == &client; });
    // Its decode under way, if any, is no longer live: the next may begin.
    m_state->wake.notify_all();
}

NoteDecoder::Counts NoteDecoder::counts() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->counts;
}

void NoteDecoder::work(const std::shared_ptr<State>& state, int worker)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&state] { return state->ending || state->mayBegin(); });
        if (state->ending)
            break;
        State::Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        state->running.push_back(job.client.get());
        Counts& counts = state->counts;
        ++counts.started;
        counts.running = int(state->running.size());
        counts.mostAtOnce = std::max(counts.mostAtOnce, counts.running);
        // The mutex must be free during the decode: readWhole below locks it, and close needs it
        // to drop jobs.
        lock.unlock();

        const auto abandoned = [&state, client = job.client.get()] { return client->closed() || state->ending; };
        const auto readWhole = [&state] {
            std::lock_guard counting(state->mutex);
            ++state->counts.readWhole;
        };
        QImage picture = common::decodePictureWithin(job.bytes, job.bound, abandoned, readWhole);
        job.bytes.clear();
        // Noted before the picture is cleared, so a decode that finished although its client had
        // closed is not counted as abandoned.
        const bool cutShort = picture.isNull();
        if (abandoned())
            picture = QImage();

        lock.lock();
        // A client is listed at most once: its next job cannot begin while it is open, and closing
        // drops its jobs.
        std::erase(state->running, job.client.get());
        counts.running = int(state->running.size());
        // A place for the next job.
        state->wake.notify_all();
        if (abandoned()) {
            counts.abandoned += cutShort ? 1 : 0;
            continue;
        }
        // The mutex is held and ending is false, so the receiver still exists: its destructor must
        // first pass through stop. A failed decode is posted too, as a null picture.
        QMetaObject::invokeMethod(
            state->receiver,
            [client = std::move(job.client), done = std::move(job.done), picture = std::move(picture)] {
                // The client may have closed while the call sat in the event queue.
                if (!client->closed())
                    done(picture);
            },
            Qt::QueuedConnection);
    }
    state->ended[size_t(worker)] = true;
    state->stopped.notify_all();
}

} // namespace brindlex::notices
