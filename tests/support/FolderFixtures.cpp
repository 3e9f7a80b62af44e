/*
 * Builds folder trees for tests, brings them into awkward states and reads them back in forms that
 * can be compared. killedPairSwap() drives a real common::FileSwap through wrapped operations, and
 * KilledWrite sets the folder aside at the chosen step, so that the state of an interrupted save
 * can be put back afterwards. The plant functions prepare files and modes in one place and then
 * link or move them to where they are to be found. exactTreeOf() and makeDeepTree() go from one
 * open folder to the next, while ageTree(), modesOf(), timesOf() and setTreeModes() share the path
 * list of entriesDepthFirst().
 */
#include "FolderFixtures.h"

#include "FolderEntries.h"
#include "Fncts/Remove.h"
#include "SaveFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>
#include <unistd.h>

namespace testsupport {

// An entry ending in a slash becomes a folder, any other a file that holds its own entry text:
// "Cartes/a.txt" contains "Cartes/a.txt", so that a file moved or exchanged later can be told by
// its content. It stops at the first failure and leaves what it has made.
bool makeTree(const QString& root, const QStringList& entries)
{
    const QDir dir(root);
    for (const QString& entry : entries) {
        if (entry.endsWith(u'/')) {
            if (!dir.mkpath(entry))
                return false;
            continue;
        }
        // The result is not needed: without its folder the file cannot be opened, and that is
        // tested next.
        dir.mkpath(QFileInfo(dir.filePath(entry)).path());
        QFile file(dir.filePath(entry));
        if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0)
            return false;
    }
    return true;
}

QByteArray plainPng(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    // qVerify records the failure in the running test and gives the condition back, so that a
    // caller only has to return.
    return QTest::qVerify(written, "writeFile", qPrintable(QStringLiteral("cannot write ") + path), __FILE__,
                          __LINE__);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Folders carry a slash at the end. A link to a folder is listed without one and not entered, as
// the iterator does not follow links by default. An error ends the walk, and the entries found
// until then are returned.
QStringList treeOf(const QString& folder)
{
    namespace fs = std::filesystem;
    QStringList entries;
    std::error_code error;
    const fs::path base(QFile::encodeName(folder).toStdString());
    for (fs::recursive_directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        QString name = QFile::decodeName(QByteArray::fromStdString(it->path().lexically_relative(base).native()));
        if (it->is_directory() && !it->is_symlink())
            name += u'/';
        entries << name;
    }
    // The file system gives its entries in no fixed order, so lists are comparable only once
    // sorted.
    entries.sort();
    return entries;
}

// Copies one level only: regular files and links, with sub-folders and other kinds left out. The
// target must not exist yet, since mkdir fails on a folder already there.
bool snapshotFolder(const QString& from, const QString& to)
{
    if (!QDir().mkdir(to))
        return false;
    const QDir source(from);
    const QDir target(to);
    // The first copy made of each file, by device and inode, so that further names of the same
    // file can be linked to it.
    std::map<std::pair<dev_t, ino_t>, QString> copied;
    // QDir::System is what brings in links whose target is gone, and QDir::Hidden the names that
    // start with a dot.
    for (const QString& name : source.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray path = QFile::encodeName(source.filePath(name));
        const QByteArray copy = QFile::encodeName(target.filePath(name));
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0)
            return false;
        if (S_ISLNK(info.st_mode)) {
            std::error_code error;
            // The link's text is copied, not what it points to, so a dangling link stays one.
            const std::filesystem::path link = std::filesystem::read_symlink(path.toStdString(), error);
            if (!error)
                std::filesystem::create_symlink(link, copy.toStdString(), error);
            if (error)
                return false;
            continue;
        }
        if (!S_ISREG(info.st_mode))
            continue;
        const auto key = std::make_pair(info.st_dev, info.st_ino);
        if (const auto first = copied.find(key); first != copied.end()) {
            // Two names of one file in the source become two names of one file in the copy. Copied
            // apart, they would lose the shared inode and the link count.
            if (::link(QFile::encodeName(first->second).constData(), copy.constData()) != 0)
                return false;
            continue;
        }
        if (!QFile::copy(source.filePath(name), target.filePath(name)))
            return false;
        copied[key] = target.filePath(name);
    }
    return true;
}

