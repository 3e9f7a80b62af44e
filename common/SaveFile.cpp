#include "SaveFile.h"

#include "Cleaning.h"
#include "FileDescriptor.h"
#include "ReadFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

namespace fs = std::filesystem;

// Writes content into the new file path, made with permissions (less the
// umask).
bool writeNewFileAs(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, permissions))
        return false;
    if (file.write(content) != content.size())
        return false;
    // On disk before the rename makes it the card: a crash then leaves the old
    // file or the new one, not an empty one.
    return ::fdatasync(file.handle()) == 0;
}

// A new file as any file is made: 0666 less the umask.
bool writeNewFile(const QString& path, const QByteArray& content)
{
    constexpr QFileDevice::Permissions kEveryone = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    return writeNewFileAs(path, content, kEveryone);
}

// A record, made for its user alone, whatever the umask: made so at once,
// not changed after, so that no one else can open it meanwhile and it keeps
// that mode on a disk that refuses a change of mode.
bool writeNewRecord(const QString& path, const QByteArray& content)
{
    return writeNewFileAs(path, content, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool renameOverEntry(const QString& from, const QString& to)
{
    std::error_code ec;
    fs::rename(fsPath(from), fsPath(to), ec);
    return !ec;
}

bool linkEntry(const QString& existing, const QString& newName)
{
    // Without AT_SYMLINK_FOLLOW: a link gets a second name itself.
    return ::linkat(AT_FDCWD, QFile::encodeName(existing).constData(), AT_FDCWD,
                    QFile::encodeName(newName).constData(), 0)
        == 0;
}

bool syncFolderEntries(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A file system that cannot sync a folder (EINVAL) keeps no more to sync.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

bool removeOneFile(const QString& path)
{
    if (isFolderEntry(path))
        return false;
    std::error_code ec;
    return fs::remove(fsPath(path), ec) && !ec;
}

} // namespace

bool saveFileAtomically(const QString& path, const QByteArray& content)
{
    // A link to a file is written through: the file it leads to is replaced.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && info.isFile())
        target = info.canonicalFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    cleanLeftovers(folder, CleanScope::SavedFiles);
    const FolderLock lock(folder, FolderLock::Kind::Shared);
    const QString temp = freeStagingPath(folder);
    // Unbuffered and synced before the rename (writeNewFile): a short write
    // fails, and a crash leaves the old file or the new one whole.
    if (!writeNewFile(temp, content)) {
        removeOneFile(temp);
        return false;
    }
    if (QFileInfo(target).isFile())
        QFile::setPermissions(temp, QFile::permissions(target));
    if (!renameOverEntry(temp, target)) {
        removeOneFile(temp);
        return false;
    }
    return true;
}

const SwapOps& defaultSwapOps()
{
    static const SwapOps ops{writeNewFile, writeNewRecord, renameOverEntry, removeOneFile, linkEntry, syncFolderEntries};
    return ops;
}

namespace {

// The commit record: ".bdx-commit-" + letters and digits + ".tmp", holding
// UTF-8 lines (LF) of names of entries of its own folder:
//   bdx-commit 3
//   folder <Tab> the folder's inode <Tab> its birth time (folderLineOf)
//   move <Tab> staged name <Tab> target name <Tab> kept name <Tab> kept file's identity,
//        or three empty fields when the target had no file
//   remove <Tab> name <Tab> kept name <Tab> kept file's identity
//   end
// A kept file's identity is the inode and the birth time of the file the
// commit keeps, as they were before its first step (identityFieldsOf: two
// fields). Staged and kept names are staging names (isStagingName). Earlier
// versions wrote "bdx-commit 2" and no identities, or "bdx-commit 1" and
// no folder line either.
const QLatin1String kRecordHeader("bdx-commit 3");
const QLatin1String kUnidentifiedRecordHeader("bdx-commit 2");
const QLatin1String kEarlierRecordHeader("bdx-commit 1");
const QLatin1String kRecordFolder("folder");
const QLatin1String kRecordEnd("end");
const QLatin1String kRecordMove("move");
const QLatin1String kRecordRemove("remove");
constexpr qint64 kMaxRecordBytes = 64 * 1024;

// One commit, as its record names it.
struct CommitPlan
{
    struct Move
    {
        QString staged;
        QString target;
        QString kept;     // empty: the target had no file
        QString identity; // of the file kept (identityFieldsOf); empty in an earlier record
    };
    struct Removal
    {
        QString name;
        QString kept;
        QString identity;
    };
    std::vector<Move> moves;
    std::vector<Removal> removals;
    // The folder line (folderLineOf) of the folder the record was written
    // for; nothing in a record of an earlier version, or one cut before it.
    std::optional<QString> folder;
    // The record names each kept file by its identity: one of the earlier
    // versions does not.
    bool identified = true;

    // The staged and kept names it holds: what the cleaning would otherwise
    // take for plain leftovers.
    QStringList stagingNames() const
    {
        QStringList names;
        for (const Move& move : moves)
            names << move.staged << move.kept;
        for (const Removal& removal : removals)
            names << removal.kept;
        names.removeAll(QString());
        return names;
    }
};

// Which file or folder an entry is, as a record names it: its inode and its
// birth time ("seconds.nanoseconds", "-" where the file system keeps none),
// a Tab between, as statx tells them of the entry name of the folder open as
// folder (AT_FDCWD for a path; "" with AT_EMPTY_PATH for the descriptor's
// own), never a link followed. A rename never takes an entry out of its file
// system, so there the inode tells the entry, and the birth time tells it
// from a later one given the same inode. The device number is left out: the
// same file system mounted again may be given another one, which would
// leave every record on it unfinished. Nothing when the entry cannot be
// looked at.
std::optional<QString> identityFieldsOf(int folder, const char* name, int flags)
{
    struct statx info {};
    if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &info) != 0
        || !(info.stx_mask & STATX_INO))
        return std::nullopt;
    const QString birth = (info.stx_mask & STATX_BTIME)
        ? QString::number(info.stx_btime.tv_sec) + u'.' + QString::number(info.stx_btime.tv_nsec).rightJustified(9, u'0')
        : QStringLiteral("-");
    return QString::number(info.stx_ino) + u'\t' + birth;
}

// Whether inode and birth are the two fields identityFieldsOf gives.
bool areIdentityFields(const QString& inode, const QString& birth)
{
    const auto digits = [](QStringView text) {
        return !text.isEmpty()
            && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; });
    };
    return digits(inode)
        && (birth == u"-"
            || (birth.count(u'.') == 1 && digits(birth.section(u'.', 0, 0)) && birth.section(u'.', 1).size() == 9
                && digits(birth.section(u'.', 1))));
}

