/*
 * Turns an existing card game into one whose removal should be refused, and runs commands against
 * it under chosen user ids. layOut() branches on the kind into three ways: a mount, a change of
 * owners, or a locking attribute on an entry. It notes in m_mounted or m_root what the destructor
 * has to undo, so the object must outlive the command under test. Ids are switched in two ways:
 * EffectiveUser changes the running process and changes it back, while asUser() forks a child that
 * gives root up for good. The state functions return lists of bytes, to be taken before and after
 * a command and compared.
 */
#include "RemovalHazards.h"

#include "FolderFixtures.h"

#include "FolderEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// The destructor clears both flags together, so it need not know which one the kind had set.
constexpr int kLockingFlags = FS_IMMUTABLE_FL | FS_APPEND_FL;

// Adds flags to (or, with on false, takes them off) the file or folder at
// path; the error number, 0 when done.
int changeFlags(const fs::path& path, int flags, bool on)
{
    // O_NOFOLLOW makes a link fail here rather than have its target changed, and O_NONBLOCK keeps
    // the open of a FIFO without a writer from hanging.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int current = 0;
    int error = 0;
    // errno is copied at once, since the close() below may overwrite it.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &current) != 0) {
        error = errno;
    } else {
        // The other attributes of the entry are kept: clearing 0x30 from 0x80010 leaves 0x80000.
        // When nothing would change the set call is left out, so an entry without the flags needs
        // no privilege to pass through here.
        const int wanted = on ? current | flags : current & ~flags;
        if (wanted != current && ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) != 0)
            error = errno;
    }
    ::close(fd);
    return error;
}

// Gives every entry of the tree (root included, links themselves) to uid.
bool chownTree(const fs::path& root, uid_t uid)
{
    // lchown changes a link itself, not what it points to. The group gets the same number as the
    // user. The root is done apart because the iterator below does not yield it.
    if (::lchown(root.c_str(), uid, gid_t(uid)) != 0)
        return false;
    std::error_code error;
    // increment(error) reports a failure where ++ would throw. A failure ends the loop and is told
    // by the return below, with the entries already reached keeping their new owner. Links to
    // folders are not entered.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (::lchown(it->path().c_str(), uid, gid_t(uid)) != 0)
            return false;
    }
    return !error;
}

// The first regular file of folder by name.
fs::path firstFile(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // is_regular_file() follows links, hence the second test. An error left by these two
        // queries does not end the loop, as increment() sets error afresh before the condition
        // reads it.
        if (it->is_regular_file(error) && !it->is_symlink(error))
            files.push_back(it->path());
    }
    // The order of a directory listing is unspecified; taking the least path gives the same file
    // on each run. An empty path tells the caller that there is none.
    return files.empty() ? fs::path() : *std::min_element(files.begin(), files.end());
}

// The process's effective ids switched to a normal user's while it lives
// (threads included: the C library switches them all), its group of the
// same number and groups its only other groups; root's given back.
class EffectiveUser
{
public:
    explicit EffectiveUser(uid_t uid, const std::vector<gid_t>& groups = {})
    {
        // The first call asks for the count alone, the second fills the list and trims it to what
        // was returned. A failure (-1) becomes an empty list.
        m_groups.resize(std::size_t(std::max(0, ::getgroups(0, nullptr))));
        if (!m_groups.empty())
            m_groups.resize(std::size_t(std::max(0, ::getgroups(int(m_groups.size()), m_groups.data()))));
        // The user id goes last: once it is no longer root's, the groups could not be changed. If
        // a step fails the rest is skipped and m_switched stays false, but the destructor still
        // puts everything back.
        m_switched = ::setgroups(groups.size(), groups.data()) == 0 && ::setegid(gid_t(uid)) == 0
            && ::seteuid(uid) == 0;
        // A process whose ids changed is made undumpable, which gives its
        // /proc/self to root: the C library reaches descriptors through it.
        ::prctl(PR_SET_DUMPABLE, 1);
    }
    ~EffectiveUser()
    {
        // The reverse order: seteuid(0) works because only the effective id was switched, and it
        // brings back the privilege that the two group calls need.
        const bool back = ::seteuid(0) == 0 && ::setegid(0) == 0
            && ::setgroups(m_groups.size(), m_groups.data()) == 0;
        ::prctl(PR_SET_DUMPABLE, 1);
        // Going on would run the remaining tests under the wrong ids, so the whole program ends
        // here.
        if (!back)
            qFatal("the test could not take root's ids back");
    }
    // A copy would give root's ids back a second time, at a moment of its own.
    EffectiveUser(const EffectiveUser&) = delete;
    EffectiveUser& operator=(const EffectiveUser&) = delete;
    bool switched() const { return m_switched; }

private:
    // The supplementary groups held before the switch, for the destructor to restore.
    std::vector<gid_t> m_groups;
    bool m_switched = false;
};

} // namespace