// Renames the real folder aside and puts a copy in its place. The code under way finds the copy by
// the same path and goes on there, while the folder set aside keeps the state of this moment. A
// second call changes nothing and returns true.
bool KilledWrite::kill()
{
    if (m_killed)
        return true;
    m_killed = QDir().rename(m_folder, m_aside) && snapshotFolder(m_aside, m_folder);
    return QTest::qVerify(m_killed, "KilledWrite::kill", qPrintable(QStringLiteral("cannot set aside ") + m_folder),
                          __FILE__, __LINE__);
}

bool KilledWrite::putBack()
{
    // The copy is thrown away with all that was done to it after the kill, then the folder set
    // aside gets its name back. Without a kill() that succeeded before, this fails and touches
    // nothing.
    const bool back = m_killed && QDir(m_folder).removeRecursively() && QDir().rename(m_aside, m_folder);
    return QTest::qVerify(back, "KilledWrite::putBack", qPrintable(QStringLiteral("cannot put back ") + m_folder),
                          __FILE__, __LINE__);
}

namespace {

// The save of saveHalfAPairSwap, killed before the first step of its commit
// for which killHere(kind, renames made, step) holds, the kinds "write",
// "sync", "link", "copy", "exchange", "rename" and "remove"; killed tells
// whether it was.
HalfSavedSwap killedPairSwap(const QString& cards, const QString& one, const QString& two,
                             const std::function<bool(const QString& kind, int renames, int step)>& killHere)
{
    const QString first = cards + u'/' + one;
    const QString second = cards + u'/' + two;
    KilledWrite kill(cards, cards + QStringLiteral("-killed"));
    HalfSavedSwap left;
    {
        // Raised just before commit(), so that operations made while staging are neither counted
        // nor killed.
        bool on = false;
        int renames = 0;
        int steps = 0;
        const common::SwapOps& real = common::defaultSwapOps();
        const auto step = [&](const QString& kind) {
            // steps goes up only while the save is on and not yet killed, so the first operation
            // of the commit is step 1. The kill comes before the real operation, which therefore
            // already falls on the copy.
            if (on && !kill.killed() && killHere(kind, renames, ++steps))
                kill.kill();
        };
        common::SwapOps ops;
        ops.writeRecord = [&](const QString& path, const QByteArray& content) {
            step(QStringLiteral("write"));
            left.record = QFileInfo(path).fileName();
            for (const QString& line : QString::fromUtf8(content).split(u'\n')) {
                // A move line has its fields parted by tabs. Counted from 0, field 2 is compared
                // with the first card's name and field 3 is the name noted as kept.
                if (line.startsWith(QStringLiteral("move\t")) && line.section(u'\t', 2, 2) == one)
                    left.kept = line.section(u'\t', 3, 3);
            }
            return real.writeRecord(path, content);
        };
        ops.renameOver = [&](const QString& from, const QString& to) {
            step(QStringLiteral("rename"));
            // Raised after the step was told, so killHere sees 0 at the first rename and 1 at the
            // second.
            ++renames;
            return real.renameOver(from, to);
        };
        ops.removeFile = [&](const QString& path) {
            step(QStringLiteral("remove"));
            return real.removeFile(path);
        };
        ops.link = [&](const QString& existing, const QString& name) {
            step(QStringLiteral("link"));
            return real.link(existing, name);
        };
        ops.copy = [&](const QString& existing, const QString& name) {
            step(QStringLiteral("copy"));
            return real.copy(existing, name);
        };
        ops.exchange = [&](const QString& a, const QString& b) {
            step(QStringLiteral("exchange"));
            return real.exchange(a, b);
        };
        ops.syncFolder = [&](const QString& folder) {
            step(QStringLiteral("sync"));
            return real.syncFolder(folder);
        };
        common::FileSwap swap(common::CleanScope::CardFiles, ops);
        const int a = swap.add();
        const int b = swap.add();
        // Each file is staged with the other's bytes, so a commit carried through exchanges the
        // two contents.
        if (!QTest::qVerify(swap.stageContent(a, first, fileBytes(second)) && swap.stageContent(b, second, fileBytes(first)),
                            "saveHalfAPairSwap", qPrintable(QStringLiteral("cannot stage in ") + cards), __FILE__,
                            __LINE__))
            return {};
        left.staged = QFileInfo(swap.stagedPath(b)).fileName();
        left.renamed = QFileInfo(swap.stagedPath(a)).fileName();
        on = true;
        // The outcome is not looked at: after a kill the commit runs to its end on the copy, and
        // only the folder set aside matters.
        swap.commit();
    }
    // The swap is destroyed by now, so what its end did by path also fell on the copy and not on
    // the state put back below.
    left.killed = kill.killed();
    // Where no step matched, nothing is put back: the folder is as the whole save left it, and
    // killed is false.
    if (left.killed && !kill.putBack())
        return {};
    return left;
}

} // namespace

