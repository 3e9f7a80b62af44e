#pragma once

// Handing work to the main thread from any thread.
//
// Use: postToMain(fn) runs fn later on the main thread (at once when called
// there is not wanted: it is always queued). callOnMain(fn, timeoutMs) runs fn
// on the main thread and waits for its result, at most timeoutMs; on the main
// thread it simply calls fn. A worker that is waiting here while the main
// thread waits for that worker would deadlock without the bound, so callers
// treat an empty answer as a failure.
//
// Tests: nothing to substitute; the main thread must be in its event loop or
// in a QTRY_* wait for posted work to run.

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

// True on the thread of the application object (or when there is none).
bool isMainThread();

// Queues fn for the main thread's event loop. Dropped when there is no
// application object.
void postToMain(std::function<void()> fn);

template <class T>
std::optional<T> callOnMain(std::function<T()> fn, int timeoutMs)
{
    if (isMainThread())
        return fn();
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<T> result;
        bool finished = false;
    };
    auto shared = std::make_shared<Shared>();
    postToMain([shared, fn = std::move(fn)] {
        std::optional<T> value = fn();
        std::lock_guard lock(shared->mutex);
        shared->result = std::move(value);
        shared->finished = true;
        shared->done.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    shared->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return shared->finished; });
    if (!shared->finished)
        return std::nullopt;
    return std::move(shared->result);
}

} // namespace platform
