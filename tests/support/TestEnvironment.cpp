// Linked into every test program: it runs in a folder of its own, made when
// the program starts and removed when it ends. The temporary folders of its
// fixtures go there (TMPDIR), and so does what Qt, the sound libraries and
// the programs write in the user's configuration, cache, data and runtime
// folders, so that a run leaves nothing in /tmp or in the home of whoever
// runs it. Fixtures that make folders read-only, which a normal user's
// QTemporaryDir cannot remove, are opened up and removed here at the end.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the owner every right on the folders of a tree, so that a normal
// user can remove it; links are never followed and files keep their modes
// (removing a file needs rights on its folder only).
void openUpFolders(const std::filesystem::path& folder)
{
    ::chmod(folder.c_str(), S_IRWXU);
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            openUpFolders(it->path());
    }
}

class OwnFolder
{
public:
    OwnFolder()
    {
        const char* base = std::getenv("TMPDIR");
        const std::string folder = base && *base ? base : "/tmp";
        std::string model = folder + "/bdx-test-XXXXXX";
        // Without its own folder the program would write to the real
        // temporary folder and to the user's configuration: it ends here.
        if (!::mkdtemp(model.data())) {
            std::fprintf(stderr, "test environment: cannot make a folder of its own in %s: %s\n", folder.c_str(),
                         std::strerror(errno));
            std::_Exit(EXIT_FAILURE);
        }
        m_path = model;
        m_owner = ::getpid();
        // The temporary folder is open to all, as /tmp is: rows that run a
        // step as another user hand it folders made there. The user's own
        // folders stay the user's.
        const std::filesystem::path path(m_path);
        ::chmod(path.c_str(), S_IRWXU | S_IXGRP | S_IXOTH);
        for (const auto& [variable, name, mode] :
             {std::tuple {"XDG_CONFIG_HOME", "config", S_IRWXU}, std::tuple {"XDG_CACHE_HOME", "cache", S_IRWXU},
              std::tuple {"XDG_DATA_HOME", "data", S_IRWXU}, std::tuple {"XDG_RUNTIME_DIR", "runtime", S_IRWXU},
              std::tuple {"TMPDIR", "tmp", S_ISVTX | S_IRWXU | S_IRWXG | S_IRWXO}}) {
            const std::filesystem::path place = path / name;
            ::mkdir(place.c_str(), S_IRWXU);
            ::chmod(place.c_str(), mode);
            ::setenv(variable, place.c_str(), 1);
        }
    }

    ~OwnFolder()
    {
        // A child forked without exec ends through here too: only the
        // program that made the folder removes it.
        if (m_path.empty() || ::getpid() != m_owner)
            return;
        openUpFolders(m_path);
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }

    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

private:
    std::filesystem::path m_path;
    pid_t m_owner = 0;
};

const OwnFolder ownFolder;

} // namespace