HalfSavedSwap saveHalfAPairSwap(const QString& cards, const QString& one, const QString& two, SwapKilled at)
{
    // Between the renames: before the second; after them: before the first
    // removal that follows them.
    return killedPairSwap(cards, one, two, [at](const QString& kind, int renames, int) {
        return at == SwapKilled::BetweenRenames ? kind == u"rename" && renames == 1
                                                : kind == u"remove" && renames == 2;
    });
}

// Steps are counted from 1. A number beyond the commit's last step kills nothing and comes back
// with killed false, which lets a caller try 1, 2, 3 and so on until then.
HalfSavedSwap saveKilledPairSwap(const QString& cards, const QString& one, const QString& two, int step)
{
    return killedPairSwap(cards, one, two, [step](const QString&, int, int at) { return at == step; });
}

QByteArray recordFolderLine(const QString& folder, qint64 laterBy)
{
    // statx is used because the plain stat structure has no birth time. A link is looked at
    // itself, not followed.
    struct statx info {};
    if (!QTest::qVerify(::statx(AT_FDCWD, QFile::encodeName(folder).constData(), AT_SYMLINK_NOFOLLOW,
                                STATX_INO | STATX_BTIME, &info)
                            == 0,
                        "recordFolderLine", qPrintable(QStringLiteral("cannot look at ") + folder), __FILE__,
                        __LINE__))
        return {};
    // Stays a dash where the file system tells no birth time.
    QByteArray birth = "-";
    if (info.stx_mask & STATX_BTIME) {
        // laterBy is in nanoseconds, and what goes over a second is carried: 5 s and 999999999 ns
        // with 1 added give "6.000000000". The fraction is filled up to nine digits.
        const qint64 nanoseconds = qint64(info.stx_btime.tv_nsec) + laterBy;
        birth = QByteArray::number(qint64(info.stx_btime.tv_sec) + nanoseconds / 1000000000) + '.'
            + QByteArray::number(nanoseconds % 1000000000).rightJustified(9, '0');
    }
    return "folder\t" + QByteArray::number(quint64(info.stx_ino)) + '\t' + birth;
}

QByteArray commitRecordFor(const QString& folder, const QByteArray& steps)
{
    // The steps are put in as they are, so each must bring its own line end, or "end" would run on
    // from the last one.
    return "bdx-commit 2\n" + recordFolderLine(folder) + '\n' + steps + "end\n";
}

