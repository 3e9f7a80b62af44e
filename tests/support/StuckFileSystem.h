#pragma once

// A file system that stops answering, as a FUSE or network file system does
// when its server stalls: a folder of the test's own seen through bindfs
// (FUSE) on a mount point of its own, which asks bindfs for every look at
// an entry's attributes (none kept). The process holds entries of it open
// (holdOpen), as the game holds its files; stop() stops bindfs (SIGSTOP) and
// every such look waits until goOn().
//
// bindfs is started and waited for by a thread of the file system's own,
// which holds none of the process's open files, and ends with that thread.
// A test killed while bindfs is stopped cannot end as long as bindfs does
// not answer (the kernel waits for it on each entry it closes), but that
// thread ends at once, and with it bindfs; its mount goes with it
// (auto_unmount). A process forked while entries are held holds them too
// (they are closed on exec only): one that ends while the file system is
// stopped waits for it, so fork before holding.
//
// Where FUSE cannot be used (bindfs or fusermount3 missing, or the mount
// refused, as /dev/fuse is to a normal user on a machine that keeps it to
// root), error() tells why: BDX_REQUIRE_NOTHING_MISSING(error()) skips the
// row, or fails it under CI (SharedTools.h).

#include "FileDescriptor.h"

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class StuckFileSystem
{
public:
    StuckFileSystem();
    // Lets it go on, closes what was held, unmounts it and ends bindfs.
    ~StuckFileSystem();
    StuckFileSystem(const StuckFileSystem&) = delete;
    StuckFileSystem& operator=(const StuckFileSystem&) = delete;

    // Empty once it is mounted; else why it cannot be.
    QString error() const { return m_error; }
    // Makes the entry name in its folder, a file or a folder, and opens it
    // through the file system (read only), held open until the file system
    // goes; false when it cannot.
    bool holdOpen(const QString& name, bool folder);
    // Stops bindfs (SIGSTOP, once the system shows it stopped) until
    // goOn(), or at most for the tests' bound of a wait: it then goes on by
    // itself, so that a row whose code waits on it (on whatever thread)
    // fails rather than hangs, and wentOnAlone() tells it.
    bool stop();
    bool goOn();
    bool wentOnAlone() const { return m_wentOnAlone; }

private:
    void keep(std::promise<pid_t> started, std::vector<std::string> arguments, std::string log);
    bool mounted() const;

    QTemporaryDir m_folder; // "files", seen through the mount point "mount"
    std::thread m_keeper;
    pid_t m_bindfs = -1;
    // bindfs has ended (not yet waited for: its id stays its own).
    std::atomic<bool> m_ended{false};
    std::vector<common::FileDescriptor> m_held;
    // The stop under way, and the thread that ends it at the bound.
    std::mutex m_mutex;
    std::condition_variable m_wentOn;
    bool m_stopped = false;
    std::thread m_release;
    std::atomic<bool> m_wentOnAlone{false};
    QString m_error;
};

} // namespace testsupport