void RemovalHazard::addRows(const char* prefix)
{
    // QTest checks that a value's type is its column's, which is why each kind is cast to int
    // below.
    QTest::addColumn<int>("hazard");
    const QByteArray start(prefix);
    QTest::newRow(start + "a sub-folder of another owner") << int(ForeignFolder);
    QTest::newRow(start + "another owner's file in a sticky folder") << int(ForeignFileInSticky);
    QTest::newRow(start + "another owner's sub-folder in a closed folder of the user's") << int(ForeignFolderInClosed);
    QTest::newRow(start + "an immutable file") << int(ImmutableFile);
    QTest::newRow(start + "an append-only sub-folder") << int(AppendOnlyFolder);
    QTest::newRow(start + "an append-only folder holding it") << int(AppendOnlyHolder);
    QTest::newRow(start + "a tmpfs mounted in it") << int(TmpfsMount);
    QTest::newRow(start + "a folder of the same file system bound in it") << int(BindMount);
    QTest::newRow(start + "a folder reported as a mount point") << int(ReportedMount);
}

RemovalHazard::~RemovalHazard()
{
    // A plain unmount fails while something still uses the mount; MNT_DETACH then takes it out of
    // the tree at once and finishes when the last user is gone. m_outside is destroyed after this
    // body, so a bound folder is deleted once nothing is mounted from it.
    if (!m_mounted.isEmpty() && ::umount2(QFile::encodeName(m_mounted).constData(), 0) != 0)
        ::umount2(QFile::encodeName(m_mounted).constData(), MNT_DETACH);
    // Set for the attribute kinds alone: the others leave no flags to clear.
    if (m_root.isEmpty())
        return;
    const fs::path root = common::fsPath(m_root);
    // The walk below starts under the root, so the root's own flags are cleared here.
    changeFlags(root, kLockingFlags, false);
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        // Links are left out because the type queries follow them, and devices, sockets and FIFOs
        // because they need not be opened. Failures are ignored, so that one entry does not keep
        // the others locked.
        if (!it->is_symlink(error) && (it->is_regular_file(error) || it->is_directory(error)))
            changeFlags(it->path(), kLockingFlags, false);
    }
}

