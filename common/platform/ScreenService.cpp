/*
 * Reads the primary screen afresh at each call, through one process-wide service that a substitute
 * can replace.
 */
#include "platform/ScreenService.h"

#include <QGuiApplication>
#include <QScreen>

#include <atomic>

namespace platform {

namespace {

class QtScreenService final : public ScreenService
{
public:
    QSize size() const override
    {
        const QScreen* s = QGuiApplication::primaryScreen();
        // With no primary screen this is an invalid size, -1 by -1, not 0 by 0.
        return s != nullptr ? s->size() : QSize();
    }

    QRect availableGeometry() const override
    {
        const QScreen* s = QGuiApplication::primaryScreen();
        return s != nullptr ? s->availableGeometry() : QRect();
    }
};

// Not owned: an installed service must stay alive until it is replaced.
std::atomic<ScreenService*> g_installed{nullptr};

} // namespace

ScreenService& screen()
{
    static QtScreenService qtService;
    ScreenService* installed = g_installed.load();
    return installed != nullptr ? *installed : qtService;
}

void setScreen(ScreenService* service)
{
    g_installed = service;
}

} // namespace platform
