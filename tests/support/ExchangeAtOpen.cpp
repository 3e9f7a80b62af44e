/*
 * Stands in front of the C library's openat and, once armed, renames a prepared file over the
 * watched one right after a successful open of that name. The constructor sets the names and arms,
 * openat() calls exchangeIfWatched(), and the destructor disarms. The state is global and guarded
 * by g_mutex, so a second object would overwrite the first one's.
 */
#include "ExchangeAtOpen.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>

namespace {

std::mutex g_mutex;
std::atomic<bool> g_armed = false;
QByteArray g_name; // the watched file's name, as the last part of a path
QByteArray g_path;
QByteArray g_replacement;
bool g_exchanged = false;

bool endsWithName(const char* path, const QByteArray& name)
{
    const size_t length = std::strlen(path);
    const size_t nameLength = size_t(name.size());
    // The name must follow a slash or be the whole path: "a.txt" matches "x/a.txt" but not
    // "xa.txt".
    return length >= nameLength && std::memcmp(path + length - nameLength, name.constData(), nameLength) == 0
        && (length == nameLength || path[length - nameLength - 1] == '/');
}

void exchangeIfWatched(const char* path)
{
    if (!g_armed.load())
        return;
    std::lock_guard lock(g_mutex);
    // Looked at again under the lock, since another thread may have made the exchange meanwhile.
    if (!g_armed.load() || !endsWithName(path, g_name))
        return;
    g_armed = false;
    g_exchanged = std::rename(g_replacement.constData(), g_path.constData()) == 0;
}

} // namespace

// The programs' code that the test links calls this openat, which calls the
// C library's.
extern "C" int openat(int folder, const char* path, int flags, ...)
{
    mode_t mode = 0;
    // The mode argument is passed only with these flags. O_TMPFILE is compared whole because it
    // shares a bit with O_DIRECTORY.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    using OpenAt = int (*)(int, const char*, int, ...);
    static const auto real = reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, "openat"));
    const int fd = real(folder, path, flags, mode);
    if (fd >= 0)
        exchangeIfWatched(path);
    return fd;
}

namespace testsupport {

ExchangeAtOpen::ExchangeAtOpen(const QString& path, const QString& replacement)
{
    std::lock_guard lock(g_mutex);
    g_name = QFile::encodeName(QFileInfo(path).fileName());
    g_path = QFile::encodeName(path);
    g_replacement = QFile::encodeName(replacement);
    g_exchanged = false;
    g_armed = true;
}

ExchangeAtOpen::~ExchangeAtOpen()
{
    std::lock_guard lock(g_mutex);
    g_armed = false;
}

bool ExchangeAtOpen::exchanged() const
{
    std::lock_guard lock(g_mutex);
    return g_exchanged;
}

} // namespace testsupport