// The line of a record that names the folder it is written for: "folder",
// then the folder's identityFieldsOf, of the folder open as fd (an O_PATH
// descriptor will do). Nothing when the folder cannot be looked at.
std::optional<QString> folderLineOf(int fd)
{
    if (fd < 0)
        return std::nullopt;
    const std::optional<QString> identity = identityFieldsOf(fd, "", AT_EMPTY_PATH);
    return identity ? std::optional<QString>(kRecordFolder + u'\t' + *identity) : std::nullopt;
}

// A name a record can hold for a target or a file to remove: one entry, no
// field or line separator, and nothing a cleaning takes for a leftover.
bool isRecordableName(const QString& name)
{
    return isOneEntryName(name) && !name.contains(u'\t') && !name.contains(u'\n') && !name.contains(u'\r')
        && !isLeftoverName(name);
}

QByteArray recordText(const CommitPlan& plan)
{
    const QChar tab = u'\t';
    QString text = kRecordHeader + u'\n' + plan.folder.value_or(QString()) + u'\n';
    // An empty identity stands for its two fields.
    const auto identity = [&tab](const QString& fields) { return fields.isEmpty() ? QString(tab) : fields; };
    for (const CommitPlan::Move& move : plan.moves)
        text += kRecordMove + tab + move.staged + tab + move.target + tab + move.kept + tab + identity(move.identity)
            + u'\n';
    for (const CommitPlan::Removal& removal : plan.removals)
        text += kRecordRemove + tab + removal.name + tab + removal.kept + tab + removal.identity + u'\n';
    text += kRecordEnd + u'\n';
    return text.toUtf8();
}

enum class RecordState {
    NotOurs,    // left alone
    Unfinished, // written in part: no step of its commit was made
    Complete,
};

