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
// program runs: whatever else lies at the lock's place (a file no live
// process locks, whoever owns it, a link, a FIFO, an empty folder) is taken
// over, and what cannot be taken over leaves the program running without
// the guard, with a line on the terminal.
//
// The channel: a local socket in a folder that is the user's own and closed
// to everyone else ($XDG_RUNTIME_DIR, /run/user/<uid>, else a folder made by
// mkdtemp in the temporary folder). The running program names it in
// "<program>.channel" beside the lock, so a start finds it whatever its own
// environment. A start trusts only a socket of its user in such a folder,
// and only an answer from a process of its user. The running program
// answers on a thread of its own, accepts nothing but the one fixed
// request, brings its window forward only while the asking start still
// waits, and says "closing" once its close has begun: the start then waits
// for the lock as long as a close can take, and runs.
// Tests start the real programs (tests/common/tst_singleinstance.cpp); test
// programs that build their windows themselves never construct a guard.

#include <QString>

#include <memory>

class QThread;

namespace common {
class FileDescriptor;
}

namespace platform {

class SingleInstance
{
public:
    enum class Start {
        Run,       // this process runs: it holds the folder, or cannot lock it
        Forwarded, // the running program was asked to come forward and said so
        NoAnswer,  // the folder is held, and nothing answered within the bound
    };

    // programName names the lock and the channel: "Brindlex", "BdxCreator".
    explicit SingleInstance(QString programName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Decides within kForwardAnswerMs (Timings.h), or kClosingWaitMs when
    // the running program says it is closing. On Run the channel answers
    // until this object is destroyed, and the lock is held until then.
    Start start(const QString& folder);

    // The exit status of a start that does not run: 0 when the running
    // program answered, 1 (with a line on the terminal) when it did not.
    int exitStatus(Start result) const;

    // From now on the channel answers that the program is closing, and
    // brings nothing forward. Called by the close paths once the close is
    // decided; the application's aboutToQuit does it too.
    static void announceClosing();

private:
    void openChannel(const QString& folderPath, const QString& channelFile);

    QString m_name;
    QString m_lockPath;
    std::unique_ptr<common::FileDescriptor> m_lock;
    QString m_channelFile;
    QString m_madeFolder;
    std::unique_ptr<QThread> m_channel;
};

// The one request a later start sends, and the running program's answers.
inline constexpr char kForwardRequest[] = "forward\n";
inline constexpr char kForwardAnswer[] = "ok\n";
inline constexpr char kClosingAnswer[] = "closing\n";

} // namespace platform
