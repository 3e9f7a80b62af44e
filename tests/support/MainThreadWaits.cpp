#include "MainThreadWaits.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace testsupport {

MainThreadWaits::MainThreadWaits()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    Q_ASSERT(dispatcher != nullptr);
    m_aboutToBlock = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { endStretch(); });
    m_awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { startStretch(); });
    startStretch();
}

MainThreadWaits::~MainThreadWaits()
{
    QObject::disconnect(m_aboutToBlock);
    QObject::disconnect(m_awake);
}

namespace {

// A schedstat file's times (running, ready to run), read with the clock.
std::optional<ThreadTimes> readTimes(const char* path)
{
    ThreadTimes times;
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    times.wallNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    std::FILE* file = std::fopen(path, "re");
    if (file == nullptr)
        return std::nullopt;
    long long run = 0;
    long long ready = 0;
    const bool read = std::fscanf(file, "%lld %lld", &run, &ready) == 2;
    std::fclose(file);
    if (!read)
        return std::nullopt;
    times.runNs = run;
    times.readyNs = ready;
    return times;
}

} // namespace

ThreadTimes ownThreadTimes()
{
    return readTimes("/proc/thread-self/schedstat").value_or(ThreadTimes {});
}

std::optional<ThreadTimes> mainThreadTimes(qint64 pid)
{
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/task/" + QByteArray::number(pid) + "/schedstat";
    return readTimes(path.constData());
}

void MainThreadWaits::startStretch()
{
    if (m_inStretch)
        return;
    m_inStretch = true;
    m_start = ownThreadTimes();
}

void MainThreadWaits::endStretch()
{
    if (!m_inStretch)
        return;
    m_inStretch = false;
    const Stretch done = stretchTo(ownThreadTimes());
    m_longestHeldNs = std::max(m_longestHeldNs, done.runNs + done.waitNs);
    m_longestWaitNs = std::max(m_longestWaitNs, done.waitNs);
}

MainThreadWaits::Stretch MainThreadWaits::stretchTo(const ThreadTimes& end) const
{
    return {end.runNs - m_start.runNs, end.waitedSinceNs(m_start)};
}

qint64 MainThreadWaits::longestWaitMs() const
{
    // The stretch under way counts up to now.
    const qint64 current = m_inStretch ? stretchTo(ownThreadTimes()).waitNs : 0;
    return std::max(m_longestWaitNs, current) / 1000000;
}

qint64 MainThreadWaits::longestHeldMs() const
{
    const Stretch current = m_inStretch ? stretchTo(ownThreadTimes()) : Stretch {};
    return std::max(m_longestHeldNs, current.runNs + current.waitNs) / 1000000;
}

} // namespace testsupport