// Reads a record: only what our own writes make is taken for one.
RecordState parseRecord(const QByteArray& bytes, CommitPlan& plan)
{
    if (!bytes.isValidUtf8())
        return RecordState::NotOurs;
    const QString text = QString::fromUtf8(bytes);
    QStringList lines = text.split(u'\n');
    // What follows the last line end: a write cut short.
    const QString partial = lines.takeLast();
    if (lines.isEmpty())
        return QString(kRecordHeader).startsWith(partial) || QString(kUnidentifiedRecordHeader).startsWith(partial)
                || QString(kEarlierRecordHeader).startsWith(partial)
            ? RecordState::Unfinished
            : RecordState::NotOurs;
    qsizetype steps = 1;
    plan.identified = lines.first() == kRecordHeader;
    if (lines.first() == kRecordHeader || lines.first() == kUnidentifiedRecordHeader) {
        // Cut short in its folder line: no step was made.
        if (lines.size() == 1)
            return RecordState::Unfinished;
        if (lines.at(1).split(u'\t').size() != 3 || !lines.at(1).startsWith(kRecordFolder + u'\t'))
            return RecordState::NotOurs;
        plan.folder = lines.at(1);
        steps = 2;
    } else if (lines.first() != kEarlierRecordHeader) {
        return RecordState::NotOurs;
    }
    QStringList staging;
    for (qsizetype i = steps; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(u'\t');
        if (lines.at(i) == kRecordEnd) {
            // Every staged and kept name once: no step may take another's file.
            staging.removeAll(QString());
            const bool distinct = staging.removeDuplicates() == 0;
            return i == lines.size() - 1 && partial.isEmpty() && distinct ? RecordState::Complete
                                                                          : RecordState::NotOurs;
        }
        // A record that names its kept files gives each its identity (two
        // fields), and none where a move keeps nothing.
        const qsizetype extra = plan.identified ? 2 : 0;
        const auto identityOf = [&](qsizetype at, bool kept) -> std::optional<QString> {
            if (!plan.identified)
                return QString();
            if (!kept)
                return fields.at(at).isEmpty() && fields.at(at + 1).isEmpty() ? std::optional<QString>(QString())
                                                                               : std::nullopt;
            return areIdentityFields(fields.at(at), fields.at(at + 1))
                ? std::optional<QString>(fields.at(at) + u'\t' + fields.at(at + 1))
                : std::nullopt;
        };
        std::optional<QString> identity;
        if (fields.size() == 4 + extra && fields.at(0) == kRecordMove && isStagingName(fields.at(1))
            && isRecordableName(fields.at(2)) && (fields.at(3).isEmpty() || isStagingName(fields.at(3)))
            && (identity = identityOf(4, !fields.at(3).isEmpty()))) {
            plan.moves.push_back({fields.at(1), fields.at(2), fields.at(3), *identity});
            staging << fields.at(1) << fields.at(3);
        } else if (fields.size() == 3 + extra && fields.at(0) == kRecordRemove && isRecordableName(fields.at(1))
                   && isStagingName(fields.at(2)) && (identity = identityOf(3, true))) {
            plan.removals.push_back({fields.at(1), fields.at(2), *identity});
            staging << fields.at(2);
        } else {
            return RecordState::NotOurs;
        }
    }
    return RecordState::Unfinished;
}

// The folder a commit works in, each entry named by its name there: how an
// undo or a finish looks at entries and acts on them. A running commit
// reaches them by its folder's path, through its SwapOps (FolderByPath); a
// cleaning's recovery through the descriptor of the folder it locked
// (FolderAt).
class CommitFolder
{
public:
    virtual ~CommitFolder() = default;
    // What lstat tells of the entry itself (a link is a link); nothing when
    // it is not there.
    virtual std::optional<struct stat> look(const QString& name) const = 0;
    // Renames from to to in one step, replacing an entry of that name.
    virtual bool renameOver(const QString& from, const QString& to) const = 0;
    // Deletes one file or link (never a folder).
    virtual bool removeFile(const QString& name) const = 0;
    // Gives the file or link existing the second name newName, which does
    // not exist yet (never replaced); false where the file system has no
    // such links.
    virtual bool link(const QString& existing, const QString& newName) const = 0;
    // Puts the folder's names on disk.
    virtual bool sync() const = 0;
    // The entry's identityFieldsOf; nothing when it is not there.
    virtual std::optional<QString> identityFields(const QString& name) const = 0;

    bool exists(const QString& name) const { return look(name).has_value(); }
    // Whether the entry name is one a commit of the effective user's made or
    // kept there: the user's, and a regular file (a staged file always is),
    // or with links, a link too (a card that is a link is kept and removed as
    // the link itself). Anything else at a name a record lists is never
    // renamed, replaced or removed: another user's entry (in a folder anyone
    // may write into, another user may take a name once the commit freed it:
    // a staged name its rename freed, a kept name put back or removed, the
    // name of a card removed), or a folder, a FIFO, a device.
    bool isOurs(const QString& name, bool links) const
    {
        const std::optional<struct stat> info = look(name);
        return info && info->st_uid == ::geteuid()
            && (S_ISREG(info->st_mode) || (links && S_ISLNK(info->st_mode)));
    }
    std::optional<FileIdentity> identity(const QString& name) const
    {
        const std::optional<struct stat> info = look(name);
        return info ? std::optional<FileIdentity>(identityOf(*info)) : std::nullopt;
    }
    // True when both names lead to one file: on a folder that ignores letter
    // case "x-1.TXT" is the "x-1.txt" just written, which must not be removed.
    bool sameEntry(const QString& a, const QString& b) const
    {
        const std::optional<FileIdentity> first = identity(a);
        return first && first == identity(b);
    }
    // Whether the entry kept is the file a commit of the effective user's
    // kept there, whose identity its record gives (identityFieldsOf): that
    // very file, whoever owns it (a save that replaced another user's card
    // kept that user's file, a second name of it, and its writer puts it
    // back or removes it as the commit would have). With no identity (a
    // record of an earlier version), a regular file or a link of the user's
    // (isOurs), since another owner's cannot be told from an entry that user
    // put there once the name was freed.
    bool isKeptFile(const QString& kept, const QString& identity) const
    {
        if (identity.isEmpty())
            return isOurs(kept, true);
        const std::optional<struct stat> info = look(kept);
        return info && (S_ISREG(info->st_mode) || S_ISLNK(info->st_mode)) && identityFields(kept) == identity;
    }
};

