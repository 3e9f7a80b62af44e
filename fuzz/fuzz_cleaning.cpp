// Feeds arbitrary folders to the cleaning of what killed writes left: the
// bytes give a scratch folder of names, records, links and nested entries,
// whose links all point into a sentinel folder beside it, and the kind of
// folder it is cleaned as. The rule of what each kind of folder is cleaned
// of is worked out here again, simply, from the layout as laid out:
//   - a staged file: ".bdx-save-<digits or small letters>.tmp", a file or a
//     link (preferences and scores folders, a card game's folder, its
//     "Cartes");
//   - a commit record: ".bdx-commit-<digits or small letters>.tmp", a file
//     of at most 64 KiB of valid UTF-8 lines: "bdx-commit 4", "bdx-commit 3"
//     or "bdx-commit 2" and a line "folder", inode, birth (three fields), or
//     "bdx-commit 1" alone (an earlier version's), then "move" (staged,
//     target, kept or nothing) and "remove" (name, kept) lines separated by
//     tabs, each followed in "bdx-commit 3" by the kept file's inode and
//     birth (digits; "-" or digits "." nine digits), both empty where a move
//     keeps nothing, and in "bdx-commit 4" by the kept file's, the old
//     file's (both empty where a move keeps nothing) and a move's staged
//     file's, then "end"; staged and kept names are staging names,
//     all distinct, the others one entry that is no name of ours; a folder
//     or a FIFO at a name it holds is never acted on. A record cut short
//     (no "end" yet) is removed (a card game's folder, its "Cartes").
//     A record whose folder line is not the cleaned folder's own (as statx
//     gives its inode and birth time) and that names an entry is left, with
//     every staged and kept name it holds; one of the earlier version acts,
//     as the folder is the user's alone. Any other entry under a record's
//     name is left, and while one is there no staged file goes: it may name
//     any. So does any entry under a record's name in a preferences or
//     scores folder, where no record is read;
//   - sound copies: ".TampSon1-" or ".TampSon2-" and six ASCII letters or
//     digits, a folder holding at most one file (a card game's folder);
//   - a work folder ".bdx-swap-<digits>", a folder: empty, holding only a
//     staged file (its record being written), or holding a "name" file of at
//     most 4096 bytes of valid UTF-8 that names one entry and besides it
//     only "copy" (a folder) and "old" (the games root, an export target).
//     With the name free, "old" goes back under it; with the name taken,
//     "copy" and "old" there, "old" comes back beside it under the first
//     free name of "<name> (2)", "<name> (3)"... (the name without "/", "\"
//     and control characters and without leading dots, cut to 60 code
//     points with its number, "(N)" alone when nothing is left; free: no
//     entry bears it, none beside the folder, no other work folder of ours
//     records it); in every case the work folder is then removed.
// Every file is made 0600 and every folder 0700, as our writes make records,
// work folders and sound-copy folders: the rule's look at who may write them
// always finds the user alone here (the tests try the other modes).
// Beside the folder, the scratch folder holds "Zoo (2)", a reserved name.
// After the cleaning the sentinel is unchanged byte for byte, every entry
// that the rule does not call ours is still there as it was, and what the
// rule calls ours is gone or put back as it says (where a name of it is no
// UTF-8, which the removal cannot name, or another entry of ours contends
// for the same name, only the first holds).
//
// With commit lines in a card game's folder or its "Cartes", a real FileSwap
// commit of those files is run first, killed at a given step (every file
// operation from then on fails, as if the process had died there), and the
// cleaning that follows must leave every file of the commit all old or all
// new, nothing of the commit behind, and every other entry as it was.
//
// Lines, by their first byte (a path is relative to the scratch folder, its
// parts split by "/"; a part "%w" stands for ".bdx-swap-1", "%x" for
// ".bdx-swap-2", "%s" for ".bdx-save-a1.tmp", "%k" for ".bdx-save-k1.tmp",
// "%r" for ".bdx-commit-a1.tmp", "%q" for ".bdx-commit-b2.tmp", "%t" for
// ".TampSon2-abc123", "%u" for ".TampSon1-Zz9000", "%n" for "name", "%c"
// for "copy", "%o" for "old", "%z" for "Zoo"; in a value those codes stand
// for the same, "%T" for a tab and "%N" for a line end):
//   k kind              the kind of folder: "s" preferences or scores, "g" a
//                       card game's folder, "c" its "Cartes", anything else
//                       the games root (the first line of this kind counts)
//   d path              a folder (its parents made as needed)
//   f path[=bytes]      a file holding bytes (its path when none)
//   b path              a file of 4097 bytes
//   l path=target       a link to the sentinel's entry target ("" for the
//                       sentinel itself, or a missing name)
//   p path              a FIFO
//   m name=bytes        the commit writes bytes over the entry name
//   r name              the commit removes the entry name
//   x step[/cut]        the commit is killed at its step-th file operation
//                       (from 1; a write cut there leaves its first cut bytes)