bool plantRecord(const QString& game, const QString& in, const QString& named, Planted how)
{
    const QString share = in.isEmpty() ? game : game + u'/' + in;
    // Linked, the file starts in the game's folder itself; moved, it starts in a folder beside the
    // cards and leaves it.
    const QString from = how == Planted::Linked ? game : game + QStringLiteral("/Partage");
    const QByteArray notes = QFile::encodeName(game + QStringLiteral("/notes.txt"));
    const QByteArray pub = QFile::encodeName(from + QStringLiteral("/pub.txt"));
    const QByteArray record = QFile::encodeName(share + QStringLiteral("/.bdx-commit-hl1.tmp"));
    QDir().mkpath(share);
    if (!writeFile(QFile::decodeName(notes), "mes notes")
        || !writeFile(QFile::decodeName(pub),
                      commitRecordFor(share, "remove\t" + named.toUtf8() + "\t.bdx-save-hl1.tmp\n")))
        return false;
    // The modes are set by chmod because the umask does not cut them. They come before the link or
    // rename, while the file still goes by its first name. In a folder with the sticky bit
    // (01777), everyone may add entries, but an entry is removed or renamed only by its owner, the
    // folder's owner or a privileged user.
    const bool planted = ::chmod(notes.constData(), 0600) == 0 && ::chmod(pub.constData(), 0666) == 0
        && ::chmod(QFile::encodeName(from).constData(), how == Planted::Linked ? 01777 : 0777) == 0
        && ::chmod(QFile::encodeName(game).constData(), 01777) == 0
        && ::chmod(QFile::encodeName(share).constData(), 01777) == 0
        && (how == Planted::Linked ? ::link(pub.constData(), record.constData())
                                   : ::rename(pub.constData(), record.constData()))
            == 0;
    if (!planted)
        QTest::qFail("the record could not be planted", __FILE__, __LINE__);
    return planted;
}

// Makes four rows, each way of planting in each of two folders; the empty "in" stands for the
// game's folder itself.
void addPlantedRecordRows(const QString& card)
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("named");
    QTest::addColumn<Planted>("how");
    for (const Planted how : { Planted::Linked, Planted::Moved }) {
        const char* const verb = how == Planted::Linked ? "linked" : "moved";
        QTest::addRow("%s in the card game's folder, naming the notes", verb)
            << QString() << QStringLiteral("notes.txt") << how;
        QTest::addRow("%s in Cartes, naming a card", verb) << QStringLiteral("Cartes") << card << how;
    }
}

bool letAnotherUserIn(const QString& path, uid_t user, int perm)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &info) != 0)
        return false;
    // These two structures are the attribute's bytes as the kernel reads them: a version of 4
    // bytes, then entries of 8 bytes each, 44 bytes in all without padding. A change of a field's
    // type or order would make the attribute invalid.
    struct Entry
    {
        quint16 tag;
        quint16 perm;
        quint32 id;
    };
    struct Acl
    {
        quint32 version;
        std::array<Entry, 5> entries;
    };
    constexpr quint32 kNoId = 0xffffffffu;
    // The three bits of one class in the file's mode: for 0640, a shift of 6 gives 6, of 3 gives 4
    // and of 0 gives 0.
    const auto bits = [&info](int shift) { return quint16((info.st_mode >> shift) & 7); };
    // User's own, a named user, the group's own, the mask, others: in the kernel's order.
    const Acl acl { 2, { { { 0x01, bits(6), kNoId }, { 0x02, quint16(perm), quint32(user) }, { 0x04, bits(3), kNoId },
                           { 0x10, quint16(perm), kNoId }, { 0x20, bits(0), kNoId } } } };
    // With flags 0 a list already there is replaced. The call fails on a file system without such
    // lists.
    return ::setxattr(name.constData(), "system.posix_acl_access", &acl, sizeof acl, 0) == 0;
}