// A running commit's folder, reached by its path.
class FolderByPath : public CommitFolder
{
public:
    FolderByPath(const QString& folder, const SwapOps& ops) : m_folder(folder), m_dir(folder), m_ops(ops) { }
    std::optional<struct stat> look(const QString& name) const override
    {
        struct stat info {};
        if (::lstat(QFile::encodeName(m_dir.filePath(name)).constData(), &info) != 0)
            return std::nullopt;
        return info;
    }
    bool renameOver(const QString& from, const QString& to) const override
    {
        return m_ops.renameOver(m_dir.filePath(from), m_dir.filePath(to));
    }
    bool removeFile(const QString& name) const override { return m_ops.removeFile(m_dir.filePath(name)); }
    bool link(const QString& existing, const QString& newName) const override
    {
        return m_ops.link(m_dir.filePath(existing), m_dir.filePath(newName));
    }
    bool sync() const override { return m_ops.syncFolder(m_folder); }
    std::optional<QString> identityFields(const QString& name) const override
    {
        return identityFieldsOf(AT_FDCWD, QFile::encodeName(m_dir.filePath(name)).constData(), 0);
    }

private:
    QString m_folder;
    EntryFolder m_dir;
    const SwapOps& m_ops;
};

// The folder a cleaning recovers, reached through the descriptor it locked.
class FolderAt : public CommitFolder
{
public:
    FolderAt(int folder, const RecoveryOps& ops) : m_folder(folder), m_ops(ops) { }
    std::optional<struct stat> look(const QString& name) const override
    {
        struct stat info {};
        if (::fstatat(m_folder, fsPath(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        return info;
    }
    bool renameOver(const QString& from, const QString& to) const override
    {
        return m_ops.renameOver(m_folder, fsPath(from), fsPath(to));
    }
    bool removeFile(const QString& name) const override { return m_ops.removeFile(m_folder, fsPath(name)); }
    bool link(const QString& existing, const QString& newName) const override
    {
        return m_ops.link(m_folder, fsPath(existing), fsPath(newName));
    }
    bool sync() const override { return m_ops.syncFolder(m_folder); }
    std::optional<QString> identityFields(const QString& name) const override
    {
        return identityFieldsOf(m_folder, fsPath(name).c_str(), 0);
    }

private:
    int m_folder;
    const RecoveryOps& m_ops;
};

// Whether a rename of the plan writes the entry name (the same entry as the
// file system compares names): such a name is never removed.
bool writtenByMove(const CommitFolder& folder, const CommitPlan& plan, const QString& name)
{
    return std::any_of(plan.moves.cbegin(), plan.moves.cend(), [&](const CommitPlan::Move& move) {
        return move.target == name || folder.sameEntry(name, move.target);
    });
}

// A commit's record: its name, and the identity of the file that was read
// as the record when a cleaning found it (nothing for the running commit's
// own).
struct RecordFile
{
    QString name;
    std::optional<FileIdentity> identity;
};

// Removes the record: one a cleaning read only while its name still names
// the file that was read.
bool removeRecord(const CommitFolder& folder, const RecordFile& record)
{
    if (record.identity && folder.identity(record.name) != record.identity)
        return false;
    return folder.removeFile(record.name);
}

// Whether a staged file of ours is still there: the commit has not made
// every rename, and is undone (a record of a commit that made them all is
// finished).
bool stagedFileLeft(const CommitFolder& folder, const CommitPlan& plan)
{
    return std::any_of(plan.moves.cbegin(), plan.moves.cend(),
                       [&folder](const CommitPlan::Move& move) { return folder.isOurs(move.staged, false); });
}

// Puts the old state back with the user's own entries alone (isOurs). A
// move whose staged file of ours is there was not made (or its new file is
// a second name of it, below); one whose staged name is free, or taken by
// another entry, was. Each kept file goes straight back over what holds its
// name, so that a card's name never stands free meanwhile, and a new card
// where there was none is removed. That holds only while a staged file of
// ours tells that the commit is being undone (a commit without one left is
// finished): a commit that made every rename first gets one back, a second
// name of its last new file under its staged name (the file moved back,
// where the file system has no hard links), so that a kill meanwhile still
// reads as a commit to undo. Then the record goes, and with it the staged
// files of ours. False at the first step that fails, and before any step
// when a step would act on an entry that is not the user's: a name to put a
// kept file back under that one holds, or, for a cleaning, a kept name that
// holds another entry than the file the commit kept there (isKeptFile:
// another user may take that name once it was put back). A kept file of
// another owner is put back when the record names it (a save of root's in a
// user's card game kept the user's card); a record of an earlier version
// does not, and such a file stops the undo, as it cannot be told from an
// entry that owner put there. A running commit made its kept files itself,
// and its folder's lock has held them since, so it puts back a card of
// another owner too. The record then stays for the next cleaning.
enum class KeptFiles { Made, Found };
bool undoCommit(const CommitFolder& folder, const CommitPlan& plan, const RecordFile& record, KeptFiles keptFiles)
{
    const auto blocked = [&folder, keptFiles](const QString& kept, const QString& identity, const QString& name) {
        if (kept.isEmpty() || !folder.exists(kept) || folder.sameEntry(kept, name))
            return false;
        return (keptFiles == KeptFiles::Found && !folder.isKeptFile(kept, identity))
            || (folder.exists(name) && !folder.isOurs(name, true));
    };
    if (std::any_of(plan.moves.cbegin(), plan.moves.cend(),
                    [&blocked](const CommitPlan::Move& move) { return blocked(move.kept, move.identity, move.target); })
        || std::any_of(plan.removals.cbegin(), plan.removals.cend(), [&blocked](const CommitPlan::Removal& removal) {
               return blocked(removal.kept, removal.identity, removal.name);
           }))
        return false;
    if (!plan.moves.empty() && !stagedFileLeft(folder, plan)) {
        const auto made = std::find_if(plan.moves.crbegin(), plan.moves.crend(), [&folder](const CommitPlan::Move& m) {
            return !folder.exists(m.staged) && folder.isOurs(m.target, false);
        });
        if (made == plan.moves.crend()
            || !(folder.link(made->target, made->staged)
                 || (!folder.exists(made->staged) && folder.renameOver(made->target, made->staged))))
            return false;
    }
    // The old file kept under kept back under name: a second name of the
    // file in place is removed (renaming one name of a file over another
    // does nothing). None there was put back already.
    const auto putBack = [&folder](const QString& kept, const QString& name) {
        if (kept.isEmpty() || !folder.exists(kept))
            return true;
        if (folder.sameEntry(kept, name))
            return folder.removeFile(kept);
        return folder.renameOver(kept, name);
    };
    for (const CommitPlan::Move& move : plan.moves) {
        if (!putBack(move.kept, move.target))
            return false;
        // A new card where there was none: its file at the card's name.
        const bool made = !folder.isOurs(move.staged, false) || folder.sameEntry(move.staged, move.target);
        if (move.kept.isEmpty() && made && folder.isOurs(move.target, false) && !folder.removeFile(move.target))
            return false;
    }
    for (const CommitPlan::Removal& removal : plan.removals) {
        if (!putBack(removal.kept, removal.name))
            return false;
    }
    if (!folder.sync() || !removeRecord(folder, record))
        return false;
    // Plain leftovers now: what cannot be removed here goes at the next cleaning.
    for (const CommitPlan::Move& move : plan.moves) {
        if (folder.isOurs(move.staged, false))
            folder.removeFile(move.staged);
    }
    return true;
}

// Ends a commit whose files are all in place: the removals it still owes
// (never a name a rename wrote), then the kept files, the record last. Only
// the user's own entries are acted on (isOurs), and the very files the
// commit kept (isKeptFile), whoever owns them: a card to remove that is
// still a second name of its kept file is that card, which the save was
// told to remove. Another user's entry at the name of a removed card or at
// a kept name took it once the commit had freed it, or is a card of that
// user's that stays.
bool finishCommit(const CommitFolder& folder, const CommitPlan& plan, const RecordFile& record)
{
    for (const CommitPlan::Removal& removal : plan.removals) {
        const auto owed = [&] {
            return folder.isOurs(removal.name, true)
                || (!removal.identity.isEmpty() && folder.sameEntry(removal.name, removal.kept)
                    && folder.isKeptFile(removal.kept, removal.identity));
        };
        if (!owed() || writtenByMove(folder, plan, removal.name))
            continue;
        if (!folder.removeFile(removal.name) || owed())
            return false;
    }
    std::vector<std::pair<QString, QString>> kept;
    for (const CommitPlan::Move& move : plan.moves)
        kept.emplace_back(move.kept, move.identity);
    for (const CommitPlan::Removal& removal : plan.removals)
        kept.emplace_back(removal.kept, removal.identity);
    for (const auto& [name, identity] : kept) {
        if (!name.isEmpty() && folder.isKeptFile(name, identity) && !folder.removeFile(name))
            return false;
    }
    return folder.sync() && removeRecord(folder, record);
}

// The real operation for each member that ops leaves empty.
SwapOps completed(SwapOps ops)
{
    const SwapOps& real = defaultSwapOps();
    if (!ops.writeNew)
        ops.writeNew = real.writeNew;
    if (!ops.writeRecord)
        ops.writeRecord = real.writeRecord;
    if (!ops.renameOver)
        ops.renameOver = real.renameOver;
    if (!ops.removeFile)
        ops.removeFile = real.removeFile;
    if (!ops.link)
        ops.link = real.link;
    if (!ops.syncFolder)
        ops.syncFolder = real.syncFolder;
    return ops;
}

RecoveryOps completed(RecoveryOps ops)
{
    if (!ops.renameOver)
        ops.renameOver = [](int folder, const fs::path& from, const fs::path& to) {
            return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0;
        };
    // Without AT_REMOVEDIR: a folder is refused (EISDIR), a link removed itself.
    if (!ops.removeFile)
        ops.removeFile = [](int folder, const fs::path& name) { return ::unlinkat(folder, name.c_str(), 0) == 0; };
    // Without AT_SYMLINK_FOLLOW: a link gets a second name itself.
    if (!ops.link)
        ops.link = [](int folder, const fs::path& existing, const fs::path& newName) {
            return ::linkat(folder, existing.c_str(), folder, newName.c_str(), 0) == 0;
        };
    if (!ops.syncFolder)
        ops.syncFolder = [](int folder) {
            // A file system that cannot sync a folder (EINVAL) keeps no more to sync.
            return ::fsync(folder) == 0 || errno == EINVAL;
        };
    return ops;
}

} // namespace

NeededLeftovers recoverUnfinishedCommits(int at, const RecoveryOps& given)
{
    const std::optional<QStringList> names = listNamesOf(at);
    // A folder that cannot be listed may hold any record.
    if (!names)
        return {{}, true};
    const RecoveryOps ops = completed(given);
    const FolderAt folder(at, ops);
    // A record acts on the entries it names only in the folder it was
    // written for: another user who may write in two folders of the user's
    // may move a record of the user's from one to the other. One of an
    // earlier version names no folder, and acts only where no one else could
    // have moved it in: in a folder of the user's that no one else may
    // write. A record that names no entry acts on nothing but itself.
    const std::optional<QString> here = folderLineOf(at);
    const bool closedToOthers = isOwnPrivateFolder(at);
    NeededLeftovers needed;
    for (const QString& name : *names) {
        if (!isCommitRecordName(name))
            continue;
        CommitPlan plan;
        // Another user's record is not ours, whatever it holds: in a folder
        // both may write, it would have this user's cleaning remove a file
        // that user may not remove. Nor is a file of the user's that another
        // user may write: that user can write a record into it, and link it
        // or move it under a record's name. Such a record, and one that does
        // not read as ours, may still be a commit of its writer's under way
        // (root's save in the user's card game, killed between its renames,
        // keeps the user's card under a staged name, a second name of the
        // user's own file): what it names cannot be told, and no staged name
        // of the folder goes while it is there.
        const std::optional<OwnRecord> read = readOwnRecordAt(at, fsPath(name), kMaxRecordBytes);
        const RecordState state = read ? parseRecord(read->bytes, plan) : RecordState::NotOurs;
        if (state == RecordState::NotOurs) {
            needed.names << name;
            needed.everyStagedName = true;
            continue;
        }
        const bool itsFolder = plan.folder ? plan.folder == here : closedToOthers;
        if (!itsFolder && !(plan.moves.empty() && plan.removals.empty())) {
            needed.names << name << plan.stagingNames();
            continue;
        }
        const RecordFile record { name, read->identity };
        if (state == RecordState::Unfinished) {
            if (!removeRecord(folder, record))
                needed.names << name;
            continue;
        }
        // No staged file of ours left: the commit went past its last rename.
        if (stagedFileLeft(folder, plan) ? undoCommit(folder, plan, record, KeptFiles::Found)
                                         : finishCommit(folder, plan, record))
            continue;
        needed.names << name << plan.stagingNames();
    }
    return needed;
}

FileSwap::FileSwap(CleanScope folderKind, SwapOps ops) : m_folderKind(folderKind), m_ops(completed(std::move(ops)))
{
}

FileSwap::~FileSwap()
{
    for (Entry& entry : m_entries)
        dropTemp(entry);
}

int FileSwap::add()
{
    m_entries.push_back({});
    return int(m_entries.size()) - 1;
}

QString FileSwap::temporaryNameFor(const QString& target)
{
    // A fixed short pattern, so that a card of the longest name can be staged.
    return freeStagingPath(QFileInfo(target).absolutePath());
}

bool FileSwap::takeFolderOf(const QString& path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
    if (m_folder.isEmpty())
        m_folder = folder;
    return folder == m_folder;
}

void FileSwap::holdFolder()
{
    if (m_lock || m_folder.isEmpty())
        return;
    cleanLeftovers(m_folder, m_folderKind);
    m_lock = std::make_unique<FolderLock>(m_folder, FolderLock::Kind::Shared);
}

bool FileSwap::stageContent(int entry, const QString& target, const QByteArray& content)
{
    Entry& e = m_entries.at(size_t(entry));
    dropTemp(e);
    if (!takeFolderOf(target))
        return false;
    holdFolder();
    const QString temp = temporaryNameFor(target);
    if (!m_ops.writeNew(temp, content)) {
        if (entryExists(temp) && !isFolderEntry(temp))
            removeOneFile(temp);
        return false;
    }
    e.target = target;
    e.temp = temp;
    return true;
}

bool FileSwap::stageFile(int entry, const QString& target, const QString& source)
{
    Entry& e = m_entries.at(size_t(entry));
    dropTemp(e);
    if (!takeFolderOf(target))
        return false;
    holdFolder();
    const QString temp = temporaryNameFor(target);
    if (!m_ops.renameOver(source, temp))
        return false;
    e.target = target;
    e.temp = temp;
    return true;
}

void FileSwap::removeAfter(int entry, const QString& path)
{
    Entry& e = m_entries.at(size_t(entry));
    if (!takeFolderOf(path) && m_elsewhere < 0)
        m_elsewhere = entry;
    e.removals << path;
}

QString FileSwap::stagedPath(int entry) const
{
    return m_entries.at(size_t(entry)).temp;
}

std::vector<FileSwap::Status> FileSwap::commit()
{
    std::vector<Status> status(m_entries.size(), Status::Done);
    // A step of the whole commit that fails counts against the first entry
    // with a file to put in place, else the first with files to remove.
    const auto firstEntry = [this](bool (*has)(const Entry&)) {
        const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(), has);
        return found == m_entries.cend() ? std::optional<size_t>() : size_t(found - m_entries.cbegin());
    };
    const size_t first = firstEntry([](const Entry& e) { return !e.temp.isEmpty(); })
                             .value_or(firstEntry([](const Entry& e) { return !e.removals.isEmpty(); }).value_or(0));
    const auto failed = [&](size_t entry, Status failure) {
        std::fill(status.begin(), status.end(), Status::Undone);
        status.at(entry) = failure;
        for (Entry& e : m_entries)
            e.removals.clear();
        return status;
    };
    const auto dropAll = [this] {
        for (Entry& e : m_entries)
            dropTemp(e);
    };
    if (m_elsewhere >= 0) {
        dropAll();
        return failed(size_t(m_elsewhere), Status::RemovalFailed);
    }
    // Held until the end: no cleaning may take this commit for a killed one.
    holdFolder();

    // The plan: each staged file over its target, the old file of a target
    // and each file to remove kept under a fresh staging name meanwhile.
    const EntryFolder dir(m_folder);
    const FolderByPath folder(m_folder, m_ops);
    CommitPlan plan;
    std::vector<size_t> moveEntry;
    std::vector<size_t> removalEntry;
    QStringList chosen;
    const auto keptName = [&] {
        QString name;
        do
            name = QFileInfo(freeStagingPath(m_folder)).fileName();
        while (chosen.contains(name));
        chosen << name;
        return name;
    };
    // The identity of the file a name holds, which the commit keeps: the
    // record names it, so that the next cleaning puts back or removes that
    // very file, whoever owns it. Nothing when no entry bears the name.
    const auto identityAt = [](const QString& path) {
        return identityFieldsOf(AT_FDCWD, QFile::encodeName(path).constData(), 0);
    };
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (e.temp.isEmpty())
            continue;
        const QString name = QFileInfo(e.target).fileName();
        const std::optional<QString> identity = identityAt(e.target);
        if (!isRecordableName(name) || isFolderEntry(e.target) || (!identity && entryExists(e.target))) {
            dropAll();
            return failed(i, Status::RenameFailed);
        }
        plan.moves.push_back(
            {QFileInfo(e.temp).fileName(), name, identity ? keptName() : QString(), identity.value_or(QString())});
        moveEntry.push_back(i);
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        for (const QString& path : std::as_const(m_entries[i].removals)) {
            const QString name = QFileInfo(path).fileName();
            // A name a rename writes is replaced, not removed (a cleared
            // card's old name may be the other card's new one).
            const bool planned = std::any_of(plan.removals.cbegin(), plan.removals.cend(),
                                             [&name](const CommitPlan::Removal& r) { return r.name == name; });
            const std::optional<QString> identity = identityAt(path);
            if (planned || !entryExists(path) || writtenByMove(folder, plan, name))
                continue;
            if (!isRecordableName(name) || isFolderEntry(path) || !identity) {
                dropAll();
                return failed(i, Status::RemovalFailed);
            }
            plan.removals.push_back({name, keptName(), *identity});
            removalEntry.push_back(i);
        }
    }
    if (plan.moves.empty() && plan.removals.empty()) {
        for (Entry& e : m_entries)
            e.removals.clear();
        return status;
    }
    // The record names the folder as it is before the first step, so that a
    // cleaning acts on it only there.
    plan.folder = folderLineOf(FileDescriptor(openFolderPath(fsPath(m_folder))).get());
    if (!plan.folder) {
        dropAll();
        return failed(first, Status::RenameFailed);
    }