#include "Cleaning.h"
#include "FolderOps.h"
#include "SaveFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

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

// The names a folder holds.
std::set<QByteArray> topNames(const QByteArray& folder)
{
    std::set<QByteArray> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), ::closedir);
    if (!dir)
        std::abort();
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.insert(name);
    }
    return names;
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

bool isRecordFileName(const QByteArray& name)
{
    return name.startsWith(".bdx-commit-") && name.endsWith(".tmp")
        && allOf(name.mid(12, name.size() - 16), [](char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'z'); });
}

bool isOursByName(const QByteArray& name)
{
    return isStagedName(name) || isRecordFileName(name) || isWorkName(name) || isSoundName(name);
}

// Whether every name under prefix (and its own) is valid UTF-8: what the
// removal of a folder can name.
bool namesAreUtf8(const Tree& tree, const QByteArray& prefix)
{
    if (!isValidUtf8(prefix))
        return false;
    for (const auto& [path, node] : subtree(tree, prefix)) {
        if (!isValidUtf8(path))
            return false;
    }
    return true;
}

// The name numbered number made from a recorded name (valid UTF-8): its
// code points less "/", "\", C0 and C1 controls and DEL, and leading dots,
// as many as leave room for " (number)" in 60, then " (number)"; "(number)"
// alone when none is left.
QByteArray numberedName(const QByteArray& name, int number)
{
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    const qsizetype room = 60 - suffix.size();
    QString kept;
    qsizetype count = 0;
    for (const char32_t c : QString::fromUtf8(name).toUcs4()) {
        if (count == room)
            break;
        if (c == U'/' || c == U'\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F) || (count == 0 && c == U'.'))
            continue;
        kept += QString::fromUcs4(&c, 1);
        ++count;
    }
    return (count == 0 ? suffix.mid(1) : kept + suffix).toUtf8();
}

// The number of a name numberedName gives for recorded, 0 when none does.
int numberOf(const QByteArray& name, const QByteArray& recorded)
{
    const qsizetype open = name.lastIndexOf('(');
    bool ok = false;
    const int number = open < 0 || !name.endsWith(')') ? 0 : name.mid(open + 1, name.size() - open - 2).toInt(&ok);
    return ok && number >= 2 && numberedName(recorded, number) == name ? number : 0;
}

enum class Kind { SavedFiles, CardGame, CardFiles, GamesFolder };

common::CleanScope scopeOf(Kind kind)
{
    switch (kind) {
    case Kind::SavedFiles:
        return common::CleanScope::SavedFiles;
    case Kind::CardGame:
        return common::CleanScope::CardGame;
    case Kind::CardFiles:
        return common::CleanScope::CardFiles;
    case Kind::GamesFolder:
        break;
    }
    return common::CleanScope::GamesFolder;
}

// Elsewhere: written for another folder, naming an entry: left, and what
// it names with it.
enum class RecordRule { NotOurs, Elsewhere, Unfinished, Complete };

// The folder line of a record written for the folder at path.
QByteArray folderLine(const QByteArray& path)
{
    struct statx info {};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &info) != 0)
        std::abort();
    QByteArray birth = "-";
    if (info.stx_mask & STATX_BTIME)
        birth = QByteArray::number(qint64(info.stx_btime.tv_sec)) + '.'
            + QByteArray::number(info.stx_btime.tv_nsec).rightJustified(9, '0');
    return "folder\t" + QByteArray::number(quint64(info.stx_ino)) + '\t' + birth;
}

