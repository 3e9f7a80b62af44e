// Feeds arbitrary folders to the cleaning of what killed writes left: the
// bytes give a scratch folder of names, records, links and nested entries,
// whose links all point into a sentinel folder beside it. After a cleaning of
// the games-folder scope, the sentinel is unchanged byte for byte, and every
// entry that the cleaning's rule does not call ours is still there as it was.
// That rule is worked out here again, simply, from the layout as laid out:
//   - a staged file: ".bdx-save-<digits or small letters>.tmp", a file or a link;
//   - sound copies: ".TampSon1-" or ".TampSon2-" and six ASCII letters or
//     digits, a folder holding at most one file;
//   - a work folder ".bdx-swap-<digits>", a folder: empty, or holding a
//     "name" file of at most 4096 bytes of valid UTF-8 that names one entry,
//     and besides it only "copy" (a folder) and "old".
// For a work folder with "old", whose recorded name no other entry of ours
// can free or take during the cleaning: with the name free, "old" is still
// there or back under the name; with the name taken and "copy" there, the
// work folder is unchanged.
//
// Lines, by their first byte (a path is relative to the scratch folder, its
// parts split by "/"; a part "%w" stands for ".bdx-swap-1", "%x" for
// ".bdx-swap-2", "%s" for ".bdx-save-a1.tmp", "%t" for ".TampSon2-abc123",
// "%u" for ".TampSon1-Zz9000", "%n" for "name", "%c" for "copy", "%o" for
// "old", "%z" for "Zoo"):
//   d path              a folder (its parents made as needed)
//   f path[=bytes]      a file holding bytes (its path when none)
//   b path              a file of 4097 bytes
//   l path=target       a link to the sentinel's entry target ("" for the
//                       sentinel itself, or a missing name)
//   p path              a FIFO

#include "Cleaning.h"
#include "FolderOps.h"
#include "SaveFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Type { File, Link, Folder, Other };

struct Node
{
    Type type = Type::Other;
    QByteArray bytes; // a file's content, a link's target
    bool operator==(const Node& other) const { return type == other.type && bytes == other.bytes; }
};

// Every entry under a folder, by its path relative to it, links not followed.
using Tree = std::map<QByteArray, Node>;

QByteArray readNoFollow(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

void walk(const QByteArray& folder, const QByteArray& relative, Tree& tree)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), ::closedir);
    if (!dir)
        std::abort();
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        const QByteArray key = relative.isEmpty() ? name : relative + '/' + name;
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0)
            std::abort();
        Node node;
        if (S_ISREG(info.st_mode)) {
            node = {Type::File, readNoFollow(path)};
        } else if (S_ISLNK(info.st_mode)) {
            char target[4096];
            const ssize_t length = ::readlink(path.constData(), target, sizeof target);
            node = {Type::Link, QByteArray(target, length < 0 ? 0 : length)};
        } else if (S_ISDIR(info.st_mode)) {
            node = {Type::Folder, {}};
            walk(path, key, tree);
        }
        tree[key] = node;
    }
}

Tree treeOf(const QByteArray& folder)
{
    Tree tree;
    walk(folder, {}, tree);
    return tree;
}

// The entries under prefix, by their path below it.
Tree subtree(const Tree& tree, const QByteArray& prefix)
{
    Tree below;
    for (const auto& [path, node] : tree) {
        if (path.startsWith(prefix + '/'))
            below[path.mid(prefix.size() + 1)] = node;
    }
    return below;
}

