#pragma once

// The threads of a process as the system last scheduled them (/proc): whether
// the process has work of its own under way, or waits on something outside
// it, another process (a sound server) or a timer. A busy machine or disk
// keeps the process's own work waiting (ready to run, or on the disk); a
// sound server that hangs leaves it with nothing to do.
//
// Use: waitOutside(*threadStates(pid), currentThreadId()) in the process
// itself, leaving out the thread that looks.

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace platform {

struct ThreadState
{
    qint64 id = 0;
    QByteArray name;
    // 'R' running or ready to run, 'D' waiting for the disk, 'S' waiting for
    // anything else...
    char state = 0;
};

// Every thread of the process pid; nothing when the system does not tell
// (the process gone, no /proc).
std::optional<std::vector<ThreadState>> threadStates(qint64 pid);

// Whether the threads, all but except, wait on something outside their
// process: none runs, stands ready to run or waits for the disk.
bool waitOutside(const std::vector<ThreadState>& threads, qint64 except = 0);

// How many times the threads of the process pid have been given a
// processor so far, all together (/proc/PID/task/TID/schedstat); nothing
// where the system does not tell. Two readings are the same only where none
// of its threads ran between them (a stopped process, or one that waited
// all along).
std::optional<quint64> timesRun(qint64 pid);

// The calling thread's id, as threadStates() tells it.
qint64 currentThreadId();

} // namespace platform
