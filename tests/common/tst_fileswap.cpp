#include "FolderFixtures.h"
#include "RemovalHazards.h"
#include "Cleaning.h"
#include "FileDescriptor.h"
#include "SaveFile.h"
#include "TestParts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using common::FileSwap;

namespace {

// The swaps of these tests write in a card game's "Cartes".
constexpr common::CleanScope kCardFiles = common::CleanScope::CardFiles;

// recoverUnfinishedCommits in folder, opened for it.
common::NeededLeftovers recoverIn(const QString& folder, const common::RecoveryOps& ops = {})
{
    const common::FileDescriptor at(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return at.get() < 0 ? common::NeededLeftovers { { QStringLiteral("<not opened>") } }
                        : common::recoverUnfinishedCommits(at.get(), ops);
}

// The steps of a cleaning's recovery killed before its step stopAt (from
// 1), or once it renamed the entry afterRenameOf: from there on, each does
// nothing and fails, as if the process had died there.
struct KilledRecovery
{
    int stopAt = 0;
    std::filesystem::path afterRenameOf;
    int steps = 0;
    bool killed = false;

    bool alive()
    {
        killed = killed || (stopAt > 0 && ++steps >= stopAt);
        return !killed;
    }
    common::RecoveryOps ops()
    {
        common::RecoveryOps ops;
        ops.renameOver = [this](int at, const std::filesystem::path& from, const std::filesystem::path& to) {
            if (!alive() || ::renameat(at, from.c_str(), at, to.c_str()) != 0)
                return false;
            killed = from == afterRenameOf;
            return true;
        };
        ops.removeFile = [this](int at, const std::filesystem::path& name) {
            return alive() && ::unlinkat(at, name.c_str(), 0) == 0;
        };
        ops.syncFolder = [this](int at) { return alive() && ::fsync(at) == 0; };
        return ops;
    }
};

// Runs work as the test's user, or with a normal user's ids
// (RemovalHazard::runAsUser); the running test fails when they cannot be
// taken.
void runAs(bool normalUser, const std::function<void()>& work)
{
    if (!normalUser)
        work();
    else
        QVERIFY2(testsupport::RemovalHazard::runAsUser(work), "the test could not switch to a normal user");
}

QStringList allNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

bool entryExistsIn(const QString& folder, const QString& name)
{
    return allNames(folder).contains(name);
}

// Two cards' files and a file of another name of the first.
struct TwoCards
{
    QTemporaryDir dir;
    QString a, b, other;
    const QByteArray newA = QByteArray(5000, 'A');
    const QByteArray newB = QByteArray(7000, 'B');

    TwoCards()
    {
        a = dir.filePath(QStringLiteral("Lion-1.png"));
        b = dir.filePath(QStringLiteral("Lion-2.txt"));
        other = dir.filePath(QStringLiteral("Lion-1.jpg"));
        testsupport::writeFile(a, "old a");
        testsupport::writeFile(b, "old b");
        testsupport::writeFile(other, "old other");
    }
};

// Each entry of folder as "name=content", hidden ones included, by name.
QStringList stateOf(const QString& folder)
{
    QStringList state;
    for (const QString& name : allNames(folder))
        state << name + u'=' + QString::fromUtf8(testsupport::fileBytes(QDir(folder).filePath(name)));
    return state;
}

void writeState(const QString& folder, const QStringList& files)
{
    for (const QString& file : files)
        QVERIFY(testsupport::writeFile(QDir(folder).filePath(file.section(u'=', 0, 0)),
                                       file.section(u'=', 1).toUtf8()));
}

// Stages changes into swap: "N name=content" writes entry N's new file,
// "N -name" gives entry N a file to remove.
void stageChanges(FileSwap& swap, const QString& folder, const QStringList& changes)
{
    int entries = 0;
    for (const QString& change : changes) {
        const int entry = change.section(u' ', 0, 0).toInt();
        while (entries <= entry) {
            swap.add();
            ++entries;
        }
        const QString what = change.section(u' ', 1);
        if (what.startsWith(u'-')) {
            swap.removeAfter(entry, QDir(folder).filePath(what.mid(1)));
        } else {
            QVERIFY(swap.stageContent(entry, QDir(folder).filePath(what.section(u'=', 0, 0)),
                                      what.section(u'=', 1).toUtf8()));
        }
    }
}

// How the file system lets a commit keep an old file: by a second name
// of it; by a copy only, having no hard links, that changes places with it,
// or (a disk that cannot change two names' places) that is kept itself; or
// by neither, the file one the user may not read, a replaced card then
// changing places with its new file.
enum class Keeping { Links, Copies, CopiesKept, NewFiles };

// The file operations of a swap, each one counted as a step once on is
// set: before runs before the step (a kill there would leave the folder as
// it then is), the step failAt fails without doing anything, and what
// keeping refuses fails.
struct CountedOps
{
    bool on = false;
    Keeping keeping = Keeping::Links;
    int failAt = 0;
    QStringList kinds; // of each step: write, sync, link, copy, exchange, rename, remove
    QString to;        // what the step writes, renames to or removes
    QString writtenPath;
    QByteArray writtenContent;
    std::function<void(int step, const QString& kind)> before;

    bool step(const QString& kind, const std::function<bool()>& run)
    {
        if (!on)
            return run();
        kinds << kind;
        if (before)
            before(int(kinds.size()), kind);
        if (int(kinds.size()) == failAt || (kind == QLatin1String("link") && keeping != Keeping::Links)
            || (kind == QLatin1String("copy") && keeping == Keeping::NewFiles)
            || (kind == QLatin1String("exchange") && keeping == Keeping::CopiesKept))
            return false;
        return run();
    }

    common::SwapOps ops()
    {
        const common::SwapOps& real = common::defaultSwapOps();
        common::SwapOps ops;
        ops.writeNew = [this, &real](const QString& path, const QByteArray& content) {
            writtenPath = to = path;
            writtenContent = content;
            return step(QStringLiteral("write"), [&] { return real.writeNew(path, content); });
        };
        ops.writeRecord = [this, &real](const QString& path, const QByteArray& content) {
            writtenPath = to = path;
            writtenContent = content;
            return step(QStringLiteral("write"), [&] { return real.writeRecord(path, content); });
        };
        ops.renameOver = [this, &real](const QString& from, const QString& path) {
            to = path;
            return step(QStringLiteral("rename"), [&] { return real.renameOver(from, path); });
        };
        ops.removeFile = [this, &real](const QString& path) {
            to = path;
            return step(QStringLiteral("remove"), [&] { return real.removeFile(path); });
        };
        ops.link = [this, &real](const QString& existing, const QString& name) {
            to = name;
            return step(QStringLiteral("link"), [&] { return real.link(existing, name); });
        };
        ops.copy = [this, &real](const QString& existing, const QString& name) {
            to = name;
            return step(QStringLiteral("copy"), [&] { return real.copy(existing, name); });
        };
        // A staged file that changes places with its target is renamed in.
        ops.exchange = [this, &real](const QString& a, const QString& b) {
            to = b;
            const bool in = QFileInfo(a).fileName().startsWith(u'.');
            const QString kind = in ? QStringLiteral("rename") : QStringLiteral("exchange");
            return step(kind, [&] { return real.exchange(a, b); });
        };
        ops.syncFolder = [this, &real](const QString& folder) {
            to = folder;
            return step(QStringLiteral("sync"), [&] { return real.syncFolder(folder); });
        };
        return ops;
    }
};

// Whether a commit of changes over oldFiles keeps an old file meanwhile (it
// replaces or removes one).
bool keepsAnOldFile(const QStringList& oldFiles, const QStringList& changes)
{
    return std::any_of(changes.cbegin(), changes.cend(), [&oldFiles](const QString& change) {
        const QString what = change.section(u' ', 1);
        return what.startsWith(u'-') || oldFiles.filter(QRegularExpression(
                                           u'^' + QRegularExpression::escape(what.section(u'=', 0, 0)) + u'=')).size() > 0;
    });
}

// A commit of changes over oldFiles in folder (made first), whose step
// failAt fails (0: none), killed before its step killAt, as a KilledWrite
// leaves the folder (aside beside it). The record it wrote; nothing (the
// running test failed) when the folder could not be put back.
QByteArray killedCommit(const QString& folder, const QStringList& oldFiles, const QStringList& changes,
                        Keeping keeping, int failAt, int killAt)
{
    writeState(folder, oldFiles);
    testsupport::KilledWrite kill(folder, folder + QStringLiteral("-killed"));
    CountedOps counted;
    counted.keeping = keeping;
    counted.failAt = failAt;
    counted.before = [&](int step, const QString&) {
        if (step == killAt)
            kill.kill();
    };
    {
        FileSwap swap(kCardFiles, counted.ops());
        stageChanges(swap, folder, changes);
        counted.on = true;
        swap.commit();
    }
    return kill.putBack() ? counted.writtenContent : QByteArray();
}

// The commits of the editor's saves, as the old and new "Cartes" and what
// the save stages; each with and without hard links (a Keeping in the column
// "keeping"), those that keep an old file also where copies cannot change
// places, and those that replace cards and remove none also where no copy
// can be made. With keeping, only the commits that keep an old file
// meanwhile. With umasks, each under the umasks 022, 002 (the group may
// write) and 077 (no one else may read), in the column "umask".
void addCommitRows(bool keeping = false, bool umasks = false)
{
    QTest::addColumn<QStringList>("oldFiles");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("newFiles");
    QTest::addColumn<int>("keeping");
    if (umasks)
        QTest::addColumn<int>("umask");
    struct Row
    {
        const char* name;
        QStringList oldFiles;
        QStringList changes;
        QStringList newFiles;
    };
    const Row rows[] = {
        {"swap", {"Lion-1.png=one", "Lion-2.png=two"}, {"0 Lion-1.png=two", "1 Lion-2.png=one"},
         {"Lion-1.png=two", "Lion-2.png=one"}},
        {"swap with a rename", {"Lion-1.png=one", "Lion-2.png=two"}, {"0 Tigre-1.png=two", "1 Tigre-2.png=one"},
         {"Lion-1.png=one", "Lion-2.png=two", "Tigre-1.png=two", "Tigre-2.png=one"}},
        {"swap across kinds", {"Lion-1.png=one", "Lion-2.txt=two"},
         {"0 Lion-1.txt=two", "0 -Lion-1.png", "1 Lion-2.png=one", "1 -Lion-2.txt"},
         {"Lion-1.txt=two", "Lion-2.png=one"}},
        {"clear", {"Lion-1.png=one", "Lion-2.png=two"}, {"0 Lion-1.png=new", "1 -Lion-2.png"}, {"Lion-1.png=new"}},
        {"type change", {"Lion-1.png=one", "Lion-2.txt=two"}, {"0 Lion-1.txt=text", "0 -Lion-1.png"},
         {"Lion-1.txt=text", "Lion-2.txt=two"}},
    };
    const std::pair<Keeping, const char*> ways[] = {
        {Keeping::Links, ""},
        {Keeping::Copies, ", no hard links"},
        {Keeping::CopiesKept, ", no hard links nor exchanges"},
        {Keeping::NewFiles, ", no hard links nor copies"}};
    for (const auto& [way, suffix] : ways) {
        for (const Row& row : rows) {
            if ((keeping || way == Keeping::CopiesKept || way == Keeping::NewFiles)
                && !keepsAnOldFile(row.oldFiles, row.changes))
                continue;
            if (way == Keeping::NewFiles && !row.changes.filter(QStringLiteral(" -")).isEmpty())
                continue;
            const QByteArray name = QByteArray(row.name) + suffix;
            if (!umasks) {
                QTest::newRow(name.constData()) << row.oldFiles << row.changes << row.newFiles << int(way);
                continue;
            }
            for (const int umask : {022, 002, 077})
                QTest::addRow("%s, umask %03o", name.constData(), umask)
                    << row.oldFiles << row.changes << row.newFiles << int(way) << umask;
        }
    }
}

bool allDone(const std::vector<FileSwap::Status>& status)
{
    return std::all_of(status.cbegin(), status.cend(), [](FileSwap::Status s) { return s == FileSwap::Status::Done; });
}

// A failed commit: one entry names the failed step, the others were undone.
bool oneFailure(const std::vector<FileSwap::Status>& status)
{
    const auto failures = std::count_if(status.cbegin(), status.cend(), [](FileSwap::Status s) {
        return s == FileSwap::Status::RenameFailed || s == FileSwap::Status::RemovalFailed;
    });
    const auto undone = std::count(status.cbegin(), status.cend(), FileSwap::Status::Undone);
    return failures == 1 && failures + undone == qsizetype(status.size());
}

} // namespace

class TstFileSwap : public QObject
{
    Q_OBJECT

private slots:
    void commit_swapsEveryFileThenRemovesTheConsentedOnes()
    {
        TwoCards f;
        FileSwap swap(kCardFiles);
        const int a = swap.add();
        const int b = swap.add();
        QVERIFY(swap.stageContent(a, f.a, f.newA));
        QVERIFY(swap.stageContent(b, f.b, f.newB));
        swap.removeAfter(a, f.other);
        // Staged beside the targets under "." names; nothing replaced yet.
        QVERIFY(QFileInfo(swap.stagedPath(a)).fileName().startsWith(u'.'));
        QCOMPARE(QFileInfo(swap.stagedPath(a)).absolutePath(), f.dir.path());
        QCOMPARE(testsupport::fileBytes(f.a), QByteArray("old a"));
        QVERIFY(QFile::exists(f.other));

        const auto status = swap.commit();
        QCOMPARE(status, (std::vector<FileSwap::Status>{FileSwap::Status::Done, FileSwap::Status::Done}));
        QCOMPARE(testsupport::fileBytes(f.a), f.newA);
        QCOMPARE(testsupport::fileBytes(f.b), f.newB);
        QCOMPARE(allNames(f.dir.path()), (QStringList{QStringLiteral("Lion-1.png"), QStringLiteral("Lion-2.txt")}));
    }

