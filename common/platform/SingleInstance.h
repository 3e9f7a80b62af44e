#pragma once

// One running program per user and preferences folder: a later start of the
// same program on that folder brings the running one's window forward and
// ends, having read and written nothing of the user's.
//
// Use: in App::run, construct the guard before the application object (so
// that its lock outlives everything the program writes), then, once the
// application object exists and before any window is made or any
// preferences are read, call start(folder) with the folder the start-up is
// about to use. On Start::Run the program goes on as usual; otherwise
// App::run returns exitStatus(result) at once. The close path calls
// announceClosing() once the close is decided.
//
// The lock: "<program>.lock" in the folder, a file the running program
// holds a kernel lock on (flock) for its life. Only that lock says that a
// program runs, and a file that a live process locks is never removed,
// whoever owns it and whatever its mode: before any removal the kernel lock
// is tested (through a descriptor opened for reading, else in /proc/locks),
// first whoever holds the folder, then again under the folder's lock. The
// file's owner stands for the holder: a held lock of the user's is its
// running program, asked to come forward; a held lock of another uid (a run
// of root's on the user's folder) ends the start with a line. Whatever else
// lies at the lock's place (a file no live process locks, a link, a FIFO,
// an empty folder) is taken over, a name with other links by removing the
// name only; what cannot be taken over or proved free leaves the program
// running without the guard, with a line.
//
// The channel: a local socket in a folder that is the user's own and closed
// to everyone else ($XDG_RUNTIME_DIR, /run/user/<uid>, else a folder made by
// mkdtemp in the temporary folder, else in /tmp, locked for the program's
// life). The running program names it in "<program>.channel" beside the
// lock, so a start finds it whatever its own environment, and keeps it: it
// looks every second whether its socket is still at its path, and listens
// again (and names the new one) when it is not. A socket is removed only
// when nothing listens on it. A start trusts only a socket of its user in
// such a folder, and only an answer from a process of its user. The running
// program answers on a thread of its own, accepts nothing but the one fixed
// request, brings its window forward only while the asking start still
// waits, and says "closing" once its close has begun: the start then asks
// again every second, waits as long as the answer is "closing", and runs
// once the program has ended, or is brought forward by the one that did.
// Tests start the real programs (tests/common/tst_singleinstance.cpp); test
// programs that build their windows themselves never construct a guard.

#include <QString>

#include <functional>
#include <memory>

#include <sys/types.h>

class QThread;

namespace common {
class FileDescriptor;
}

namespace platform {

class SingleInstance
{
public:
    enum class Start {
        Run,            // this process runs: it holds the folder, or cannot lock it
        Forwarded,      // the running program was asked to come forward and said so
        NoAnswer,       // the folder is held, and nothing answered within the bound
        ClosingSilent,  // the program said it was closing, then stopped answering
        OtherUser,      // a live process of another uid holds the folder's lock
    };

    // What tests change. A bound left at 0 is the program's own.
    struct Seams
    {
        // Called when the lock's place is opened, before its kernel lock is tried.
        std::function<void()> lockOpened;
        // Called in a take-over once the folder is locked, before the place
        // is looked at again.
        std::function<void()> takingOver;
        // Called in a take-over once the kernel lock has been tested again
        // under the folder's lock, just before the place is removed.
        std::function<void()> removing;
        int closingWaitMs = 0;
        int closingAskMs = 0;
    };

    // programName names the lock and the channel: "Brindlex", "BdxCreator".
    explicit SingleInstance(QString programName);
    SingleInstance(QString programName, Seams seams);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Decides within kForwardAnswerMs (Timings.h); a running program that
    // says it is closing is waited for while it says so. On Run the channel
    // answers until this object is destroyed, and the lock is held until
    // then.
    Start start(const QString& folder);

    // The exit status of a start that does not run: 0 when the running
    // program answered, 1 (with a line on the terminal) otherwise.
    int exitStatus(Start result) const;

    // From now on the channel answers that the program is closing, and
    // brings nothing forward. Called by the close paths once the close is
    // decided; the application's aboutToQuit does it too.
    static void announceClosing();

    class Channel;

private:
    void openChannel(const QString& folderPath, const QString& channelName);

    QString m_name;
    Seams m_seams;
    std::unique_ptr<common::FileDescriptor> m_folder; // the preferences folder
    QString m_lockName;
    std::unique_ptr<common::FileDescriptor> m_lock;
    uid_t m_holder = 0; // the owner of a lock that another uid holds
    std::unique_ptr<Channel> m_channel;
    std::unique_ptr<QThread> m_channelThread;
};

// The one request a later start sends, and the running program's answers.
inline constexpr char kForwardRequest[] = "forward\n";
inline constexpr char kForwardAnswer[] = "ok\n";
inline constexpr char kClosingAnswer[] = "closing\n";

} // namespace platform
