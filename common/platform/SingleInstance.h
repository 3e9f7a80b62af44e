#pragma once

// One running program per preferences folder: a later start of the same
// program on that folder brings the running one's window forward and ends,
// having read and written nothing of the user's.
//
// Use: in App::run, construct the guard before the application object (so
// that its lock outlives everything the program writes), then, once the
// application object exists and before any window is made or any
// preferences are read, call start(folder) with the folder the start-up is
// about to use. On Start::Run the program goes on as usual; otherwise
// App::run returns exitStatus(result) at once.
//
// How: a lock file "<program>.lock" in the folder, held for the program's
// life (a lock left by a killed program is taken over: its process is gone;
// so is one that a power cut left empty),
// and a local socket "<program>-<key>.socket" in $XDG_RUNTIME_DIR when that
// is the user's own, else "<program>.socket" in the folder, owner-only. The
// running program answers on a thread of its own, so that a busy main
// thread does not keep a later start waiting, and accepts nothing but the
// one fixed request; the window is brought forward on the main thread. A
// channel that cannot be made (a socket path over the system's limit) leaves
// the program running alone; a folder that cannot be locked leaves it
// unguarded.
// Tests start the real programs (tests/common/tst_singleinstance.cpp); test
// programs that build their windows themselves never construct a guard.

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;
class QThread;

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

    // Decides within kForwardAnswerMs (Timings.h). On Run the channel
    // answers until the application is about to quit; the lock is held
    // until this object is destroyed.
    Start start(const QString& folder);

    // The exit status of a start that does not run: 0 when the running
    // program answered, 1 (with a line on the terminal) when it did not.
    int exitStatus(Start result) const;

    // The channel's socket paths for folder, in the order tried: the
    // runtime folder's first when it is the user's own.
    static QStringList channelPaths(const QString& programName, const QString& folder);

private:
    void openChannel(const QStringList& paths);
    void closeChannel();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QThread> m_channel;
};

// The one request a later start sends, and the running program's answer.
inline constexpr char kForwardRequest[] = "forward\n";
inline constexpr char kForwardAnswer[] = "ok\n";

} // namespace platform
