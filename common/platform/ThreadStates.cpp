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

} // namespace

std::optional<std::vector<ThreadState>> threadStates(qint64 pid)
{
    const QByteArray tasks = "/proc/" + QByteArray::number(pid) + "/task";
    DIR* folder = ::opendir(tasks.constData());
    if (folder == nullptr)
        return std::nullopt;
    std::vector<ThreadState> threads;
    while (const dirent* entry = ::readdir(folder)) {
        bool number = false;
        const qint64 id = QByteArray(entry->d_name).toLongLong(&number);
        if (!number)
            continue;
        // A thread that ended meanwhile is left out.
        if (std::optional<ThreadState> thread = readState(tasks + '/' + entry->d_name + "/stat", id))
            threads.push_back(std::move(*thread));
    }
    ::closedir(folder);
    if (threads.empty())
        return std::nullopt;
    return threads;
}

std::optional<quint64> timesRun(qint64 pid)
{
    const QByteArray tasks = "/proc/" + QByteArray::number(pid) + "/task";
    DIR* folder = ::opendir(tasks.constData());
    if (folder == nullptr)
        return std::nullopt;
    quint64 times = 0;
    bool told = false;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        // "time on a processor, time waiting for one, times given one"
        std::FILE* file = std::fopen((tasks + '/' + entry->d_name + "/schedstat").constData(), "re");
        if (file == nullptr)
            continue;
        unsigned long long onCpu = 0;
        unsigned long long waiting = 0;
        unsigned long long slices = 0;
        if (std::fscanf(file, "%llu %llu %llu", &onCpu, &waiting, &slices) == 3) {
            times += slices;
            told = true;
        }
        std::fclose(file);
    }
    ::closedir(folder);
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
