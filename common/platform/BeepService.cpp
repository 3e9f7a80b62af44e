/*
 * Hands out the installed beep service, or one that sounds Qt's beep when none is installed; the
 * installed object is not owned here and must outlive its use.
 */
#include "platform/BeepService.h"

#include <QApplication>

#include <atomic>

namespace platform {

namespace {

class QtBeepService final : public BeepService
{
public:
    void beep() override { QApplication::beep(); }
};

std::atomic<BeepService*> g_installed{nullptr};

} // namespace

BeepService& beeper()
{
    static QtBeepService qtService;
    BeepService* installed = g_installed.load();
    return installed != nullptr ? *installed : qtService;
}

void setBeeper(BeepService* service)
{
    g_installed = service;
}

} // namespace platform