// A commit record as the rule reads it, in the folder whose folder line is
// here; names: every name a complete one holds; left: every staged and kept
// name of one written for another folder, which it leaves.
RecordRule readRecord(const Node& node, const QByteArray& here, std::set<QByteArray>& names,
                      std::set<QByteArray>& left)
{
    if (node.type != Type::File || node.bytes.size() > 64 * 1024 || !isValidUtf8(node.bytes))
        return RecordRule::NotOurs;
    QList<QByteArray> lines = node.bytes.split('\n');
    const QByteArray partial = lines.takeLast();
    const QByteArray header("bdx-commit 4");
    const QByteArray keptOnly("bdx-commit 3");
    const QByteArray unidentified("bdx-commit 2");
    const QByteArray earlier("bdx-commit 1");
    if (lines.isEmpty())
        return header.startsWith(partial) || keptOnly.startsWith(partial) || unidentified.startsWith(partial)
                || earlier.startsWith(partial)
            ? RecordRule::Unfinished
            : RecordRule::NotOurs;
    bool home = true;
    const bool every = lines.first() == header;
    const bool identified = every || lines.first() == keptOnly;
    if (identified || lines.first() == unidentified) {
        if (lines.size() == 1)
            return RecordRule::Unfinished;
        const QByteArray line = lines.at(1);
        if (line.split('\t').size() != 3 || !line.startsWith("folder\t"))
            return RecordRule::NotOurs;
        home = line == here;
        lines.removeAt(1);
    } else if (lines.first() != earlier) {
        return RecordRule::NotOurs;
    }
    const auto recordable = [](const QByteArray& name) {
        return namesOneEntry(name) && !name.contains('\t') && !name.contains('\r') && !isOursByName(name);
    };
    std::set<QByteArray> held;
    std::set<QByteArray> staging;
    bool distinct = true;
    const auto stage = [&](const QByteArray& name) {
        if (!name.isEmpty())
            distinct = staging.insert(name).second && distinct;
    };
    // Written for another folder: left with what it names, once it names any.
    const auto elsewhere = [&] {
        if (home || held.empty())
            return false;
        left.insert(staging.begin(), staging.end());
        return true;
    };
    const auto digits = [](const QByteArray& text) { return !text.isEmpty() && allOf(text, isAsciiDigit); };
    // A file's inode and birth, taken off the end of fields (both empty
    // where present is false).
    const auto identity = [&](QList<QByteArray>& fields, bool present) {
        if (fields.size() < 2)
            return false;
        const QByteArray birth = fields.takeLast();
        const QByteArray inode = fields.takeLast();
        if (!present)
            return inode.isEmpty() && birth.isEmpty();
        const QList<QByteArray> parts = birth.split('.');
        return digits(inode)
            && (birth == "-" || (parts.size() == 2 && digits(parts.at(0)) && parts.at(1).size() == 9 && digits(parts.at(1))));
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QList<QByteArray> fields = lines.at(i).split('\t');
        if (lines.at(i) == "end") {
            if (i != lines.size() - 1 || !partial.isEmpty() || !distinct)
                return RecordRule::NotOurs;
            if (elsewhere())
                return RecordRule::Elsewhere;
            names.insert(held.begin(), held.end());
            return RecordRule::Complete;
        }
        const bool move = fields.at(0) == "move";
        const qsizetype named = move ? 4 : 3;
        // The identities after the names: the kept file's, then in "bdx-commit 4"
        // the old file's and a move's staged file's (always there).
        const qsizetype pairs = every ? (move ? 3 : 2) : identified ? 1 : 0;
        if (fields.size() != named + 2 * pairs)
            return RecordRule::NotOurs;
        const bool keeps = !move || !fields.at(3).isEmpty();
        for (qsizetype pair = pairs; pair-- > 0;) {
            if (!identity(fields, keeps || (move && pair == 2)))
                return RecordRule::NotOurs;
        }
        if (fields.size() == 4 && move && isStagedName(fields.at(1)) && recordable(fields.at(2))
            && (fields.at(3).isEmpty() || isStagedName(fields.at(3)))) {
            stage(fields.at(1));
            stage(fields.at(3));
        } else if (fields.size() == 3 && fields.at(0) == "remove" && recordable(fields.at(1))
                   && isStagedName(fields.at(2))) {
            stage(fields.at(2));
        } else {
            return RecordRule::NotOurs;
        }
        for (const QByteArray& field : fields.mid(1)) {
            if (!field.isEmpty())
                held.insert(field);
        }
    }
    return elsewhere() ? RecordRule::Elsewhere : RecordRule::Unfinished;
}

