/*
 * Keeps one process-wide host pointer, replaced without deleting the old host.
 */
#include "windows/ScoresHost.h"

namespace brindlex {

namespace {

ScoresHost* g_host = nullptr;

} // namespace

ScoresHost* scoresHost()
{
    return g_host;
}

void setScoresHost(ScoresHost* host)
{
    g_host = host;
}

} // namespace brindlex