// Puts the work folder together outside the games' folder, with a name file and a copy folder that
// were made apart, then moves it in as a whole.
bool plantAssembledWorkFolder(const QString& games)
{
    const QString share = QFileInfo(games).absolutePath() + QStringLiteral("/Partage");
    const QString work = share + QStringLiteral("/dossier");
    const QString copy = share + QStringLiteral("/photos");
    const QString record = share + QStringLiteral("/pub.txt");
    const QString precious = copy + QStringLiteral("/keep/precious.txt");
    if (!writeFile(precious, "précieux") || !writeFile(record, "Classic") || !QDir().mkpath(work))
        return false;
    const auto mode = [](const QString& path, mode_t bits) { return ::chmod(QFile::encodeName(path).constData(), bits) == 0; };
    const auto move = [](const QString& from, const QString& to) {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    // The order matters: the modes are set while the first paths still hold, then the name file
    // and the copy go into the work folder, and the work folder itself moves last. The chain stops
    // at the first step that fails.
    const bool planted = mode(share, 0777) && mode(work, 0777) && mode(copy, 0777) && mode(copy + "/keep", 0777)
        && mode(precious, 0600) && mode(record, 0666) && mode(games, 01777) && move(record, work + "/name")
        && move(copy, work + "/copy") && move(work, games + QStringLiteral("/.bdx-swap-1"));
    if (!planted)
        QTest::qFail("the work folder could not be planted", __FILE__, __LINE__);
    return planted;
}

bool plantSoundCopy(const QString& game, const MoveEntry& move)
{
    const QString share = game + QStringLiteral("/Partage");
    const QString folder = share + QStringLiteral("/D");
    const QString precious = folder + QStringLiteral("/precious.wav");
    if (!writeFile(precious, "précieux"))
        return false;
    const auto mode = [](const QString& path, mode_t bits) { return ::chmod(QFile::encodeName(path).constData(), bits) == 0; };
    const QByteArray from = QFile::encodeName(folder);
    const QByteArray to = QFile::encodeName(game + QStringLiteral("/.TampSon1-abc123"));
    // An empty move means a plain rename; otherwise the caller's own function brings the folder
    // in, and its result counts the same way.
    const bool planted = mode(share, 0777) && mode(folder, 01777) && mode(precious, 0644) && mode(game, 01777)
        && (move ? move(from, to) : ::rename(from.constData(), to.constData()) == 0);
    if (!planted)
        QTest::qFail("the sound copies could not be planted", __FILE__, __LINE__);
    return planted;
}

bool leaveOwnSoundCopy(const QString& game)
{
    const QByteArray folder = QFile::encodeName(game + QStringLiteral("/.TampSon2-def456"));
    // mkdir fails on a folder already there, so a true result means that this call made it. 0700
    // keeps it to its owner from the start.
    const bool left = ::mkdir(folder.constData(), 0700) == 0
        && writeFile(game + QStringLiteral("/.TampSon2-def456/Lion-2.wav"), "copie");
    if (!left)
        QTest::qFail("the sound copies could not be left", __FILE__, __LINE__);
    return left;
}

// The name stays a path of raw bytes down to fopen. Through a QString, bytes that are not valid
// UTF-8 would not survive.
bool writeNamedFile(const std::filesystem::path& folder, const std::filesystem::path& name, const QByteArray& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path path = folder / name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file) == std::size_t(bytes.size());
    // The close is tested too, since buffered bytes may be written only then. It is done after a
    // failed write as well, so that the file does not stay open.
    const bool closed = file && std::fclose(file) == 0;
    // Read as Latin-1, each byte of the path has a character, so the message can show any name.
    return QTest::qVerify(written && closed, "writeNamedFile",
                          qPrintable(QStringLiteral("cannot write ") + QString::fromLatin1(path.c_str())), __FILE__,
                          __LINE__);
}

bool addLatin1Names(const QString& folder)
{
    const std::filesystem::path base(QFile::encodeName(folder).toStdString());
    // Two files: one with such a name in the folder, and one inside a sub-folder that is itself
    // named so.
    return writeNamedFile(base, kLatin1Name, "Latin-1") && writeNamedFile(base / kLatin1Folder, kLatin1Name, "Latin-1 inside");
}