    const QString record = freeCommitRecordPath(m_folder);
    const auto undone = [&](size_t entry, Status failure) {
        if (undoCommit(folder, plan, RecordFile { QFileInfo(record).fileName(), std::nullopt }, KeptFiles::Made)) {
            dropAll();
        } else {
            // The record stays, and what it names with it, for the next cleaning.
            for (Entry& e : m_entries)
                e.temp.clear();
        }
        return failed(entry, failure);
    };
    if (!m_ops.writeRecord(record, recordText(plan))) {
        if (entryExists(record) && !isFolderEntry(record))
            m_ops.removeFile(record);
        dropAll();
        return failed(first, Status::RenameFailed);
    }
    if (!m_ops.syncFolder(m_folder))
        return undone(first, Status::RenameFailed);
    // A second name costs nothing; where the file system has none, the file
    // is moved aside.
    for (size_t m = 0; m < plan.moves.size(); ++m) {
        const CommitPlan::Move& move = plan.moves[m];
        const QString target = dir.filePath(move.target);
        const QString kept = dir.filePath(move.kept);
        if (!move.kept.isEmpty() && !m_ops.link(target, kept) && !m_ops.renameOver(target, kept))
            return undone(moveEntry[m], Status::RenameFailed);
    }
    for (size_t r = 0; r < plan.removals.size(); ++r) {
        const QString path = dir.filePath(plan.removals[r].name);
        const QString kept = dir.filePath(plan.removals[r].kept);
        if (!m_ops.link(path, kept) && !m_ops.renameOver(path, kept))
            return undone(removalEntry[r], Status::RemovalFailed);
    }
    // Every kept name on disk before the first rename: a power cut that keeps
    // a rename but not the name that keeps the old file would lose that file.
    if (!m_ops.syncFolder(m_folder))
        return undone(first, Status::RenameFailed);
    for (size_t m = 0; m < plan.moves.size(); ++m) {
        if (!m_ops.renameOver(dir.filePath(plan.moves[m].staged), dir.filePath(plan.moves[m].target)))
            return undone(moveEntry[m], Status::RenameFailed);
    }
    for (size_t r = 0; r < plan.removals.size(); ++r) {
        const QString path = dir.filePath(plan.removals[r].name);
        if (!entryExists(path) || writtenByMove(folder, plan, plan.removals[r].name))
            continue;
        if (!m_ops.removeFile(path) || entryExists(path))
            return undone(removalEntry[r], Status::RemovalFailed);
    }
    if (!m_ops.syncFolder(m_folder))
        return undone(first, Status::RenameFailed);

    // Every file in place: what is left only tidies up, and what it cannot
    // remove is a leftover for the next cleaning.
    for (Entry& e : m_entries) {
        e.temp.clear();
        e.removals.clear();
    }
    for (const QString& name : std::as_const(chosen)) {
        const QString kept = dir.filePath(name);
        if (entryExists(kept) && !isFolderEntry(kept))
            m_ops.removeFile(kept);
    }
    m_ops.removeFile(record);
    return status;
}

void FileSwap::dropTemp(Entry& entry)
{
    // Only the staged file of ours: once renamed, its name is free, and
    // another user may have taken it.
    struct stat info {};
    if (!entry.temp.isEmpty() && ::lstat(QFile::encodeName(entry.temp).constData(), &info) == 0
        && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
        removeOneFile(entry.temp);
    entry.temp.clear();
}

} // namespace common