QString RemovalHazard::layOut(const QString& root, const QString& game)
{
    const fs::path cards = common::fsPath(game) / "Cartes";
    const fs::path card = firstFile(cards);
    if (card.empty())
        return QStringLiteral("the card game has no card file");
    // This and forOwners() compare kinds by their order in the enum: a new kind must be put within
    // its own group there.
    if (m_kind >= TmpfsMount)
        return mount(game);
    if (forOwners()) {
        if (::geteuid() != 0)
            return QStringLiteral("entries of another owner are made by root only");
        // The whole tree goes to the user first and parts of it to others afterwards; the other
        // way round, this walk would take those parts back.
        if (!chownTree(common::fsPath(root), kUser))
            return QStringLiteral("the tree could not be given to the test's user");
        // Root's and the other user's entries take the modes that the row
        // tells, whatever the umask the tree was made under: the user may
        // read them, and so read the card game again after the refusal.
        if (m_kind == ForeignFolder)
            return chownTree(cards, 0) && setTreeModes(QDir(game).filePath(QStringLiteral("Cartes")), 0755, 0644)
                ? QString()
                : QStringLiteral("chown failed");
        if (m_kind == ForeignFolderInClosed) {
            const fs::path notes = common::fsPath(game) / "Notes";
            // The steps go from the outside in, since chownTree() is recursive: "Notes" becomes
            // the user's with all it holds, then "Anciennes" and its note go back to root. The
            // outer folder is closed last, once nothing more has to be made in it.
            if (!writeFile(QDir(game).filePath(QStringLiteral("Notes/Anciennes/note.txt")), "ancienne note")
                || !chownTree(notes, kUser) || !chownTree(notes / "Anciennes", 0)
                || !setTreeModes(QDir(game).filePath(QStringLiteral("Notes/Anciennes")), 0755, 0644)
                || ::chmod(notes.c_str(), 0) != 0)
                return QStringLiteral("the closed folder could not be made");
            return {};
        }
        // In a sticky folder an entry may be removed by its owner, the folder's owner or root.
        // With the folder root's and this card kOther's, kUser may remove the other cards but not
        // this one.
        if (::lchown(cards.c_str(), 0, 0) != 0 || ::chmod(cards.c_str(), 01777) != 0
            || ::lchown(card.c_str(), kOther, gid_t(kOther)) != 0 || ::chmod(card.c_str(), 0644) != 0)
            return QStringLiteral("the sticky folder could not be made");
        return {};
    }
    // Noted before the attribute is set, so that the destructor clears it whatever happens next.
    m_root = root;
    // For the holder, two steps up from the cards: "/t/jeux/Belote/Cartes" gives "/t/jeux". That
    // folder must be root or lie under it, because the destructor looks for flags nowhere else.
    const fs::path locked = m_kind == ImmutableFile ? card : m_kind == AppendOnlyFolder ? cards : cards.parent_path().parent_path();
    const int error = changeFlags(locked, m_kind == ImmutableFile ? FS_IMMUTABLE_FL : FS_APPEND_FL, true);
    if (error != 0)
        return QStringLiteral("the attribute cannot be set here (chattr needs CAP_LINUX_IMMUTABLE and a file "
                              "system that keeps it): %1")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    return {};
}