const std::map<QByteArray, QByteArray>& codes()
{
    static const std::map<QByteArray, QByteArray> all {
        {"%w", ".bdx-swap-1"}, {"%x", ".bdx-swap-2"}, {"%s", ".bdx-save-a1.tmp"}, {"%k", ".bdx-save-k1.tmp"},
        {"%r", ".bdx-commit-a1.tmp"}, {"%q", ".bdx-commit-b2.tmp"}, {"%t", ".TampSon2-abc123"},
        {"%u", ".TampSon1-Zz9000"}, {"%n", "name"}, {"%c", "copy"}, {"%o", "old"}, {"%z", "Zoo"},
    };
    return all;
}

QByteArray expandPart(const QByteArray& part)
{
    const auto found = codes().find(part);
    return found == codes().end() ? part : found->second;
}

QByteArray expandValue(const QByteArray& value)
{
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QByteArray code = value.mid(i, 2);
        const auto found = codes().find(code);
        if (found != codes().end()) {
            out += found->second;
            ++i;
        } else if (code == "%T") {
            out += '\t';
            ++i;
        } else if (code == "%N") {
            out += '\n';
            ++i;
        } else {
            out += value.at(i);
        }
    }
    return out;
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

// A commit that the input asks for, in the scratch folder.
struct Commit
{
    std::vector<std::pair<QByteArray, QByteArray>> moves; // name, new bytes
    std::vector<QByteArray> removals;
    int killAt = 0; // 0: never killed
    int cut = 0;
};

struct Input
{
    Kind kind = Kind::GamesFolder;
    bool kindSet = false;
    Commit commit;
};