namespace {

// The bytes of the entry name of the open folder folder, opened without
// waiting and never through a link; empty when it cannot be read.
QByteArray contentAt(int folder, const std::filesystem::path& name)
{
    QByteArray content;
    // O_NONBLOCK matters for a named pipe, whose opening for reading would otherwise wait for a
    // writer.
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return content;
    char buffer[4096];
    // Ends at the end of the file or at an error, and what was read before an error is kept.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, qsizetype(n));
    ::close(fd);
    return content;
}

// The text of the link name of the open folder folder.
QByteArray linkTextAt(int folder, const std::filesystem::path& name)
{
    std::string target(4096, '\0');
    const ssize_t got = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    // readlinkat puts no zero at the end, so the length comes from its result alone.
    return got < 0 ? QByteArray() : QByteArray(target.data(), qsizetype(got));
}

// exactTreeOf's entries of the open folder folder, named under prefix, each
// sub-folder opened through the one that holds it, so that no path grows
// with the depth; false when an entry could not be looked at.
bool addExactEntries(int folder, const std::filesystem::path& prefix, QList<QByteArray>& entries)
{
    const std::optional<std::vector<std::filesystem::path>> names = common::listEntriesOf(folder);
    if (!names)
        return false;
    bool whole = true;
    for (const std::filesystem::path& name : *names) {
        const std::filesystem::path relative = prefix.empty() ? name : prefix / name;
        QByteArray entry = QByteArray::fromStdString(relative.native());
        struct stat info {};
        // An entry that cannot be looked at makes the result false, but the others are still
        // listed.
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            whole = false;
        } else if (S_ISLNK(info.st_mode)) {
            entries << entry + " -> " + linkTextAt(folder, name);
        } else if (S_ISDIR(info.st_mode)) {
            entries << entry + '/';
            const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // whole stands last so that the sub-folder is walked even after an earlier failure;
            // put first, it would skip the call.
            whole = inner >= 0 && addExactEntries(inner, relative, entries) && whole;
            if (inner >= 0)
                ::close(inner);
        } else {
            entries << entry + ": " + contentAt(folder, name);
        }
    }
    return whole;
}

} // namespace

// Each level's name is 200 letters and the level's number, within the 255 bytes that common file
// systems allow. From 21 levels on, the relative path alone passes 4096 bytes, Linux's limit for
// one path, so each folder is made and opened from the one above. Returns the path of the file at
// the bottom, relative to folder, or an empty path.
std::filesystem::path makeDeepTree(const QString& folder, int depth)
{
    std::error_code error;
    std::filesystem::create_directories(common::fsPath(folder), error);
    int current = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::filesystem::path relative;
    bool made = current >= 0;
    for (int level = 1; made && level <= depth; ++level) {
        const std::string name = std::string(200, 'd') + std::to_string(level);
        relative /= name;
        const int inner = ::mkdirat(current, name.c_str(), 0755) == 0
            ? ::openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
            : -1;
        ::close(current);
        // Only the newest folder stays open, whatever the depth. A failure leaves -1 here, which
        // ends the loop and skips the close at the end.
        current = inner;
        made = current >= 0;
    }
    if (made) {
        const int file = ::openat(current, "profond.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        made = file >= 0 && ::write(file, "au fond", 7) == 7;
        // The close stands before made, so that the file is closed even when the write failed.
        if (file >= 0)
            made = ::close(file) == 0 && made;
        relative /= "profond.txt";
    }
    if (current >= 0)
        ::close(current);
    if (!QTest::qVerify(made, "makeDeepTree", qPrintable(QStringLiteral("cannot make the deep tree in ") + folder),
                        __FILE__, __LINE__))
        return {};
    return relative;
}

QList<QByteArray> exactTreeOf(const QString& folder)
{
    QList<QByteArray> entries;
    const int top = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The marker keeps a listing with gaps from passing for a whole one in a comparison.
    if (top < 0 || !addExactEntries(top, {}, entries))
        entries << "<unreadable>";
    if (top >= 0)
        ::close(top);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Gives a deletion that fails for one name and really deletes the others. Only the entry's own
// name is compared, so it is refused in whatever folder it lies.
std::function<bool(int folder, const std::filesystem::path& name)> deletionRefusing(const std::filesystem::path& name)
{
    return [name](int folder, const std::filesystem::path& entry) {
        return entry != name && Fncts::plainDeleteEntry(folder, entry);
    };
}

// Asks /proc for the path behind an open folder: for a folder open at /tmp/a, "b" gives /tmp/a/b
// and "." gives /tmp/a. Where the link cannot be read, the bare name comes back.
std::filesystem::path entryPath(int folder, const std::filesystem::path& name)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder), error);
    if (error)
        return name;
    return name == "." ? self : self / name;
}