    void abandonedSwap_leavesTheFolderAsItWas()
    {
        TwoCards f;
        {
            FileSwap swap(kCardFiles);
            const int a = swap.add();
            QVERIFY(swap.stageContent(a, f.a, f.newA));
            swap.removeAfter(a, f.other);
        }
        QCOMPARE(testsupport::fileBytes(f.a), QByteArray("old a"));
        QCOMPARE(allNames(f.dir.path()).size(), 3);
    }

    // A staging that fails (a full disk) changes nothing and leaves nothing.
    void staging_failureLeavesTheFolderAsItWas_data()
    {
        QTest::addColumn<bool>("partial");
        QTest::newRow("write refused") << false;
        QTest::newRow("disk full half-way") << true;
    }
    void staging_failureLeavesTheFolderAsItWas()
    {
        QFETCH(bool, partial);
        TwoCards f;
        int writes = 0;
        common::SwapOps ops;
        ops.writeNew = [&](const QString& path, const QByteArray& content) {
            if (++writes < 2)
                return common::defaultSwapOps().writeNew(path, content);
            if (partial) {
                QFile file(path);
                file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
                file.write(content.left(content.size() / 2));
            }
            return false;
        };
        {
            FileSwap swap(kCardFiles, ops);
            const int a = swap.add();
            const int b = swap.add();
            QVERIFY(swap.stageContent(a, f.a, f.newA));
            swap.removeAfter(a, f.other);
            QVERIFY(!swap.stageContent(b, f.b, f.newB));
            QVERIFY(swap.stagedPath(b).isEmpty());
        }
        QCOMPARE(stateOf(f.dir.path()), (QStringList{"Lion-1.jpg=old other", "Lion-1.png=old a", "Lion-2.txt=old b"}));
    }

