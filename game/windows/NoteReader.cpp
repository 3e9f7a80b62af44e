/*
 * Reads notes on one worker thread and hands each result back in the thread the reader lives in.
 * The public calls wrap their arguments in a job and queue it; the worker takes jobs in order,
 * runs each without the mutex, and posts the result as a queued call. The reader and the worker
 * share the state through a shared_ptr, so the worker can outlive the reader. Once stopping has
 * begun, queued jobs are dropped and new ones ignored, and their done is not called.
 */
#include "windows/NoteReader.h"

#include "windows/NoticeReader.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace brindlex::notices {

// The mutex guards jobs, ending and ended. The fields home and mainThread are set before the
// thread starts and stay unchanged after, so the worker may read them.
struct NoteReader::State
{
    struct Job
    {
        std::function<Read()> work;
        QPointer<QObject> receiver;
        // Must not be null: the worker reads it before the work, and the posted call reads it
        // again before done.
        std::shared_ptr<const std::atomic<bool>> abandoned;
        std::function<void(Read)> done;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable stopped;
    std::deque<Job> jobs;
    bool ending = false;
    bool ended = false;
    QObject* home = nullptr;
    QThread* mainThread = nullptr;
    std::thread thread;
};

NoteReader& NoteReader::instance()
{
    // The application owns the reader, and the QPointer turns null when it is deleted, so a later
    // application gets a new one.
    static QPointer<NoteReader> reader;
    if (!reader)
        reader = new NoteReader(QCoreApplication::instance());
    return *reader;
}

NoteReader::NoteReader(QObject* parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
{
    m_state->home = this;
    m_state->mainThread = thread();
    m_state->thread = std::thread([state = m_state] { work(state); });
    if (QCoreApplication::instance() != nullptr)
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { stop(); });
}

NoteReader::~NoteReader()
{
    stop();
}

void NoteReader::stop()
{
    std::unique_lock lock(m_state->mutex);
    // Both aboutToQuit and the destructor come here; the second must not join or detach the thread
    // again.
    if (std::exchange(m_state->ending, true))
        return;
    m_state->jobs.clear();
    m_state->wake.notify_all();
    // The wait releases the mutex, which the worker needs in order to set ended.
    const bool ended = m_state->stopped.wait_for(lock, std::chrono::milliseconds(kEndWaitMs),
                                                 [this] { return m_state->ended; });
    lock.unlock();
    // A reading that goes on is left to the process's end; it holds only
    // the state it shares.
    if (ended)
        m_state->thread.join();
    else
        m_state->thread.detach();
}

void NoteReader::read(Note note, QObject* receiver, std::shared_ptr<const std::atomic<bool>> abandoned,
                      std::function<void(Read)> done)
{
    run(
        [note = std::move(note)] {
            Read read;
            QHash<qint64, QUrl>& blanks = read.blanks;
            read.document = std::make_unique<NoteDocument>([&note, &blanks](int type, const QUrl& name) -> QVariant {
                if (type == QTextDocument::StyleSheetResource)
                    return note.sheets.value(name);
                if (type != QTextDocument::ImageResource)
                    return QByteArray();
                // Of no bit set: it paints nothing.
                QImage blank(1, 1, QImage::Format_MonoLSB);
                // The key is taken after the fill, since altering an image changes its key. Copies
                // share it, so a blank found in the document leads back to its name.
                blank.fill(0);
                blanks.insert(blank.cacheKey(), name);
                return blank;
            });
            read.document->setBaseUrl(note.base);
            readNote(*read.document, note.html, note.font);
            // The callback refers to locals of this job, so the document must let go of it before
            // it leaves.
            read.document->setResources({});
            return read;
        },
        receiver, std::move(abandoned), std::move(done));
}

void NoteReader::readPlain(QString text, QFont font, int boldLength, QObject* receiver,
                           std::shared_ptr<const std::atomic<bool>> abandoned, std::function<void(Read)> done)
{
    run(
        [text = std::move(text), font = std::move(font), boldLength] {
            Read read;
            // It asks for nothing.
            read.document = std::make_unique<NoteDocument>(NoteDocument::Resources());
            read.links = readPlainNote(*read.document, text, font, boldLength);
            return read;
        },
        receiver, std::move(abandoned), std::move(done));
}

void NoteReader::findText(QString html, QObject* receiver, std::shared_ptr<const std::atomic<bool>> abandoned,
                          std::function<void(Read)> done)
{
    run(
        [html = std::move(html)] {
            Read read;
            // No document is made here, which is why the worker tests for one before moving it.
            read.text = withCrLineEnds(noteText(html));
            return read;
        },
        receiver, std::move(abandoned), std::move(done));
}

void NoteReader::run(std::function<Read()> work, QObject* receiver, std::shared_ptr<const std::atomic<bool>> abandoned,
                     std::function<void(Read)> done)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->ending)
        return;
    m_state->jobs.push_back({std::move(work), receiver, std::move(abandoned), std::move(done)});
    m_state->wake.notify_all();
}

void NoteReader::work(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&state] { return state->ending || !state->jobs.empty(); });
        if (state->ending)
            break;
        State::Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        if (*job.abandoned)
            continue;
        // Unlocked during the work, so that run() and stop() do not wait for a long reading.
        lock.unlock();

        auto read = std::make_shared<Read>(job.work());
        // Frees the job's copy of the note here, before the mutex is taken again.
        job.work = nullptr;

        lock.lock();
        if (state->ending) {
            read.reset();
            break;
        }
        // Only the thread an object lives in may move it to another, so this comes before the
        // result is posted.
        if (read->document)
            read->document->moveToThread(state->mainThread);
        // The reader still exists here: its destructor must take this mutex to set ending, which
        // was just seen false.
        QMetaObject::invokeMethod(
            state->home,
            [receiver = job.receiver, abandoned = job.abandoned, done = std::move(job.done), read] {
                // Tested at delivery, since the receiver may go or the reading be abandoned while
                // the call is queued.
                if (receiver && !*abandoned)
                    done(std::move(*read));
            },
            Qt::QueuedConnection);
    }
    state->ended = true;
    state->stopped.notify_all();
}

} // namespace brindlex::notices
