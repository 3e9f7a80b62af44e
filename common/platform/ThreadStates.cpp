#include "platform/ThreadStates.h"

#include <algorithm>
#include <cstdio>

#include <dirent.h>
#include <unistd.h>

namespace platform {

namespace {

// The name and state of a thread from its stat file: "id (name) S ...",
// where the name may hold blanks and parentheses.
std::optional<ThreadState> readState(const QByteArray& path, qint64 id)
{
    std::FILE* file = std::fopen(path.constData(), "re");
    if (file == nullptr)
        return std::nullopt;
    char line[512] = {};
    const std::size_t read = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    const QByteArray stat(line, qsizetype(read));
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open || close + 2 >= stat.size())
        return std::nullopt;
    return ThreadState{id, stat.mid(open + 1, close - open - 1), stat.at(close + 2)};
}

// Calls visit(the thread's folder, its id) for each thread of the process
// pid (/proc/PID/task/TID); none where the process is gone.
template <typename Visit>
void forEachThread(qint64 pid, Visit visit)
{
    const QByteArray tasks = "/proc/" + QByteArray::number(pid) + "/task";
    DIR* folder = ::opendir(tasks.constData());
    if (folder == nullptr)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        bool number = false;
        const qint64 id = QByteArray(entry->d_name).toLongLong(&number);
        if (number)
            visit(tasks + '/' + entry->d_name, id);
    }
    ::closedir(folder);
}

} // namespace

std::optional<std::vector<ThreadState>> threadStates(qint64 pid)
{
    std::vector<ThreadState> threads;
    forEachThread(pid, [&threads](const QByteArray& task, qint64 id) {
        // A thread that ended meanwhile is left out.
        if (std::optional<ThreadState> thread = readState(task + "/stat", id))
            threads.push_back(std::move(*thread));
    });
    if (threads.empty())
        return std::nullopt;
    return threads;
}

std::optional<quint64> timesRun(qint64 pid)
{
    quint64 times = 0;
    bool told = false;
    forEachThread(pid, [&times, &told](const QByteArray& task, qint64) {
        // "time on a processor, time waiting for one, times given one"
        std::FILE* file = std::fopen((task + "/schedstat").constData(), "re");
        if (file == nullptr)
            return;
        unsigned long long onCpu = 0;
        unsigned long long waiting = 0;
        unsigned long long slices = 0;
        if (std::fscanf(file, "%llu %llu %llu", &onCpu, &waiting, &slices) == 3) {
            times += slices;
            told = true;
        }
        std::fclose(file);
    });
    if (!told)
        return std::nullopt;
    return times;
}

bool waitOutside(const std::vector<ThreadState>& threads, qint64 except)
{
    return std::none_of(threads.begin(), threads.end(), [except](const ThreadState& thread) {
        return thread.id != except && (thread.state == 'R' || thread.state == 'D');
    });
}

qint64 currentThreadId()
{
    return ::gettid();
}

} // namespace platform
