#include "windows/NoteDecoder.h"

#include "ReadFile.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace brindlex::notices {

namespace {

// A picture's bytes as its decoder reads them, until the decode is
// abandoned: from then on every read fails, and the decoder gives up. Not a
// QBuffer, which Qt's JPEG decoder would read directly from memory.
class AbandonableBytes : public QIODevice
{
public:
    AbandonableBytes(const QByteArray& bytes, std::function<bool()> abandoned)
        : m_bytes(bytes)
        , m_abandoned(std::move(abandoned))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_abandoned())
            return -1;
        const qint64 count = std::clamp<qint64>(m_bytes.size() - pos(), 0, maxSize);
        std::memcpy(data, m_bytes.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& m_bytes;
    std::function<bool()> m_abandoned;
};

} // namespace

struct NoteDecoder::State
{
    struct Job
    {
        std::shared_ptr<Client> client;
        QByteArray bytes;
        QSize bound;
        std::function<void(const QImage&)> done;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable stopped;
    std::deque<Job> jobs;
    std::atomic<bool> ending = false;
    bool ended = false;
    QObject* receiver = nullptr;
    Counts counts;
    std::thread thread;
};

NoteDecoder& NoteDecoder::instance()
{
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
    m_state->thread = std::thread([state = m_state] { work(state); });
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
    if (m_state->ending.exchange(true))
        return;
    m_state->jobs.clear();
    m_state->wake.notify_all();
    const bool ended = m_state->stopped.wait_for(lock, std::chrono::milliseconds(kEndWaitMs),
                                                 [this] { return m_state->ended; });
    lock.unlock();
    // A decoder that does not read for longer is left to the process's end;
    // it holds only the state it shares.
    if (ended)
        m_state->thread.join();
    else
        m_state->thread.detach();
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
    client.m_closed = true;
    std::erase_if(m_state->jobs, [&client](const State::Job& job) { return job.client.get() == &client; });
}

NoteDecoder::Counts NoteDecoder::counts() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->counts;
}

void NoteDecoder::work(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&state] { return state->ending || !state->jobs.empty(); });
        if (state->ending)
            break;
        State::Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        Counts& counts = state->counts;
        ++counts.started;
        counts.mostAtOnce = std::max(counts.mostAtOnce, ++counts.running);
        lock.unlock();

        const auto abandoned = [&state, client = job.client.get()] { return client->closed() || state->ending; };
        QImage picture;
        {
            AbandonableBytes input(job.bytes, abandoned);
            picture = common::decodePictureWithin(input, job.bound);
        }
        job.bytes.clear();
        const bool cutShort = picture.isNull();
        if (abandoned())
            picture = QImage();

        lock.lock();
        --counts.running;
        if (abandoned()) {
            counts.abandoned += cutShort ? 1 : 0;
            continue;
        }
        QMetaObject::invokeMethod(
            state->receiver,
            [client = std::move(job.client), done = std::move(job.done), picture = std::move(picture)] {
                if (!client->closed())
                    done(picture);
            },
            Qt::QueuedConnection);
    }
    state->ended = true;
    state->stopped.notify_all();
}

} // namespace brindlex::notices