QString RemovalHazard::mount(const QString& game)
{
    const QString folder = QDir(game).filePath(QStringLiteral("Cartes/Monté"));
    const QByteArray path = QFile::encodeName(folder);
    // The folder must be new: an existing one makes mkdir fail and the row is not laid out.
    if (::mkdir(path.constData(), 0755) != 0)
        return QStringLiteral("the folder to mount on could not be made");
    // Nothing is mounted here, so m_mounted stays empty and the destructor has nothing to unmount.
    if (m_kind == ReportedMount)
        return writeFile(folder + QStringLiteral("/monté.txt"), "monté") ? QString() : QStringLiteral("write failed");
    int done = -1;
    if (m_kind == TmpfsMount) {
        done = ::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755");
    } else {
        // Kept as a member because the folder must exist for as long as it is bound.
        m_outside = std::make_unique<QTemporaryDir>();
        if (!m_outside->isValid() || !writeFile(m_outside->filePath(QStringLiteral("lié.txt")), "lié"))
            return QStringLiteral("the folder to bind could not be made");
        // For a bind mount the kernel ignores the file system type and the data, hence the two
        // null pointers.
        done = ::mount(QFile::encodeName(m_outside->path()).constData(), path.constData(), nullptr, MS_BIND, nullptr);
    }
    if (done != 0)
        return QStringLiteral("mounting needs root with CAP_SYS_ADMIN: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    // Set as soon as the mount exists and before the write below, so that a failed write still
    // leaves it to be unmounted.
    m_mounted = folder;
    if (m_kind == TmpfsMount && !writeFile(folder + QStringLiteral("/monté.txt"), "monté"))
        return QStringLiteral("the tmpfs could not be written");
    return {};
}

common::MountProbe RemovalHazard::mountProbe() const
{
    if (m_kind != ReportedMount)
        return common::isMountPoint;
    // The match is on the name alone, whatever the parent, and must stay the name that mount()
    // gives its folder. Nothing is captured, so the probe may outlive this object.
    return [](int parent, const fs::path& name) { return name == "Monté" || common::isMountPoint(parent, name); };
}

void RemovalHazard::run(const std::function<void()>& command) const
{
    // QFAIL returns from this function only: the caller goes on, and has to check for a failure
    // itself.
    if (!forOwners())
        command();
    else if (!runAsUser(command))
        QFAIL("the test could not switch to a normal user");
}

bool RemovalHazard::giveToUser(const QString& root)
{
    return chownTree(common::fsPath(root), kUser);
}

bool RemovalHazard::runAsUser(const std::function<void()>& command)
{
    return runAsUser(kUser, {}, command);
}

bool RemovalHazard::runAsUser(uid_t user, const std::vector<gid_t>& groups, const std::function<void()>& command)
{
    // It has to be a named object: its destructor gives root's ids back at the end of the scope,
    // after the command or after a switch that failed halfway.
    const EffectiveUser effective(user, groups);
    if (!effective.switched())
        return false;
    command();
    return true;
}

QList<QByteArray> RemovalHazard::stateOf(const QString& folder)
{
    QList<QByteArray> state = exactTreeOf(folder);
    const fs::path root = common::fsPath(folder);
    std::vector<fs::path> paths { root };
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        paths.push_back(it->path());
    // Sorted because the walk's order is unspecified, from the second path on so that the root
    // stays first.
    std::sort(paths.begin() + 1, paths.end());
    for (const fs::path& path : paths) {
        struct stat info {};
        // An entry that cannot be read gets no line, which shows as a difference when the lists
        // are compared.
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        // A line reads for instance "Cartes 40755 0 1700000000.5": relative path ("." for the
        // root), type and mode in octal, owner, seconds and nanoseconds. The nanoseconds are not
        // padded, so this is for comparing, not for reading as a decimal. Access times are left
        // out, since reading the tree may change them.
        state << QByteArray(path.lexically_relative(root).c_str()) + ' '
                + QByteArray::number(qulonglong(info.st_mode), 8) + ' ' + QByteArray::number(info.st_uid) + ' '
                + QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + '.'
                + QByteArray::number(qlonglong(info.st_mtim.tv_nsec));
    }
    return state;
}

bool asUser(uid_t user, const std::function<bool()>& work)
{
    // Without root as real or effective user no ids can be taken, so the work runs as the current
    // user and user is not used.
    if (::geteuid() != 0 && ::getuid() != 0)
        return work();
    // The child works on a copy of the memory: what work writes to captured variables is lost, and
    // its result comes back through the exit status alone.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    // Groups, then gid, then uid, as the first two need root. setuid() called by root replaces the
    // real and saved ids too, so the child cannot go back. _exit() skips the exit handlers and the
    // stdio buffers copied from the parent.
    if (child == 0) {
        // Root's ids first, where runAsUser took a normal user's.
        const bool done = (::geteuid() == 0 || ::seteuid(0) == 0) && ::setgroups(0, nullptr) == 0
            && ::setgid(user) == 0 && ::setuid(user) == 0 && work();
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    // A signal may interrupt the wait, which is then taken up again; otherwise the child would be
    // left unreaped.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // A child killed by a signal counts as a failure, like one whose work returned false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool moveAsAnotherUser(uid_t other, const QList<std::pair<QString, QString>>& moves, const QString& mayNotRemove)
{
    // Read before asUser(), since within the work the effective id is already the other user's.
    const bool forReal = ::geteuid() == 0;
    const QByteArray kept = QFile::encodeName(mayNotRemove);
    std::vector<std::pair<QByteArray, QByteArray>> renames;
    for (const auto& [from, to] : moves)
        renames.emplace_back(QFile::encodeName(from), QFile::encodeName(to));
    return asUser(other, [&] {
        // EPERM is the sticky folder's refusal. Any other error, such as EACCES from a folder that
        // cannot be written, means that the setting is not the one wanted. If the unlink succeeds
        // the file is gone and the result is false.
        if (forReal && (::unlink(kept.constData()) == 0 || errno != EPERM))
            return false;
        // The renames stop at the first that fails, and those already made are not undone. An
        // empty list gives true.
        return std::all_of(renames.cbegin(), renames.cend(), [](const auto& rename) {
            return ::rename(rename.first.constData(), rename.second.constData()) == 0;
        });
    });
}

bool moveAsAnotherUser(uid_t other, const QString& from, const QStringList& names, const QString& to,
                       const QString& mayNotRemove)
{
    QList<std::pair<QString, QString>> moves;
    for (const QString& name : names)
        moves.append({ from + u'/' + name, to + u'/' + name });
    return moveAsAnotherUser(other, moves, mayNotRemove);
}

bool makeAsAnotherUser(uid_t other, const QString& path, ForeignEntry kind, const QString& mayNotRemove)
{
    // The same condition as in asUser(): true when the work will run in a child with the other
    // user's ids.
    const bool forReal = ::geteuid() == 0 || ::getuid() == 0;
    const QByteArray entry = QFile::encodeName(path);
    const QByteArray kept = QFile::encodeName(mayNotRemove);
    // The bare name makes a relative link, which reaches the file only if path is in the same
    // folder as it.
    const QByteArray linkText = QFile::encodeName(QFileInfo(mayNotRemove).fileName());
    return asUser(other, [&] {
        if (forReal && (::unlink(kept.constData()) == 0 || errno != EPERM))
            return false;
        switch (kind) {
        case ForeignEntry::Folder: {
            if (::mkdir(entry.constData(), 0755) != 0)
                return false;
            const int fd = ::open((entry + "/sien.txt").constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            const bool written = fd >= 0 && ::write(fd, "sien", 4) == 4;
            // A write error may show up at close only, so its result counts. After a failed open,
            // close(-1) fails too and the result is false.
            return ::close(fd) == 0 && written;
        }
        case ForeignEntry::File: {
            const int fd = ::open(entry.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            const bool written = fd >= 0 && ::write(fd, "sien", 4) == 4;
            return ::close(fd) == 0 && written;
        }
        case ForeignEntry::Link:
            return ::symlink(linkText.constData(), entry.constData()) == 0;
        }
        return false;
    });
}

void addForeignEntryRows()
{
    QTest::addColumn<bool>("normalUser");
    QTest::addColumn<int>("entry");
    const std::pair<ForeignEntry, const char*> entries[] = {
        { ForeignEntry::Folder, "a folder" }, { ForeignEntry::File, "a file" }, { ForeignEntry::Link, "a link" } };
    // Two users by three entries make six rows, such as "a normal user, a link of another user".
    for (const bool normalUser : { false, true }) {
        for (const auto& [entry, what] : entries)
            QTest::addRow("%s, %s of another user", normalUser ? "a normal user" : "the test's user", what)
                << normalUser << int(entry);
    }
}

QString whyNotHere(bool normalUser, ForeignEntry entry)
{
    if (normalUser && ::geteuid() != 0)
        return QStringLiteral("only root can take a normal user's ids");
    if (entry != ForeignEntry::Folder && ::geteuid() != 0)
        return QStringLiteral("only root can make another user's file or link");
    return {};
}

QList<QByteArray> entryStateOf(const QString& path)
{
    struct stat info {};
    // A marker rather than an empty list, so that a missing entry compares as a state of its own.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return { "<missing>" };
    // The inode number tells an entry that was replaced by an identical one from the entry itself.
    QList<QByteArray> state { QByteArray::number(info.st_uid) + ' ' + QByteArray::number(info.st_mode, 8) + ' '
                              + QByteArray::number(quint64(info.st_ino)) };
    if (S_ISDIR(info.st_mode)) {
        state << exactTreeOf(path);
    } else if (S_ISLNK(info.st_mode)) {
        std::error_code error;
        state << QByteArray::fromStdString(fs::read_symlink(common::fsPath(path), error).native());
    } else {
        state << fileBytes(path);
    }
    return state;
}

bool FolderSwappedForLink::swap()
{
    if (m_swapped)
        return true;
    const QByteArray folder = QFile::encodeName(m_folder);
    const QByteArray link = QFile::encodeName(movedTo());
    // The link is first made under the free name, because RENAME_EXCHANGE needs both names to
    // exist. For "/t/Belote", "/t/Belote-vrai" points outside at first; after the exchange
    // "/t/Belote" is the link and "/t/Belote-vrai" the folder. At no moment is the folder's path
    // missing.
    m_swapped = ::symlink(QFile::encodeName(m_outside).constData(), link.constData()) == 0
        && ::renameat2(AT_FDCWD, folder.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE) == 0;
    return m_swapped;
}

common::MountProbe FolderSwappedForLink::swappingAtTheCheck()
{
    // The probe keeps a pointer to this object, which must outlive it. The result of swap() is not
    // passed on: a test learns from swapped() whether the exchange was made.
    return [this](int parent, const fs::path& name) {
        swap();
        return common::isMountPoint(parent, name);
    };
}

} // namespace testsupport
