#include "platform/MediaBackend.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QtDebug>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

struct Hold
{
    bool held = false;
    std::vector<std::function<void()>> waiting;
};

Hold& hold()
{
    static Hold state;
    return state;
}

std::atomic<MediaBackend*> g_installed{nullptr};
// The module's backend, once loaded.
MediaBackend* g_loaded = nullptr;

} // namespace

MediaBackend* mediaBackend()
{
    if (MediaBackend* installed = g_installed.load())
        return installed;
    static MediaBackend* const backend = []() -> MediaBackend* {
        // Never unloaded: players and requests of the module live until the end.
        QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/libbdx_media"));
        using Entry = MediaBackend* (*)();
        const auto entry = reinterpret_cast<Entry>(module.resolve("bdxMediaBackend"));
        if (!entry) {
            qWarning("Sounds and the update check are unavailable: %s", qPrintable(module.errorString()));
            return nullptr;
        }
        MediaBackend* loaded = entry();
        // The framework's own start takes a few hundred milliseconds, and
        // waits for the sound server: on its own thread.
        loaded->startFramework();
        g_loaded = loaded;
        return loaded;
    }();
    return backend;
}

void endIfMediaLoaded(int status)
{
    if (g_loaded == nullptr)
        return;
    std::fflush(nullptr);
    std::_Exit(status);
}

void setMediaBackend(MediaBackend* backend)
{
    g_installed = backend;
}

void holdMedia()
{
    hold().held = true;
}

void releaseMedia()
{
    Hold& state = hold();
    if (!state.held)
        return;
    state.held = false;
    // Work released may ask for more: it runs at once now that nothing is held.
    std::vector<std::function<void()>> waiting;
    waiting.swap(state.waiting);
    for (const std::function<void()>& work : waiting)
        work();
}

bool mediaHeld()
{
    return hold().held;
}

void whenMediaReleased(std::function<void()> work)
{
    Hold& state = hold();
    if (state.held)
        state.waiting.push_back(std::move(work));
    else
        work();
}

} // namespace platform
