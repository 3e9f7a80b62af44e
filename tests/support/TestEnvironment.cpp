// Linked into every test program: it runs in a folder of its own, made when
// the program starts and removed when it ends. The temporary folders of its
// fixtures go there (TMPDIR), and so does what Qt, the sound libraries and
// the programs write in the user's configuration, cache, data and runtime
// folders, so that a run leaves nothing in /tmp or in the home of whoever
// runs it; its sounds reach no sound server but one it starts itself.
// Fixtures that make folders read-only, which a normal user's QTemporaryDir
// cannot remove, are opened up and removed here at the end.
// What a killed program left is removed at the next start (TestFolders.h).

#include "SoundServer.h"
#include "TestFolders.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using common::FileDescriptor;

class OwnFolder
{
public:
    OwnFolder()
    {
        const char* given = std::getenv("TMPDIR");
        const std::string temporary = given && *given ? given : "/tmp";
        // Opened to be listed where it can be, else only to make a folder in.
        int base = ::open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base < 0)
            base = ::open(temporary.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        m_base.emplace(base);
        if (m_base->get() >= 0) {
            testsupport::removeLeftTestFolders(m_base->get());
            m_name = testsupport::makeTestFolder(m_base->get());
        }
        if (!m_name.empty())
            m_folder.emplace(common::openFolderAt(m_base->get(), m_name, true));
        // Without its own folder the program would write to the real
        // temporary folder and to the user's configuration: it ends here.
        if (!m_folder || m_folder->get() < 0) {
            std::fprintf(stderr, "test environment: cannot make a folder of its own in %s: %s\n", temporary.c_str(),
                         std::strerror(errno));
            std::_Exit(EXIT_FAILURE);
        }
        m_owner = ::getpid();
        m_lock.emplace(testsupport::lockTestFolder(m_folder->get()));
        // The temporary folder is open to all, as /tmp is: rows that run a
        // step as another user hand it folders made there. The user's own
        // folders stay the user's.
        ::fchmod(m_folder->get(), S_IRWXU | S_IXGRP | S_IXOTH);
        const std::filesystem::path path = std::filesystem::path(temporary) / m_name;
        for (const auto& [variable, name, mode] :
             {std::tuple {"XDG_CONFIG_HOME", "config", S_IRWXU}, std::tuple {"XDG_CACHE_HOME", "cache", S_IRWXU},
              std::tuple {"XDG_DATA_HOME", "data", S_IRWXU}, std::tuple {"XDG_RUNTIME_DIR", "runtime", S_IRWXU},
              std::tuple {"TMPDIR", "tmp", S_ISVTX | S_IRWXU | S_IRWXG | S_IRWXO}}) {
            ::mkdirat(m_folder->get(), name, S_IRWXU);
            ::fchmodat(m_folder->get(), name, mode, AT_SYMLINK_NOFOLLOW);
            ::setenv(variable, (path / name).c_str(), 1);
        }
        // The sounds go to no sound server of the user's, and none is
        // started for them (the sound library would start one for a normal
        // user, which would outlive the program): only to the server that a
        // test started itself (SoundServer.h), here or in the test that
        // started this program.
        const char* testServer = std::getenv(testsupport::kTestSoundServer);
        const std::string nowhere = "unix:" + (path / "runtime" / "no-sound-server").string();
        ::setenv("PULSE_SERVER", testServer && *testServer ? testServer : nowhere.c_str(), 1);
    }

    ~OwnFolder()
    {
        // A child forked without exec ends through here too: only the
        // program that made the folder removes it.
        if (!m_folder || ::getpid() != m_owner)
            return;
        testsupport::removeTestFolder(m_base->get(), m_name, m_folder->get());
    }

    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

private:
    std::optional<FileDescriptor> m_base;
    std::optional<FileDescriptor> m_folder;
    std::optional<FileDescriptor> m_lock; // held until the folder is gone
    std::string m_name;
    pid_t m_owner = 0;
};

// Fixtures stand for what the programs leave, and the programs act on a
// record or a work folder only when neither the group nor others may write
// it: under a umask that lets them (002 on some desktops), the fixtures'
// records and work folders would read as another user's. The process keeps
// its umask and takes the group's and others' write away too; rows about
// another umask set their own.
const mode_t fixturesUmask = [] {
    const mode_t given = ::umask(0);
    ::umask(given | S_IWGRP | S_IWOTH);
    return given;
}();

const OwnFolder ownFolder;

} // namespace