    // A kill before any file operation of a commit, as a KilledWrite leaves
    // the folder there (the very folder, which the commit's record names):
    // the next cleaning finishes or undoes the commit, and the folder holds
    // every old file or every new one, nothing else. The record's write cut
    // half-way is one more kill. Under each umask (one that lets the group
    // write, one that lets no one else read) the record is still made for
    // its user alone, and the folder's own record is the cleaning's to
    // finish, whoever else may write the folder.
    void commit_killAtAnyStepLeavesAllOldOrAllNew_data() { addCommitRows(false, true); }
    void commit_killAtAnyStepLeavesAllOldOrAllNew()
    {
        QFETCH(QStringList, oldFiles);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, newFiles);
        QFETCH(int, keeping);
        QFETCH(int, umask);
        const testsupport::ScopedUmask mask(umask);
        // The steps of a commit that goes through (killed at none), then one
        // commit killed before each of them.
        QStringList kinds;
        QStringList recordModes;
        for (int killAt = 0; killAt == 0 || killAt <= kinds.size(); ++killAt) {
            for (const bool torn : {false, true}) {
                if (torn && (killAt == 0 || kinds.at(killAt - 1) != QLatin1String("write")))
                    continue;
                const QString where = QStringLiteral("killed before step %1%2").arg(killAt).arg(torn ? ", torn" : "");
                QTemporaryDir dir;
                const QString folder = dir.filePath(QStringLiteral("Cartes"));
                writeState(folder, oldFiles);
                testsupport::KilledWrite kill(folder, dir.filePath(QStringLiteral("killed")));
                CountedOps counted;
                counted.keeping = Keeping(keeping);
                counted.before = [&](int step, const QString&) {
                    struct stat info {};
                    if (killAt == 0 && !counted.writtenPath.isEmpty()
                        && ::stat(QFile::encodeName(counted.writtenPath).constData(), &info) == 0)
                        recordModes << QString::number(info.st_mode & 07777, 8);
                    if (step != killAt || !kill.kill() || !torn)
                        return;
                    // The record as the write left it, made for its user alone.
                    QFile record(dir.filePath(QStringLiteral("killed/") + QFileInfo(counted.writtenPath).fileName()));
                    QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner));
                    const QByteArray half = counted.writtenContent.left(counted.writtenContent.size() / 2);
                    QCOMPARE(record.write(half), half.size());
                };
                {
                    FileSwap swap(kCardFiles, counted.ops());
                    stageChanges(swap, folder, changes);
                    counted.on = true;
                    QVERIFY2(allDone(swap.commit()), qPrintable(where));
                }
                if (killAt == 0) {
                    kinds = counted.kinds;
                    QCOMPARE(stateOf(folder), newFiles);
                    continue;
                }
                QVERIFY2(kill.putBack(), qPrintable(where));
                // No card's name stands empty at any step: each card of the
                // old files that the new ones keep (of any kind) has a file.
                for (const QString& file : oldFiles) {
                    const QRegularExpression card(QStringLiteral("^%1\\.").arg(
                        QRegularExpression::escape(file.section(u'.', 0, 0))));
                    if (!newFiles.filter(card).isEmpty())
                        QVERIFY2(!allNames(folder).filter(card).isEmpty(), qPrintable(where + u' ' + file));
                }
                // What a commit leaves is never copied, and fits any file system.
                for (const QString& name : allNames(folder)) {
                    if (name.startsWith(u'.'))
                        QVERIFY2(common::isLeftoverName(name) && QFile::encodeName(name).size() <= 255,
                                 qPrintable(where + u' ' + name));
                }
                common::cleanLeftovers(folder, kCardFiles);
                const QStringList after = stateOf(folder);
                QVERIFY2(after == oldFiles || after == newFiles, qPrintable(where + u' ' + after.join(u' ')));
            }
        }
        // The record's write and its sync, each rename and each removal.
        for (const char* kind : {"write", "sync", "rename", "remove"})
            QVERIFY2(kinds.contains(QLatin1String(kind)), kind);
        QVERIFY(!recordModes.isEmpty());
        QCOMPARE(recordModes.filter(QRegularExpression("^(?!600$)")), QStringList {});
    }

    // The order of a commit's steps against a power cut, which may keep any
    // step not yet synced and lose the others: a staged file is renamed over
    // its target only after a sync that follows every step keeping an old
    // file (the record's write, each hard link, each copy and the exchange
    // of places with it).
    void commit_syncsWhatKeepsTheOldFilesBeforeTheFirstRename_data() { addCommitRows(true); }
    void commit_syncsWhatKeepsTheOldFilesBeforeTheFirstRename()
    {
        QFETCH(QStringList, oldFiles);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, newFiles);
        QFETCH(int, keeping);
        QTemporaryDir dir;
        writeState(dir.path(), oldFiles);
        // Each step done, as its kind; a rename told apart by what it moves:
        // a staged file (a hidden name) in, or a target aside.
        QStringList steps;
        bool on = false;
        const common::SwapOps& real = common::defaultSwapOps();
        const auto logged = [&](const char* kind, bool done) {
            if (done && on)
                steps << QLatin1String(kind);
            return done;
        };
        common::SwapOps ops;
        ops.writeNew = [&](const QString& path, const QByteArray& content) {
            return logged("write", real.writeNew(path, content));
        };
        ops.writeRecord = [&](const QString& path, const QByteArray& content) {
            return logged("write", real.writeRecord(path, content));
        };
        ops.link = [&](const QString& existing, const QString& name) {
            return logged("link", Keeping(keeping) == Keeping::Links && real.link(existing, name));
        };
        ops.copy = [&](const QString& existing, const QString& name) {
            return logged("copy", Keeping(keeping) != Keeping::NewFiles && real.copy(existing, name));
        };
        // A staged file that changes places with its target puts it in.
        ops.exchange = [&](const QString& a, const QString& b) {
            const bool in = QFileInfo(a).fileName().startsWith(u'.');
            return logged(in ? "in" : "exchange", (in || Keeping(keeping) != Keeping::CopiesKept) && real.exchange(a, b));
        };
        ops.renameOver = [&](const QString& from, const QString& to) {
            return logged(QFileInfo(from).fileName().startsWith(u'.') ? "in" : "aside", real.renameOver(from, to));
        };
        ops.syncFolder = [&](const QString& folder) { return logged("sync", real.syncFolder(folder)); };
        FileSwap swap(kCardFiles, ops);
        stageChanges(swap, dir.path(), changes);
        on = true;
        QVERIFY(allDone(swap.commit()));
        on = false;
        QCOMPARE(stateOf(dir.path()), newFiles);

        QVERIFY2(steps.contains(QStringLiteral("in")), qPrintable(steps.join(u' ')));
        qsizetype keptAt = -1; // the last step that keeps an old file
        bool synced = true;    // a sync since that step
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString& step = steps.at(i);
            if (step == QLatin1String("write") || step == QLatin1String("link") || step == QLatin1String("copy")
                || step == QLatin1String("exchange") || step == QLatin1String("aside")) {
                keptAt = i;
                synced = false;
            } else if (step == QLatin1String("sync")) {
                synced = true;
            } else if (step == QLatin1String("in")) {
                QVERIFY2(synced, qPrintable(QStringLiteral("step %1 after %2 unsynced: ").arg(i).arg(keptAt)
                                            + steps.join(u' ')));
            }
        }
    }

    // A step of the commit that fails puts every old file back at once, and
    // the commit fails as a whole; a refused hard link is replaced by a copy,
    // and once every file is in place a failure only leaves something for the
    // next cleaning; so is a copy's exchange of places with its old file. A
    // replaced card of which no copy can be made changes places with its new
    // file instead; a file to remove of which none can be made fails the
    // commit. A failure as the links made before a refused one are undone
    // fails the commit, its record left for the next cleaning, which keeps
    // every old file.
    void commit_aFailedStepLeavesEveryOldFile_data() { addCommitRows(); }
    void commit_aFailedStepLeavesEveryOldFile()
    {
        QFETCH(QStringList, oldFiles);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, newFiles);
        QFETCH(int, keeping);
        QStringList kinds;
        for (int failAt = 0; failAt == 0 || failAt <= kinds.size(); ++failAt) {
            QTemporaryDir dir;
            writeState(dir.path(), oldFiles);
            CountedOps counted;
            counted.keeping = Keeping(keeping);
            counted.failAt = failAt;
            std::vector<FileSwap::Status> status;
            {
                FileSwap swap(kCardFiles, counted.ops());
                stageChanges(swap, dir.path(), changes);
                counted.on = true;
                status = swap.commit();
                counted.on = false;
            }
            if (failAt == 0) {
                // The steps of a commit that goes through.
                kinds = counted.kinds;
                QVERIFY(allDone(status));
                QCOMPARE(stateOf(dir.path()), newFiles);
                continue;
            }
            const QString kind = kinds.at(failAt - 1);
            const QString where = QStringLiteral("step %1 (%2): ").arg(failAt).arg(kind);
            const qsizetype lastSync = kinds.lastIndexOf(QStringLiteral("sync"));
            const bool inPlace = lastSync >= 0 && failAt - 1 > lastSync;
            const qsizetype copied = kinds.indexOf(QStringLiteral("copy"));
            const bool undoingLinks
                = copied >= 0 && failAt - 1 > kinds.indexOf(QStringLiteral("link")) && failAt - 1 < copied;
            // The copies keep the replaced cards first, then the files to remove.
            const auto replaced = std::count_if(changes.cbegin(), changes.cend(), [&oldFiles](const QString& change) {
                return !change.section(u' ', 1).startsWith(u'-') && keepsAnOldFile(oldFiles, {change});
            });
            const bool cardCopy = kind == QLatin1String("copy") && kinds.mid(0, failAt).count(kind) <= replaced;
            if (kind == QLatin1String("link") || kind == QLatin1String("exchange") || cardCopy || inPlace) {
                QVERIFY2(allDone(status), qPrintable(where));
                common::cleanLeftovers(dir.path(), kCardFiles);
                QVERIFY2(stateOf(dir.path()) == newFiles, qPrintable(where + stateOf(dir.path()).join(u' ')));
            } else if (undoingLinks) {
                QVERIFY2(oneFailure(status), qPrintable(where));
                common::cleanLeftovers(dir.path(), kCardFiles);
                QVERIFY2(stateOf(dir.path()) == oldFiles, qPrintable(where + stateOf(dir.path()).join(u' ')));
            } else {
                QVERIFY2(stateOf(dir.path()) == oldFiles, qPrintable(where + stateOf(dir.path()).join(u' ')));
                QVERIFY2(oneFailure(status), qPrintable(where));
            }
        }
    }

    // A commit whose step fails undoes itself; killed before any step of
    // that undo, it leaves the folder for the next cleaning to finish or
    // undo: every old file or every new one, nothing else. (A cleaning
    // finishes a commit that has no staged file left, so an undo that starts
    // after the last rename first gets one back.)
    void commit_killedAsItUndoesItselfLeavesAllOldOrAllNew_data() { addCommitRows(); }
    void commit_killedAsItUndoesItselfLeavesAllOldOrAllNew()
    {
        QFETCH(QStringList, oldFiles);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, newFiles);
        QFETCH(int, keeping);
        // The steps of a commit that goes through, then of one failing at each
        // of them and undoing itself.
        const auto stepsFailingAt = [&](int failAt) {
            QTemporaryDir dir;
            writeState(dir.path(), oldFiles);
            CountedOps counted;
            counted.keeping = Keeping(keeping);
            counted.failAt = failAt;
            FileSwap swap(kCardFiles, counted.ops());
            stageChanges(swap, dir.path(), changes);
            counted.on = true;
            swap.commit();
            return int(counted.kinds.size());
        };
        const int steps = stepsFailingAt(0);
        for (int failAt = 1; failAt <= steps; ++failAt) {
            const int undone = stepsFailingAt(failAt);
            for (int killAt = failAt + 1; killAt <= undone; ++killAt) {
                const QString where = QStringLiteral("step %1 failed, killed before step %2").arg(failAt).arg(killAt);
                QTemporaryDir dir;
                const QString folder = dir.filePath(QStringLiteral("Cartes"));
                QVERIFY2(!killedCommit(folder, oldFiles, changes, Keeping(keeping), failAt, killAt).isEmpty(),
                         qPrintable(where));
                common::cleanLeftovers(folder, kCardFiles);
                const QStringList after = stateOf(folder);
                QVERIFY2(after == oldFiles || after == newFiles, qPrintable(where + u' ' + after.join(u' ')));
            }
        }
    }

    // A commit works in one folder: a file staged there is refused, and a
    // file to remove there fails the whole commit.
    void commit_worksInOneFolder_data()
    {
        QTest::addColumn<bool>("staged");
        QTest::newRow("staged in another folder") << true;
        QTest::newRow("removed from another folder") << false;
    }
    void commit_worksInOneFolder()
    {
        QFETCH(bool, staged);
        QTemporaryDir dir;
        const QString cartes = dir.filePath(QStringLiteral("Cartes"));
        writeState(cartes, {"Lion-1.png=one"});
        const QString fond = dir.filePath(QStringLiteral("Fond.png"));
        QVERIFY(testsupport::writeFile(fond, "fond"));
        FileSwap swap(kCardFiles);
        const int card = swap.add();
        QVERIFY(swap.stageContent(card, QDir(cartes).filePath(QStringLiteral("Lion-1.png")), "new"));
        const int other = swap.add();
        if (staged)
            QVERIFY(!swap.stageContent(other, fond, "new fond"));
        else
            swap.removeAfter(other, fond);

        const auto status = swap.commit();
        QCOMPARE(status.at(size_t(card)), staged ? FileSwap::Status::Done : FileSwap::Status::Undone);
        QCOMPARE(status.at(size_t(other)), staged ? FileSwap::Status::Done : FileSwap::Status::RemovalFailed);
        QCOMPARE(stateOf(cartes), QStringList{staged ? "Lion-1.png=new" : "Lion-1.png=one"});
        QCOMPARE(stateOf(dir.path()), (QStringList{"Cartes=<missing>", "Fond.png=fond"}));
    }

    // A cleaning that cannot undo a commit (a rename refused) keeps every
    // name its record needs, for the next cleaning to go on with.
    void recovery_thatFailsKeepsWhatTheRecordNeeds()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Cartes"));
        const QStringList oldFiles{"Lion-1.png=one", "Lion-2.png=two"};
        writeState(folder, oldFiles);
        testsupport::KilledWrite kill(folder, dir.filePath(QStringLiteral("killed")));
        CountedOps counted;
        counted.before = [&](int, const QString& kind) {
            if (kind == QLatin1String("rename") && counted.kinds.count(kind) == 2)
                QVERIFY(kill.kill());
        };
        {
            FileSwap swap(kCardFiles, counted.ops());
            stageChanges(swap, folder, {"0 Lion-1.png=two", "1 Lion-2.png=one"});
            counted.on = true;
            QVERIFY(allDone(swap.commit()));
        }
        QVERIFY(kill.putBack());

        common::RecoveryOps refusing;
        refusing.renameOver = [](int, const std::filesystem::path&, const std::filesystem::path&) { return false; };
        const common::NeededLeftovers needed = recoverIn(folder, refusing);
        QStringList hidden;
        for (const QString& name : allNames(folder)) {
            if (name.startsWith(u'.'))
                hidden << name;
        }
        QCOMPARE(hidden.size(), 4); // the record, card 2's staged file and the two kept files
        for (const QString& name : hidden)
            QVERIFY2(needed.contains(name), qPrintable(name));
        common::cleanLeftovers(folder, kCardFiles);
        QCOMPARE(stateOf(folder), oldFiles);
    }

    // A record that our commits do not write as it is, is left alone with
    // everything it names; one written in part (no end) only goes itself.
    // The folder is a share that anyone may write (sticky), and a record of
    // another owner there is not ours, whatever it holds: the user's file it
    // names stays, though the user's cleaning could remove it. Nor is a file
    // of the user's that another user may write, into which that user wrote
    // a record (naming the folder it lies in, which that user may look at):
    // a record of ours has one name, and no one but its user may write it
    // (the group's bits show an access list's grant). Each of these two is a
    // row of its own: a second name of a file only the user may write, and a
    // file others may write moved in from a folder of the user's that anyone
    // may write. A record of ours acts only in the folder it names (its
    // inode and birth time: "%F" in a row stands for this folder's line, "%O"
    // for another folder's, "%B" for one of this inode born later), and one
    // of an earlier version, which names none, only in a folder of the
    // user's that no one else may write; one cut short before it names an
    // entry goes wherever it lies.
    void recovery_trustsOnlyItsOwnRecords_data()
    {
        QTest::addColumn<QByteArray>("record");
        // "file", "link" (to a file outside), "second name" (of pub.txt), "moved" (pub.txt
        // from a folder anyone may write), "access list" (a file another user may write by one)
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("mode"); // the record's, or pub.txt's
        QTest::addColumn<bool>("otherOwner"); // the record given to another uid
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("acted"); // Lion-2.png removed
        QTest::addColumn<bool>("kept");  // the record stays
        const QByteArray body = "remove\tLion-2.png\t.bdx-save-k1.tmp\n";
        const QByteArray whole = "bdx-commit 2\n%F\n" + body + "end\n";
        const QByteArray part = "bdx-commit 2\n%F\n" + body;
        const QByteArray earlier = "bdx-commit 1\n" + body + "end\n";
        const int share = 01777;
        QTest::newRow("ours") << whole << "file" << 0644 << false << share << true << false;
        QTest::newRow("ours, as a commit makes it") << whole << "file" << 0600 << false << share << true << false;
        QTest::newRow("ours, in a folder the group may write") << whole << "file" << 0600 << false << 0775 << true
                                                               << false;
        const QByteArray identified = "bdx-commit 3\n%F\nremove\tLion-2.png\t.bdx-save-k1.tmp\t12\t-\nend\n";
        QTest::newRow("ours, naming its kept file") << identified << "file" << 0600 << false << share << true << false;
        QTest::newRow("naming its kept file by an identity of another shape")
            << QByteArray(identified).replace("\t12\t-", "\t12\tsoon") << "file" << 0600 << false << share << false
            << true;
        QTest::newRow("of the version that names kept files, naming none")
            << "bdx-commit 3\n%F\n" + body + "end\n" << "file" << 0600 << false << share << false << true;
        QTest::newRow("of another owner") << whole << "file" << 0644 << true << share << false << true;
        QTest::newRow("of another owner, written in part") << part << "file" << 0644 << true << share << false << true;
        QTest::newRow("written in part") << part << "file" << 0644 << false << share << false << false;
        QTest::newRow("that the group may write") << whole << "file" << 0664 << false << share << false << true;
        QTest::newRow("that the group may write, written in part")
            << part << "file" << 0664 << false << share << false << true;
        QTest::newRow("that others may write") << whole << "file" << 0646 << false << share << false << true;
        QTest::newRow("that another user may write by an access list")
            << whole << "access list" << 0644 << false << share << false << true;
        QTest::newRow("a link to a record") << whole << "link" << 0644 << false << share << false << true;
        QTest::newRow("a second name of the user's file that anyone may write")
            << whole << "second name" << 0666 << false << share << false << true;
        QTest::newRow("a second name of the user's file that anyone may write, written in part")
            << part << "second name" << 0666 << false << share << false << true;
        QTest::newRow("a second name of the user's file that only the user may write")
            << whole << "second name" << 0644 << false << share << false << true;
        QTest::newRow("the user's file that anyone may write, moved in")
            << whole << "moved" << 0666 << false << share << false << true;
        QTest::newRow("the user's file that anyone may write, moved in, written in part")
            << part << "moved" << 0666 << false << share << false << true;
        QTest::newRow("written for another folder")
            << "bdx-commit 2\n%O\n" + body + "end\n" << "file" << 0600 << false << share << false << true;
        QTest::newRow("written for another folder, in part")
            << "bdx-commit 2\n%O\n" + body << "file" << 0600 << false << share << false << true;
        QTest::newRow("written for an earlier folder of the same inode")
            << "bdx-commit 2\n%B\n" + body + "end\n" << "file" << 0600 << false << share << false << true;
        QTest::newRow("written for another folder, in a folder only the user may write")
            << "bdx-commit 2\n%O\n" + body + "end\n" << "file" << 0600 << false << 0700 << false << true;
        QTest::newRow("cut short in its folder line") << QByteArray("bdx-commit 2\nfolder\t1") << "file" << 0600
                                                       << false << share << false << false;
        QTest::newRow("of an earlier version") << earlier << "file" << 0644 << false << share << false << true;
        QTest::newRow("of an earlier version, in a folder the group may write")
            << earlier << "file" << 0644 << false << 0775 << false << true;
        QTest::newRow("of an earlier version, written in part, in a folder the group may write")
            << "bdx-commit 1\n" + body << "file" << 0644 << false << 0775 << false << true;
        QTest::newRow("of an earlier version, in a folder only the user may write")
            << earlier << "file" << 0644 << false << 0755 << true << false;
        QTest::newRow("of an earlier version, in a folder only the user may write, written in part")
            << "bdx-commit 1\n" + body << "file" << 0644 << false << 0700 << false << false;
        QTest::newRow("no header") << body + "end\n" << "file" << 0644 << false << share << false << true;
        QTest::newRow("a folder line of another shape")
            << "bdx-commit 2\nfolder %F\n" + body + "end\n" << "file" << 0600 << false << share << false << true;
        QTest::newRow("not UTF-8") << "bdx-commit 2\n%F\n" + body + "remove\tcaf\xe9\t.bdx-save-k2.tmp\nend\n"
                                   << "file" << 0644 << false << share << false << true;
        QTest::newRow("kept under a card's name")
            << QByteArray("bdx-commit 2\n%F\nremove\tLion-2.png\tLion-1.png\nend\n") << "file" << 0644 << false
            << share << false << true;
        QTest::newRow("a name out of the folder")
            << QByteArray("bdx-commit 2\n%F\nremove\t../Cartes/Lion-2.png\t.bdx-save-k1.tmp\nend\n") << "file"
            << 0644 << false << share << false << true;
        QByteArray large = part;
        for (int i = 0; large.size() <= 64 * 1024; ++i)
            large += "remove\tx" + QByteArray::number(i) + ".png\t.bdx-save-p" + QByteArray::number(i) + ".tmp\n";
        QTest::newRow("too large") << large + "end\n" << "file" << 0644 << false << share << false << true;
    }
    void recovery_trustsOnlyItsOwnRecords()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, entry);
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(int, folderMode);
        QFETCH(bool, acted);
        QFETCH(bool, kept);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("only root can give a file to another owner");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Cartes"));
        writeState(folder, {"Lion-1.png=one", "Lion-2.png=two"});
        QVERIFY(QFile::setPermissions(QDir(folder).filePath(QStringLiteral("Lion-2.png")),
                                      QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
        if (record.contains("%B") && testsupport::recordFolderLine(folder).endsWith("\t-"))
            QSKIP("The file system of the temporary folder keeps no birth time.");
        record.replace("%F", testsupport::recordFolderLine(folder))
            .replace("%O", testsupport::recordFolderLine(dir.path()))
            .replace("%B", testsupport::recordFolderLine(folder, 1));
        const QString name = QStringLiteral(".bdx-commit-x1.tmp");
        const QString path = QDir(folder).filePath(name);
        const QString source = entry == u"link"    ? dir.filePath(QStringLiteral("outside"))
                             : entry == u"moved"   ? dir.filePath(QStringLiteral("Partage/pub.txt"))
                             : entry == u"second name" ? QDir(folder).filePath(QStringLiteral("pub.txt"))
                                                   : path;
        QVERIFY(testsupport::writeFile(source, record));
        QCOMPARE(::chmod(QFile::encodeName(source).constData(), mode_t(mode)), 0);
        if (entry == u"access list" && !testsupport::letAnotherUserIn(path, 65534, 6))
            QSKIP("The file system of the temporary folder takes no access list.");
        if (entry == u"link") {
            QVERIFY(QFile::link(source, path));
        } else if (entry == u"second name") {
            QCOMPARE(::link(QFile::encodeName(source).constData(), QFile::encodeName(path).constData()), 0);
        } else if (entry == u"moved") {
            QCOMPARE(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("Partage"))).constData(), 0777), 0);
            QCOMPARE(::rename(QFile::encodeName(source).constData(), QFile::encodeName(path).constData()), 0);
        }
        // nobody's uid: another user who may write in the share.
        if (otherOwner)
            QCOMPARE(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        QVERIFY(common::isCommitRecordName(name) && common::isLeftoverName(name));

        const common::NeededLeftovers needed = recoverIn(folder);
        QCOMPARE(needed.contains(name), kept);
        QCOMPARE(entryExistsIn(folder, name), kept);
        QCOMPARE(QFile::exists(QDir(folder).filePath(QStringLiteral("Lion-2.png"))), !acted);
        QCOMPARE(testsupport::fileBytes(QDir(folder).filePath(QStringLiteral("Lion-1.png"))), QByteArray("one"));
        // The record whole where it stays (a link's or a second name's file always).
        const bool stays = kept || entry == u"link" || entry == u"second name";
        QCOMPARE(testsupport::fileBytes(entry == u"link" || entry == u"second name" ? source : path),
                 stays ? record : QByteArray("<missing>"));
    }

    // A record of the user's, written by a commit killed in one card game
    // of the user's, "A", whose folders anyone may write (0777), that
    // another user moved into another card game of the user's, "B", whose
    // folders anyone may write into but no one else may remove from (1777),
    // beside files of the names it lists, which that user may not remove:
    // the cleaning of B leaves every entry of B as it is, the record and
    // what was moved with it included. The same record left in A is finished
    // or undone there. As root (the other user nobody) and as a normal user
    // (the other another one). The commits: a pair swapped in "Cartes",
    // killed between its two renames, moved with its staged file (its undo
    // would take B's first card aside and remove it), and a back whose new
    // kind replaces the old in the card game's folder, killed before the old
    // one's removal (its finish would remove B's back).
    void recovery_actsOnlyInTheFolderItWasWrittenFor_data()
    {
        QTest::addColumn<bool>("normalUser"); // else the user running the test (root in CI)
        QTest::addColumn<bool>("pair");       // else the back
        QTest::addColumn<bool>("moved");      // into B, else left in A
        for (const bool normalUser : {false, true}) {
            for (const bool pair : {true, false}) {
                for (const bool moved : {true, false})
                    QTest::addRow("%s, %s, %s", normalUser ? "a normal user" : "the test's user",
                                  pair ? "a pair killed between its renames" : "a back killed before its removal",
                                  moved ? "moved into another card game" : "in its own card game")
                        << normalUser << pair << moved;
            }
        }
    }
    void recovery_actsOnlyInTheFolderItWasWrittenFor()
    {
        QFETCH(bool, normalUser);
        QFETCH(bool, pair);
        QFETCH(bool, moved);
        using testsupport::RemovalHazard;
        if (normalUser && ::geteuid() != 0)
            QSKIP("only root can take a normal user's ids");
        QTemporaryDir root;
        // Reached by both users.
        QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        const QString in = pair ? QStringLiteral("/Cartes") : QString();
        const QString a = root.filePath(QStringLiteral("A")) + in;
        const QString b = root.filePath(QStringLiteral("B")) + in;
        const common::CleanScope scope = pair ? kCardFiles : common::CleanScope::CardGame;
        const QStringList oldFiles = pair ? QStringList { "Arbre-1.png=un", "Arbre-2.png=deux" }
                                          : QStringList { "Dos.jpg=ancien dos" };
        const QStringList changes = pair ? QStringList { "0 Arbre-1.png=deux", "1 Arbre-2.png=un" }
                                         : QStringList { "0 Dos.png=nouveau dos", "0 -Dos.jpg" };
        writeState(a, oldFiles);
        writeState(b, pair ? QStringList { "Arbre-1.png=B un", "Arbre-2.png=B deux" } : QStringList { "Dos.jpg=B" });
        for (const QString& folder : { root.filePath(QStringLiteral("A")), a })
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        for (const QString& folder : { root.filePath(QStringLiteral("B")), b })
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
        if (normalUser)
            QVERIFY(RemovalHazard::giveToUser(root.path()));

        CountedOps counted;
        runAs(normalUser, [&] {
            testsupport::KilledWrite kill(a, root.filePath(QStringLiteral("killed")));
            const QString step = pair ? QStringLiteral("rename") : QStringLiteral("remove");
            counted.before = [&](int, const QString& kind) {
                if (kind == step && counted.kinds.count(kind) == (pair ? 2 : 1))
                    kill.kill();
            };
            {
                FileSwap swap(scope, counted.ops());
                stageChanges(swap, a, changes);
                counted.on = true;
                swap.commit();
            }
            counted.before = {};
            kill.putBack();
        });
        // The record, and the staged file of the rename it did not make.
        QStringList left { QFileInfo(counted.writtenPath).fileName() };
        for (const QString& line : QString::fromUtf8(counted.writtenContent).split(u'\n')) {
            if (line.startsWith(QStringLiteral("move\t")) && line.section(u'\t', 2, 2) == u"Arbre-2.png")
                left << line.section(u'\t', 1, 1);
        }
        QCOMPARE(left.size(), pair ? 2 : 1);
        for (const QString& name : std::as_const(left))
            QVERIFY2(entryExistsIn(a, name), qPrintable(name));

        if (moved) {
            const uid_t other = normalUser ? RemovalHazard::kOther : testsupport::kNobody;
            QVERIFY(testsupport::moveAsAnotherUser(other, a, left, b,
                                                   b + (pair ? QStringLiteral("/Arbre-1.png") : QStringLiteral("/Dos.jpg"))));
            const QList<QByteArray> before = testsupport::exactTreeOf(b);
            runAs(normalUser, [&] { common::cleanLeftovers(b, scope); });
            QCOMPARE(testsupport::exactTreeOf(b), before);
        } else {
            runAs(normalUser, [&] { common::cleanLeftovers(a, scope); });
            QCOMPARE(stateOf(a), pair ? oldFiles : QStringList { "Dos.png=nouveau dos" });
        }
    }

    // What another user may put at a name a commit record lists once the
    // commit has freed it, in a card game whose folders anyone may write
    // into but no one else may remove from (1777): a folder holding a file
    // of theirs, a file, or a link to a card of the user's. The cleaning,
    // and the commit's own undo, finish or undo the commit with the user's
    // own files alone, and never rename, replace or remove that entry. A
    // real commit of the user's, stopped at a real step (failing, killed, or
    // failing then killed as it undoes itself), and the name then taken:
    //   staged, killed        a pair swapped (pictures A and B) killed between
    //                         its two renames: the staged name the first rename
    //                         freed, while the first card holds B and A waits
    //                         under its kept name alone; undone: all old;
    //   staged, failed        the same swap, whose sync after its renames
    //                         fails: that name, taken before the commit undoes
    //                         itself; the save fails, all old;
    //   kept                  the same swap killed before its record's
    //                         removal: the first kept name, which the commit's
    //                         end freed; finished: all new;
    //   kept, undo killed     the same swap killed between its two renames,
    //                         then its cleaning killed once it put A back: the
    //                         first kept name, which that freed. The next
    //                         cleaning could only take the other user's entry
    //                         for A: the record stays with every file it
    //                         lists, the pair all old;
    //   removed               a picture card that becomes a text, killed after
    //                         the picture's removal: the picture's name;
    //                         finished: all new;
    //   removed, failed       a pair whose first picture is replaced and whose
    //                         second is cleared, whose sync after the removal
    //                         fails: the cleared picture's name, taken before
    //                         the commit undoes itself, which could only put
    //                         the old picture back over that entry: the save
    //                         fails without a step, and the next cleaning
    //                         finishes it: all new;
    //   removed, undo killed  a pair whose picture and text change places,
    //                         whose sync after the removals fails, killed as
    //                         it undoes itself before it puts the old text
    //                         back: that text's name. The undo puts the
    //                         removed files back before any new one goes:
    //                         every new file is still in place, and the next
    //                         cleaning finishes the commit: all new.
    // Then nothing of the commit is left (but where the record stays), and a second
    // cleaning (the next save) changes nothing. As root (the other user
    // nobody) and as a normal user (the other another one); the first case
    // under the umasks 022, 002 and 077.
    void recovery_neverActsOnWhatAnotherUserPutsAtAFreedName_data()
    {
        using testsupport::ForeignEntry;
        QTest::addColumn<bool>("normalUser"); // else the user running the test (root in CI)
        QTest::addColumn<QString>("freed");
        QTest::addColumn<int>("entry"); // a ForeignEntry
        QTest::addColumn<int>("umask");
        const std::pair<ForeignEntry, const char*> entries[] = {
            { ForeignEntry::Folder, "a folder" }, { ForeignEntry::File, "a file" }, { ForeignEntry::Link, "a link" } };
        for (const bool normalUser : { false, true }) {
            for (const QString freed :
                 { "staged, killed", "staged, failed", "kept", "kept, undo killed", "removed", "removed, failed",
                   "removed, undo killed" }) {
                for (const auto& [entry, what] : entries) {
                    // The undo never put a file over a folder, nor a folder over a file.
                    if ((freed == u"staged, failed" || freed.endsWith(u"undo killed")) && entry == ForeignEntry::Folder)
                        continue;
                    for (const int umask : { 022, 002, 077 }) {
                        if (umask != 022 && freed != u"staged, killed")
                            continue;
                        QTest::addRow("%s, %s, %s there, umask %03o", normalUser ? "a normal user" : "the test's user",
                                      qPrintable(freed), what, umask)
                            << normalUser << freed << int(entry) << umask;
                    }
                }
            }
        }
    }
    void recovery_neverActsOnWhatAnotherUserPutsAtAFreedName()
    {
        QFETCH(bool, normalUser);
        QFETCH(QString, freed);
        QFETCH(int, entry);
        QFETCH(int, umask);
        using testsupport::RemovalHazard;
        const auto kind = testsupport::ForeignEntry(entry);
        if (const QString why = testsupport::whyNotHere(normalUser, kind); !why.isEmpty())
            QSKIP(qPrintable(why));
        // Each case: the commit, where it stops (the nth step of a kind), the
        // name taken (a record's first move's field, else a card's) and the
        // outcome.
        struct Case
        {
            QStringList oldFiles;
            QStringList changes;
            QStringList newFiles;
            QString failKind; // the step that fails, taking the name first
            int failNth = 0;
            QString killKind; // the step before which the commit is killed: the nth of its kind,
            int killNth = 0;  // or with none, the one that renames to the card
            int field = 0;   // of the record's first move: 1 its staged name, 3 its kept one
            QString card;    // else the card's name
            QString mine;    // a card of the user's that the other user may not remove
            bool left = false; // the record stays with every file it lists
            bool recoveryKilled = false; // a cleaning killed once it put the first kept file back
        };
        const QStringList pair { "Bateau-1.png=image A", "Bateau-2.png=image B" };
        const QStringList swap { "0 Bateau-1.png=image B", "1 Bateau-2.png=image A" };
        const QStringList swapped { "Bateau-1.png=image B", "Bateau-2.png=image A" };
        const QString two = QStringLiteral("Bateau-2.png");
        const std::map<QString, Case> cases {
            { "staged, killed", { pair, swap, swapped, {}, 0, "rename", 2, 1, {}, two } },
            { "staged, failed", { pair, swap, swapped, "sync", 3, {}, 0, 1, {}, two } },
            { "kept", { pair, swap, swapped, {}, 0, "remove", 3, 3, {}, two } },
            { "kept, undo killed", { pair, swap, pair, {}, 0, "rename", 2, 3, {}, two, true, true } },
            { "removed",
              { pair, { "0 Bateau-1.txt=texte", "0 -Bateau-1.png" }, { "Bateau-1.txt=texte", "Bateau-2.png=image B" },
                {}, 0, "sync", 3, 0, "Bateau-1.png", two } },
            { "removed, failed",
              { pair, { "0 Bateau-1.png=image C", "1 -Bateau-2.png" }, { "Bateau-1.png=image C" }, "sync", 3, {}, 0,
                0, two, "Bateau-1.png" } },
            { "removed, undo killed",
              { { "Bateau-1.png=image A", "Bateau-2.txt=texte" },
                { "0 Bateau-1.txt=texte", "0 -Bateau-1.png", "1 Bateau-2.png=image A", "1 -Bateau-2.txt" },
                { "Bateau-1.txt=texte", "Bateau-2.png=image A" }, "sync", 3, "rename", 0, 0, "Bateau-2.txt",
                "Bateau-1.png" } },
        };
        const Case& c = cases.at(freed);
        const testsupport::ScopedUmask mask(umask);
        QTemporaryDir root;
        // Reached by both users.
        QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        const QString game = root.filePath(QStringLiteral("Piege"));
        const QString cartes = game + QStringLiteral("/Cartes");
        writeState(cartes, c.oldFiles);
        for (const QString& shared : { game, cartes })
            QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        if (normalUser)
            QVERIFY(RemovalHazard::giveToUser(root.path()));
        const uid_t other = testsupport::otherUserOf(normalUser);
        QString taken;
        const auto takeName = [&](const QByteArray& record) {
            taken = c.card;
            for (const QString& line : QString::fromUtf8(record).split(u'\n')) {
                if (c.field > 0 && taken.isEmpty() && line.startsWith(QStringLiteral("move\t")))
                    taken = line.section(u'\t', c.field, c.field);
            }
            return !taken.isEmpty() && !entryExistsIn(cartes, taken)
                && testsupport::makeAsAnotherUser(other, cartes + u'/' + taken, kind, cartes + u'/' + c.mine);
        };

        CountedOps counted;
        std::vector<FileSwap::Status> status;
        runAs(normalUser, [&] {
            testsupport::KilledWrite kill(cartes, root.filePath(QStringLiteral("killed")));
            counted.before = [&](int step, const QString& kind) {
                if (kind == c.failKind && counted.kinds.count(kind) == c.failNth) {
                    // Taken before the commit undoes itself, unless it is killed as it does.
                    if (c.killKind.isEmpty())
                        QVERIFY(takeName(counted.writtenContent));
                    counted.failAt = step;
                }
                if (kind == c.killKind
                    && (c.killNth > 0 ? counted.kinds.count(kind) == c.killNth
                                      : QFileInfo(counted.to).fileName() == c.card))
                    kill.kill();
            };
            {
                FileSwap swap(kCardFiles, counted.ops());
                stageChanges(swap, cartes, c.changes);
                counted.on = true;
                status = swap.commit();
            }
            counted.before = {};
            if (!c.killKind.isEmpty())
                QVERIFY(kill.putBack());
        });
        if (!c.failKind.isEmpty())
            QVERIFY(oneFailure(status));
        if (c.killKind == u"rename" && c.killNth == 2)
            QVERIFY(testsupport::fileBytes(cartes + QStringLiteral("/Bateau-1.png")) == "image B");
        if (c.recoveryKilled) {
            KilledRecovery recovery;
            for (const QString& line : QString::fromUtf8(counted.writtenContent).split(u'\n')) {
                if (recovery.afterRenameOf.empty() && line.startsWith(QStringLiteral("move\t")))
                    recovery.afterRenameOf = common::fsPath(line.section(u'\t', 3, 3));
            }
            runAs(normalUser, [&] { recoverIn(cartes, recovery.ops()); });
            QVERIFY(recovery.killed);
        }
        if (c.failKind.isEmpty() || !c.killKind.isEmpty())
            QVERIFY(takeName(counted.writtenContent));
        const QString theirPath = cartes + u'/' + taken;
        const QList<QByteArray> theirs = testsupport::entryStateOf(theirPath);
        QCOMPARE(theirs.size(), 2);
        const auto ours = [&] {
            QStringList state = stateOf(cartes);
            state.removeIf([&taken](const QString& file) { return file.startsWith(taken + u'='); });
            return state;
        };
        const QStringList expected = c.left ? ours() : freed.startsWith(u"staged") ? c.oldFiles : c.newFiles;
        // The record, the second card's staged file and its kept one.
        if (c.left)
            QCOMPARE(expected.filter(QRegularExpression(QStringLiteral("^\\.bdx-"))).size(), 3);
        if (freed == u"kept, undo killed")
            QCOMPARE(expected.filter(QRegularExpression(QStringLiteral("^Bateau-"))), c.oldFiles);

        for (int cleaning = 1; cleaning <= 2; ++cleaning) {
            runAs(normalUser, [&] { common::cleanLeftovers(cartes, kCardFiles); });
            const QStringList after = ours();
            QVERIFY2(after == expected, qPrintable(QStringLiteral("cleaning %1: ").arg(cleaning) + after.join(u' ')));
            QCOMPARE(testsupport::entryStateOf(theirPath), theirs);
        }
    }

    // A save of the user's that replaces a card of another owner, in a card
    // game of the user's whose folders anyone may write into (1777): the old
    // card, kept under a hidden name, is a second name of that owner's file,
    // which the record names by its inode and birth time. Killed between its
    // renames, the save is undone by the next cleaning, that card back under
    // its name, still its owner's; killed after its renames, before it
    // removed its kept files, or before it removed a card it clears, it is
    // finished as the save would have ended. A record of the earlier version
    // names no kept file: another owner's file there cannot be told from an
    // entry that owner put at the kept name, and the record stays with every
    // file it lists (between the renames), or is finished without that card
    // (after them). Nor is a copy of the card that its owner put at the kept
    // name the kept file: the record stays with every file. The commit
    // itself, whose sync after its renames fails, puts the card back, as it
    // made the kept name itself: the folder is as it was. As root and as a
    // normal user.
    void recovery_actsOnAKeptCardOfAnotherOwnerAsTheFileItKept_data()
    {
        QTest::addColumn<bool>("normalUser");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("after"); // "left": the folder as the kill left it
        const QStringList old { "Bateau-1.png=image A", "Bateau-2.png=image B" };
        const QStringList swapped { "Bateau-1.png=image B", "Bateau-2.png=image A" };
        const struct
        {
            const char* stop;
            const char* record;
            QStringList after;
        } rows[] = {
            { "killed between its renames", "as written", old },
            { "killed between its renames", "of the earlier version", { "left" } },
            { "killed between its renames", "as written, a copy of the card put at its kept name", { "left" } },
            { "killed after its renames", "as written", swapped },
            { "killed after its renames", "of the earlier version", QStringList { "kept=image A" } + swapped },
            { "killed before removing the card it clears", "as written", { "Bateau-2.png=image C" } },
            { "failing after its renames", "as written", old },
        };
        for (const bool normalUser : { false, true }) {
            for (const auto& row : rows)
                QTest::addRow("%s, %s, record %s", normalUser ? "a normal user" : "the test's user", row.stop, row.record)
                    << normalUser << row.stop << row.record << row.after;
        }
    }
    void recovery_actsOnAKeptCardOfAnotherOwnerAsTheFileItKept()
    {
        QFETCH(bool, normalUser);
        QFETCH(QString, stop);
        QFETCH(QString, record);
        QFETCH(QStringList, after);
        using testsupport::RemovalHazard;
        if (::geteuid() != 0)
            QSKIP("only root can give a card to another owner");
        QTemporaryDir root;
        QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        const QString cartes = root.filePath(QStringLiteral("Piege/Cartes"));
        writeState(cartes, { "Bateau-1.png=image A", "Bateau-2.png=image B" });
        for (const QString& shared : { root.filePath(QStringLiteral("Piege")), cartes })
            QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        if (normalUser)
            QVERIFY(RemovalHazard::giveToUser(root.path()));
        // The other owner's card, which the save replaces or clears.
        const bool clears = stop.contains(u"clears");
        const QString theirName = QStringLiteral("Bateau-1.png");
        const QByteArray theirs = QFile::encodeName(cartes + u'/' + theirName);
        const uid_t other = testsupport::otherUserOf(normalUser);
        QCOMPARE(::lchown(theirs.constData(), other, other), 0);
        QCOMPARE(::chmod(theirs.constData(), 0644), 0);
        const QList<QByteArray> saved = testsupport::exactTreeOf(cartes);
        const QString stepKind = stop.startsWith(u"killed between") ? QStringLiteral("rename")
                               : stop.startsWith(u"failing")        ? QStringLiteral("sync")
                                                                    : QStringLiteral("remove");
        const QStringList changes = clears ? QStringList { "0 Bateau-2.png=image C", "1 -Bateau-1.png" }
                                           : QStringList { "0 Bateau-1.png=image B", "1 Bateau-2.png=image A" };
        // The step stopped at: the second rename, or the first step of its
        // kind once every rename is made.
        const qsizetype renames = stepKind == u"rename" ? 2 : clears ? 1 : 2;

        CountedOps counted;
        std::vector<FileSwap::Status> status;
        const auto save = [&] {
            testsupport::KilledWrite kill(cartes, root.filePath(QStringLiteral("killed")));
            bool stopped = false;
            counted.before = [&](int step, const QString& kind) {
                if (stopped || kind != stepKind || counted.kinds.count(QStringLiteral("rename")) != renames)
                    return;
                stopped = true;
                if (stop.startsWith(u"failing"))
                    counted.failAt = step;
                else
                    kill.kill();
            };
            {
                FileSwap swap(kCardFiles, counted.ops());
                stageChanges(swap, cartes, changes);
                counted.on = true;
                status = swap.commit();
            }
            counted.before = {};
            if (kill.killed())
                QVERIFY(kill.putBack());
        };
        runAs(normalUser, save);
        if (stop.startsWith(u"failing")) {
            QVERIFY(oneFailure(status));
            QCOMPARE(testsupport::exactTreeOf(cartes), saved);
            struct stat info {};
            QCOMPARE(::lstat(theirs.constData(), &info), 0);
            QCOMPARE(info.st_uid, other);
            return;
        }
        // The old card, kept: the other user's, under its move's or removal's kept name.
        QString kept;
        for (const QString& line : QString::fromUtf8(counted.writtenContent).split(u'\n')) {
            if ((line.startsWith(u"move\t") && line.section(u'\t', 2, 2) == theirName)
                || (line.startsWith(u"remove\t") && line.section(u'\t', 1, 1) == theirName))
                kept = line.section(u'\t', line.startsWith(u"move") ? 3 : 2, line.startsWith(u"move") ? 3 : 2);
        }
        QVERIFY(!kept.isEmpty());
        const QByteArray keptPath = QFile::encodeName(cartes + u'/' + kept);
        struct stat info {};
        QCOMPARE(::lstat(keptPath.constData(), &info), 0);
        QCOMPARE(info.st_uid, other);
        const QString recordFile = cartes + u'/' + QFileInfo(counted.writtenPath).fileName();
        if (record.startsWith(u"of the earlier")) {
            // As an earlier version wrote it: no kept file's identity, in the same file.
            QString text = QString::fromUtf8(counted.writtenContent).replace(QStringLiteral("bdx-commit 4"),
                                                                              QStringLiteral("bdx-commit 2"));
            QStringList lines = text.split(u'\n');
            for (QString& line : lines) {
                if (line.startsWith(u"move\t") || line.startsWith(u"remove\t"))
                    line = line.section(u'\t', 0, line.startsWith(u"move") ? 3 : 2);
            }
            QFile file(recordFile);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write(lines.join(u'\n').toUtf8()) > 0);
        } else if (record.contains(u"a copy")) {
            const QByteArray copy = QFile::encodeName(cartes + QStringLiteral("/copie"));
            QVERIFY(testsupport::asUser(other, [&] {
                const int fd = ::open(copy.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                const bool written = fd >= 0 && ::write(fd, "image A", 7) == 7;
                return ::close(fd) == 0 && written && ::rename(copy.constData(), keptPath.constData()) == 0;
            }));
        }
        const QList<QByteArray> before = testsupport::exactTreeOf(cartes);

        runAs(normalUser, [&] { common::cleanLeftovers(cartes, kCardFiles); });
        if (after == QStringList { "left" }) {
            QCOMPARE(testsupport::exactTreeOf(cartes), before);
            return;
        }
        QCOMPARE(stateOf(cartes), after.replaceInStrings(QRegularExpression(QStringLiteral("^kept=")), kept + u'='));
        // A card put back is still its owner's.
        if (after.contains(QStringLiteral("Bateau-1.png=image A"))) {
            QCOMPARE(::lstat(theirs.constData(), &info), 0);
            QCOMPARE(info.st_uid, other);
        }
    }

    // A file of the user's own that another user moves in under a kept name
    // that the cleaning freed (from a folder of the user's that anyone may
    // write, not sticky, into a card game whose folders anyone may write
    // into, 1777) is not the kept file, though it is the user's regular
    // file: a save of the pair swapped, killed between its renames, its
    // cleaning killed once it put "image A" back, then the user's notes at
    // that kept name. The next cleaning leaves the record with every file
    // it lists, the notes included, and the pair holds its old pictures. As
    // root and as a normal user.
    void recovery_takesForAKeptFileOnlyTheFileItKept_data()
    {
        QTest::addColumn<bool>("normalUser");
        QTest::newRow("the test's user") << false;
        QTest::newRow("a normal user") << true;
    }
    void recovery_takesForAKeptFileOnlyTheFileItKept()
    {
        QFETCH(bool, normalUser);
        using testsupport::RemovalHazard;
        if (::geteuid() != 0)
            QSKIP("only root makes another user's move");
        QTemporaryDir root;
        QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        const QString cartes = root.filePath(QStringLiteral("Piege/Cartes"));
        const QString partage = root.filePath(QStringLiteral("Partage"));
        writeState(cartes, { "Bateau-1.png=image A", "Bateau-2.png=image B" });
        writeState(partage, { "notes.txt=mes notes" });
        for (const QString& shared : { root.filePath(QStringLiteral("Piege")), cartes })
            QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        QCOMPARE(::chmod(QFile::encodeName(partage).constData(), 0777), 0);
        if (normalUser)
            QVERIFY(RemovalHazard::giveToUser(root.path()));
        CountedOps counted;
        KilledRecovery recovery;
        runAs(normalUser, [&] {
            testsupport::KilledWrite kill(cartes, root.filePath(QStringLiteral("killed")));
            counted.before = [&](int, const QString& kind) {
                if (kind == u"rename" && counted.kinds.count(kind) == 2)
                    kill.kill();
            };
            {
                FileSwap swap(kCardFiles, counted.ops());
                stageChanges(swap, cartes, { "0 Bateau-1.png=image B", "1 Bateau-2.png=image A" });
                counted.on = true;
                swap.commit();
            }
            counted.before = {};
            QVERIFY(kill.putBack());
            const QString kept = QString::fromUtf8(counted.writtenContent).section(u'\n', 2, 2).section(u'\t', 3, 3);
            recovery.afterRenameOf = common::fsPath(kept);
            recoverIn(cartes, recovery.ops());
        });
        QVERIFY(recovery.killed);
        const QString kept = cartes + u'/' + common::nameText(recovery.afterRenameOf);
        QCOMPARE(testsupport::fileBytes(cartes + QStringLiteral("/Bateau-1.png")), QByteArray("image A"));
        QVERIFY(testsupport::moveAsAnotherUser(testsupport::otherUserOf(normalUser),
                                               { { partage + QStringLiteral("/notes.txt"), kept } },
                                               cartes + QStringLiteral("/Bateau-2.png")));
        const QList<QByteArray> before = testsupport::exactTreeOf(cartes);

        runAs(normalUser, [&] { common::cleanLeftovers(cartes, kCardFiles); });
        QCOMPARE(testsupport::exactTreeOf(cartes), before);
        QCOMPARE(testsupport::fileBytes(kept), QByteArray("mes notes"));
        QCOMPARE(testsupport::fileBytes(cartes + QStringLiteral("/Bateau-2.png")), QByteArray("image B"));
    }

    // A cleaning killed at any step of its undo or finish of a commit killed
    // at any step, with a folder at each staged name the commit's renames
    // freed (the user's own here; another user's is alike), then the next
    // cleaning: the folder holds every old file or every new one, and
    // nothing else but those folders, left as they are. To the cleaning, a
    // staged name that holds no file of the user's is one its rename freed,
    // whatever holds it.
    void recovery_killedAtAnyStepLeavesAllOldOrAllNew_data() { addCommitRows(); }
    void recovery_killedAtAnyStepLeavesAllOldOrAllNew()
    {
        QFETCH(QStringList, oldFiles);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, newFiles);
        QFETCH(int, keeping);
        // The steps of a commit that goes through.
        QStringList kinds;
        {
            QTemporaryDir dir;
            writeState(dir.path(), oldFiles);
            CountedOps counted;
            FileSwap swap(kCardFiles, counted.ops());
            stageChanges(swap, dir.path(), changes);
            counted.on = true;
            QVERIFY(allDone(swap.commit()));
            kinds = counted.kinds;
        }
        for (int killAt = 1; killAt <= kinds.size(); ++killAt) {
            bool recoveryKilled = true;
            for (int stopAt = 1; recoveryKilled; ++stopAt) {
                const QString where
                    = QStringLiteral("killed before step %1, its cleaning before step %2").arg(killAt).arg(stopAt);
                QTemporaryDir dir;
                const QString folder = dir.filePath(QStringLiteral("Cartes"));
                const QByteArray record = killedCommit(folder, oldFiles, changes, Keeping(keeping), 0, killAt);
                QVERIFY2(!record.isEmpty(), qPrintable(where));
                QStringList made;
                for (const QString& line : QString::fromUtf8(record).split(u'\n')) {
                    const QString staged = line.section(u'\t', 1, 1);
                    if (line.startsWith(QStringLiteral("move\t")) && !entryExistsIn(folder, staged)) {
                        QVERIFY(QDir(folder).mkpath(staged + QStringLiteral("/sub")));
                        made << staged;
                    }
                }
                KilledRecovery recovery;
                recovery.stopAt = stopAt;
                recoverIn(folder, recovery.ops());
                recoveryKilled = recovery.killed;

                common::cleanLeftovers(folder, kCardFiles);
                QStringList after = stateOf(folder);
                for (const QString& name : std::as_const(made)) {
                    QVERIFY2(after.removeAll(name + QStringLiteral("=<missing>")) == 1,
                             qPrintable(where + u' ' + name));
                    QVERIFY2(QFileInfo(QDir(folder).filePath(name + QStringLiteral("/sub"))).isDir(),
                             qPrintable(where + u' ' + name));
                }
                QVERIFY2(after == oldFiles || after == newFiles, qPrintable(where + u' ' + after.join(u' ')));
            }
        }
    }

    // A commit killed as it replaces a pair (swapped, or its first card
    // turned from a picture into a text), then the user's own change of the
    // pair, made with plain renames and removals before the next cleaning:
    // the pair renamed, removed, or its first card given another kind. The
    // cleaning finds a card's name no longer holding what the commit left
    // there, and neither undoes nor finishes the commit: an undo would put
    // an old card back beside the user's. The card game is left as the user
    // made it, and the record with every file it names. A pair renamed and
    // renamed back holds what the commit left: the commit is then undone or
    // finished.
    void recovery_leavesAPairTheUserChangedSince_data()
    {
        QTest::addColumn<QStringList>("oldFiles");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("newFiles");
        QTest::addColumn<QString>("killKind"); // killed before the nth step of that kind
        QTest::addColumn<int>("killNth");
        QTest::addColumn<QString>("action");
        const QStringList pair { "Lion-1.png=one", "Lion-2.png=two" };
        const QStringList swap { "0 Lion-1.png=two", "1 Lion-2.png=one" };
        const QStringList swapped { "Lion-1.png=two", "Lion-2.png=one" };
        const QStringList text { "Lion-1.png=one", "Lion-2.txt=two" };
        const QStringList kind { "0 Lion-1.txt=un", "0 -Lion-1.png" };
        const QStringList changed { "Lion-1.txt=un", "Lion-2.txt=two" };
        const struct
        {
            const char* name;
            QStringList oldFiles;
            QStringList changes;
            QStringList newFiles;
            const char* killKind;
            int killNth;
        } commits[] = {
            { "a swap killed between its renames", pair, swap, swapped, "rename", 2 },
            { "a swap killed after its renames", pair, swap, swapped, "remove", 1 },
            { "a change of kind killed before its rename", text, kind, changed, "rename", 1 },
            { "a change of kind killed before its removal", text, kind, changed, "remove", 1 },
        };
        for (const auto& commit : commits) {
            for (const char* action : { "renamed", "removed", "its first card's kind changed", "renamed and back" })
                QTest::addRow("%s, the pair %s", commit.name, action) << commit.oldFiles << commit.changes
                                                                       << commit.newFiles << commit.killKind
                                                                       << commit.killNth << action;
        }
    }
    void recovery_leavesAPairTheUserChangedSince()
    {
        QFETCH(QStringList, oldFiles);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, newFiles);
        QFETCH(QString, killKind);
        QFETCH(int, killNth);
        QFETCH(QString, action);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Cartes"));
        testsupport::KilledWrite kill(folder, dir.filePath(QStringLiteral("killed")));
        writeState(folder, oldFiles + QStringList { "Ours-1.png=ours" });
        CountedOps counted;
        counted.before = [&](int, const QString& kind) {
            if (kind == killKind && counted.kinds.count(kind) == killNth)
                QVERIFY(kill.kill());
        };
        {
            FileSwap swap(kCardFiles, counted.ops());
            stageChanges(swap, folder, changes);
            counted.on = true;
            swap.commit();
        }
        QVERIFY(kill.putBack());
        const QStringList left = stateOf(folder);
        // The user's change, of the pair's visible files as the kill left them.
        QDir cards(folder);
        for (const QString& name : cards.entryList({ "Lion-*" }, QDir::Files, QDir::Name)) {
            const QString renamed = QString(name).replace(QStringLiteral("Lion"), QStringLiteral("Tigre"));
            if (action == u"renamed") {
                QVERIFY(cards.rename(name, renamed));
            } else if (action == u"removed" || (action.contains(u"kind") && name.startsWith(u"Lion-1."))) {
                QVERIFY(cards.remove(name));
            } else if (action == u"renamed and back") {
                QVERIFY(cards.rename(name, renamed) && cards.rename(renamed, name));
            }
        }
        if (action.contains(u"kind"))
            QVERIFY(testsupport::writeFile(cards.filePath(QStringLiteral("Lion-1.jpg")), "photo"));
        const QStringList changed = stateOf(folder);

        common::cleanLeftovers(folder, kCardFiles);
        const QStringList after = stateOf(folder);
        if (action == u"renamed and back") {
            QCOMPARE(changed, left);
            QStringList pair = after;
            QVERIFY(pair.removeAll(QStringLiteral("Ours-1.png=ours")) == 1);
            QVERIFY2(pair == oldFiles || pair == newFiles, qPrintable(after.join(u' ')));
        } else {
            // The record and the files it names, hidden, beside the user's pair.
            QVERIFY(changed.filter(QRegularExpression(QStringLiteral("^\\.bdx-commit-"))).size() == 1);
            QCOMPARE(after, changed);
        }
    }

    // A record of ours goes last, and only while its name still names the
    // file read as the record: when another entry took that name meanwhile
    // (between the record's read and its removal, here at the commit's last
    // sync), that entry is left whole, the record with it.
    void recovery_removesOnlyTheRecordItRead()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Cartes"));
        writeState(folder, {"Lion-1.png=one", "Lion-2.png=two", "notes.txt=mes notes"});
        const QString record = QDir(folder).filePath(QStringLiteral(".bdx-commit-x1.tmp"));
        QVERIFY(testsupport::writeFile(
            record, testsupport::commitRecordFor(folder, "remove\tLion-2.png\t.bdx-save-k1.tmp\n")));
        common::RecoveryOps ops;
        bool renamed = false;
        ops.syncFolder = [&](int) {
            if (!renamed)
                renamed = QFile::rename(record, dir.filePath(QStringLiteral("record")))
                    && QFile::rename(QDir(folder).filePath(QStringLiteral("notes.txt")), record);
            return true;
        };

        const common::NeededLeftovers needed = recoverIn(folder, ops);
        QVERIFY(renamed);
        QVERIFY(needed.contains(QStringLiteral(".bdx-commit-x1.tmp")));
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("Lion-2.png"))));
        QCOMPARE(testsupport::fileBytes(record), QByteArray("mes notes"));
    }

    // A folder at a name a record lists (a target, a file to remove, a kept
    // name), which another user may make there once the commit freed that
    // name, or the user, is never acted on. The commit (its staged file of
    // ours is there) is undone with the user's own files, and the record and
    // the staged file go; where the undo would need the folder for a kept
    // file, the record stays with every file it lists. The folder and what
    // it holds are left as they are.
    void recovery_neverActsOnAFolderItNames_data()
    {
        QTest::addColumn<QByteArray>("steps"); // of the record
        QTest::addColumn<QString>("folderName"); // a folder holding "f.txt"
        QTest::addColumn<bool>("stays"); // the record and the staged file
        QTest::newRow("a move onto a folder")
            << QByteArray("move\t.bdx-save-s1.tmp\tLion-1.png\t\nmove\t.bdx-save-s2.tmp\tMesDocs\t\n") << "MesDocs"
            << false;
        QTest::newRow("a removal of a folder")
            << QByteArray("move\t.bdx-save-s1.tmp\tLion-1.png\t\nremove\tMesDocs\t.bdx-save-k2.tmp\n") << "MesDocs"
            << false;
        QTest::newRow("a kept name on a folder")
            << QByteArray("move\t.bdx-save-s1.tmp\tLion-3.png\t.bdx-save-k1.tmp\n") << ".bdx-save-k1.tmp" << true;
    }
    void recovery_neverActsOnAFolderItNames()
    {
        QFETCH(QByteArray, steps);
        QFETCH(QString, folderName);
        QFETCH(bool, stays);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Cartes"));
        writeState(folder, {"Lion-1.png=one", "Lion-2.png=two", ".bdx-save-s1.tmp=new", folderName + "/f.txt=mine"});
        QVERIFY(testsupport::writeFile(QDir(folder).filePath(QStringLiteral(".bdx-commit-x1.tmp")),
                                       testsupport::commitRecordFor(folder, steps)));
        QStringList expected = testsupport::treeOf(folder);
        if (!stays) {
            expected.removeAll(QStringLiteral(".bdx-save-s1.tmp"));
            expected.removeAll(QStringLiteral(".bdx-commit-x1.tmp"));
        }

        common::cleanLeftovers(folder, kCardFiles);
        QCOMPARE(testsupport::treeOf(folder), expected);
        QCOMPARE(testsupport::fileBytes(QDir(folder).filePath(folderName + "/f.txt")), QByteArray("mine"));
        QCOMPARE(testsupport::fileBytes(QDir(folder).filePath(QStringLiteral("Lion-1.png"))), QByteArray("one"));
    }

    // A record that the cleaning cannot read as ours may name any staged
    // file beside it: another owner's (0600: the user cannot read it; root
    // does not take another's), a file of the user's that others may write,
    // one that does not read as a record, and any record in a folder where
    // our writes make none (a file saved through a link into "Cartes"
    // cleans "Cartes" as a preferences folder). While it is there, no staged
    // file goes, the user's own old card kept under a staged name (the only
    // name of "image A") and a staged file of the user's own killed write
    // alike; once it is gone, both go. As root and as a normal user, in
    // "Cartes" and in the card game's own folder (where a save of the
    // notice, background or back writes one).
    void cleaning_keepsEveryStagedFileBesideARecordItCannotRead_data()
    {
        QTest::addColumn<bool>("normalUser");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("inCartes");
        for (const bool inCartes : { true, false }) {
            for (const bool normalUser : { false, true }) {
                for (const char* record : { "of another owner", "that others may write", "that does not read as one",
                                            "beside a file saved through a link", "none" })
                    QTest::addRow("%s, %s, a record %s", inCartes ? "Cartes" : "the card game's folder",
                                  normalUser ? "a normal user" : "the test's user", record)
                        << normalUser << record << inCartes;
            }
        }
    }
    void cleaning_keepsEveryStagedFileBesideARecordItCannotRead()
    {
        QFETCH(bool, normalUser);
        QFETCH(QString, record);
        QFETCH(bool, inCartes);
        using testsupport::RemovalHazard;
        if ((normalUser || record == u"of another owner") && ::geteuid() != 0)
            QSKIP("only root gives a record to another owner and takes a normal user's ids");
        QTemporaryDir root;
        QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        // Both folders of a card game where saves write records, each
        // cleaned as its own kind.
        const QString folder = root.filePath(inCartes ? QStringLiteral("Piege/Cartes") : QStringLiteral("Piege"));
        const common::CleanScope scope = inCartes ? kCardFiles : common::CleanScope::CardGame;
        const QString recordName = QStringLiteral(".bdx-commit-r1.tmp");
        writeState(folder, { "Bateau-1.png=image B", "Bateau-2.png=image B", ".bdx-save-k1.tmp=image A",
                             ".bdx-save-s9.tmp=left" });
        if (record != u"none") {
            const QByteArray steps = "move\t.bdx-save-s2.tmp\tBateau-2.png\t.bdx-save-k2.tmp\n"
                                     "move\t.bdx-save-s1.tmp\tBateau-1.png\t.bdx-save-k1.tmp\n";
            QVERIFY(testsupport::writeFile(folder + u'/' + recordName,
                                           record == u"that does not read as one" ? QByteArray("bdx-commit 9\n")
                                                                                 : testsupport::commitRecordFor(folder, steps)));
            QCOMPARE(::chmod(QFile::encodeName(folder + u'/' + recordName).constData(),
                             record == u"that others may write" ? 0666 : 0600), 0);
        }
        const QString prefs = QFileInfo(folder).path() + QStringLiteral("/prefs.txt");
        QVERIFY(testsupport::writeFile(folder + QStringLiteral("/prefs.txt"), "old"));
        QVERIFY(QFile::link(folder + QStringLiteral("/prefs.txt"), prefs));
        if (normalUser)
            QVERIFY(RemovalHazard::giveToUser(root.path()));
        // The other owner: root for a normal user, else nobody.
        const uid_t other = normalUser ? 0 : testsupport::kNobody;
        if (record == u"of another owner")
            QCOMPARE(::lchown(QFile::encodeName(folder + u'/' + recordName).constData(), other, other), 0);
        const QStringList hidden = testsupport::hiddenNamesIn(folder);
        const auto clean = [&] {
            if (record == u"beside a file saved through a link")
                QVERIFY(common::saveFileAtomically(prefs, "new"));
            else
                common::cleanLeftovers(folder, scope);
        };

        runAs(normalUser, clean);
        if (record == u"none") {
            QCOMPARE(testsupport::hiddenNamesIn(folder), QStringList());
            return;
        }
        QCOMPARE(testsupport::hiddenNamesIn(folder), hidden);
        QCOMPARE(testsupport::fileBytes(folder + QStringLiteral("/.bdx-save-k1.tmp")), QByteArray("image A"));
        QVERIFY(QFile::remove(folder + u'/' + recordName));
        runAs(normalUser, clean);
        QCOMPARE(testsupport::hiddenNamesIn(folder), QStringList());
    }

    // The staged name is short and fixed: a card named to the file system's
    // limit is saved.
    void stage_aCardOfTheLongestNameIsSaved()
    {
        QTemporaryDir dir;
        const QString name = QString(249, u'L') + QStringLiteral("-1.png");
        QCOMPARE(QFile::encodeName(name).size(), 255);
        const QString card = dir.filePath(name);
        FileSwap swap(kCardFiles);
        const int a = swap.add();
        QVERIFY(swap.stageContent(a, card, "new"));
        QVERIFY(common::isStagingName(QFileInfo(swap.stagedPath(a)).fileName()));
        QCOMPARE(swap.commit().at(0), FileSwap::Status::Done);
        QCOMPARE(allNames(dir.path()), QStringList { name });
        QCOMPARE(testsupport::fileBytes(card), QByteArray("new"));
    }

    // The next save in a folder removes what a killed save left there, but
    // never the staged file of a save still running.
    void stage_cleansLeftoversButNotARunningSave()
    {
        TwoCards f;
        QVERIFY(testsupport::writeFile(f.dir.filePath(QStringLiteral(".bdx-save-k1.tmp")), "killed"));
        FileSwap running(kCardFiles);
        const int a = running.add();
        QVERIFY(running.stageContent(a, f.a, f.newA));
        QVERIFY(!QFileInfo::exists(f.dir.filePath(QStringLiteral(".bdx-save-k1.tmp"))));

        FileSwap next(kCardFiles);
        const int b = next.add();
        QVERIFY(next.stageContent(b, f.b, f.newB));
        QVERIFY(QFileInfo::exists(running.stagedPath(a)));
        QVERIFY(common::saveFileAtomically(f.dir.filePath(QStringLiteral("prefs.txt")), "prefs"));
        QVERIFY(QFileInfo::exists(running.stagedPath(a)));
        QCOMPARE(next.commit().at(0), FileSwap::Status::Done);
        QCOMPARE(running.commit().at(0), FileSwap::Status::Done);
        QCOMPARE(testsupport::fileBytes(f.a), f.newA);
        QCOMPARE(testsupport::fileBytes(f.b), f.newB);
        QCOMPARE(allNames(f.dir.path()), (QStringList { "Lion-1.jpg", "Lion-1.png", "Lion-2.txt", "prefs.txt" }));
    }

    // A whole-file write leaves no temporary of its own and removes the staged
    // files a killed write left, never a work folder (this folder may be one
    // that every program shares); a failed one leaves the old file.
    void saveAtomically_cleansLeftoversAndLeavesNone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("BdxCreator Prefs.txt"));
        QVERIFY(testsupport::writeFile(path, "old"));
        QVERIFY(testsupport::writeFile(dir.filePath(QStringLiteral(".bdx-save-0z.tmp")), "killed"));
        QVERIFY(testsupport::writeFile(dir.filePath(QStringLiteral(".bdx-swap-1/copy/x")), "killed"));
        QVERIFY(common::saveFileAtomically(path, "new"));
        QCOMPARE(testsupport::fileBytes(path), QByteArray("new"));
        QCOMPARE(allNames(dir.path()), (QStringList { ".bdx-swap-1", "BdxCreator Prefs.txt" }));
        QVERIFY(!common::saveFileAtomically(dir.filePath(QStringLiteral("absent/x.txt")), "new"));
        QCOMPARE(allNames(dir.path()), (QStringList { ".bdx-swap-1", "BdxCreator Prefs.txt" }));
    }

    void linkAtTheTarget_isReplacedAndItsTargetUntouched()
    {
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("outside.png"));
        testsupport::writeFile(outside, "outside");
        QDir().mkpath(dir.filePath(QStringLiteral("Cartes")));
        const QString card = dir.filePath(QStringLiteral("Cartes/Lion-1.png"));
        QVERIFY(QFile::link(outside, card));

        FileSwap swap(kCardFiles);
        const int a = swap.add();
        QVERIFY(swap.stageContent(a, card, "new"));
        QCOMPARE(swap.commit().at(0), FileSwap::Status::Done);
        QVERIFY(!QFileInfo(card).isSymLink());
        QCOMPARE(testsupport::fileBytes(card), QByteArray("new"));
        QCOMPARE(testsupport::fileBytes(outside), QByteArray("outside"));
    }

    // A link to remove goes itself, never its target; a folder to remove
    // fails the whole commit.
    void removals_deleteALinkNeverItsTargetNorAFolder_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("link") << false;
        QTest::newRow("link and folder") << true;
    }
    void removals_deleteALinkNeverItsTargetNorAFolder()
    {
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("outside.wav"));
        testsupport::writeFile(outside, "outside");
        const QString link = dir.filePath(QStringLiteral("Lion-1.wav"));
        QVERIFY(QFile::link(outside, link));
        const QString sub = dir.filePath(QStringLiteral("Lion-1.gif"));
        if (folder)
            QVERIFY(QDir().mkpath(sub));

        FileSwap swap(kCardFiles);
        const int a = swap.add();
        QVERIFY(swap.stageContent(a, dir.filePath(QStringLiteral("Lion-1.png")), "new"));
        swap.removeAfter(a, link);
        swap.removeAfter(a, sub);
        QCOMPARE(swap.commit().at(0), folder ? FileSwap::Status::RemovalFailed : FileSwap::Status::Done);
        QCOMPARE(QFileInfo(link).isSymLink(), folder);
        QCOMPARE(testsupport::fileBytes(outside), QByteArray("outside"));
        QCOMPARE(QFileInfo(sub).isDir(), folder);
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("Lion-1.png"))), !folder);
        QCOMPARE(allNames(dir.path()).filter(QStringLiteral(".bdx")), QStringList());
    }

    // On a folder that ignores letter case, the old name of a card renamed
    // "x-1.TXT" -> "x-1.txt" leads to the file just written; it must stay.
    // A hard link made by the rename stands for such a folder here.
    void removals_skipTheNameOfTheFileJustWritten()
    {
        QTemporaryDir dir;
        const QString card = dir.filePath(QStringLiteral("x-1.txt"));
        const QString oldName = dir.filePath(QStringLiteral("X-1.TXT"));
        testsupport::writeFile(oldName, "old");
        common::SwapOps ops = common::defaultSwapOps();
        ops.renameOver = [&](const QString& from, const QString& to) {
            if (!common::defaultSwapOps().renameOver(from, to))
                return false;
            QFile::remove(oldName);
            return ::link(QFile::encodeName(to).constData(), QFile::encodeName(oldName).constData()) == 0;
        };
        // Removing either name removes the one entry they both are.
        ops.removeFile = [&](const QString& path) {
            const bool removed = common::defaultSwapOps().removeFile(path);
            if (path == oldName)
                QFile::remove(card);
            return removed;
        };
        FileSwap swap(kCardFiles, ops);
        const int a = swap.add();
        QVERIFY(swap.stageContent(a, card, "new"));
        swap.removeAfter(a, oldName);
        QCOMPARE(swap.commit().at(0), FileSwap::Status::Done);
        QCOMPARE(testsupport::fileBytes(card), QByteArray("new"));
    }

    // One entry's removal never takes the name another entry's rename has
    // just written (a cleared card's old name is the other card's new one);
    // a failed rename fails the removals too.
    void commit_neverRemovesANameARenameWrote_data()
    {
        QTest::addColumn<bool>("renameFails");
        QTest::newRow("rename done") << false;
        QTest::newRow("rename failed") << true;
    }
    void commit_neverRemovesANameARenameWrote()
    {
        QFETCH(bool, renameFails);
        TwoCards f;
        common::SwapOps ops;
        ops.renameOver = [&](const QString& from, const QString& to) {
            return !(renameFails && to == f.b) && common::defaultSwapOps().renameOver(from, to);
        };
        FileSwap swap(kCardFiles, ops);
        const int cleared = swap.add();
        swap.removeAfter(cleared, f.b);
        swap.removeAfter(cleared, f.other);
        const int written = swap.add();
        QVERIFY(swap.stageContent(written, f.b, f.newB));

        const auto status = swap.commit();

        QCOMPARE(status.at(size_t(cleared)), renameFails ? FileSwap::Status::Undone : FileSwap::Status::Done);
        QCOMPARE(status.at(size_t(written)), renameFails ? FileSwap::Status::RenameFailed : FileSwap::Status::Done);
        QCOMPARE(stateOf(f.dir.path()),
                 renameFails ? (QStringList{"Lion-1.jpg=old other", "Lion-1.png=old a", "Lion-2.txt=old b"})
                             : (QStringList{"Lion-1.png=old a", "Lion-2.txt=" + QString(f.newB)}));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TstFileSwap test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}
#include "tst_fileswap.moc"