// Lets a function that takes two paths stand where one taking open folders and names is wanted.
// The paths are worked out at each call, so a folder renamed meanwhile is found under its present
// name.
std::function<bool(int, const std::filesystem::path&, int, const std::filesystem::path&)>
renameByPaths(const std::function<bool(const QString& from, const QString& to)>& rename)
{
    return [rename](int fromFolder, const std::filesystem::path& from, int toFolder, const std::filesystem::path& to) {
        return rename(QFile::decodeName(QByteArray::fromStdString(entryPath(fromFolder, from).native())),
                      QFile::decodeName(QByteArray::fromStdString(entryPath(toFolder, to).native())));
    };
}

// The same turn for a sync, where the name "." stands for the open folder itself.
std::function<bool(int, const std::filesystem::path&)>
syncByPath(const std::function<bool(const std::filesystem::path& path)>& sync)
{
    return [sync](int folder, const std::filesystem::path& name) { return sync(entryPath(folder, name)); };
}

namespace {

// The files and folders under folder (links left out), each folder after
// what it holds, folder itself last.
std::vector<std::filesystem::path> entriesDepthFirst(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> entries;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        // The entry's own status, not its target's: a link to a folder is thus not entered, and
        // the walk cannot leave the tree or go round in it.
        const fs::file_status status = entry.symlink_status(error);
        if (fs::is_directory(status)) {
            const std::vector<fs::path> below = entriesDepthFirst(entry.path());
            entries.insert(entries.end(), below.begin(), below.end());
        } else if (fs::is_regular_file(status)) {
            entries.push_back(entry.path());
        }
    }
    entries.push_back(folder);
    return entries;
}

} // namespace