bool contains(const Tree& tree, const QByteArray& prefix, const Tree& expected)
{
    for (const auto& [path, node] : expected) {
        const auto found = tree.find(prefix + '/' + path);
        if (found == tree.end() || !(found->second == node))
            return false;
    }
    return true;
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiAlnum(char c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool allOf(const QByteArray& bytes, bool (*accept)(char))
{
    if (bytes.isEmpty())
        return false;
    for (const char c : bytes) {
        if (!accept(c))
            return false;
    }
    return true;
}

bool isStagedName(const QByteArray& name)
{
    return name.startsWith(".bdx-save-") && name.endsWith(".tmp")
        && allOf(name.mid(10, name.size() - 14), [](char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'z'); });
}

bool isWorkName(const QByteArray& name)
{
    return name.startsWith(".bdx-swap-") && allOf(name.mid(10), isAsciiDigit);
}

bool isSoundName(const QByteArray& name)
{
    return name.size() == 16 && (name.startsWith(".TampSon1-") || name.startsWith(".TampSon2-"))
        && allOf(name.mid(10), isAsciiAlnum);
}

// Strict UTF-8: no overlong form, no surrogate, nothing past U+10FFFF, no
// sequence cut short.
bool isValidUtf8(const QByteArray& bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned c = s[i];
        int more = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= n)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        static const unsigned least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

bool namesOneEntry(const QByteArray& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

QByteArray expandPart(const QByteArray& part)
{
    static const std::map<QByteArray, QByteArray> codes {
        {"%w", ".bdx-swap-1"}, {"%x", ".bdx-swap-2"}, {"%s", ".bdx-save-a1.tmp"}, {"%t", ".TampSon2-abc123"},
        {"%u", ".TampSon1-Zz9000"}, {"%n", "name"}, {"%c", "copy"}, {"%o", "old"}, {"%z", "Zoo"},
    };
    const auto found = codes.find(part);
    return found == codes.end() ? part : found->second;
}

// The path of a line's entry under root, its parents made as real folders;
// empty when the line names nothing that can be made there.
QByteArray preparePath(const QByteArray& root, const QByteArray& spec)
{
    const QList<QByteArray> parts = spec.split('/');
    if (parts.size() > 6)
        return {};
    QByteArray path = root;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray part = expandPart(parts.at(i));
        if (!namesOneEntry(part) || part.size() > 100)
            return {};
        // Never a commit record at the top: its recovery is not looked at here.
        if (i == 0 && common::isCommitRecordName(QFile::decodeName(part)))
            return {};
        path += '/' + part;
        if (i + 1 == parts.size())
            break;
        struct stat info {};
        if (::lstat(path.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) // never through a link
                return {};
        } else if (::mkdir(path.constData(), 0700) != 0) {
            return {};
        }
    }
    return path;
}

void writeNew(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        std::abort();
    ::close(fd);
}

void layOut(const QByteArray& root, const QByteArray& sentinel, const QByteArray& input)
{
    const QList<QByteArray> lines = input.split('\n');
    for (qsizetype i = 0; i < lines.size() && i < 64; ++i) {
        const QByteArray& line = lines.at(i);
        if (line.size() < 2)
            continue;
        const char kind = line.at(0);
        QByteArray spec = line.mid(1);
        QByteArray value;
        const qsizetype equals = spec.indexOf('=');
        const bool hasValue = equals >= 0;
        if (hasValue) {
            value = spec.mid(equals + 1);
            spec.truncate(equals);
        }
        const QByteArray path = preparePath(root, spec);
        if (path.isEmpty())
            continue;
        switch (kind) {
        case 'd':
            ::mkdir(path.constData(), 0700);
            break;
        case 'f':
            writeNew(path, hasValue ? value : spec);
            break;
        case 'b':
            writeNew(path, QByteArray(4097, 'a'));
            break;
        case 'l':
            if (value.isEmpty() || namesOneEntry(value))
                ::symlink((value.isEmpty() ? sentinel : sentinel + '/' + value).constData(), path.constData());
            break;
        case 'p':
            ::mkfifo(path.constData(), 0600);
            break;
        default:
            break;
        }
    }
}

void makeSentinel(const QByteArray& sentinel)
{
    ::mkdir(sentinel.constData(), 0700);
    for (const char* folder : {"/dir", "/dir/sub", "/Zoo", "/Zoo/Cartes"})
        ::mkdir((sentinel + folder).constData(), 0700);
    writeNew(sentinel + "/a.txt", "sentinel a");
    writeNew(sentinel + "/dir/b.txt", "sentinel b");
    writeNew(sentinel + "/Zoo/Cartes/c-1.txt", "sentinel c");
    writeNew(sentinel + "/name", "Zoo");
    writeNew(sentinel + "/latin", "caf\xE9");
}

// The scratch folder of every run, made at the first one.
const QByteArray& scratchFolder()
{
    static const QByteArray folder = [] {
        QTemporaryDir scratch;
        if (!scratch.isValid())
            std::abort();
        scratch.setAutoRemove(false);
        return QFile::encodeName(scratch.path());
    }();
    return folder;
}

// Removed by the file system's own walk at exit: QDir cannot remove entries
// whose names are not UTF-8.
void removeScratch()
{
    std::error_code error;
    std::filesystem::remove_all(scratchFolder().constData(), error);
}

// A work folder of ours, as the rule sees it before the cleaning.
struct Work
{
    QByteArray name; // recorded; empty for an empty work folder
    bool copy = false;
    bool old = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    // Registered once the folder is made, so that it runs while its name lives.
    const QByteArray& base = scratchFolder();
    static const bool removedAtExit = std::atexit(removeScratch) == 0;
    Q_UNUSED(removedAtExit);
    const QByteArray root = base + "/root";
    const QByteArray sentinel = base + "/sentinel";
    std::error_code error;
    std::filesystem::remove_all(root.constData(), error);
    std::filesystem::remove_all(sentinel.constData(), error);
    if (::mkdir(root.constData(), 0700) != 0)
        std::abort();
    makeSentinel(sentinel);
    layOut(root, sentinel, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    const Tree sentinelBefore = treeOf(sentinel);
    const Tree before = treeOf(root);

    // What the rule calls ours, by top-level name.
    std::set<QByteArray> ours;
    std::map<QByteArray, Work> works;
    for (const auto& [path, node] : before) {
        if (path.contains('/'))
            continue;
        const Tree below = subtree(before, path);
        if (isStagedName(path) && (node.type == Type::File || node.type == Type::Link)) {
            ours.insert(path);
        } else if (isSoundName(path) && node.type == Type::Folder) {
            if (below.empty() || (below.size() == 1 && below.begin()->second.type == Type::File))
                ours.insert(path);
        } else if (isWorkName(path) && node.type == Type::Folder) {
            Work work;
            bool valid = true;
            bool recorded = false;
            for (const auto& [inner, entry] : below) {
                if (inner.contains('/'))
                    continue;
                if (inner == "name" && entry.type == Type::File && entry.bytes.size() <= 4096
                    && isValidUtf8(entry.bytes) && namesOneEntry(entry.bytes)) {
                    recorded = true;
                    work.name = entry.bytes;
                } else if (inner == "copy" && entry.type == Type::Folder) {
                    work.copy = true;
                } else if (inner == "old") {
                    work.old = true;
                } else {
                    valid = false;
                }
            }
            if (below.empty() || (valid && recorded)) {
                ours.insert(path);
                works[path] = work;
            }
        }
    }

    common::cleanLeftovers(QFile::decodeName(root), common::CleanScope::GamesFolder);

    if (!(treeOf(sentinel) == sentinelBefore))
        std::abort();
    const Tree after = treeOf(root);
    // Every entry that is not ours is still there, as it was.
    for (const auto& [path, node] : before) {
        if (ours.count(path.left(path.indexOf('/') < 0 ? path.size() : path.indexOf('/'))))
            continue;
        const auto found = after.find(path);
        if (found == after.end() || !(found->second == node))
            std::abort();
    }
    // Nothing new at the top but a name that a work folder of ours recorded.
    for (const auto& [path, node] : after) {
        if (path.contains('/') || before.count(path))
            continue;
        bool recorded = false;
        for (const auto& [workName, work] : works)
            recorded = recorded || (work.old && work.name == path);
        if (!recorded)
            std::abort();
    }
    // A moved-aside entry is removed only when its swap finished.
    for (const auto& [workName, work] : works) {
        if (!work.old)
            continue;
        bool contested = ours.count(work.name) > 0;
        for (const auto& [otherName, other] : works)
            contested = contested || (otherName != workName && other.old && other.name == work.name);
        if (contested)
            continue;
        const bool taken = before.count(work.name) > 0;
        const Tree old = subtree(before, workName + "/old");
        const auto oldNode = before.find(workName + "/old");
        if (!taken) {
            // Still moved aside (it could not be put back), or back under its name.
            const bool aside = contains(after, workName + "/old", old) && after.count(workName + "/old")
                && after.at(workName + "/old") == oldNode->second;
            const bool back = contains(after, work.name, old) && after.count(work.name)
                && after.at(work.name) == oldNode->second;
            if (!aside && !back)
                std::abort();
        } else if (work.copy) {
            // A name taken while the copy is kept: nothing removed.
            const Tree kept = subtree(before, workName);
            if (!(subtree(after, workName) == kept))
                std::abort();
        }
    }
    return 0;
}
