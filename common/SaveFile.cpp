#include "SaveFile.h"

#include "Cleaning.h"
#include "FileDescriptor.h"
#include "FolderOps.h"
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

bool exchangeEntries(const QString& a, const QString& b)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE)
        == 0;
}

bool copyEntry(const QString& existing, const QString& newName)
{
    const FileDescriptor folder(openFolderPath(fsPath(QFileInfo(existing).absolutePath())));
    return folder.get() >= 0 && QFileInfo(newName).absolutePath() == QFileInfo(existing).absolutePath()
        && copyEntryBeside(folder.get(), fsPath(QFileInfo(existing).fileName()), fsPath(QFileInfo(newName).fileName()));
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
    static const SwapOps ops{writeNewFile, writeNewRecord, renameOverEntry, removeOneFile, linkEntry, copyEntry,
                             exchangeEntries, syncFolderEntries};
    return ops;
}

namespace {

// The commit record: ".bdx-commit-" + letters and digits + ".tmp", holding
// UTF-8 lines (LF) of names of entries of its own folder:
//   bdx-commit 4
//   folder <Tab> the folder's inode <Tab> its birth time (folderLineOf)
//   move <Tab> staged name <Tab> target name <Tab> kept name <Tab> kept file's identity
//        <Tab> old file's identity <Tab> staged file's identity
//   remove <Tab> name <Tab> kept name <Tab> kept file's identity <Tab> old file's identity
//   end
// An identity is the inode and the birth time of a file (identityFieldsOf:
// two fields), as it was when the commit took it: the old file is the one
// the name held before the first step, the kept file the one the commit
// keeps it by (a second name of the old file, so the same identity, or a
// copy of it), the staged file the commit's new file. Where a move's target
// had no file, its kept name and the identities of its kept and old files
// are empty. Staged and kept names are staging names (isStagingName).
// Earlier versions wrote "bdx-commit 3" and no identities but the kept
// file's (a second name of the old file, or the old file moved aside),
// "bdx-commit 2" and none, or "bdx-commit 1" and no folder line either.
const QLatin1String kRecordHeader("bdx-commit 4");
const QLatin1String kKeptIdentifiedRecordHeader("bdx-commit 3");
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
        QString identity; // of the file kept (identityFieldsOf); empty in a record of an earlier version
        QString old;      // of the file the target held; empty in the earliest versions
        QString fresh;    // of the staged file; empty in an earlier version
    };
    struct Removal
    {
        QString name;
        QString kept;
        QString identity;
        QString old;
    };
    std::vector<Move> moves;
    std::vector<Removal> removals;
    // The folder line (folderLineOf) of the folder the record was written
    // for; nothing in a record of an earlier version, or one cut before it.
    std::optional<QString> folder;
    // Which files the record names by their identity: every one (the
    // current version), only the kept ones (the version before), or none.
    enum class Identities { Every, Kept, None };
    Identities identities = Identities::Every;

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
            + tab + identity(move.old) + tab + move.fresh + u'\n';
    for (const CommitPlan::Removal& removal : plan.removals)
        text += kRecordRemove + tab + removal.name + tab + removal.kept + tab + removal.identity + tab + removal.old
            + u'\n';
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
    const QLatin1String headers[] { kRecordHeader, kKeptIdentifiedRecordHeader, kUnidentifiedRecordHeader,
                                    kEarlierRecordHeader };
    if (lines.isEmpty())
        return std::any_of(std::cbegin(headers), std::cend(headers),
                           [&partial](QLatin1String header) { return QString(header).startsWith(partial); })
            ? RecordState::Unfinished
            : RecordState::NotOurs;
    qsizetype steps = 1;
    using Identities = CommitPlan::Identities;
    plan.identities = lines.first() == kRecordHeader                 ? Identities::Every
                    : lines.first() == kKeptIdentifiedRecordHeader ? Identities::Kept
                                                                     : Identities::None;
    if (lines.first() != kEarlierRecordHeader) {
        if (!std::any_of(std::cbegin(headers), std::cend(headers),
                         [&lines](QLatin1String header) { return lines.first() == header; }))
            return RecordState::NotOurs;
        // Cut short in its folder line: no step was made.
        if (lines.size() == 1)
            return RecordState::Unfinished;
        if (lines.at(1).split(u'\t').size() != 3 || !lines.at(1).startsWith(kRecordFolder + u'\t'))
            return RecordState::NotOurs;
        plan.folder = lines.at(1);
        steps = 2;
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
        // The identities that follow a line's names: the current version
        // gives a move's kept and old files' (none where it keeps nothing)
        // and its staged file's, and a removal's kept and old files'; the
        // version before, the kept file's alone.
        const bool keeps = fields.size() > 3 && !fields.at(3).isEmpty();
        const bool move = fields.at(0) == kRecordMove;
        const qsizetype names = move ? 4 : 3;
        const qsizetype pairs = plan.identities == Identities::Every ? (move ? 3 : 2)
                              : plan.identities == Identities::Kept  ? 1
                                                                     : 0;
        if (fields.size() != names + 2 * pairs)
            return RecordState::NotOurs;
        // The identity at field at; present says whether there is one, else
        // both fields are empty.
        const auto identityAt = [&fields](qsizetype at, bool present) -> std::optional<QString> {
            if (!present)
                return fields.at(at).isEmpty() && fields.at(at + 1).isEmpty() ? std::optional<QString>(QString())
                                                                               : std::nullopt;
            return areIdentityFields(fields.at(at), fields.at(at + 1))
                ? std::optional<QString>(fields.at(at) + u'\t' + fields.at(at + 1))
                : std::nullopt;
        };
        std::vector<QString> identities;
        for (qsizetype pair = 0; pair < pairs; ++pair) {
            // A move's staged file always has one; its kept and old files where it keeps one.
            const std::optional<QString> identity = identityAt(names + 2 * pair, pair == 2 || !move || keeps);
            if (!identity)
                return RecordState::NotOurs;
            identities.push_back(*identity);
        }
        identities.resize(3);
        // The version before kept the old file itself (a second name of it,
        // or the file moved aside): its kept file's identity is the old file's.
        if (plan.identities == Identities::Kept)
            identities[1] = identities[0];
        if (move && isStagingName(fields.at(1)) && isRecordableName(fields.at(2))
            && (!keeps || isStagingName(fields.at(3)))) {
            plan.moves.push_back(
                {fields.at(1), fields.at(2), fields.at(3), identities[0], identities[1], identities[2]});
            staging << fields.at(1) << fields.at(3);
        } else if (fields.at(0) == kRecordRemove && isRecordableName(fields.at(1)) && isStagingName(fields.at(2))) {
            plan.removals.push_back({fields.at(1), fields.at(2), identities[0], identities[1]});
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
    // Whether the entry name is the very file whose identity a record gives
    // (identityFieldsOf), whoever owns it; never for an empty identity.
    bool holds(const QString& name, const QString& identity) const
    {
        return !identity.isEmpty() && identityFields(name) == identity;
    }
    // Whether the entry kept is the file a commit of the effective user's
    // kept there, whose identity its record gives: that very file, whoever
    // owns it (a save that replaced another user's card kept that user's
    // file, a second name of it, and its writer puts it back or removes it
    // as the commit would have). With no identity (a record of an earlier
    // version), a regular file or a link of the user's (isOurs), since
    // another owner's cannot be told from an entry that user put there once
    // the name was freed.
    bool isKeptFile(const QString& kept, const QString& identity) const
    {
        if (identity.isEmpty())
            return isOurs(kept, true);
        const std::optional<struct stat> info = look(kept);
        return info && (S_ISREG(info->st_mode) || S_ISLNK(info->st_mode)) && holds(kept, identity);
    }
    // Whether the kept name holds what the commit kept there: its kept file
    // (isKeptFile), or the old file itself, which a copy that kept it
    // changed places with.
    bool keeps(const QString& kept, const QString& identity, const QString& old) const
    {
        return isKeptFile(kept, identity) || (old != identity && isKeptFile(kept, old));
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
// finished). How a record of an earlier version tells it.
bool stagedFileLeft(const CommitFolder& folder, const CommitPlan& plan)
{
    return std::any_of(plan.moves.cbegin(), plan.moves.cend(),
                       [&folder](const CommitPlan::Move& move) { return folder.isOurs(move.staged, false); });
}

// How the names of a commit whose record gives the identity of every file
// it took (the current version) stand now, each told by the very file it
// holds, whoever owns it. renamed: every target holds its new file, and the
// commit is finished. undoable: every name still holds what the commit, or
// an undo of it, left there: a target its new file (its old file still
// kept, under its kept name or, where it changed places with the new file,
// under the staged name), or its old one (its rename not made, or undone:
// the old file itself, or the copy that kept it), or nothing where it had
// none; a file to remove that file, or nothing once every rename was made,
// its kept file still there (an undo puts these back before any target); a
// kept name what the commit kept there, or nothing. A card that the user
// renamed, removed or replaced since, or whose kind the user changed, leaves
// a name that holds something else, or nothing: an undo would put its old
// file back beside the user's.
struct CommitNames
{
    bool renamed = true;
    bool undoable = true;
};
CommitNames commitNamesOf(const CommitFolder& folder, const CommitPlan& plan)
{
    CommitNames now;
    bool removed = false;
    // Whether the kept name holds a file, which must be what the commit kept there.
    const auto keptThere = [&folder, &now](const QString& kept, const QString& identity, const QString& old) {
        if (kept.isEmpty() || !folder.exists(kept))
            return false;
        now.undoable = now.undoable && folder.keeps(kept, identity, old);
        return true;
    };
    // Whether name holds the old file, or the copy of it put back.
    const auto holdsOld = [&folder](const QString& name, const QString& old, const QString& kept) {
        return folder.holds(name, old) || folder.holds(name, kept);
    };
    for (const CommitPlan::Move& move : plan.moves) {
        const bool kept = keptThere(move.kept, move.identity, move.old);
        if (folder.holds(move.target, move.fresh)) {
            now.undoable = now.undoable && (move.kept.isEmpty() || kept || folder.holds(move.staged, move.old));
            continue;
        }
        now.renamed = false;
        now.undoable = now.undoable
            && (move.kept.isEmpty() ? !folder.exists(move.target) : holdsOld(move.target, move.old, move.identity));
    }
    for (const CommitPlan::Removal& removal : plan.removals) {
        const bool kept = keptThere(removal.kept, removal.identity, removal.old);
        if (holdsOld(removal.name, removal.old, removal.identity))
            continue;
        removed = true;
        now.undoable = now.undoable && kept && !folder.exists(removal.name);
    }
    now.undoable = now.undoable && (now.renamed || !removed);
    return now;
}

// Puts the old state back, and removes the record: the files to remove
// first, then the targets, each kept file straight back over what holds its
// name, so that a card's name never stands free meanwhile, and a new card
// where there was none removed. A name that still holds its old file keeps
// it, and its kept file goes (a second name of it, or a copy). A cleaning
// undoes a record of the current version only while every name holds what
// the commit left there (commitNamesOf), so that a card the user renamed,
// removed, replaced or changed the kind of since is never given its old
// file back beside the user's. The files to remove come back first, so
// that one is gone only while every target still holds its new file: the
// cleaning finishes a commit whose every target does, and undoes one where
// a target holds its old file again. Otherwise the undo acts with the
// user's own entries alone (isOurs): it is not begun when a step would act
// on an entry that is not the user's, a name to put a kept file back under
// that one holds, or, for a cleaning, a kept name that holds another entry
// than the file the commit kept there (isKeptFile: another user may take
// that name once it was put back). A kept file of another owner is put
// back when the record names it (a save of root's in a user's card game
// kept the user's card); a record that does not stops at such a file, which
// cannot be told from an entry that owner put there. A running commit made
// its kept files itself, and its folder's lock has held them since, so it
// puts back a card of another owner too. False at the first step that
// fails, and before any step when the undo is not begun: the record then
// stays for the next cleaning.
enum class KeptFiles { Made, Found };
bool undoCommit(const CommitFolder& folder, const CommitPlan& plan, const RecordFile& record, KeptFiles keptFiles)
{
    const bool identified = keptFiles == KeptFiles::Found && plan.identities == CommitPlan::Identities::Every;
    const auto blocked = [&folder, keptFiles](const QString& kept, const QString& identity, const QString& name,
                                              const QString& old) {
        if (kept.isEmpty() || !folder.exists(kept) || folder.sameEntry(kept, name))
            return false;
        if (keptFiles == KeptFiles::Found)
            return !folder.keeps(kept, identity, old) || (folder.exists(name) && !folder.isOurs(name, true));
        // Another user's file that a copy of the commit's keeps stays where it is.
        return folder.exists(name) && !folder.isOurs(name, true) && !folder.holds(name, old);
    };
    const auto movesBlocked = [&] {
        return std::any_of(plan.moves.cbegin(), plan.moves.cend(), [&blocked](const CommitPlan::Move& move) {
            return blocked(move.kept, move.identity, move.target, move.old);
        });
    };
    const auto removalsBlocked = [&] {
        return std::any_of(plan.removals.cbegin(), plan.removals.cend(), [&blocked](const CommitPlan::Removal& r) {
            return blocked(r.kept, r.identity, r.name, r.old);
        });
    };
    const bool begun = identified ? commitNamesOf(folder, plan).undoable : !movesBlocked() && !removalsBlocked();
    if (!begun)
        return false;
    // The old file kept under kept back under name, or, where name still
    // holds it (renaming one name of a file over another does nothing), the
    // kept file removed. None there was put back already.
    const auto putBack = [&folder](const QString& kept, const QString& name, const QString& old) {
        if (kept.isEmpty() || !folder.exists(kept))
            return true;
        if (folder.sameEntry(kept, name) || folder.holds(name, old))
            return folder.removeFile(kept);
        return folder.renameOver(kept, name);
    };
    for (const CommitPlan::Removal& removal : plan.removals) {
        if (!putBack(removal.kept, removal.name, removal.old))
            return false;
    }
    for (const CommitPlan::Move& move : plan.moves) {
        // An old file that changed places with its new one waits under the staged name.
        const bool swapped = !move.kept.isEmpty() && !folder.exists(move.kept) && folder.holds(move.staged, move.old);
        if (!putBack(swapped ? move.staged : move.kept, move.target, move.old))
            return false;
        // A new card where there was none: its file at the card's name.
        const bool made = identified
            ? folder.holds(move.target, move.fresh)
            : (!folder.isOurs(move.staged, false) || folder.sameEntry(move.staged, move.target))
                && folder.isOurs(move.target, false);
        if (move.kept.isEmpty() && made && !folder.removeFile(move.target))
            return false;
    }
    return folder.sync() && removeRecord(folder, record);
}

// Removes each file the commit kept that is still under its kept name
// (CommitFolder::keeps); false when one could not be removed.
bool removeKeptFiles(const CommitFolder& folder, const CommitPlan& plan)
{
    bool removed = true;
    const auto remove = [&folder, &removed](const QString& kept, const QString& identity, const QString& old) {
        if (!kept.isEmpty() && folder.keeps(kept, identity, old))
            removed = folder.removeFile(kept) && removed;
    };
    for (const CommitPlan::Move& move : plan.moves) {
        remove(move.kept, move.identity, move.old);
        // An old file that changed places with its new one.
        if (folder.holds(move.staged, move.old))
            removed = folder.removeFile(move.staged) && removed;
    }
    for (const CommitPlan::Removal& removal : plan.removals)
        remove(removal.kept, removal.identity, removal.old);
    return removed;
}

// Ends a commit whose files are all in place: the removals it still owes
// (never a name a rename wrote), then the kept files, the record last. Only
// the very files the commit took are acted on: a file to remove that a
// record of the current version names is removed while its name holds it
// (or the copy of it that an undo put back), whoever owns it; one of an
// earlier version, where it is the user's own (isOurs), or still a second
// name of its kept file. Another user's entry at the name of a removed card
// or at a kept name took it once the commit had freed it, or is a card of
// that user's that stays.
bool finishCommit(const CommitFolder& folder, const CommitPlan& plan, const RecordFile& record)
{
    for (const CommitPlan::Removal& removal : plan.removals) {
        const auto owed = [&] {
            if (plan.identities == CommitPlan::Identities::Every)
                return folder.holds(removal.name, removal.old) || folder.holds(removal.name, removal.identity);
            return folder.isOurs(removal.name, true)
                || (!removal.identity.isEmpty() && folder.sameEntry(removal.name, removal.kept)
                    && folder.isKeptFile(removal.kept, removal.identity));
        };
        if (!owed() || writtenByMove(folder, plan, removal.name))
            continue;
        if (!folder.removeFile(removal.name) || owed())
            return false;
    }
    return removeKeptFiles(folder, plan) && folder.sync() && removeRecord(folder, record);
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
    if (!ops.copy)
        ops.copy = real.copy;
    if (!ops.exchange)
        ops.exchange = real.exchange;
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
        // A commit whose every target holds its new file is finished; one
        // of an earlier version, once no staged file of ours is left.
        const bool undo = plan.identities == CommitPlan::Identities::Every ? !commitNamesOf(folder, plan).renamed
                                                                          : stagedFileLeft(folder, plan);
        if (undo ? undoCommit(folder, plan, record, KeptFiles::Found) : finishCommit(folder, plan, record)) {
            // Plain leftovers now: what cannot be removed here goes at the next cleaning.
            for (const CommitPlan::Move& move : plan.moves) {
                if (undo && folder.isOurs(move.staged, false))
                    folder.removeFile(move.staged);
            }
            continue;
        }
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
    // The identity of the file a name holds: the record names each file the
    // commit takes by it, so that the next cleaning acts on those very files,
    // whoever owns them, and only while they are where the commit left them.
    // Nothing when no entry bears the name.
    const auto identityAt = [](const QString& path) {
        return identityFieldsOf(AT_FDCWD, QFile::encodeName(path).constData(), 0);
    };
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (e.temp.isEmpty())
            continue;
        const QString name = QFileInfo(e.target).fileName();
        const std::optional<QString> old = identityAt(e.target);
        const std::optional<QString> fresh = identityAt(e.temp);
        if (!isRecordableName(name) || isFolderEntry(e.target) || (!old && entryExists(e.target)) || !fresh) {
            dropAll();
            return failed(i, Status::RenameFailed);
        }
        // Kept by a second name of it, of the same identity, unless a copy is made below.
        plan.moves.push_back({QFileInfo(e.temp).fileName(), name, old ? keptName() : QString(), old.value_or(QString()),
                              old.value_or(QString()), *fresh});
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
            plan.removals.push_back({name, keptName(), *identity, *identity});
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

    // Each old file to keep: its name, its kept name, and the entry a
    // failure to keep it counts against.
    struct Keep
    {
        QString name;
        QString kept;
        QString& identity; // of the kept file, in the plan
        size_t entry;
        Status failure;
        std::optional<size_t> move; // the move it keeps the target of; none for a file to remove
    };
    std::vector<Keep> keeps;
    for (size_t m = 0; m < plan.moves.size(); ++m) {
        CommitPlan::Move& move = plan.moves[m];
        if (!move.kept.isEmpty())
            keeps.push_back({move.target, move.kept, move.identity, moveEntry[m], Status::RenameFailed, m});
    }
    for (size_t r = 0; r < plan.removals.size(); ++r) {
        CommitPlan::Removal& removal = plan.removals[r];
        keeps.push_back({removal.name, removal.kept, removal.identity, removalEntry[r], Status::RemovalFailed, {}});
    }
    // The moves whose old file changes places with the new one at the rename.
    std::vector<bool> withNewFile(plan.moves.size(), false);
    // A copy made before a record names it goes with the staged files.
    const auto dropCopy = [&folder](const Keep& keep) {
        if (folder.isOurs(keep.kept, true))
            folder.removeFile(keep.kept);
    };
    const auto dropCopies = [&] {
        std::for_each(keeps.cbegin(), keeps.cend(), dropCopy);
        dropAll();
    };
    QString record;
    // Undoes the steps made so far; where that fails, the record stays, and
    // what it names with it, for the next cleaning.
    const auto undo = [&] {
        if (undoCommit(folder, plan, RecordFile { QFileInfo(record).fileName(), std::nullopt }, KeptFiles::Made))
            return true;
        for (Entry& e : m_entries)
            e.temp.clear();
        return false;
    };
    const auto undone = [&](size_t entry, Status failure) {
        if (undo())
            dropAll();
        return failed(entry, failure);
    };
    // Each old file is kept under its kept name until the last step, the
    // record written and synced first: a second name of it costs nothing.
    // Where the file system gives none (a card of another user's that the
    // user may not write, where the kernel protects hard links; a disk
    // without hard links), the links made are undone at once, before any
    // rename, and the commit begins again keeping every old file by a copy,
    // made before the record so that the record names the copy's identity.
    // A card of which no copy can be made (one the user may not read) is
    // kept by changing places with its new file at its rename, and waits
    // under the staged name; a file to remove of which none can be made
    // fails the commit. The name never stands empty at any step.
    for (const bool byCopy : { false, true }) {
        if (byCopy) {
            for (Keep& keep : keeps) {
                const std::optional<QString> copy = m_ops.copy(dir.filePath(keep.name), dir.filePath(keep.kept))
                    ? identityAt(dir.filePath(keep.kept))
                    : std::nullopt;
                if (copy) {
                    keep.identity = *copy;
                    continue;
                }
                if (!keep.move) {
                    dropCopies();
                    return failed(keep.entry, keep.failure);
                }
                dropCopy(keep);
                withNewFile[*keep.move] = true;
            }
        }
        record = freeCommitRecordPath(m_folder);
        if (!m_ops.writeRecord(record, recordText(plan))) {
            if (entryExists(record) && !isFolderEntry(record))
                m_ops.removeFile(record);
            dropCopies();
            return failed(first, Status::RenameFailed);
        }
        if (!m_ops.syncFolder(m_folder))
            return undone(first, Status::RenameFailed);
        if (byCopy) {
            // Where the file system can, each old file changes places with its
            // copy: the file itself is kept, and an undo puts it back, whoever
            // owns it. Elsewhere the copy is what is kept.
            for (const Keep& keep : keeps) {
                if (!keep.move || !withNewFile[*keep.move])
                    m_ops.exchange(dir.filePath(keep.name), dir.filePath(keep.kept));
            }
            break;
        }
        const auto refused = std::find_if(keeps.cbegin(), keeps.cend(), [&](const Keep& keep) {
            return !m_ops.link(dir.filePath(keep.name), dir.filePath(keep.kept));
        });
        if (refused == keeps.cend())
            break;
        if (!undo())
            return failed(refused->entry, refused->failure);
    }
    // Every kept name on disk before the first rename: a power cut that keeps
    // a rename but not the name that keeps the old file would lose that file.
    if (!m_ops.syncFolder(m_folder))
        return undone(first, Status::RenameFailed);
    for (size_t m = 0; m < plan.moves.size(); ++m) {
        const QString staged = dir.filePath(plan.moves[m].staged);
        const QString target = dir.filePath(plan.moves[m].target);
        if (!(withNewFile[m] ? m_ops.exchange(staged, target) : m_ops.renameOver(staged, target)))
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
    removeKeptFiles(folder, plan);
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