Input layOut(const QByteArray& root, const QByteArray& sentinel, const QByteArray& bytes)
{
    Input input;
    const QList<QByteArray> lines = bytes.split('\n');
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
            value = expandValue(spec.mid(equals + 1));
            spec.truncate(equals);
        }
        if (kind == 'k') {
            if (!input.kindSet) {
                input.kindSet = true;
                input.kind = spec == "s" ? Kind::SavedFiles
                    : spec == "g"        ? Kind::CardGame
                    : spec == "c"        ? Kind::CardFiles
                                         : Kind::GamesFolder;
            }
            continue;
        }
        if (kind == 'x') {
            const QList<QByteArray> numbers = spec.split('/');
            input.commit.killAt = qBound(0, numbers.at(0).toInt(), 1000);
            input.commit.cut = numbers.size() > 1 ? qBound(0, numbers.at(1).toInt(), 100000) : 0;
            continue;
        }
        if (kind == 'm' || kind == 'r') {
            // A commit's names come as text: valid UTF-8 only.
            const QByteArray name = expandPart(spec);
            if (!namesOneEntry(name) || name.size() > 100 || !isValidUtf8(name))
                continue;
            Commit& commit = input.commit;
            const auto isMove = [&name](const auto& move) { return move.first == name; };
            if (std::any_of(commit.moves.cbegin(), commit.moves.cend(), isMove)
                || std::count(commit.removals.cbegin(), commit.removals.cend(), name) > 0)
                continue;
            if (kind == 'm')
                commit.moves.emplace_back(name, value);
            else
                commit.removals.push_back(name);
            continue;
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
    return input;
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

QByteArray topName(const QByteArray& path)
{
    const qsizetype slash = path.indexOf('/');
    return slash < 0 ? path : path.left(slash);
}

// Aborts, naming the line of the check, when it does not hold.
void check(bool holds, int line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz_cleaning: the check at line %d failed\n", line);
    std::abort();
}

// Whether the entry name and everything under it is the same in both trees
// (both without it counts as the same).
bool sameEntry(const Tree& a, const Tree& b, const QByteArray& name)
{
    const auto inA = a.find(name);
    const auto inB = b.find(name);
    if ((inA == a.end()) != (inB == b.end()))
        return false;
    return inA == a.end() || (inA->second == inB->second && subtree(a, name) == subtree(b, name));
}

// A work folder of ours, as the rule sees it before the cleaning.
struct Work
{
    bool recorded = false;
    QByteArray name; // the recorded name
    bool copy = false;
    bool old = false;
};

// The cleaning of a folder as laid out: what is not ours stays whole, what
// is ours goes or comes back as the rule says.
void cleanLaidOut(const QByteArray& root, const std::set<QByteArray>& beside, Kind kind)
{
    const bool staged = kind != Kind::GamesFolder;
    const bool records = kind == Kind::CardGame || kind == Kind::CardFiles;
    const bool sounds = kind == Kind::CardGame;
    const bool works = kind == Kind::GamesFolder;
    const Tree before = treeOf(root);

    // What the rule calls ours, by top-level name; what complete records name.
    std::set<QByteArray> ours;
    std::set<QByteArray> unfinished;
    std::set<QByteArray> named;
    std::set<QByteArray> left;
    bool everyStaged = false;
    const QByteArray here = folderLine(root);
    std::map<QByteArray, Work> workFolders;
    for (const auto& [path, node] : before) {
        if (path.contains('/'))
            continue;
        const Tree below = subtree(before, path);
        if (staged && isStagedName(path) && (node.type == Type::File || node.type == Type::Link)) {
            ours.insert(path);
        } else if (records && isRecordFileName(path)) {
            const RecordRule rule = readRecord(node, here, named, left);
            if (rule == RecordRule::Unfinished || rule == RecordRule::Complete)
                ours.insert(path);
            if (rule == RecordRule::Unfinished)
                unfinished.insert(path);
            // Left as it is, naming what cannot be told: every staged file stays.
            everyStaged = everyStaged || rule == RecordRule::NotOurs;
        } else if (!records && isRecordFileName(path)) {
            everyStaged = everyStaged || staged;
        } else if (sounds && isSoundName(path) && node.type == Type::Folder) {
            if (below.empty() || (below.size() == 1 && below.begin()->second.type == Type::File))
                ours.insert(path);
        } else if (works && isWorkName(path) && node.type == Type::Folder) {
            Work work;
            bool valid = true;
            for (const auto& [inner, entry] : below) {
                if (inner.contains('/'))
                    continue;
                if (inner == "name" && entry.type == Type::File && entry.bytes.size() <= 4096
                    && isValidUtf8(entry.bytes) && namesOneEntry(entry.bytes)) {
                    work.recorded = true;
                    work.name = entry.bytes;
                } else if (inner == "copy" && entry.type == Type::Folder) {
                    work.copy = true;
                } else if (inner == "old") {
                    work.old = true;
                } else {
                    valid = false;
                }
            }
            const bool stagedRecord = below.size() == 1 && isStagedName(below.begin()->first)
                && below.begin()->second.type == Type::File;
            if (below.empty() || stagedRecord || (valid && work.recorded)) {
                ours.insert(path);
                workFolders[path] = work;
            }
        }
    }
    // A staged file that a complete record names may be needed by its
    // commit; one that a record written for another folder names stays.
    for (const QByteArray& name : named) {
        if (isStagedName(name))
            ours.erase(name);
    }
    for (const QByteArray& name : left)
        ours.erase(name);
    if (everyStaged) {
        for (auto it = ours.begin(); it != ours.end();)
            it = isStagedName(*it) ? ours.erase(it) : std::next(it);
    }

    common::cleanLeftovers(QFile::decodeName(root), scopeOf(kind));
    const Tree after = treeOf(root);

    // Every entry that is not ours, nor a file or a link that a complete
    // record names, is still there as it was.
    for (const auto& [path, node] : before) {
        const QByteArray top = topName(path);
        const Type type = before.at(top).type;
        if (ours.count(top) || (named.count(top) && (type == Type::File || type == Type::Link)))
            continue;
        const auto found = after.find(path);
        check(found != after.end() && found->second == node);
    }
    // Nothing new at the top but a name that a work folder recorded, or one
    // numbered from it, or that a complete record holds.
    for (const auto& [path, node] : after) {
        if (path.contains('/') || before.count(path) || named.count(path))
            continue;
        bool recorded = false;
        for (const auto& [workName, work] : workFolders)
            recorded = recorded || (work.old && (work.name == path || numberOf(path, work.name) > 0));
        check(recorded);
    }
    // What is ours and holds no contest goes: staged files, records cut short, sound copies.
    for (const QByteArray& name : ours) {
        if (named.count(name) || workFolders.count(name))
            continue;
        if (isRecordFileName(name) && !unfinished.count(name))
            continue;
        if (namesAreUtf8(before, name))
            check(!after.count(name));
    }
    // A work folder goes, its moved-aside entry put back under a free name,
    // except when the name is taken with "copy" and "old" still there.
    for (const auto& [workName, work] : workFolders) {
        if (!work.recorded) {
            check(!after.count(workName));
            continue;
        }
        bool contested = ours.count(work.name) > 0;
        for (const auto& [otherName, other] : workFolders)
            contested = contested || (otherName != workName && other.recorded && other.name == work.name);
        if (contested)
            continue;
        const bool taken = before.count(work.name) > 0;
        const QByteArray old = workName + "/old";
        if (taken && work.copy && work.old) {
            // "old" beside the name under a numbered one, every smaller
            // number taken (by an entry, beside the folder, or recorded by
            // another work folder of ours). Another entry put back may look
            // the same: the smallest number that holds it is checked.
            int number = 0;
            for (const auto& [path, node] : after) {
                const int numbered = numberOf(path, work.name);
                if (numbered > 0 && !path.contains('/') && !before.count(path) && node == before.at(old)
                    && contains(after, path, subtree(before, old)) && (number == 0 || numbered < number))
                    number = numbered;
            }
            check(number > 0);
            for (int smaller = 2; smaller < number; ++smaller) {
                const QByteArray name = numberedName(work.name, smaller);
                bool recorded = false;
                for (const auto& [otherName, other] : workFolders)
                    recorded = recorded || (otherName != workName && other.recorded && other.name == name);
                check(after.count(name) || beside.count(name) || recorded);
            }
            check(!after.count(old));
        }
        if (!taken && work.old) {
            // Back under its name, or (when that rename failed) still moved aside.
            const bool back = after.count(work.name) && after.at(work.name) == before.at(old)
                && contains(after, work.name, subtree(before, old));
            const bool aside = after.count(old) && after.at(old) == before.at(old)
                && contains(after, old, subtree(before, old));
            check(back || aside);
            if (aside)
                continue;
        }
        if (namesAreUtf8(before, workName))
            check(!after.count(workName));
    }
}

// A FileSwap commit of the input's files, killed at its step: every file
// operation from there on fails and changes nothing (a write cut there
// leaves its first bytes), as if the process had died.
void runKilledCommit(const QByteArray& root, Kind kind, const Commit& commit)
{
    const common::SwapOps& real = common::defaultSwapOps();
    int count = 0;
    const auto alive = [&count, &commit] { return commit.killAt == 0 || ++count < commit.killAt; };
    common::SwapOps ops;
    // A staged file's write, or the record's: cut where the kill falls.
    using Write = std::function<bool(const QString& path, const QByteArray& content)>;
    const auto killable = [&](const Write& write) -> Write {
        return [&, write](const QString& path, const QByteArray& content) {
            const bool cutHere = commit.killAt != 0 && count + 1 == commit.killAt;
            if (alive())
                return write(path, content);
            if (cutHere && commit.cut > 0)
                writeNew(QFile::encodeName(path), content.left(commit.cut));
            return false;
        };
    };
    ops.writeNew = killable(real.writeNew);
    ops.writeRecord = killable(real.writeRecord);
    ops.renameOver = [&](const QString& from, const QString& to) { return alive() && real.renameOver(from, to); };
    ops.removeFile = [&](const QString& path) { return alive() && real.removeFile(path); };
    ops.link = [&](const QString& existing, const QString& name) { return alive() && real.link(existing, name); };
    ops.copy = [&](const QString& existing, const QString& name) { return alive() && real.copy(existing, name); };
    ops.syncFolder = [&](const QString& folder) { return alive() && real.syncFolder(folder); };

    const common::EntryFolder dir(QFile::decodeName(root));
    common::FileSwap swap(scopeOf(kind), ops);
    for (const auto& [name, bytes] : commit.moves) {
        if (!swap.stageContent(swap.add(), dir.filePath(QFile::decodeName(name)), bytes))
            return; // a save stops at a file it cannot write
    }
    for (const QByteArray& name : commit.removals)
        swap.removeAfter(swap.add(), dir.filePath(QFile::decodeName(name)));
    swap.commit();
}

// A commit killed at any step, then the cleaning: the commit's files all old
// or all new, nothing of it left, every other entry as it was.
void cleanKilledCommit(const QByteArray& root, Kind kind, const Commit& commit)
{
    // The folder as a save finds it: the cleaning every write makes first.
    common::cleanLeftovers(QFile::decodeName(root), scopeOf(kind));
    const Tree old = treeOf(root);
    // A record of the layout that is still there (one the rule takes for
    // ours but could not be recovered, one written for another folder, one
    // that is not ours, which keeps every staged file) would contend with
    // this commit's files.
    for (const auto& [path, node] : old) {
        if (!path.contains('/') && isRecordFileName(path))
            return;
    }
    std::set<QByteArray> names;
    for (const auto& [name, bytes] : commit.moves)
        names.insert(name);
    names.insert(commit.removals.cbegin(), commit.removals.cend());

    runKilledCommit(root, kind, commit);
    common::cleanLeftovers(QFile::decodeName(root), scopeOf(kind));
    const Tree after = treeOf(root);

    // Every other entry as it was, and nothing of the commit left.
    for (const auto& [path, node] : old) {
        if (names.count(topName(path)))
            continue;
        const auto found = after.find(path);
        check(found != after.end() && found->second == node);
    }
    for (const auto& [path, node] : after)
        check(old.count(path) || names.count(topName(path)));
    // All old, or all new.
    bool allOld = true;
    for (const QByteArray& name : names)
        allOld = allOld && sameEntry(old, after, name);
    bool allNew = true;
    for (const auto& [name, bytes] : commit.moves) {
        const auto found = after.find(name);
        allNew = allNew && found != after.end() && found->second == Node {Type::File, bytes};
    }
    for (const QByteArray& name : commit.removals) {
        const bool written = std::any_of(commit.moves.cbegin(), commit.moves.cend(),
                                         [&name](const auto& move) { return move.first == name; });
        allNew = allNew && (written || !after.count(name));
    }
    check(allOld || allNew);
}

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
    ::mkdir((base + "/Zoo (2)").constData(), 0700); // reserved beside the cleaned folder
    const Input input = layOut(root, sentinel, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const Tree sentinelBefore = treeOf(sentinel);

    const bool cardFolder = input.kind == Kind::CardGame || input.kind == Kind::CardFiles;
    if (cardFolder && (!input.commit.moves.empty() || !input.commit.removals.empty()))
        cleanKilledCommit(root, input.kind, input.commit);
    else
        cleanLaidOut(root, topNames(base), input.kind);

    check(treeOf(sentinel) == sentinelBefore);
    return 0;
}