bool ageTree(const QString& folder)
{
    // The list is complete before the first time is changed, folder included.
    const std::vector<std::filesystem::path> entries = entriesDepthFirst(QFile::encodeName(folder).toStdString());
    time_t seconds = 978307200; // 2001-01-01
    for (const std::filesystem::path& entry : entries) {
        seconds += 3671;
        // Each entry gets a modification time of its own, 3671 s after the one before, and an
        // access time 60 s earlier. The first has 978310871 s and 871 * 1000 + 123 = 871123 ns.
        // The odd nanoseconds reveal a copy that keeps only seconds or microseconds.
        const timespec times[2] { { seconds - 60, 0 }, { seconds, long(seconds % 1000) * 1000 + 123 } };
        if (::utimensat(AT_FDCWD, entry.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
            QTest::qFail(qPrintable(QStringLiteral("cannot set the times of ") + QString::fromStdString(entry)),
                         __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

namespace {

// One line per file and folder of the tree folder, what line gives for it.
QStringList linesOf(const QString& folder, const std::function<QString(const struct stat&)>& line)
{
    const std::filesystem::path base = QFile::encodeName(folder).toStdString();
    QStringList found;
    for (const std::filesystem::path& entry : entriesDepthFirst(base)) {
        struct stat info {};
        // An entry gone since the walk is left out.
        if (::lstat(entry.c_str(), &info) != 0)
            continue;
        // The folder itself appears as "." in the list.
        found << QString::fromStdString(entry.lexically_relative(base).native()) + u' ' + line(info);
    }
    found.sort();
    return found;
}

} // namespace

QStringList modesOf(const QString& folder)
{
    return linesOf(folder, [](const struct stat& info) {
        // Only the permission bits and the three special ones, in four octal digits: 0755, or 1777
        // for a sticky folder.
        return QStringLiteral("%1").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    });
}

QStringList timesOf(const QString& folder)
{
    return linesOf(folder, [](const struct stat& info) {
        // The nanoseconds are filled up to nine digits, so 871123 ns reads as .000871123 and not
        // as a larger fraction.
        return QStringLiteral("%1.%2")
            .arg(qlonglong(info.st_mtim.tv_sec))
            .arg(qlonglong(info.st_mtim.tv_nsec), 9, 10, QLatin1Char('0'));
    });
}

// Relies on entriesDepthFirst() giving a folder after what it holds: a folderMode without search
// permission would otherwise bar the way to the entries still to be changed.
bool setTreeModes(const QString& folder, int folderMode, int fileMode)
{
    for (const std::filesystem::path& entry : entriesDepthFirst(QFile::encodeName(folder).toStdString())) {
        struct stat info {};
        const int mode = ::lstat(entry.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? folderMode : fileMode;
        if (::chmod(entry.c_str(), mode_t(mode)) != 0)
            return false;
    }
    return true;
}

// umask sets the new mask and returns the former, which is kept for the destructor. The mask
// belongs to the whole process, so other threads are under it too while the object lives.
ScopedUmask::ScopedUmask(int mask)
    : m_former(int(::umask(mode_t(mask))))
{
}

ScopedUmask::~ScopedUmask()
{
    ::umask(mode_t(m_former));
}

QStringList hiddenNamesIn(const QString& folder)
{
    // Without QDir::Hidden the names starting with a dot would not be listed at all; the filter
    // then keeps those alone.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                            .filter(QRegularExpression(QStringLiteral("^\\.")));
    names.sort();
    return names;
}

// A name's place in this list is the step number that layOut() takes, so the two must be changed
// together.
const QStringList& KeptSwap::steps()
{
    static const QStringList all { QStringLiteral("kept: name taken, copy and old"),
                                   QStringLiteral("killed after old came back as Essai2 (2)"),
                                   QStringLiteral("killed while the copy was removed"),
                                   QStringLiteral("killed with the record alone left") };
    return all;
}

// Lays out the folders as one step of the swap leaves them, with the new game and the name file
// there at every step. The user's files lie in the work folder's old at step 0, and in "Essai2
// (2)" from step 1 on.
bool KeptSwap::layOut(const QString& games, int step)
{
    const QString user = step == 0 ? QStringLiteral("/.bdx-swap-1/old/") : QStringLiteral("/Essai2 (2)/");
    const QString copy = games + QStringLiteral("/.bdx-swap-1/copy/Cartes/");
    bool ok = writeFile(games + "/Essai2/Cartes/Nouveau-1.txt", "nouveau")
        && writeFile(games + "/.bdx-swap-1/name", "Essai2") && writeFile(games + user + "Cartes/Chat-1.txt", "chat 1")
        && writeFile(games + user + "Cartes/Chat-2.txt", "chat 2")
        && writeFile(games + user + "note-utilisateur.txt", note());
    // The copy is whole at steps 0 and 1, has only an empty Cartes at step 2, and is not there at
    // step 3, where the work folder holds its name file alone.
    if (step <= 1)
        ok = ok && writeFile(copy + "Chat-1.txt", "chat 1") && writeFile(copy + "Chat-2.txt", "chat 2");
    else if (step == 2)
        ok = ok && QDir().mkpath(copy);
    return ok;
}

// Written as treeOf() gives it, sorted and with a slash after a folder, so that the two can be
// compared directly.
QStringList KeptSwap::userGame()
{
    return { QStringLiteral("Cartes/"), QStringLiteral("Cartes/Chat-1.txt"), QStringLiteral("Cartes/Chat-2.txt"),
             QStringLiteral("note-utilisateur.txt") };
}

} // namespace testsupport
