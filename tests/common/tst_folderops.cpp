// Folder operations shared by both programs: the copy of a folder's content,
// overlap, hidden names, renaming without replacing and the copy-then-swap.

#include "CardGameFormat.h"
#include "Cleaning.h"
#include "FolderOps.h"
#include "SaveFile.h"

#include "FolderFixtures.h"
#include "RemovalHazards.h"
#include "Fncts/Flags.h"
#include "Fncts/Remove.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace common;
using testsupport::makeTree;
using testsupport::treeOf;

namespace {

// Fails the n-th file copied (counted from 1); 0 never fails.
CopyFile failingAt(int n, int* count)
{
    return [n, count](int from, int to, const std::filesystem::path& name, const FinishCopy& finish) {
        ++*count;
        return *count != n && plainCopyFile(from, to, name, finish);
    };
}

// The system's listing, except for the folder unreadable (a path relative to
// root), which fails as a folder that cannot be read does.
ListFolder failingListing(const QString& unreadable)
{
    return [unreadable](int folder, const std::filesystem::path& path) -> std::optional<std::vector<std::filesystem::path>> {
        if (QDir::cleanPath(nameText(path)) == QDir::cleanPath(unreadable))
            return std::nullopt;
        return listEntriesOf(folder);
    };
}

// The folder as it was, in the tables of the cleaning.
const QStringList kUnchanged { QStringLiteral("<unchanged>") };

// The real sync of a file or folder, as the copy and the build make it.
bool syncEntryForTest(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The games folders of swap_givesModesOfTheUser: a plain one, one that gives
// its new folders set-group-ID, and one that gives them a group the user is
// not in.
constexpr int kPlainTarget = 0;
constexpr int kSharedTarget = 1;
constexpr int kOutsideGroup = 2;

// The normal user ("nobody", its uid and gid) as whom the rows that need one
// run when the tests run as root, where no permission refuses.
constexpr uid_t kNormalUser = testsupport::kNobody;

// Gives the tree folder (links themselves) to the normal user when the tests
// run as root; false on failure.
bool giveToNormalUser(const QString& folder)
{
    if (::geteuid() != 0)
        return true;
    const auto give = [](const std::filesystem::path& path) { return ::lchown(path.c_str(), kNormalUser, kNormalUser) == 0; };
    std::error_code error;
    if (!give(fsPath(folder)))
        return false;
    for (std::filesystem::recursive_directory_iterator it(fsPath(folder), error), end; !error && it != end;
         it.increment(error)) {
        if (!give(it->path()))
            return false;
    }
    return !error;
}

// The same as the normal user.
bool asNormalUser(const std::function<bool()>& work)
{
    return testsupport::asUser(kNormalUser, work);
}

// Another user's move of the folder from, holding the user's "precious.wav",
// to to (testsupport::MoveEntry): as root, made by the user other for real,
// who first finds that they may not remove precious.wav; as a normal user,
// made by the user, which leaves the same.
testsupport::MoveEntry moveAsAnotherUser(uid_t other)
{
    return [other](const QByteArray& from, const QByteArray& to) {
        const QString folder = QFile::decodeName(from);
        return testsupport::moveAsAnotherUser(other, { { folder, QFile::decodeName(to) } }, folder + "/precious.wav");
    };
}

// The mode bits of an entry itself (a link not followed), -1 when it is none.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool setMode(const QString& path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Writes bytes at offset into the existing file path; false on failure.
bool writeAt(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(offset) && file.write(bytes) == bytes.size();
}

} // namespace

class TestFolderOps : public QObject
{
    Q_OBJECT

private slots:
    void copy_keepsHiddenEntriesAndLinksAsLinks()
    {
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Cartes/a-1.txt", "src/.cache", "src/vide/", "dst/" }));
        QVERIFY(QFile::link("Cartes/a-1.txt", root.filePath("src/lien")));
        QVERIFY(QFile::link("nulle-part", root.filePath("src/perdu")));
        QVERIFY(QFile::link(root.filePath("src/Cartes"), root.filePath("src/dossier-lien")));

        QVERIFY(copyFolderContent(root.filePath("src"), root.filePath("dst"), plainCopyFile));
        QCOMPARE(treeOf(root.filePath("dst")), treeOf(root.filePath("src")));
        // Links keep their own text, relative or dangling, and are not followed.
        QCOMPARE(std::filesystem::read_symlink(root.filePath("dst/lien").toStdString()).string(),
                 std::string("Cartes/a-1.txt"));
        QCOMPARE(std::filesystem::read_symlink(root.filePath("dst/perdu").toStdString()).string(),
                 std::string("nulle-part"));
        QVERIFY(QFileInfo(root.filePath("dst/dossier-lien")).isSymLink());
        QCOMPARE(readAll(root.filePath("dst/Cartes/a-1.txt")), QStringLiteral("src/Cartes/a-1.txt"));
    }

    void copy_failsOnFifoAndOnAFailedFile()
    {
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/a.txt", "src/b.txt", "dst/", "dst2/" }));
        int count = 0;
        QVERIFY(!copyFolderContent(root.filePath("src"), root.filePath("dst"), failingAt(2, &count)));
        QCOMPARE(count, 2);

        QVERIFY(::mkfifo(QFile::encodeName(root.filePath("src/tube")).constData(), 0600) == 0);
        QVERIFY(!copyFolderContent(root.filePath("src"), root.filePath("dst2"), plainCopyFile));
    }

    // A folder that cannot be listed fails the copy, and a copy-then-swap
    // over an old game then leaves the old game whole.
    void copy_failsOnAFolderThatCannotBeListed_data()
    {
        QTest::addColumn<QString>("unreadable");
        QTest::newRow("the source") << "src";
        QTest::newRow("a sub-folder") << "src/Cartes";
        QTest::newRow("a deeper sub-folder") << "src/Cartes/vide";
    }
    void copy_failsOnAFolderThatCannotBeListed()
    {
        QFETCH(QString, unreadable);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Cartes/a-1.txt", "src/Cartes/vide/", "dst/", "games/Zoo/Cartes/ancien-1.txt" }));
        const ListFolder listing = failingListing(root.filePath(unreadable));
        QVERIFY(!copyFolderContent(root.filePath("src"), root.filePath("dst"), plainCopyFile, listing));

        const QStringList before = treeOf(root.filePath("games"));
        QCOMPARE(copyThenSwap(root.filePath("src"), root.filePath("games"), "Zoo", plainCopyFile, true, listing),
                 SwapResult::CopyFailed);
        QCOMPARE(treeOf(root.filePath("games")), before);
    }

    // A card game holding names that are not UTF-8 (a file and a folder in
    // Latin-1) is copied, or replaced, byte for byte, and its old entry
    // removed whole: nothing is left. An old entry that cannot be wholly
    // removed is never reported done: what is left of it goes back under
    // its name, and the copy, whose own Latin-1 file cannot go either, waits
    // for the next cleaning.
    void swap_keepsNamesThatAreNotUtf8_data()
    {
        QTest::addColumn<bool>("inSource");
        QTest::addColumn<bool>("inOld"); // an old game of that name, holding them or not
        QTest::addColumn<bool>("oldThere");
        QTest::addColumn<bool>("removalFails");
        QTest::addColumn<int>("result");
        QTest::newRow("copied to a new name") << true << false << false << false << int(SwapResult::Done);
        QTest::newRow("copied over an old game holding them") << true << true << true << false << int(SwapResult::Done);
        QTest::newRow("an old game holding them replaced") << false << true << true << false << int(SwapResult::Done);
        QTest::newRow("an old game that cannot be wholly removed")
            << true << true << true << true << int(SwapResult::OldKept);
    }
    void swap_keepsNamesThatAreNotUtf8()
    {
        QFETCH(bool, inSource);
        QFETCH(bool, inOld);
        QFETCH(bool, oldThere);
        QFETCH(bool, removalFails);
        QFETCH(int, result);
        QTemporaryDir root;
        const QString games = root.filePath("games");
        QVERIFY(makeTree(root.path(), { "src/Cartes/a-1.txt", "src/Cartes/a-2.txt", "games/" }));
        if (inSource)
            QVERIFY(testsupport::addLatin1Names(root.filePath("src")));
        if (oldThere)
            QVERIFY(makeTree(games, { "Zoo/Cartes/ancien-1.txt", "Zoo/note.txt" }));
        if (inOld)
            QVERIFY(testsupport::addLatin1Names(games + "/Zoo"));
        // What a removal refusing the Latin-1 file leaves of the old game:
        // the files beside it go first, and nothing after it.
        QList<QByteArray> oldLeft = testsupport::exactTreeOf(games + "/Zoo");
        oldLeft.removeIf([](const QByteArray& entry) { return entry.startsWith("note.txt"); });
        FolderSwapOps ops;
        if (removalFails)
            ops.deleteEntry = testsupport::deletionRefusing(testsupport::kLatin1Name);
        // What is synced in the copy before it takes the name, by its bytes.
        const std::string copyPrefix = fsPath(games).native() + "/.bdx-swap-1/copy/";
        QList<QByteArray> synced;
        ops.sync = testsupport::syncByPath([&](const std::filesystem::path& path) {
            if (path.native().starts_with(copyPrefix))
                synced << QByteArray::fromStdString(path.native().substr(copyPrefix.size()));
            return true;
        });

        QCOMPARE(int(copyThenSwap(root.filePath("src"), games, "Zoo", plainCopyFile, true, listFolderEntries, ops)),
                 result);
        const QList<QByteArray> copied = testsupport::exactTreeOf(root.filePath("src"));
        QCOMPARE(testsupport::exactTreeOf(games + "/Zoo"), removalFails ? oldLeft : copied);
        // Every file and folder of the copy was synced.
        QList<QByteArray> entries;
        for (const QByteArray& entry : copied) {
            const qsizetype content = entry.indexOf(": ");
            entries << (content >= 0 ? entry.left(content) : entry.chopped(1));
        }
        std::sort(synced.begin(), synced.end());
        QCOMPARE(synced, entries);
        if (removalFails) {
            QCOMPARE(testsupport::hiddenNamesIn(games), QStringList { ".bdx-swap-1" });
            QVERIFY(!entryExists(games + "/.bdx-swap-1/old"));
            cleanLeftovers(games, CleanScope::GamesFolder);
            QCOMPARE(testsupport::exactTreeOf(games + "/Zoo"), oldLeft);
        }
        QCOMPARE(QDir(games).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList { "Zoo" });
    }

    // What a killed copy left, holding names that are not UTF-8, is cleaned
    // as any other: a card game moved aside goes back under its name byte for
    // byte, and the rest is removed whole.
    void clean_removesWorkHoldingNamesThatAreNotUtf8_data()
    {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("holding"); // the folder given the Latin-1 names
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("zooBack"); // Zoo is then the moved-aside game
        QTest::newRow("killed while copying to a new name")
            << QStringList { ".bdx-swap-1/copy/Cartes/neuf-1.txt" } << ".bdx-swap-1/copy" << QByteArray("Neuf")
            << false;
        QTest::newRow("killed while copying over a game")
            << QStringList { "Zoo/Cartes/ancien-1.txt", ".bdx-swap-1/copy/Cartes/neuf-1.txt" } << ".bdx-swap-1/copy"
            << QByteArray("Zoo") << false;
        QTest::newRow("killed after the swap, the old game holding them")
            << QStringList { "Zoo/Cartes/neuf-1.txt", ".bdx-swap-1/old/Cartes/ancien-1.txt" } << ".bdx-swap-1/old"
            << QByteArray("Zoo") << false;
        QTest::newRow("killed after moving the old game aside, the copy holding them")
            << QStringList { ".bdx-swap-1/old/Cartes/ancien-1.txt", ".bdx-swap-1/copy/Cartes/neuf-1.txt" }
            << ".bdx-swap-1/copy" << QByteArray("Zoo") << true;
    }
    void clean_removesWorkHoldingNamesThatAreNotUtf8()
    {
        QFETCH(QStringList, layout);
        QFETCH(QString, holding);
        QFETCH(QByteArray, record);
        QFETCH(bool, zooBack);
        QTemporaryDir root;
        const QString games = root.filePath("games");
        QVERIFY(makeTree(games, layout));
        QVERIFY(testsupport::addLatin1Names(games + "/" + holding));
        QVERIFY(testsupport::writeFile(games + "/.bdx-swap-1/name", record));
        const QList<QByteArray> zoo = testsupport::exactTreeOf(games + (zooBack ? "/.bdx-swap-1/old" : "/Zoo"));
        const bool zooThere = zooBack || entryExists(games + "/Zoo");

        cleanLeftovers(games, CleanScope::GamesFolder);
        QCOMPARE(testsupport::hiddenNamesIn(games), QStringList {});
        // The games folder holds Zoo alone, or nothing: never the copy.
        QCOMPARE(QDir(games).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 zooThere ? QStringList { "Zoo" } : QStringList {});
        if (zooThere)
            QCOMPARE(testsupport::exactTreeOf(games + "/Zoo"), zoo);
    }

    void plainListing_namesEverythingOrReportsAFailure()
    {
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "d/a.txt", "d/.cache", "d/sous/", "fichier" }));
        QVERIFY(QFile::link("nulle-part", root.filePath("d/perdu")));
        std::optional<QStringList> names = plainListFolder(root.filePath("d"));
        QVERIFY(names);
        names->sort();
        QCOMPARE(*names, (QStringList { ".cache", "a.txt", "perdu", "sous" }));
        QVERIFY(!plainListFolder(root.filePath("absent")));
        QVERIFY(!plainListFolder(root.filePath("fichier")));
    }

    // What a killed write of ours leaves is known by its name alone, and a
    // user's own hidden entries are not taken for it.
    void leftoverNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("leftover");
        QTest::newRow("staged file") << ".bdx-save-k3x9a.tmp" << true;
        QTest::newRow("work folder") << ".bdx-swap-12" << true;
        QTest::newRow("sound copies of a card save") << ".TampSon2-aB3xYz" << true;
        QTest::newRow("user's folder like a sound copy") << ".TampSon2-old" << false;
        QTest::newRow("user's hidden file") << ".cache" << false;
        QTest::newRow("other ending") << ".bdx-save-k3x9a.txt" << false;
        QTest::newRow("capitals") << ".bdx-save-K3.tmp" << false;
        QTest::newRow("empty middle") << ".bdx-save-.tmp" << false;
        QTest::newRow("work with a letter") << ".bdx-swap-1a" << false;
        QTest::newRow("work without a number") << ".bdx-swap-" << false;
        QTest::newRow("visible") << "bdx-swap-1" << false;
    }
    void leftoverNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, leftover);
        QCOMPARE(isLeftoverName(name), leftover);
        QTemporaryDir root;
        const QString staged = QFileInfo(freeStagingPath(root.path())).fileName();
        QVERIFY(isStagingName(staged));
        QVERIFY(staged.toUtf8().size() <= 40);
    }

    // Copies never carry what a killed write of ours left, at any depth; the
    // user's own hidden entries are copied.
    void copy_leavesOutOurLeftovers()
    {
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Cartes/a-1.txt", "src/Cartes/.bdx-save-x7.tmp", "src/.bdx-save-q.tmp",
                                        "src/.bdx-swap-2/copy/Cartes/a-1.txt", "src/.TampSon1-Ab12cd/a-1.wav",
                                        "src/.cache", "src/.bdx-save-moi",
                                        "dst/" }));
        QVERIFY(copyFolderContent(root.filePath("src"), root.filePath("dst"), plainCopyFile));
        QCOMPARE(treeOf(root.filePath("dst")),
                 (QStringList { ".bdx-save-moi", ".cache", "Cartes/", "Cartes/a-1.txt" }));
    }

    // What a kill between two steps of a copy-then-swap leaves, and what the
    // next cleaning makes of it. Only a work folder of the shape our writes
    // give it is touched: the old entry goes back under its name when the
    // name is free (never the copy); with the name taken, the work folder
    // goes, and when it holds both the copy and the old entry, the old entry
    // first comes back beside the name under a free one. Everything else is
    // the user's and stays whole, and no link is followed out of the folder.
    void clean_undoesAKilledSwap_data()
    {
        QTest::addColumn<QStringList>("layout");  // under the cleaned folder
        QTest::addColumn<QStringList>("links");   // "link>target", the target under "outside"
        QTest::addColumn<QByteArray>("record");   // ".bdx-swap-1/name" or ".bdx-swap-7/name", none when empty
        QTest::addColumn<QStringList>("after");   // kUnchanged: the folder as it was
        const QStringList zooOld { "Zoo/", "Zoo/Cartes/", "Zoo/Cartes/ancien-1.txt" };
        QTest::newRow("a work folder without its record is not ours")
            << QStringList { "Zoo/Cartes/ancien-1.txt", ".bdx-swap-1/copy/Cartes/neuf-1.txt" } << QStringList {}
            << QByteArray() << kUnchanged;
        QTest::newRow("killed while copying over a game: name taken, copy there")
            << QStringList { "Zoo/Cartes/ancien-1.txt", ".bdx-swap-1/copy/Cartes/neuf-1.txt" } << QStringList {}
            << QByteArray("Zoo") << zooOld;
        QTest::newRow("killed while the record was written: a staged record only")
            << QStringList { "Zoo/Cartes/ancien-1.txt", ".bdx-swap-1/.bdx-save-q7.tmp" } << QStringList {}
            << QByteArray() << zooOld;
        QTest::newRow("a staged record beside an entry of the user's")
            << QStringList { ".bdx-swap-1/.bdx-save-q7.tmp", ".bdx-swap-1/photos/p.txt" } << QStringList {}
            << QByteArray() << kUnchanged;
        QTest::newRow("killed after moving the old game aside")
            << QStringList { ".bdx-swap-1/old/Cartes/ancien-1.txt", ".bdx-swap-1/copy/Cartes/neuf-1.txt" }
            << QStringList {} << QByteArray("Zoo") << zooOld;
        QTest::newRow("killed after the swap")
            << QStringList { "Zoo/Cartes/neuf-1.txt", ".bdx-swap-1/old/Cartes/ancien-1.txt" } << QStringList {}
            << QByteArray("Zoo") << QStringList { "Zoo/", "Zoo/Cartes/", "Zoo/Cartes/neuf-1.txt" };
        QTest::newRow("killed copies to a free name, an empty work folder; no staged file is ours here")
            << QStringList { "Zoo/Cartes/ancien-1.txt", ".bdx-swap-1/copy/Cartes/neuf-1.txt", ".bdx-swap-2/",
                             ".bdx-save-a1.tmp" }
            << QStringList {} << QByteArray("Neuf") << QStringList { ".bdx-save-a1.tmp" } + zooOld;
        QTest::newRow("a moved-aside entry without its name is kept")
            << QStringList { ".bdx-swap-1/old/Cartes/ancien-1.txt" } << QStringList {} << QByteArray() << kUnchanged;
        QTest::newRow("a new game took the name: old back beside it as Zoo (2), the copy removed")
            << QStringList { "Zoo/Cartes/nouveau-1.txt", ".bdx-swap-7/old/Cartes/ancien-1.txt",
                             ".bdx-swap-7/copy/Cartes/neuf-1.txt" }
            << QStringList {} << QByteArray("Zoo")
            << QStringList { "Zoo (2)/", "Zoo (2)/Cartes/", "Zoo (2)/Cartes/ancien-1.txt", "Zoo/", "Zoo/Cartes/",
                             "Zoo/Cartes/nouveau-1.txt" };
        QTest::newRow("the user's photos and notes")
            << QStringList { ".bdx-swap-1/mesphotos/p.txt", ".bdx-swap-1/notes.txt" } << QStringList {}
            << QByteArray() << kUnchanged;
        QTest::newRow("a record beside an entry of the user's")
            << QStringList { ".bdx-swap-1/copy/Cartes/neuf-1.txt", ".bdx-swap-1/photos/p.txt" } << QStringList {}
            << QByteArray("Neuf") << kUnchanged;
        QTest::newRow("the record a link to a file outside")
            << QStringList { ".bdx-swap-1/old/Cartes/ancien-1.txt" } << QStringList { ".bdx-swap-1/name>hostname" }
            << QByteArray() << kUnchanged;
        QTest::newRow("a Latin-1 record")
            << QStringList { ".bdx-swap-1/old/Cartes/ancien-1.txt" } << QStringList {} << QByteArray("caf\xE9")
            << kUnchanged;
        QTest::newRow("the copy a link to a folder outside")
            << QStringList {} << QStringList { ".bdx-swap-1/copy>dossier" } << QByteArray("Neuf") << kUnchanged;
    }
    void clean_undoesAKilledSwap()
    {
        QFETCH(QStringList, layout);
        QFETCH(QStringList, links);
        QFETCH(QByteArray, record);
        QFETCH(QStringList, after);
        QTemporaryDir root;
        const QString games = root.filePath("games");
        const QString outside = root.filePath("outside");
        QVERIFY(makeTree(root.path(), { "games/", "outside/dossier/f.txt" }));
        QVERIFY(testsupport::writeFile(outside + "/hostname", "vm\n"));
        QVERIFY(makeTree(games, layout));
        for (const QString& link : links) {
            QVERIFY(QDir(games).mkpath(QFileInfo(QDir(games).filePath(link.section(u'>', 0, 0))).path()));
            QVERIFY(QFile::link(outside + "/" + link.section(u'>', 1), QDir(games).filePath(link.section(u'>', 0, 0))));
        }
        if (!record.isEmpty()) {
            const QString work = layout.join(u' ').contains(".bdx-swap-7") ? ".bdx-swap-7" : ".bdx-swap-1";
            QVERIFY(testsupport::writeFile(QDir(games).filePath(work + "/name"), record));
        }
        const QStringList before = treeOf(games);
        const QStringList outsideBefore = treeOf(outside);

        cleanLeftovers(games, CleanScope::GamesFolder);
        QCOMPARE(treeOf(games), after == kUnchanged ? before : after);
        QCOMPARE(treeOf(outside), outsideBefore);
        QCOMPARE(testsupport::fileBytes(outside + "/hostname"), QByteArray("vm\n"));
    }

    // A user's own entry with a work folder's name survives every write
    // that cleans the folder: a preferences save there (which looks at
    // staged files only), a games-folder cleaning and an export into it.
    void clean_sparesAUsersEntryOnEachWrite_data()
    {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("write");
        QTest::newRow("preferences save, then a games-folder cleaning")
            << QStringList { ".bdx-swap-3/projets/reglages.conf" } << "save";
        QTest::newRow("export into the folder") << QStringList { ".bdx-swap-1/photos/p.txt" } << "export";
    }
    void clean_sparesAUsersEntryOnEachWrite()
    {
        QFETCH(QStringList, layout);
        QFETCH(QString, write);
        QTemporaryDir root;
        const QString folder = root.filePath("dossier");
        QVERIFY(makeTree(root.path(), { "src/Cartes/a-1.txt", "dossier/" }));
        QVERIFY(makeTree(folder, layout));
        QStringList expected = treeOf(folder);
        if (write == u"save") {
            QVERIFY(saveFileAtomically(folder + "/Brindlex Prefs", "Pref"));
            cleanLeftovers(folder, CleanScope::GamesFolder);
            expected << "Brindlex Prefs";
        } else {
            QCOMPARE(copyThenSwap(root.filePath("src"), folder, "Zoo", plainCopyFile), SwapResult::Done);
            expected << "Zoo/" << "Zoo/Cartes/" << "Zoo/Cartes/a-1.txt";
        }
        // The user's entries whole, the write's own work gone.
        expected.sort();
        QCOMPARE(treeOf(folder), expected);
        for (const QString& entry : std::as_const(layout))
            QCOMPARE(readAll(QDir(folder).filePath(entry)), entry);
    }

    // A staged file is removed only when it is a file or a link (the link
    // itself); a staged name on a folder or a FIFO is not ours.
    void clean_removesOnlyStagedFilesAndLinks()
    {
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "d/.bdx-save-a1.tmp", "d/.bdx-save-b2.tmp/x.txt", "cible.txt" }));
        QVERIFY(QFile::link(root.filePath("cible.txt"), root.filePath("d/.bdx-save-c3.tmp")));
        QVERIFY(::mkfifo(QFile::encodeName(root.filePath("d/.bdx-save-d4.tmp")).constData(), 0600) == 0);
        cleanLeftovers(root.filePath("d"), CleanScope::SavedFiles);
        QCOMPARE(treeOf(root.filePath("d")),
                 (QStringList { ".bdx-save-b2.tmp/", ".bdx-save-b2.tmp/x.txt", ".bdx-save-d4.tmp" }));
        QCOMPARE(readAll(root.filePath("cible.txt")), QStringLiteral("cible.txt"));
    }

    // The sound copies of a killed card save are removed by the cleaning of
    // a card game's folder, the one folder they are made in: a folder of the
    // copies' name holding at most one file. Other kinds of folder keep them.
    void clean_removesKilledSoundCopies_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("removed");
        QTest::newRow("card game") << int(CleanScope::CardGame) << true;
        QTest::newRow("its cards") << int(CleanScope::CardFiles) << false;
        QTest::newRow("games folder") << int(CleanScope::GamesFolder) << false;
        QTest::newRow("preferences") << int(CleanScope::SavedFiles) << false;
    }
    void clean_removesKilledSoundCopies()
    {
        QFETCH(int, scope);
        QFETCH(bool, removed);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "d/.TampSon2-abc123/Lion-2.wav", "d/.TampSon1-Zz9000/", "d/.TampSon2-old/x.wav",
                                        "d/.TampSon1-colon1/:Lion-1.wav",
                                        "d/.TampSon1-abc123/a.wav", "d/.TampSon1-abc123/b.wav",
                                        "d/.TampSon2-def456/sous/", "d/.TampSon1-ghi789/", "cible/s.wav" }));
        // One file named in Latin-1 is a sound copy's; a folder so named is not.
        const std::filesystem::path d = fsPath(root.filePath("d"));
        QVERIFY(testsupport::writeNamedFile(d / ".TampSon1-latin1", testsupport::kLatin1Name, "son"));
        QVERIFY(testsupport::writeNamedFile(d / ".TampSon2-latfol" / testsupport::kLatin1Folder, "s.wav", "son"));
        QVERIFY(QFile::link(root.filePath("cible"), root.filePath("d/.TampSon2-lien01")));
        QVERIFY(QFile::link(root.filePath("cible/s.wav"), root.filePath("d/.TampSon1-ghi789/s.wav")));
        const QString folder = root.filePath("d");
        const QStringList before = treeOf(folder);

        cleanLeftovers(folder, CleanScope(scope));
        QStringList kept = before;
        if (removed)
            kept.removeIf([](const QString& entry) {
                return entry.startsWith(".TampSon2-abc123") || entry.startsWith(".TampSon1-Zz9000")
                    || entry.startsWith(".TampSon1-colon1") || entry.startsWith(".TampSon1-latin1");
            });
        QCOMPARE(treeOf(folder), kept);
        QCOMPARE(treeOf(root.filePath("cible")), QStringList { "s.wav" });
    }

    // Each kind of folder is cleaned only of what our writes there leave: a
    // staged file, a commit record (here one that removes a user's file), a
    // folder of sound copies and a work folder, each of our shape, side by
    // side. What a kind's writes never leave there is the user's. A record
    // in a preferences or scores folder, which no write there makes, is
    // read by no one, and may name the staged file beside it: that stays.
    void clean_looksOnlyForWhatItsWritesLeave_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QStringList>("gone");
        const QString staged = ".bdx-save-a1.tmp";
        const QString record = ".bdx-commit-a1.tmp";
        const QString notes = "user-notes.txt";
        const QString sounds = ".TampSon1-photos";
        const QString work = ".bdx-swap-1";
        QTest::newRow("preferences or scores: staged files, none beside a record") << int(CleanScope::SavedFiles)
                                                                                  << QStringList {};
        QTest::newRow("a card game's folder: staged files, commits, sound copies")
            << int(CleanScope::CardGame) << QStringList { staged, record, notes, sounds };
        QTest::newRow("its cards: staged files, commits")
            << int(CleanScope::CardFiles) << QStringList { staged, record, notes };
        QTest::newRow("the games root, an export target: work folders")
            << int(CleanScope::GamesFolder) << QStringList { work };
    }
    void clean_looksOnlyForWhatItsWritesLeave()
    {
        QFETCH(int, scope);
        QFETCH(QStringList, gone);
        QTemporaryDir root;
        const QString folder = root.filePath("d");
        QVERIFY(makeTree(folder, { ".bdx-save-a1.tmp", "user-notes.txt", ".TampSon1-photos/vacances.jpg",
                                   ".bdx-swap-1/", "Zoo/Cartes/a-1.txt" }));
        QVERIFY(testsupport::writeFile(folder + "/.bdx-commit-a1.tmp",
                                       testsupport::commitRecordFor(folder, "remove\tuser-notes.txt\t.bdx-save-k1.tmp\n")));
        QStringList expected = treeOf(folder);
        expected.removeIf([&gone](const QString& entry) { return gone.contains(entry.section(u'/', 0, 0)); });

        cleanLeftovers(folder, CleanScope(scope));
        QCOMPARE(treeOf(folder), expected);
    }

    // Every cleaning acts only on what the effective user owns. In a share
    // of another user's that anyone may write (a sticky folder), an entry of
    // another owner that has a leftover's name and shape is that owner's
    // data, and is left as it is; the same entries of the user's own are
    // cleaned. Each layer of a work folder (the folder, its record, the
    // staged record it holds alone) is checked by a row of its own.
    void clean_actsOnlyOnTheUsersOwnLeftovers_data()
    {
        QTest::addColumn<int>("scope");
        // Beside the user's "notes.txt"; "link>target" is a link, "name=file" a second name of file.
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QStringList>("others"); // entries given to another owner, each itself
        QTest::addColumn<QStringList>("after");  // kUnchanged: the folder as it was
        const int saved = int(CleanScope::SavedFiles);
        const int game = int(CleanScope::CardGame);
        const int games = int(CleanScope::GamesFolder);
        const QStringList staged { ".bdx-save-a1.tmp", ".bdx-save-b2.tmp>notes.txt" };
        const QStringList sounds { ".TampSon1-abc123/", ".TampSon1-abc123/Lion-2.wav" };
        const QStringList work { ".bdx-swap-1/", ".bdx-swap-1/name", ".bdx-swap-1/old/", ".bdx-swap-1/old/Cartes/",
                                 ".bdx-swap-1/old/Cartes/ancien-1.txt" };
        const QStringList notes { "notes.txt" };
        QTest::newRow("a staged file of another owner") << saved << staged << QStringList { ".bdx-save-a1.tmp" }
                                                        << QStringList { ".bdx-save-a1.tmp", "notes.txt" };
        QTest::newRow("a staged link of another owner") << saved << staged << QStringList { ".bdx-save-b2.tmp" }
                                                        << QStringList { ".bdx-save-b2.tmp", "notes.txt" };
        QTest::newRow("staged files of the user's own") << saved << staged << QStringList {} << notes;
        QTest::newRow("sound copies of another owner") << game << sounds << sounds << kUnchanged;
        QTest::newRow("sound copies of the user's own") << game << sounds << QStringList {} << notes;
        QTest::newRow("a work folder and its record of another owner") << games << work << work << kUnchanged;
        QTest::newRow("a work folder of another owner, its record the user's")
            << games << work << QStringList { ".bdx-swap-1/" } << kUnchanged;
        QTest::newRow("the user's work folder, its record another owner's")
            << games << work << QStringList { ".bdx-swap-1/name" } << kUnchanged;
        QTest::newRow("the user's work folder, its record a second name of the user's file")
            << games
            << QStringList { "pub.txt", ".bdx-swap-1/", ".bdx-swap-1/old/", ".bdx-swap-1/old/Cartes/",
                             ".bdx-swap-1/old/Cartes/ancien-1.txt", ".bdx-swap-1/name=pub.txt" }
            << QStringList {} << kUnchanged;
        QTest::newRow("the user's work folder holding a staged record of another owner's")
            << games << QStringList { ".bdx-swap-1/.bdx-save-q7.tmp" } << QStringList { ".bdx-swap-1/.bdx-save-q7.tmp" }
            << kUnchanged;
        QTest::newRow("the user's own work folder")
            << games << work << QStringList {}
            << QStringList { "Zoo/", "Zoo/Cartes/", "Zoo/Cartes/ancien-1.txt", "notes.txt" };
    }
    void clean_actsOnlyOnTheUsersOwnLeftovers()
    {
        QFETCH(int, scope);
        QFETCH(QStringList, layout);
        QFETCH(QStringList, others);
        QFETCH(QStringList, after);
        const bool asRoot = ::geteuid() == 0;
        if (!others.isEmpty() && !asRoot)
            QSKIP("only root can give an entry to another owner");
        QTemporaryDir root;
        const QString folder = root.filePath("d");
        QVERIFY(makeTree(folder, { "notes.txt" }));
        for (const QString& entry : std::as_const(layout)) {
            const QString name = QDir(folder).filePath(entry.section(QRegularExpression("[>=]"), 0, 0));
            const QString target = entry.section(QRegularExpression("[>=]"), 1);
            if (entry.contains(u'>'))
                QVERIFY(QFile::link(target, name));
            else if (entry.contains(u'='))
                QCOMPARE(::link(QFile::encodeName(QDir(folder).filePath(target)).constData(),
                                QFile::encodeName(name).constData()),
                         0);
            else
                QVERIFY(makeTree(folder, { entry }));
        }
        if (layout.contains(".bdx-swap-1/name"))
            QVERIFY(testsupport::writeFile(folder + "/.bdx-swap-1/name", "Zoo"));
        QVERIFY(setMode(folder + "/notes.txt", 0600));
        // The share: another user's folder that anyone may write, sticky.
        QVERIFY(setMode(folder, 01777));
        if (asRoot)
            QCOMPARE(::lchown(QFile::encodeName(folder).constData(), kNormalUser, kNormalUser), 0);
        for (const QString& entry : std::as_const(others))
            QCOMPARE(::lchown(QFile::encodeName(QDir(folder).filePath(entry)).constData(), kNormalUser, kNormalUser), 0);
        const QStringList before = treeOf(folder);

        cleanLeftovers(folder, CleanScope(scope));
        QCOMPARE(treeOf(folder), after == kUnchanged ? before : after);
        QCOMPARE(readAll(folder + "/notes.txt"), QStringLiteral("notes.txt"));
    }

    // A work folder is ours only when no one but the user may write it or
    // its record: another user may put one together from entries of the
    // user's that anyone may write. Each layer is a row of its own, at the
    // mode that a umask letting the group or anyone write gives, or by an
    // access list (which shows in the group's bits); the user's own, as our
    // writes make it or as older ones under umask 022 left it, is undone.
    void clean_trustsOnlyAWorkFolderOnlyItsUserMayWrite_data()
    {
        QTest::addColumn<QString>("entry"); // the one given mode, the other 0755 or 0644
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("acl"); // another user let in by an access list besides
        QTest::addColumn<bool>("undone");
        const QString work = ".bdx-swap-1";
        const QString record = ".bdx-swap-1/name";
        QTest::newRow("as older writes left it under umask 022") << work << 0755 << false << true;
        QTest::newRow("as our writes make it") << work << 0700 << false << true;
        QTest::newRow("its record as our writes make it") << record << 0600 << false << true;
        QTest::newRow("the work folder, that the group may write") << work << 0775 << false << false;
        QTest::newRow("the work folder, that anyone may write") << work << 0777 << false << false;
        QTest::newRow("the work folder, that another user may write by an access list")
            << work << 0755 << true << false;
        QTest::newRow("its record, that the group may write") << record << 0664 << false << false;
        QTest::newRow("its record, that anyone may write") << record << 0666 << false << false;
        QTest::newRow("its record, that another user may write by an access list")
            << record << 0644 << true << false;
    }
    void clean_trustsOnlyAWorkFolderOnlyItsUserMayWrite()
    {
        QFETCH(QString, entry);
        QFETCH(int, mode);
        QFETCH(bool, acl);
        QFETCH(bool, undone);
        QTemporaryDir root;
        const QString games = root.filePath("games");
        QVERIFY(makeTree(games, { ".bdx-swap-1/old/Cartes/ancien-1.txt" }));
        QVERIFY(testsupport::writeFile(games + "/.bdx-swap-1/name", "Zoo"));
        QVERIFY(setMode(games + "/.bdx-swap-1", 0755) && setMode(games + "/.bdx-swap-1/name", 0644));
        QVERIFY(setMode(games + u'/' + entry, mode));
        if (acl && !testsupport::letAnotherUserIn(games + u'/' + entry, kNormalUser, entry.endsWith("name") ? 6 : 7))
            QSKIP("The file system of the temporary folder takes no access list.");
        const QStringList before = treeOf(games);

        cleanLeftovers(games, CleanScope::GamesFolder);
        QCOMPARE(treeOf(games),
                 undone ? QStringList({ "Zoo/", "Zoo/Cartes/", "Zoo/Cartes/ancien-1.txt" }) : before);
    }

    // A copy into a games folder anyone may write (sticky) cleans it first:
    // a work folder that another user put together from entries of the
    // user's that anyone may write is left whole, the user's file in its
    // copy with it, and the copy is made beside it.
    void swap_leavesAWorkFolderPutTogetherByAnotherUser()
    {
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Cartes/neuf-1.txt", "games/Classic/Cartes/a-1.txt" }));
        const QString games = root.filePath("games");
        QVERIFY(testsupport::plantAssembledWorkFolder(games));
        const QList<QByteArray> work = testsupport::exactTreeOf(games + "/.bdx-swap-1");

        QCOMPARE(copyThenSwap(root.filePath("src"), games, "Zoo", plainCopyFile), SwapResult::Done);
        QCOMPARE(testsupport::exactTreeOf(games + "/.bdx-swap-1"), work);
        QCOMPARE(testsupport::fileBytes(games + "/.bdx-swap-1/copy/keep/precious.txt"), QByteArray("précieux"));
        QCOMPARE(treeOf(games + "/Zoo"), treeOf(root.filePath("src")));
    }

    // A folder of sound copies is ours only when no one but the user may
    // write it: another user may move into the card game a folder of the
    // user's that anyone may write, holding a file that user may not remove.
    // Our card save makes it 0700 whatever the umask; one that the group or
    // anyone may write, by its mode or by an access list (which shows in the
    // group's bits), is left whole with what it holds. The copy inside is
    // not looked at for its mode (here one anyone may write).
    void clean_trustsOnlySoundCopiesOnlyItsUserMayWrite_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("acl"); // another user let in by an access list besides
        QTest::addColumn<bool>("removed");
        QTest::newRow("as our card save makes it") << 0700 << false << true;
        QTest::newRow("that only its user may write") << 0755 << false << true;
        QTest::newRow("that the group may write") << 0775 << false << false;
        QTest::newRow("that anyone may write") << 0777 << false << false;
        QTest::newRow("that anyone may write, sticky") << 01777 << false << false;
        QTest::newRow("that another user may write by an access list") << 0755 << true << false;
    }
    void clean_trustsOnlySoundCopiesOnlyItsUserMayWrite()
    {
        QFETCH(int, mode);
        QFETCH(bool, acl);
        QFETCH(bool, removed);
        QTemporaryDir root;
        const QString game = root.filePath("cg");
        const QString copies = game + "/.TampSon1-abc123";
        QVERIFY(makeTree(game, { ".TampSon1-abc123/Lion-1.wav", "notes.txt" }));
        QVERIFY(setMode(copies + "/Lion-1.wav", 0666) && setMode(copies, mode));
        if (acl && !testsupport::letAnotherUserIn(copies, kNormalUser, 7))
            QSKIP("The file system of the temporary folder takes no access list.");
        const QStringList before = treeOf(game);

        cleanLeftovers(game, CleanScope::CardGame);
        QCOMPARE(treeOf(game), removed ? QStringList { "notes.txt" } : before);
    }

    // Two users for real where the test runs as root: in the user's card
    // game shared with anyone (sticky), another user moves in, under a sound
    // copies' name, the user's folder that anyone may write, holding the
    // user's file that the other user may not remove. The cleaning of the
    // card game, run as the user (root, or a normal user), leaves it whole
    // with the file, and removes the user's own sound copies beside it.
    void clean_leavesSoundCopiesAnotherUserMovedIn_data()
    {
        QTest::addColumn<bool>("normalUser"); // else the user running the test (root in CI)
        QTest::newRow("the test's user") << false;
        QTest::newRow("a normal user") << true;
    }
    void clean_leavesSoundCopiesAnotherUserMovedIn()
    {
        QFETCH(bool, normalUser);
        if (normalUser && ::geteuid() != 0)
            QSKIP("only root can take a normal user's ids");
        using testsupport::RemovalHazard;
        QTemporaryDir root;
        // Reached by both users.
        QVERIFY(setMode(root.path(), 0755));
        const QString game = root.filePath("cg");
        QVERIFY(makeTree(game, { "notes.txt" }));
        QVERIFY(testsupport::leaveOwnSoundCopy(game));
        const testsupport::MoveEntry move = moveAsAnotherUser(normalUser ? RemovalHazard::kOther : kNormalUser);
        QVERIFY(testsupport::plantSoundCopy(game, [&](const QByteArray& from, const QByteArray& to) {
            return (!normalUser || RemovalHazard::giveToUser(root.path())) && move(from, to);
        }));
        const QList<QByteArray> planted = testsupport::exactTreeOf(game + "/.TampSon1-abc123");

        const auto clean = [&game] { cleanLeftovers(game, CleanScope::CardGame); };
        if (normalUser)
            QVERIFY(RemovalHazard::runAsUser(clean));
        else
            clean();
        QCOMPARE(testsupport::fileBytes(testsupport::plantedSound(game)), QByteArray("précieux"));
        QCOMPARE(testsupport::exactTreeOf(game + "/.TampSon1-abc123"), planted);
        QCOMPARE(treeOf(game),
                 (QStringList { ".TampSon1-abc123/", ".TampSon1-abc123/precious.wav", "Partage/", "notes.txt" }));
    }

    // A staged file goes only as the entry whose owner and kind the cleaning
    // read: a file of the user's renamed onto its name after that look, and
    // before the removal, is kept.
    void clean_keepsAFileRenamedOntoAStagedName()
    {
        QTemporaryDir root;
        const QString folder = root.filePath("d");
        QVERIFY(makeTree(folder, { ".bdx-save-a1.tmp", "notes.txt" }));
        bool renamed = false;
        FolderSwapOps ops;
        ops.looked = [&](int, const std::filesystem::path& name) {
            if (name == ".bdx-save-a1.tmp" && !renamed)
                renamed = ::rename(QFile::encodeName(folder + "/notes.txt").constData(),
                                   QFile::encodeName(folder + "/.bdx-save-a1.tmp").constData())
                    == 0;
        };

        cleanLeftovers(folder, CleanScope::SavedFiles, ops);
        QVERIFY(renamed);
        QCOMPARE(readAll(folder + "/.bdx-save-a1.tmp"), QStringLiteral("notes.txt"));
    }

    // A cleaning acts in the folder it opened and locked, through that one
    // descriptor, whatever its path names meanwhile: with the folder
    // exchanged for a link to another folder once the cleaning holds its
    // lock, a killed swap (in a games folder) and a killed commit (in a card
    // game's "Cartes") are undone or finished there, and the other folder,
    // which holds the same, is left as it is.
    void clean_actsInTheFolderItLocked_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QStringList>("layout"); // of both folders
        QTest::addColumn<QString>("record");     // its name and content, "name=content" (a commit's: its steps)
        QTest::addColumn<QStringList>("after");  // the folder cleaned
        QTest::newRow("a killed swap in a games folder")
            << int(CleanScope::GamesFolder) << QStringList { ".bdx-swap-1/old/Cartes/ancien-1.txt" }
            << ".bdx-swap-1/name=Zoo" << QStringList { "Zoo/", "Zoo/Cartes/", "Zoo/Cartes/ancien-1.txt" };
        QTest::newRow("a killed commit in a card game's Cartes")
            << int(CleanScope::CardFiles) << QStringList { "Lion-1.png", "Lion-2.png" }
            << ".bdx-commit-r1.tmp=remove\tLion-2.png\t.bdx-save-k1.tmp\n"
            << QStringList { "Lion-1.png" };
    }
    void clean_actsInTheFolderItLocked()
    {
        QFETCH(int, scope);
        QFETCH(QStringList, layout);
        QFETCH(QString, record);
        QFETCH(QStringList, after);
        QTemporaryDir root;
        const QString folder = root.filePath("d");
        const QString other = root.filePath("autre");
        for (const QString& made : { folder, other }) {
            QVERIFY(makeTree(made, layout));
            // Each folder's commit record written for it.
            const QString name = record.section(u'=', 0, 0);
            const QByteArray content = record.section(u'=', 1).toUtf8();
            QVERIFY(testsupport::writeFile(made + u'/' + name, isCommitRecordName(name)
                                               ? testsupport::commitRecordFor(made, content)
                                               : content));
        }
        const QList<QByteArray> kept = testsupport::exactTreeOf(other);
        testsupport::FolderSwappedForLink swap(folder, other);
        FolderSwapOps ops;
        ops.looked = [&swap](int, const std::filesystem::path& name) {
            if (name == ".")
                swap.swap();
        };

        cleanLeftovers(folder, CleanScope(scope), ops);
        QVERIFY(swap.swapped());
        QCOMPARE(testsupport::exactTreeOf(other), kept);
        QCOMPARE(treeOf(swap.movedTo()), after);
    }

    // A leftover folder is checked (its owner, its shape) through a
    // descriptor of its own. Another user who may write in the folder can
    // then rename it away and rename a folder of the user's into its place
    // before the cleaning acts: here at the cleaning's first look for a
    // mount point, its first rename, or its first deletion (of what the
    // leftover holds, before the leftover itself goes, when the user's
    // folder is empty). The cleaning acts on the folder it checked, or on
    // nothing: the user's folder stays with all it holds.
    void clean_leavesAFolderRenamedIntoTheCheckedPlace_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("leftover");
        QTest::addColumn<QString>("step"); // the cleaning's step at which the two folders are exchanged
        QTest::addColumn<QStringList>("mine"); // the user's folder
        // Named as the entries a removal of the leftover would take.
        const QStringList full { "copy/plan.txt", "old/lettre.txt", "name", "photo.jpg" };
        const int game = int(CleanScope::CardGame);
        const int games = int(CleanScope::GamesFolder);
        const QStringList sounds { ".TampSon1-abc123/Lion-2.wav" };
        const QStringList work { ".bdx-swap-1/name", ".bdx-swap-1/old/Cartes/ancien-1.txt",
                                 ".bdx-swap-1/copy/Cartes/neuf-1.txt" };
        QTest::newRow("sound copies, at the look for a mount point")
            << game << sounds << ".TampSon1-abc123" << "mount point" << full;
        QTest::newRow("sound copies, at the deletion of their file")
            << game << sounds << ".TampSon1-abc123" << "deletion" << QStringList {};
        QTest::newRow("a work folder, at the rename of old") << games << work << ".bdx-swap-1" << "rename" << full;
        QTest::newRow("a work folder, at its first deletion")
            << games << work << ".bdx-swap-1" << "deletion" << QStringList {};
        QTest::newRow("a work folder killed as it was made, at the deletion of its staged record")
            << games << QStringList { ".bdx-swap-1/.bdx-save-q7.tmp" } << ".bdx-swap-1" << "deletion"
            << QStringList {};
    }
    void clean_leavesAFolderRenamedIntoTheCheckedPlace()
    {
        QFETCH(int, scope);
        QFETCH(QStringList, layout);
        QFETCH(QString, leftover);
        QFETCH(QString, step);
        QFETCH(QStringList, mine);
        QTemporaryDir root;
        const QString folder = root.filePath("d");
        QVERIFY(makeTree(folder, layout));
        if (layout.contains(".bdx-swap-1/name"))
            QVERIFY(testsupport::writeFile(folder + "/.bdx-swap-1/name", "Zoo"));
        QVERIFY(QDir().mkpath(folder + "/Mes documents"));
        QVERIFY(makeTree(folder + "/Mes documents", mine));
        const QStringList before = treeOf(folder + "/Mes documents");
        bool exchanged = false;
        const auto exchange = [&] {
            if (!exchanged)
                exchanged = ::renameat2(AT_FDCWD, QFile::encodeName(folder + "/" + leftover).constData(), AT_FDCWD,
                                        QFile::encodeName(folder + "/Mes documents").constData(), RENAME_EXCHANGE)
                    == 0;
        };
        FolderSwapOps ops;
        if (step == u"mount point") {
            ops.mountPoint = [&](int parent, const std::filesystem::path& name) {
                exchange();
                return isMountPoint(parent, name);
            };
        } else if (step == u"rename") {
            ops.rename = [&](int from, const std::filesystem::path& a, int to, const std::filesystem::path& b) {
                exchange();
                return renameEntryAt(from, a, to, b);
            };
        } else {
            ops.deleteEntry = [&](int parent, const std::filesystem::path& name) {
                exchange();
                return Fncts::plainDeleteEntry(parent, name);
            };
        }

        cleanLeftovers(folder, CleanScope(scope), ops);
        QVERIFY(exchanged);
        QVERIFY(isFolderEntry(folder + "/" + leftover));
        QCOMPARE(treeOf(folder + "/" + leftover), before);
    }

    // A staged file goes from the folder the cleaning listed, through that
    // folder's descriptor: when the folder is swapped for a link to another
    // one between the listing and the removal (here at the removal of the
    // sound copies, listed before it), the other folder's file of that name
    // (a running save's there) is kept.
    void clean_removesAStagedFileFromTheFolderItListed()
    {
        QTemporaryDir root;
        const QString game = root.filePath("Jeu");
        const QString other = root.filePath("Autre");
        QVERIFY(makeTree(game, { ".TampSon1-abc123/Lion-2.wav", ".bdx-save-x1.tmp", "notes.txt" }));
        QVERIFY(makeTree(other, { ".bdx-save-x1.tmp", "notes.txt" }));
        const QStringList kept = treeOf(other);
        testsupport::FolderSwappedForLink swap(game, other);
        FolderSwapOps ops;
        ops.mountPoint = swap.swappingAtTheCheck();

        cleanLeftovers(game, CleanScope::CardGame, ops);
        QVERIFY(swap.swapped());
        QCOMPARE(treeOf(other), kept);
        QCOMPARE(treeOf(swap.movedTo()), QStringList { "notes.txt" });
    }

    // A write in progress holds its folder: the cleaning leaves its work
    // alone, and the write ends as if nothing had happened.
    void clean_leavesTheWorkOfARunningWrite()
    {
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Cartes/a-1.txt", "src/Cartes/a-2.txt", "games/Zoo/Cartes/ancien-1.txt" }));
        QStringList seen;
        const CopyFile copyAndClean = [&](int from, int to, const std::filesystem::path& name, const FinishCopy& finish) {
            cleanLeftovers(root.filePath("games"), CleanScope::GamesFolder);
            seen = treeOf(root.filePath("games"));
            return plainCopyFile(from, to, name, finish);
        };
        QCOMPARE(copyThenSwap(root.filePath("src"), root.filePath("games"), "Zoo", copyAndClean), SwapResult::Done);
        QVERIFY(seen.contains(".bdx-swap-1/copy/Cartes/"));
        QCOMPARE(treeOf(root.filePath("games/Zoo")), treeOf(root.filePath("src")));
        QCOMPARE(QDir(root.filePath("games")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList { "Zoo" });
    }

    void sameOrNested_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("overlap");
        QTest::newRow("same") << "/x/Jeux" << "/x/Jeux" << true;
        QTest::newRow("inside") << "/x/Jeux/Zoo" << "/x/Jeux" << true;
        QTest::newRow("holding") << "/x" << "/x/Jeux/Zoo" << true;
        QTest::newRow("the root") << "/" << "/x" << true;
        QTest::newRow("sibling with a common prefix") << "/x/Jeux2" << "/x/Jeux" << false;
        QTest::newRow("apart") << "/x/a" << "/y/a" << false;
    }
    void sameOrNested()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, overlap);
        QCOMPARE(common::sameOrNested(a, b), overlap);
    }

    // The names the copies give their work folders are hidden, and are the
    // ones the cleaning knows for work folders.
    void swapWorkName_isHiddenAndKnownToTheCleaning()
    {
        for (const int n : { 1, 4, 100000 }) {
            const QString name = swapWorkName(n);
            QCOMPARE(name, QStringLiteral(".bdx-swap-%1").arg(n));
            QVERIFY(isHiddenName(name));
            QVERIFY(isSwapWorkName(name));
            QVERIFY(isLeftoverName(name));
        }
        QVERIFY(!isHiddenName("Zoo"));
    }

    void rename_neverReplaces_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("renamed");
        QTest::newRow("free name") << "" << true;
        QTest::newRow("empty folder") << "B/" << false;
        QTest::newRow("file") << "B" << false;
        QTest::newRow("dangling link") << "link" << false;
    }
    void rename_neverReplaces()
    {
        QFETCH(QString, target);
        QFETCH(bool, renamed);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "A/x.txt" }));
        if (target == u"link")
            QVERIFY(QFile::link("nulle-part", root.filePath("B")));
        else if (!target.isEmpty())
            QVERIFY(makeTree(root.path(), { target }));
        const QStringList before = treeOf(root.path());

        QCOMPARE(renameEntry(root.filePath("A"), root.filePath("B")), renamed);
        if (renamed)
            QCOMPARE(treeOf(root.path()), (QStringList { "B/", "B/x.txt" }));
        else
            QCOMPARE(treeOf(root.path()), before);
    }

    void swap_replacesOnlyWithACompleteCopy_data()
    {
        QTest::addColumn<bool>("oldEntry");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("result");
        QTest::newRow("new name") << false << 0 << int(SwapResult::Done);
        QTest::newRow("over an old game") << true << 0 << int(SwapResult::Done);
        QTest::newRow("fails half-way, new name") << false << 2 << int(SwapResult::CopyFailed);
        QTest::newRow("fails half-way over an old game") << true << 2 << int(SwapResult::CopyFailed);
    }
    void swap_replacesOnlyWithACompleteCopy()
    {
        QFETCH(bool, oldEntry);
        QFETCH(int, failAt);
        QFETCH(int, result);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Cartes/a-1.txt", "src/Cartes/a-2.txt", "src/Cartes/b-1.txt", "games/" }));
        if (oldEntry)
            QVERIFY(makeTree(root.path(), { "games/Zoo/Cartes/ancien-1.txt" }));
        const QStringList before = treeOf(root.filePath("games"));
        int count = 0;

        QCOMPARE(int(copyThenSwap(root.filePath("src"), root.filePath("games"), "Zoo", failingAt(failAt, &count))),
                 result);
        if (result == int(SwapResult::Done))
            QCOMPARE(treeOf(root.filePath("games/Zoo")), treeOf(root.filePath("src")));
        else
            QCOMPARE(treeOf(root.filePath("games")), before); // no hidden leftover either
        if (result == int(SwapResult::Done))
            QCOMPARE(QDir(root.filePath("games")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList { "Zoo" });
    }

    // A swap whose copy cannot take the name, and whose old entry cannot go
    // back either, never looks finished: the work folder keeps the copy and
    // the old entry. The next cleaning puts the old entry back under its
    // name, or, when another entry took the name meanwhile, beside it under
    // a free one, and removes the rest. Under a umask that lets the group or
    // anyone write, the work folder and its record are still made for the
    // user alone (0700, 0600), and so still the cleaning's to undo.
    void swap_keepsTheWorkWhenTheOldEntryCannotGoBack_data()
    {
        QTest::addColumn<bool>("nameTaken");
        QTest::addColumn<int>("umask"); // -1: the process's own
        QTest::newRow("the name still free") << false << -1;
        QTest::newRow("another game took the name") << true << -1;
        QTest::newRow("the name still free, umask 002") << false << 002;
        QTest::newRow("another game took the name, umask 000") << true << 0;
    }
    void swap_keepsTheWorkWhenTheOldEntryCannotGoBack()
    {
        QFETCH(bool, nameTaken);
        QFETCH(int, umask);
        std::optional<testsupport::ScopedUmask> mask;
        if (umask >= 0)
            mask.emplace(umask);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Cartes/neuf-1.txt", "games/Zoo/Cartes/ancien-1.txt" }));
        const QString games = root.filePath("games");
        const QString zoo = root.filePath("games/Zoo");
        FolderSwapOps neverIntoZoo;
        neverIntoZoo.rename = testsupport::renameByPaths([&zoo](const QString& from, const QString& to) {
            return to != zoo && renameEntry(from, to);
        });
        QCOMPARE(copyThenSwap(root.filePath("src"), games, "Zoo", plainCopyFile, true, listFolderEntries, neverIntoZoo),
                 SwapResult::SwapFailed);
        const QStringList work { ".bdx-swap-1/", ".bdx-swap-1/copy/", ".bdx-swap-1/copy/Cartes/",
                                 ".bdx-swap-1/copy/Cartes/neuf-1.txt", ".bdx-swap-1/name", ".bdx-swap-1/old/",
                                 ".bdx-swap-1/old/Cartes/", ".bdx-swap-1/old/Cartes/ancien-1.txt" };
        QCOMPARE(treeOf(games), work);
        QCOMPARE(modeOf(games + "/.bdx-swap-1"), 0700);
        QCOMPARE(modeOf(games + "/.bdx-swap-1/name"), 0600);

        if (nameTaken)
            QVERIFY(makeTree(games, { "Zoo/Cartes/autre-1.txt" }));
        cleanLeftovers(games, CleanScope::GamesFolder);
        if (nameTaken) {
            QCOMPARE(treeOf(games), (QStringList { "Zoo (2)/", "Zoo (2)/Cartes/", "Zoo (2)/Cartes/ancien-1.txt",
                                                   "Zoo/", "Zoo/Cartes/", "Zoo/Cartes/autre-1.txt" }));
        } else {
            QCOMPARE(treeOf(games), (QStringList { "Zoo/", "Zoo/Cartes/", "Zoo/Cartes/ancien-1.txt" }));
        }
    }

    // A replacement whose old game cannot be wholly removed (here its
    // "verrou/locked.txt") is undone: the copy back into the work folder,
    // what is left of the old game back under its name, the work folder
    // removed, each step synced before the next. Killed before any step of
    // that (the step failing, nothing after it done), it leaves a shape the
    // next cleaning undoes alike; the one it cannot is a kill before the
    // copy left the name, which the cleaning reads as a finished swap. When
    // the old game is gone and only the record is left, the swap is done.
    void swap_undoneWhenTheOldEntryCannotBeWhollyRemoved_data()
    {
        QTest::addColumn<QStringList>("refused"); // names the deletion refuses
        QTest::addColumn<int>("failAt");          // the step of the undo that fails (from 1), 0 none
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("left");    // the games folder right after
        QTest::addColumn<QStringList>("cleaned"); // after the next cleaning
        const QStringList copyZoo { "Zoo/", "Zoo/Neuf-1.txt", "Zoo/Neuf-2.txt" };
        const QStringList oldLeft { "Zoo/", "Zoo/verrou/", "Zoo/verrou/locked.txt" };
        const QStringList record { ".bdx-swap-1/", ".bdx-swap-1/name" };
        const QStringList copy { ".bdx-swap-1/copy/", ".bdx-swap-1/copy/Neuf-1.txt", ".bdx-swap-1/copy/Neuf-2.txt" };
        const QStringList old { ".bdx-swap-1/old/", ".bdx-swap-1/old/verrou/", ".bdx-swap-1/old/verrou/locked.txt" };
        const QStringList locked { "locked.txt" };
        const int kept = int(SwapResult::OldKept);
        QTest::newRow("undone") << locked << 0 << kept << oldLeft << oldLeft;
        QTest::newRow("killed before the copy left the name")
            << locked << 1 << kept << copyZoo + record + old << copyZoo;
        QTest::newRow("killed before the work folder's sync") << locked << 2 << kept << record + copy + old << oldLeft;
        QTest::newRow("killed before the games folder's sync") << locked << 3 << kept << record + copy + old << oldLeft;
        QTest::newRow("killed before the old game came back") << locked << 4 << kept << record + copy + old << oldLeft;
        QTest::newRow("killed before the games folder's second sync")
            << locked << 5 << kept << oldLeft + record + copy << oldLeft;
        QTest::newRow("killed before the work folder's second sync")
            << locked << 6 << kept << oldLeft + record + copy << oldLeft;
        QTest::newRow("the copy not wholly removed at the end")
            << QStringList { "locked.txt", "Neuf-1.txt" } << 0 << kept
            << oldLeft + record + QStringList { ".bdx-swap-1/copy/", ".bdx-swap-1/copy/Neuf-1.txt" } << oldLeft;
        QTest::newRow("the old game gone, its record left")
            << QStringList { "name" } << 0 << int(SwapResult::Done) << copyZoo + record << copyZoo;
    }
    void swap_undoneWhenTheOldEntryCannotBeWhollyRemoved()
    {
        QFETCH(QStringList, refused);
        QFETCH(int, failAt);
        QFETCH(int, result);
        QFETCH(QStringList, left);
        QFETCH(QStringList, cleaned);
        left.sort();
        cleaned.sort();
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Neuf-1.txt", "src/Neuf-2.txt", "games/Zoo/note-utilisateur.txt",
                                        "games/Zoo/Paire-1.txt", "games/Zoo/verrou/locked.txt" }));
        const QString games = root.filePath("games");
        const QString work = games + "/.bdx-swap-1";
        // The steps from the copy's rename to the name on, as
        // "rename from to" and "sync folder", the folders by their names.
        QStringList steps;
        bool undoing = false;
        int undoStep = 0;
        const auto step = [&](const QString& text) {
            if (!steps.isEmpty() || text == u"rename copy Zoo")
                steps << text;
            undoing = undoing || text == u"rename Zoo copy";
            return !(undoing && ++undoStep == failAt);
        };
        FolderSwapOps ops;
        ops.rename = testsupport::renameByPaths([&](const QString& from, const QString& to) {
            return step("rename " + QFileInfo(from).fileName() + u' ' + QFileInfo(to).fileName()) && renameEntry(from, to);
        });
        ops.sync = testsupport::syncByPath([&](const std::filesystem::path& path) {
            const QString folder = QDir::cleanPath(nameText(path));
            if (folder != games && folder != work)
                return syncEntryForTest(path);
            return step("sync " + QFileInfo(folder).fileName()) && syncEntryForTest(path);
        });
        ops.deleteEntry = [&refused](int folder, const std::filesystem::path& name) {
            return !refused.contains(nameText(name)) && Fncts::plainDeleteEntry(folder, name);
        };

        QCOMPARE(int(copyThenSwap(root.filePath("src"), games, "Zoo", plainCopyFile, true, listFolderEntries, ops)),
                 result);
        QCOMPARE(treeOf(games), left);
        if (refused == QStringList { "locked.txt" } && failAt == 0) {
            QCOMPARE(steps, (QStringList { "rename copy Zoo", "sync games", "rename Zoo copy", "sync .bdx-swap-1",
                                           "sync games", "rename old Zoo", "sync games", "sync .bdx-swap-1" }));
        }
        cleanLeftovers(games, CleanScope::GamesFolder);
        QCOMPARE(treeOf(games), cleaned);
    }

    // syncTree looks at every entry its listing gave: one gone by then (a
    // sibling not yet visited, removed while another is synced) fails the
    // copy, and the old game stays whole.
    void swap_failsWhenAnEntryOfTheCopyIsGoneAtItsSync_data()
    {
        QTest::addColumn<QStringList>("source");
        QTest::newRow("a file gone") << QStringList { "src/a.txt", "src/b.txt", "src/c.txt" };
        QTest::newRow("a folder gone") << QStringList { "src/A/a.txt", "src/B/b.txt", "src/C/c.txt" };
    }
    void swap_failsWhenAnEntryOfTheCopyIsGoneAtItsSync()
    {
        QFETCH(QStringList, source);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), source + QStringList { "games/Zoo/Cartes/ancien-1.txt" }));
        const QString games = root.filePath("games");
        const QStringList before = treeOf(games);
        const QString copy = games + "/.bdx-swap-1/copy";
        bool removed = false;
        FolderSwapOps ops;
        ops.sync = testsupport::syncByPath([&](const std::filesystem::path& path) {
            const QString synced = QDir::cleanPath(nameText(path));
            if (!removed && synced.startsWith(copy + u'/')) {
                // At the first sync in the copy, every other entry at its top goes.
                removed = true;
                const QString kept = synced.mid(copy.size() + 1).section(u'/', 0, 0);
                for (const QString& name : QDir(copy).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
                    if (name != kept)
                        Fncts::RemoveFileOrFolder(fsPath(copy + u'/' + name), false);
                }
            }
            return syncEntryForTest(path);
        });
        QCOMPARE(copyThenSwap(root.filePath("src"), games, "Zoo", plainCopyFile, true, listFolderEntries, ops),
                 SwapResult::CopyFailed);
        QVERIFY(removed);
        QCOMPARE(treeOf(games), before);
    }

    // Each copy gives its folders and files modes of their own (umask 022
    // here) and keeps their modification times. Where the owner may not
    // write to a folder (emulated here, since the tests may run as root,
    // which may), the copy still takes its name, an old card game whose top
    // folder or sub-folder its owner may not write to is moved aside and
    // removed all the same, and a copy that failed half-way is still
    // removed whole.
    void swap_keepsModesAndTimes_data()
    {
        QTest::addColumn<int>("oldTop"); // the old game's folder; 0: none
        QTest::addColumn<int>("oldCards"); // its "Cartes"
        QTest::addColumn<int>("topMode");
        QTest::addColumn<int>("failAt"); // the file copied that fails (the last one: A or B is done by then)
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("copyTop"); // the mode of the copy's folder
        QTest::newRow("to a new name") << 0 << 0 << 0700 << 0 << int(SwapResult::Done) << 0700;
        QTest::newRow("over an old game") << 0755 << 0755 << 0750 << 0 << int(SwapResult::Done) << 0750;
        QTest::newRow("a folder its owner may not write to") << 0 << 0 << 0555 << 0 << int(SwapResult::Done) << 0755;
        QTest::newRow("over an old game its owner may not write to")
            << 0555 << 0555 << 0700 << 0 << int(SwapResult::Done) << 0700;
        QTest::newRow("over an old game whose Cartes its owner may not write to")
            << 0755 << 0555 << 0700 << 0 << int(SwapResult::Done) << 0700;
        QTest::newRow("fails half-way, folders its owner may not write to")
            << 0755 << 0755 << 0555 << 3 << int(SwapResult::CopyFailed) << 0;
    }
    void swap_keepsModesAndTimes()
    {
        QFETCH(int, oldTop);
        QFETCH(int, oldCards);
        QFETCH(int, topMode);
        QFETCH(int, failAt);
        QFETCH(int, result);
        QFETCH(int, copyTop);
        const testsupport::ScopedUmask umask(022);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/A/a-1.txt", "src/B/b-1.txt", "src/Copyright.txt", "games/" }));
        const QString src = root.filePath("src");
        const QString games = root.filePath("games");
        const auto mode = [](const QString& path, int bits) {
            return ::chmod(QFile::encodeName(path).constData(), mode_t(bits)) == 0;
        };
        if (oldTop != 0) {
            QVERIFY(makeTree(root.path(), { "games/Zoo/Cartes/ancien-1.txt" }));
            QVERIFY(mode(games + "/Zoo/Cartes", oldCards) && mode(games + "/Zoo", oldTop));
        }
        QVERIFY(mode(src + "/A/a-1.txt", 0640) && mode(src + "/Copyright.txt", 0604));
        QVERIFY(testsupport::ageTree(src));
        QVERIFY(mode(src + "/A", 0555) && mode(src + "/B", 0500) && mode(src, topMode));
        const QStringList before = treeOf(games);
        // Of a folder without its owner's write permission, no entry is
        // removed and the folder is not moved to another folder.
        const auto writable = [](const QString& folder) {
            struct stat info {};
            return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && (info.st_mode & S_IWUSR);
        };
        FolderSwapOps ops;
        ops.rename = testsupport::renameByPaths([&](const QString& from, const QString& to) {
            const bool moved = QFileInfo(from).path() != QFileInfo(to).path();
            return !(moved && QFileInfo(from).isDir() && !writable(from)) && renameEntry(from, to);
        });
        ops.deleteEntry = [](int folder, const std::filesystem::path& name) {
            struct stat info {};
            return ::fstat(folder, &info) == 0 && (info.st_mode & S_IWUSR) && Fncts::plainDeleteEntry(folder, name);
        };
        int count = 0;

        QCOMPARE(int(copyThenSwap(src, games, "Zoo", failingAt(failAt, &count), true, listFolderEntries, ops)), result);
        if (result == int(SwapResult::Done)) {
            QStringList modes { QStringLiteral(". %1").arg(copyTop, 4, 8, QLatin1Char('0')), "A 0755", "A/a-1.txt 0640",
                                "B 0700", "B/b-1.txt 0644", "Copyright.txt 0604" };
            QCOMPARE(testsupport::modesOf(games + "/Zoo"), modes);
            QCOMPARE(testsupport::timesOf(games + "/Zoo"), testsupport::timesOf(src));
            QCOMPARE(QDir(games).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { "Zoo" });
        } else {
            QCOMPARE(treeOf(games), before);
        }
    }

    // A copy belongs to the user who makes it: each file takes its source's
    // permission bits less the umask, its owner reading and writing; each
    // folder the same, its owner reading, writing and searching; no
    // set-user-ID, set-group-ID or sticky bit from the source, the
    // set-group-ID bit of a target that gives it to its new folders kept.
    // The bytes and modification times are the source's.
    void swap_givesModesOfTheUser_data()
    {
        QTest::addColumn<QStringList>("source"); // "path mode", a folder's path ending in "/", "." the top folder
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("target"); // the games folder: kPlainTarget, kSharedTarget, kOutsideGroup
        QTest::addColumn<QStringList>("copy"); // modesOf the copy
        const QStringList readOnly { ". 0555", "Cartes/ 0555", "Cartes/a-1.txt 0444", "Copyright.txt 0444" };
        QTest::newRow("read-only disk, umask 022")
            << readOnly << 022 << kPlainTarget
            << QStringList { ". 0755", "Cartes 0755", "Cartes/a-1.txt 0644", "Copyright.txt 0644" };
        QTest::newRow("read-only disk, umask 077")
            << readOnly << 077 << kPlainTarget
            << QStringList { ". 0700", "Cartes 0700", "Cartes/a-1.txt 0600", "Copyright.txt 0600" };
        const QStringList owner { ". 0700", "Cartes/ 0700", "Cartes/a-1.txt 0600", "jouer 06755" };
        QTest::newRow("0700 folders, 0600 and 06755 files, umask 022")
            << owner << 022 << kPlainTarget << QStringList { ". 0700", "Cartes 0700", "Cartes/a-1.txt 0600", "jouer 0755" };
        QTest::newRow("0700 folders, 0600 and 06755 files, umask 077")
            << owner << 077 << kPlainTarget << QStringList { ". 0700", "Cartes 0700", "Cartes/a-1.txt 0600", "jouer 0700" };
        const QStringList open { ". 0777", "Cartes/ 0777", "Cartes/a-1.txt 0777", "Sons/ 01777" };
        QTest::newRow("0777 source, a sticky folder, umask 022")
            << open << 022 << kPlainTarget << QStringList { ". 0755", "Cartes 0755", "Cartes/a-1.txt 0755", "Sons 0755" };
        QTest::newRow("0777 source, a sticky folder, umask 077")
            << open << 077 << kPlainTarget << QStringList { ". 0700", "Cartes 0700", "Cartes/a-1.txt 0700", "Sons 0700" };
        const QStringList subFolder { ". 0755", "Cartes/ 0555", "Cartes/a-1.txt 0644" };
        QTest::newRow("a 0555 sub-folder under a writable folder, umask 022")
            << subFolder << 022 << kPlainTarget << QStringList { ". 0755", "Cartes 0755", "Cartes/a-1.txt 0644" };
        QTest::newRow("a 0555 sub-folder under a writable folder, umask 077")
            << subFolder << 077 << kPlainTarget << QStringList { ". 0700", "Cartes 0700", "Cartes/a-1.txt 0600" };
        QTest::newRow("the source's set-group-ID folders, umask 022")
            << QStringList { ". 02755", "Cartes/ 02755", "Cartes/a-1.txt 0644" } << 022 << kPlainTarget
            << QStringList { ". 0755", "Cartes 0755", "Cartes/a-1.txt 0644" };
        QTest::newRow("a target giving set-group-ID, umask 077")
            << subFolder << 077 << kSharedTarget << QStringList { ". 2700", "Cartes 2700", "Cartes/a-1.txt 0600" };
        // The kernel drops the bit when someone outside the group changes
        // the mode: the copy's folders are made with theirs at once.
        QTest::newRow("a target giving set-group-ID of a group the user is not in, umask 077")
            << subFolder << 077 << kOutsideGroup << QStringList { ". 2700", "Cartes 2700", "Cartes/a-1.txt 0600" };
        // Under umask 022 a folder made 0700 would differ from its mode, and
        // the change by someone outside the group would drop the bit.
        QTest::newRow("a target giving set-group-ID of a group the user is not in, umask 022")
            << subFolder << 022 << kOutsideGroup << QStringList { ". 2755", "Cartes 2755", "Cartes/a-1.txt 0644" };
    }
    void swap_givesModesOfTheUser()
    {
        QFETCH(QStringList, source);
        QFETCH(int, umask);
        QFETCH(int, target);
        QFETCH(QStringList, copy);
        const testsupport::ScopedUmask mask(umask);
        QTemporaryDir root;
        // Its read-only folders opened up before it is removed, whoever runs the tests.
        const auto tidy = qScopeGuard([&root] { openUpFolders(fsPath(root.path())); });
        const QString src = root.filePath("src");
        const QString games = root.filePath("games");
        QVERIFY(QDir().mkpath(games) && QDir().mkpath(src));
        if (target == kOutsideGroup && ::geteuid() != 0)
            QSKIP("Only root can give the target folder a group that the user is not in.");
        QVERIFY(target == kPlainTarget || ::chmod(QFile::encodeName(games).constData(), 02775) == 0);
        QStringList entries;
        for (const QString& line : source)
            entries << line.section(u' ', 0, 0);
        entries.removeAll(".");
        QVERIFY(makeTree(src, entries));
        QVERIFY(testsupport::ageTree(src));
        for (const QString& line : source) {
            const QByteArray path = QFile::encodeName(QDir(src).filePath(line.section(u' ', 0, 0)));
            QVERIFY(::chmod(path.constData(), mode_t(line.section(u' ', 1).toInt(nullptr, 8))) == 0);
        }
        const QList<QByteArray> bytes = testsupport::exactTreeOf(src);
        if (target == kOutsideGroup) {
            // Root's group, which the normal user is not in.
            QVERIFY(giveToNormalUser(root.path()));
            QVERIFY(::chown(QFile::encodeName(games).constData(), kNormalUser, 0) == 0);
            QVERIFY(::chmod(QFile::encodeName(games).constData(), 02775) == 0);
        }

        const auto copyIn = [&] { return copyThenSwap(src, games, "Zoo", plainCopyFile) == SwapResult::Done; };
        QVERIFY(target == kOutsideGroup ? asNormalUser(copyIn) : copyIn());

        QCOMPARE(testsupport::modesOf(games + "/Zoo"), copy);
        QCOMPARE(testsupport::timesOf(games + "/Zoo"), testsupport::timesOf(src));
        QCOMPARE(testsupport::exactTreeOf(games + "/Zoo"), bytes);
        QCOMPARE(QDir(games).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { "Zoo" });
    }

    // A file's copy takes what the file held when its copy began: a sparse
    // file's holes stay holes (the same bytes in no more blocks, its trailing
    // hole too), and a file changed during its copy (grown, or rewritten in
    // place, by the copy's seam once its bytes are read) fails the copy as a
    // read error would, the old card game whole and nothing left.
    void swap_copiesAFileAsItWasWhenItsCopyBegan_data()
    {
        QTest::addColumn<QString>("change"); // what the seam does to "grand.bin" during its copy
        QTest::addColumn<int>("result");
        QTest::newRow("a sparse file") << "" << int(SwapResult::Done);
        QTest::newRow("a file grown during its copy") << "grow" << int(SwapResult::CopyFailed);
        QTest::newRow("a file rewritten in place during its copy") << "rewrite" << int(SwapResult::CopyFailed);
        QTest::newRow("a file growing at every block read") << "grow at each read" << int(SwapResult::CopyFailed);
    }
    void swap_copiesAFileAsItWasWhenItsCopyBegan()
    {
        QFETCH(QString, change);
        QFETCH(int, result);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Cartes/a-1.txt", "games/Zoo/Cartes/ancien-1.txt" }));
        const QString src = root.filePath("src");
        const QString games = root.filePath("games");
        const QString big = src + "/grand.bin";
        // Data at the start and in the middle, holes between and at the end;
        // for the file growing at each read, data throughout, each byte read.
        const bool growing = change == u"grow at each read";
        const qint64 kSize = growing ? qint64(256) << 10 : qint64(16) << 20;
        QVERIFY(testsupport::writeFile(big, QByteArray(growing ? int(kSize) : 4096, 'a')));
        QVERIFY(growing || writeAt(big, qint64(8) << 20, QByteArray(8192, 'b')));
        QVERIFY(::truncate(QFile::encodeName(big).constData(), kSize) == 0);
        QVERIFY(testsupport::ageTree(src));
        const QStringList before = treeOf(games);
        // What the copy of "grand.bin" read, and its size when its copy began.
        qint64 read = 0;
        qint64 startSize = -1;
        constexpr qint64 kBlock = qint64(1) << 16;
        const auto grow = [&](std::size_t bytes) {
            read += qint64(bytes);
            // Without end for a copy that follows the file; bounded so that
            // such a copy ends and the row reports it.
            if (read < kSize * 4)
                writeAt(big, QFileInfo(big).size(), QByteArray(kBlock, 'c'));
        };
        const CopyFile copy = [&](int from, int to, const std::filesystem::path& name, const FinishCopy& finish) {
            if (name == "grand.bin" && growing) {
                return plainCopyFileTold(from, to, name, [&](int made, const struct stat& start) {
                    startSize = start.st_size;
                    finish(made, start);
                }, grow);
            }
            return plainCopyFile(from, to, name, [&](int made, const struct stat& start) {
                if (name == "grand.bin" && change == u"grow")
                    writeAt(big, kSize, "plus");
                else if (name == "grand.bin" && change == u"rewrite")
                    writeAt(big, 0, "A");
                finish(made, start);
            });
        };

        QCOMPARE(int(copyThenSwap(src, games, "Zoo", copy)), result);
        if (growing) {
            QCOMPARE(startSize, kSize);
            QVERIFY2(read <= kSize + kBlock, qPrintable(QStringLiteral("%1 bytes read of %2").arg(read).arg(kSize)));
        }
        if (result != int(SwapResult::Done)) {
            QCOMPARE(treeOf(games), before);
            return;
        }
        const QString made = games + "/Zoo/grand.bin";
        QCOMPARE(testsupport::fileBytes(made), testsupport::fileBytes(big));
        struct stat source {};
        struct stat copied {};
        QVERIFY(::stat(QFile::encodeName(big).constData(), &source) == 0);
        QVERIFY(::stat(QFile::encodeName(made).constData(), &copied) == 0);
        QVERIFY2(copied.st_blocks <= source.st_blocks,
                 qPrintable(QStringLiteral("%1 blocks for %2").arg(copied.st_blocks).arg(source.st_blocks)));
        QCOMPARE(testsupport::timesOf(games + "/Zoo"), testsupport::timesOf(src));
        QCOMPARE(treeOf(games + "/Zoo"), treeOf(src));
    }

    // A removal never leaves the card game through a folder swapped for a
    // link to a folder outside it: between its listing and the removal of
    // what it holds (the swap made by the deletion seam at the first entry
    // deleted in "NotesCartes#12"), the link goes as a link; just before the
    // sub-folder is opened (the swap made by the mount probe, the last look
    // before the open), the open refuses the link, relative or not, and the
    // removal fails. The
    // outside folder keeps every file and mode. Both the removal of
    // "Supprimer" and that of the old card game that a replacement moved
    // aside.
    void remove_neverLeavesTheGameThroughALinkSwappedIn_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<bool>("beforeOpen");
        QTest::newRow("a card game removed") << false << false;
        QTest::newRow("the card game replaced") << true << false;
        QTest::newRow("a card game removed, swapped before the open") << false << true;
        QTest::newRow("the card game replaced, swapped before the open") << true << true;
    }
    void remove_neverLeavesTheGameThroughALinkSwappedIn()
    {
        QFETCH(bool, replacing);
        QFETCH(bool, beforeOpen);
        QTemporaryDir root;
        const auto tidy = qScopeGuard([&root] { openUpFolders(fsPath(root.path())); });
        const QStringList notes { "koala.txt", "wombat.txt", "bear.html", "Sous/squirrel.txt" };
        QStringList entries { "src/Cartes/neuf-1.txt", "games/Race1/Copyright.txt", "games/Race1/Cartes/a-1.txt",
                              "precious/grasshopper.txt" };
        for (const QString& note : notes)
            entries << "games/Race1/NotesCartes#12/" + note << "precious/" + note;
        QVERIFY(makeTree(root.path(), entries));
        const QString precious = root.filePath("precious");
        QVERIFY(setMode(precious + "/bear.html", 0400) && setMode(precious + "/Sous", 0500) && setMode(precious, 0700));
        // Swapped in before the open, a link relative to where it lands, which
        // an open that refused only a change of mount would follow.
        const QString target = !beforeOpen ? precious : replacing ? "../../../precious" : "../../precious";
        QVERIFY(QFile::link(target, root.filePath("lien")));
        const QList<QByteArray> bytes = testsupport::exactTreeOf(precious);
        const QStringList modes = testsupport::modesOf(precious);
        bool swapped = false;
        const auto swapIn = [&](const std::filesystem::path& folder) {
            if (!swapped && folder.filename() == "NotesCartes#12") {
                swapped = ::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, fsPath(root.filePath("lien")).c_str(),
                                      RENAME_EXCHANGE)
                    == 0;
            }
        };
        const Fncts::DeleteEntry deleteEntry = [&](int folder, const std::filesystem::path& name) {
            if (!beforeOpen)
                swapIn(testsupport::entryPath(folder, name).parent_path());
            return Fncts::plainDeleteEntry(folder, name);
        };
        // In a replacement, at the removal of the old game moved aside, not at its check.
        const MountProbe mountPoint = [&](int parent, const std::filesystem::path& name) {
            const bool mounted = isMountPoint(parent, name);
            const std::filesystem::path folder = testsupport::entryPath(parent, name);
            if (beforeOpen && (!replacing || folder.parent_path().filename() == "old"))
                swapIn(folder);
            return mounted;
        };
        const QString games = root.filePath("games");
        const QStringList copied { "Race1/", "Race1/Cartes/", "Race1/Cartes/neuf-1.txt" };

        if (replacing) {
            FolderSwapOps ops;
            ops.deleteEntry = deleteEntry;
            ops.mountPoint = mountPoint;
            QCOMPARE(copyThenSwap(root.filePath("src"), games, "Race1", plainCopyFile, true, listFolderEntries, ops),
                     beforeOpen ? SwapResult::OldKept : SwapResult::Done);
            if (!beforeOpen)
                QCOMPARE(treeOf(games), copied);
        } else {
            QCOMPARE(Fncts::RemoveFileOrFolder(fsPath(games + "/Race1"), false, deleteEntry, mountPoint), beforeOpen);
            if (!beforeOpen)
                QCOMPARE(treeOf(games), QStringList {});
        }
        QVERIFY(swapped);
        if (beforeOpen)
            QVERIFY(QFileInfo(games + "/Race1/NotesCartes#12").isSymLink());
        QCOMPARE(testsupport::exactTreeOf(precious), bytes);
        QCOMPARE(testsupport::modesOf(precious), modes);
    }

    // A copy never reads outside the card game through a sub-folder swapped
    // for a link to a folder outside between its look at the sub-folder and
    // its listing (the swap made by the listing seam): the copy holds what
    // the sub-folder held, none of the outside folder's files.
    void copy_neverReadsOutsideThroughALinkSwappedIn()
    {
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Cartes/a-1.txt", "src/Notes/koala.txt", "src/Notes/Sous/wombat.txt",
                                        "precious/koala.txt", "precious/secret.txt", "precious/Sous/squirrel.txt",
                                        "games/" }));
        QVERIFY(testsupport::writeFile(root.filePath("precious/koala.txt"), "précieux"));
        QVERIFY(QFile::link(root.filePath("precious"), root.filePath("lien")));
        const QList<QByteArray> source = testsupport::exactTreeOf(root.filePath("src"));
        bool swapped = false;
        const ListFolder listing = [&](int folder, const std::filesystem::path& path) {
            if (!swapped && path.filename() == "Notes") {
                swapped = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, fsPath(root.filePath("lien")).c_str(),
                                      RENAME_EXCHANGE)
                    == 0;
            }
            return listEntriesOf(folder);
        };

        QCOMPARE(copyThenSwap(root.filePath("src"), root.filePath("games"), "Zoo", plainCopyFile, true, listing),
                 SwapResult::Done);
        QVERIFY(swapped);
        QCOMPARE(testsupport::exactTreeOf(root.filePath("games/Zoo")), source);
    }

    // A removal never goes into a mount point, whatever the check said
    // before: what is mounted in the card game stays whole, and the
    // removal fails.
    void remove_neverEntersAMountPoint_data()
    {
        QTest::addColumn<int>("hazard");
        using testsupport::RemovalHazard;
        QTest::newRow("a tmpfs") << int(RemovalHazard::TmpfsMount);
        QTest::newRow("a folder of the same file system bound") << int(RemovalHazard::BindMount);
        QTest::newRow("a folder reported as a mount point") << int(RemovalHazard::ReportedMount);
    }
    void remove_neverEntersAMountPoint()
    {
        QFETCH(int, hazard);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "games/Zoo/Cartes/a-1.txt", "games/Zoo/Copyright.txt" }));
        const QString game = root.filePath("games/Zoo");
        testsupport::RemovalHazard layout { testsupport::RemovalHazard::Kind(hazard) };
        const QString skip = layout.layOut(root.path(), game);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        const QString mounted = game + "/Cartes/Monté";
        const QList<QByteArray> before = testsupport::RemovalHazard::stateOf(mounted);

        openUpFolders(fsPath(game));
        QCOMPARE(Fncts::RemoveFileOrFolder(fsPath(game), false, Fncts::plainDeleteEntry, layout.mountProbe()), true);
        QCOMPARE(testsupport::RemovalHazard::stateOf(mounted), before);
    }

    // The look for a mount point that the removal and its check make, on
    // real mounts (root only): a tmpfs, and a folder of the same file system
    // bound there, which keeps its device number, are mount points; the
    // folder a mount is made on, a plain folder and a link to a mount are
    // not.
    void mountPoint_toldOnRealMounts_data()
    {
        QTest::addColumn<int>("hazard");
        QTest::addColumn<QString>("entry"); // in "Cartes" of the card game
        QTest::addColumn<bool>("mountPoint");
        using testsupport::RemovalHazard;
        QTest::newRow("a tmpfs") << int(RemovalHazard::TmpfsMount) << "Monté" << true;
        QTest::newRow("a folder of the same file system bound") << int(RemovalHazard::BindMount) << "Monté" << true;
        QTest::newRow("a link to a bound folder") << int(RemovalHazard::BindMount) << "lien" << false;
        QTest::newRow("a plain folder") << int(RemovalHazard::ReportedMount) << "Monté" << false;
    }
    void mountPoint_toldOnRealMounts()
    {
        QFETCH(int, hazard);
        QFETCH(QString, entry);
        QFETCH(bool, mountPoint);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "games/Zoo/Cartes/a-1.txt" }));
        const QString game = root.filePath("games/Zoo");
        testsupport::RemovalHazard layout { testsupport::RemovalHazard::Kind(hazard) };
        const QString skip = layout.layOut(root.path(), game);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        QVERIFY(QFile::link("Monté", game + "/Cartes/lien"));
        const int cards = ::open(QFile::encodeName(game + "/Cartes").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(cards >= 0);
        const auto closeCards = qScopeGuard([cards] { ::close(cards); });
        QCOMPARE(isMountPoint(cards, fsPath(entry)), mountPoint);
    }

    // The opening up of a card game before its removal never gives a mode
    // through a link put in place of one of its folders between the look at
    // the folder and the change of its mode: the link's target, a folder
    // elsewhere, keeps its mode, and so does its sub-folder.
    void openUp_neverThroughALink_data()
    {
        QTest::addColumn<QString>("swapped"); // under games
        QTest::newRow("the top folder") << "Zoo";
        QTest::newRow("a sub-folder") << "Zoo/Cartes";
    }
    void openUp_neverThroughALink()
    {
        QFETCH(QString, swapped);
        QTemporaryDir root;
        const auto tidy = qScopeGuard([&root] { openUpFolders(fsPath(root.path())); });
        QVERIFY(makeTree(root.path(), { "games/Zoo/Cartes/ancien-1.txt", "ailleurs/Cible/Sous/f.txt" }));
        const QString games = root.filePath("games");
        const QString target = root.filePath("ailleurs/Cible");
        QVERIFY(setMode(games + "/Zoo/Cartes", 0500) && setMode(games + "/Zoo", 0500));
        QVERIFY(setMode(target + "/Sous", 0500) && setMode(target, 0500));
        bool swappedThere = false;
        const auto looked = [&](const std::filesystem::path& folder) {
            const QString path = games + u'/' + swapped;
            if (nameText(folder) != path)
                return;
            swappedThere = renameEntry(path, path + "-ailleurs") && QFile::link(target, path);
        };

        openUpFolders(fsPath(games + "/Zoo"), looked);
        QVERIFY(swappedThere);
        QCOMPARE(modeOf(target), 0500);
        QCOMPARE(modeOf(target + "/Sous"), 0500);
        QVERIFY(QFileInfo(games + u'/' + swapped).isSymLink());
    }

    // An old card game whose owner may not write to its folder, given that
    // right to be moved aside, gets its mode back when it cannot be moved:
    // CannotMoveAside, the old game whole, nothing left. Never through a
    // link put in its place as its move failed: the link's target keeps its
    // mode.
    void swap_cannotMoveAsideGivesTheModeBack_data()
    {
        QTest::addColumn<bool>("swapForLink");
        QTest::newRow("the old game") << false;
        QTest::newRow("the old game swapped for a link as its move failed") << true;
    }
    void swap_cannotMoveAsideGivesTheModeBack()
    {
        QFETCH(bool, swapForLink);
        QTemporaryDir root;
        const auto tidy = qScopeGuard([&root] { openUpFolders(fsPath(root.path())); });
        QVERIFY(makeTree(root.path(), { "src/Cartes/neuf-1.txt", "games/Zoo/Cartes/ancien-1.txt", "ailleurs/Cible/f.txt" }));
        const QString games = root.filePath("games");
        const QString zoo = games + "/Zoo";
        const QString target = root.filePath("ailleurs/Cible");
        QVERIFY(setMode(zoo, 0500) && setMode(target, 0700));
        const QStringList before = treeOf(games);
        int modeAtMove = -1;
        bool swappedThere = false;
        FolderSwapOps ops;
        ops.rename = testsupport::renameByPaths([&](const QString& from, const QString& to) {
            if (from != zoo)
                return renameEntry(from, to);
            modeAtMove = modeOf(zoo);
            if (swapForLink)
                swappedThere = renameEntry(zoo, zoo + "-ailleurs") && QFile::link(target, zoo);
            return false;
        });

        QCOMPARE(copyThenSwap(root.filePath("src"), games, "Zoo", plainCopyFile, true, listFolderEntries, ops),
                 SwapResult::CannotMoveAside);
        QCOMPARE(modeAtMove, 0700);
        if (swapForLink) {
            QVERIFY(swappedThere);
            QCOMPARE(modeOf(target), 0700);
            QVERIFY(QFileInfo(zoo).isSymLink());
        } else {
            QCOMPARE(modeOf(zoo), 0500);
            QCOMPARE(treeOf(games), before);
        }
    }

    // A card game holding a 0000 sub-folder, or whose own folder is 0500, is
    // replaced whole by a normal user, who may not open such a folder of
    // his own before he changes its mode.
    void swap_replacesAGameWithClosedFoldersAsANormalUser_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("cards");
        QTest::newRow("a 0000 sub-folder") << 0755 << 0000;
        QTest::newRow("a 0000 sub-folder in a 0500 folder") << 0500 << 0000;
    }
    void swap_replacesAGameWithClosedFoldersAsANormalUser()
    {
        QFETCH(int, top);
        QFETCH(int, cards);
        QTemporaryDir root;
        const auto tidy = qScopeGuard([&root] { openUpFolders(fsPath(root.path())); });
        QVERIFY(makeTree(root.path(), { "src/Cartes/neuf-1.txt", "games/Zoo/Cartes/Sous/ancien-1.txt" }));
        const QString games = root.filePath("games");
        QVERIFY(setMode(games + "/Zoo/Cartes/Sous", 0000) && setMode(games + "/Zoo/Cartes", cards));
        QVERIFY(setMode(games + "/Zoo", top));
        QVERIFY(giveToNormalUser(root.path()));

        QVERIFY(asNormalUser([&] {
            return copyThenSwap(root.filePath("src"), games, "Zoo", plainCopyFile) == SwapResult::Done;
        }));
        QCOMPARE(treeOf(games), (QStringList { "Zoo/", "Zoo/Cartes/", "Zoo/Cartes/neuf-1.txt" }));
    }

    // An empty folder of another owner in a card game of the user's goes
    // with it, as "rm -r" takes it: its name is removed with the right to
    // change its folder. One the user may not list cannot be shown to be
    // empty, and keeps the card game whole.
    void swap_anEmptyFolderOfAnotherOwnerAsANormalUser_data()
    {
        QTest::addColumn<int>("mode"); // the other owner's empty folder's
        QTest::addColumn<bool>("replaced");
        QTest::newRow("one the user may list") << 0755 << true;
        QTest::newRow("one the user may not list") << 0311 << false;
    }
    void swap_anEmptyFolderOfAnotherOwnerAsANormalUser()
    {
        QFETCH(int, mode);
        QFETCH(bool, replaced);
        if (::geteuid() != 0)
            QSKIP("Only root can give a folder to another owner.");
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Cartes/neuf-1.txt", "games/Zoo/Cartes/ancien-1.txt", "games/Zoo/Vide/" }));
        const QString games = root.filePath("games");
        QVERIFY(giveToNormalUser(root.path()));
        const QByteArray empty = QFile::encodeName(games + "/Zoo/Vide");
        QVERIFY(::chown(empty.constData(), 0, 0) == 0 && ::chmod(empty.constData(), mode_t(mode)) == 0);
        const QStringList before = treeOf(games);
        const SwapResult expected = replaced ? SwapResult::Done : SwapResult::CannotMoveAside;

        QVERIFY(asNormalUser([&] {
            return copyThenSwap(root.filePath("src"), games, "Zoo", plainCopyFile) == expected;
        }));
        QCOMPARE(treeOf(games), (replaced ? QStringList { "Zoo/", "Zoo/Cartes/", "Zoo/Cartes/neuf-1.txt" } : before));
    }

    // The free name under which the cleaning puts a moved-aside card game
    // back beside the one that took its name: the recorded name kept to the
    // naming rules (at most 60 characters, code points, a surrogate pair
    // never split; no character a reference cannot hold; not hidden), then
    // " (2)", or the first number whose name no entry bears, none beside the
    // games folder, and no other work folder records.
    void clean_putsTheOldEntryBackUnderAFreeName_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("layout"); // more under the games folder
        QTest::addColumn<QStringList>("beside"); // entries beside the games folder
        QTest::addColumn<QString>("freeName");
        const QString sixty = QString(55, u'a') + QString::fromUcs4(U"\U0001F600bcde");
        const QString seventy = QString(70, u'n');
        QTest::newRow("the name taken") << "Zoo" << QStringList {} << QStringList {} << "Zoo (2)";
        QTest::newRow("(2) taken too, by a file") << "Zoo" << QStringList { "Zoo (2)" } << QStringList {} << "Zoo (3)";
        QTest::newRow("(2) beside the games folder") << "Zoo" << QStringList {} << QStringList { "Zoo (2)/" }
                                                      << "Zoo (3)";
        QTest::newRow("(2) recorded by another work folder, which gets it back")
            << "Zoo" << QStringList { ".bdx-swap-2/old/Cartes/b-1.txt", ".bdx-swap-2/name" } << QStringList {}
            << "Zoo (3)";
        // The same with the two work folders' roles exchanged: whichever of
        // them is undone first, one of the two rows finds the other's record.
        QTest::newRow("(2) recorded by another work folder, the roles exchanged")
            << "Zoo" << QStringList { "<exchanged>", ".bdx-swap-2/old/Cartes/b-1.txt", ".bdx-swap-2/name" }
            << QStringList {} << "Zoo (3)";
        QTest::newRow("an imported name of 70 characters") << seventy << QStringList {} << QStringList {}
                                                            << QString(56, u'n') + " (2)";
        QTest::newRow("60 characters, a surrogate pair at the cut")
            << sixty << QStringList {} << QStringList {} << sixty.left(57) + " (2)";
        QTest::newRow("characters a reference cannot hold") << "Z\\o\to" << QStringList {} << QStringList {}
                                                            << "Zoo (2)";
        QTest::newRow("a hidden name") << "..Zoo" << QStringList {} << QStringList {} << "Zoo (2)";
        QTest::newRow("nothing left of the name") << "..." << QStringList {} << QStringList {} << "(2)";
    }
    void clean_putsTheOldEntryBackUnderAFreeName()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, layout);
        QFETCH(QStringList, beside);
        QFETCH(QString, freeName);
        QTemporaryDir root;
        const QString games = root.filePath("games");
        QVERIFY(makeTree(games, { record + "/Cartes/nouveau-1.txt", ".bdx-swap-1/old/Cartes/ancien-1.txt",
                                  ".bdx-swap-1/copy/Cartes/neuf-1.txt" }));
        QVERIFY(testsupport::writeFile(games + "/.bdx-swap-1/name", record.toUtf8()));
        // Exchanged: the work folder holding the copy is ".bdx-swap-2".
        const bool exchanged = layout.removeAll("<exchanged>") > 0;
        QVERIFY(makeTree(games, layout));
        if (layout.contains(".bdx-swap-2/name"))
            QVERIFY(testsupport::writeFile(games + "/.bdx-swap-2/name", "Zoo (2)"));
        if (exchanged) {
            QVERIFY(renameEntry(games + "/.bdx-swap-1", games + "/.bdx-swap-x"));
            QVERIFY(renameEntry(games + "/.bdx-swap-2", games + "/.bdx-swap-1"));
            QVERIFY(renameEntry(games + "/.bdx-swap-x", games + "/.bdx-swap-2"));
        }
        QVERIFY(makeTree(root.path(), beside));
        const QString main = exchanged ? ".bdx-swap-2" : ".bdx-swap-1";
        QStringList expected = treeOf(games).filter(QRegularExpression("^(?!" + QRegularExpression::escape(main) + ")"));
        const QStringList moved = treeOf(games + "/" + main + "/old");
        if (layout.contains(".bdx-swap-2/name")) {
            expected = expected.filter(QRegularExpression("^(?!\\.bdx-swap-)"));
            expected << "Zoo (2)/" << "Zoo (2)/Cartes/" << "Zoo (2)/Cartes/b-1.txt";
        }
        expected << freeName + "/";
        for (const QString& entry : moved)
            expected << freeName + "/" + entry;
        expected.sort();

        cleanLeftovers(games, CleanScope::GamesFolder);
        QCOMPARE(treeOf(games), expected);
        QVERIFY(freeName.toUcs4().size() <= 60);
        QVERIFY(isCheckedComponent(freeName) && !isHiddenName(freeName));
    }

    // The cleaning of a work folder kept with its copy and its old entry
    // while another card game took the name, killed between its steps: the
    // old entry comes back beside it first (on disk there before the copy
    // goes), so that no kill leaves the old entry without the copy, which
    // would read as a finished swap. Killed before a step (its rename or a
    // sync failing: nothing after it is done) or laid out as a kill leaves
    // it; the next cleaning ends with the user's card game as "Essai2 (2)"
    // and nothing hidden.
    void clean_keptSwapKilledBetweenItsSteps_data()
    {
        QTest::addColumn<int>("step");    // the shape laid out (KeptSwap::steps)
        QTest::addColumn<QString>("kill"); // the cleaning's own step that fails first
        QTest::addColumn<int>("leaves");  // the shape then left
        for (int step = 0; step < testsupport::KeptSwap::steps().size(); ++step)
            QTest::newRow(qPrintable(testsupport::KeptSwap::steps().at(step))) << step << "" << -1;
        QTest::newRow("killed at the rename of old") << 0 << "rename" << 0;
        QTest::newRow("killed at the sync of the work folder") << 0 << "sync work" << 1;
        QTest::newRow("killed at the sync of the games folder") << 0 << "sync games" << 1;
    }
    void clean_keptSwapKilledBetweenItsSteps()
    {
        QFETCH(int, step);
        QFETCH(QString, kill);
        QFETCH(int, leaves);
        QTemporaryDir root;
        const QString games = root.filePath("games");
        QVERIFY(testsupport::KeptSwap::layOut(games, step));
        if (!kill.isEmpty()) {
            QTemporaryDir other;
            QVERIFY(testsupport::KeptSwap::layOut(other.filePath("games"), leaves));
            const QStringList left = treeOf(other.filePath("games"));
            FolderSwapOps ops;
            ops.rename = testsupport::renameByPaths(
                [&](const QString& from, const QString& to) { return kill != u"rename" && renameEntry(from, to); });
            ops.sync = testsupport::syncByPath([&](const std::filesystem::path& path) {
                const bool work = path.filename() == ".bdx-swap-1";
                return !(kill == u"sync work" && work) && !(kill == u"sync games" && !work);
            });
            const FileDescriptor holder(
                ::open(QFile::encodeName(games).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            undoKilledSwap(games, holder.get(), ".bdx-swap-1", ops);
            QCOMPARE(treeOf(games), left);
        }

        cleanLeftovers(games, CleanScope::GamesFolder);
        QStringList expected { "Essai2 (2)/", "Essai2/", "Essai2/Cartes/", "Essai2/Cartes/Nouveau-1.txt" };
        for (const QString& entry : testsupport::KeptSwap::userGame())
            expected << "Essai2 (2)/" + entry;
        expected.sort();
        QCOMPARE(treeOf(games), expected);
        QCOMPARE(testsupport::fileBytes(games + "/Essai2 (2)/note-utilisateur.txt"), testsupport::KeptSwap::note());
    }

    // A card game whose name begins with ":" (a resource path to Qt) is
    // copied in under its name, its own ":" files with it.
    void swap_aNameBeginningWithAColon()
    {
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Cartes/:Lion-1.txt", "src/:Sous/a.txt", "games/" }));
        QCOMPARE(copyThenSwap(root.filePath("src"), root.filePath("games"), ":Zoo", plainCopyFile), SwapResult::Done);
        QCOMPARE(treeOf(root.filePath("games/:Zoo")), treeOf(root.filePath("src")));
        QVERIFY(!QFileInfo::exists(QDir::currentPath() + "/:Zoo"));
    }

    // The order of a copy-then-swap's and a folder build's steps against a
    // power cut, which may keep any step not yet synced and lose the others:
    // what is moved in is on disk before the rename (with a copy, each file
    // after it was written and each folder after what it holds; a build's
    // files are synced by their writer, its folder here), and the parent is
    // synced after the rename, before the old entry goes.
    void swapAndBuild_syncWhatTheirRenamesDependOn_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("oldEntry");
        QTest::newRow("copy to a new name") << "copy" << false;
        QTest::newRow("copy over an old game") << "copy" << true;
        QTest::newRow("folder build") << "build" << false;
    }
    void swapAndBuild_syncWhatTheirRenamesDependOn()
    {
        QFETCH(QString, writer);
        QFETCH(bool, oldEntry);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Cartes/a-1.txt", "src/Cartes/a-2.txt", "src/Notes/Sous/n.txt",
                                        "src/Copyright.txt", "games/" }));
        QVERIFY(QFile::link("Cartes/a-1.txt", root.filePath("src/lien")));
        if (oldEntry)
            QVERIFY(makeTree(root.path(), { "games/Zoo/Cartes/ancien-1.txt" }));
        const QString parent = root.filePath("games");
        const QString destination = root.filePath("games/Zoo");

        // Each step as "kind<Tab>path", a rename with "<Tab>to"; at the
        // parent's sync, whether the work folder still held the old entry.
        QStringList steps;
        bool oldKeptAtParentSync = false;
        FolderSwapOps ops;
        ops.sync = testsupport::syncByPath([&](const std::filesystem::path& entry) {
            const QString path = nameText(entry);
            steps << "sync\t" + QDir::cleanPath(path);
            if (QDir::cleanPath(path) == QDir::cleanPath(parent)) {
                const QStringList work = QDir(parent).entryList({ ".bdx-swap-*" }, QDir::Dirs | QDir::Hidden);
                oldKeptAtParentSync = work.size() == 1 && entryExists(QDir(parent).filePath(work.first() + "/old"));
            }
            return true;
        });
        ops.rename = testsupport::renameByPaths([&](const QString& from, const QString& to) {
            steps << "rename\t" + QDir::cleanPath(from) + u'\t' + QDir::cleanPath(to);
            return renameEntry(from, to);
        });
        const auto written = [&](const QString& path) { steps << "write\t" + QDir::cleanPath(path); };
        if (writer == u"copy") {
            const CopyFile copy = [&](int from, int to, const std::filesystem::path& name, const FinishCopy& finish) {
                written(nameText(testsupport::entryPath(to, name)));
                return plainCopyFile(from, to, name, finish);
            };
            QCOMPARE(copyThenSwap(root.filePath("src"), parent, "Zoo", copy, true, listFolderEntries, ops),
                     SwapResult::Done);
        } else {
            FolderBuild build(parent, "Zoo", ops);
            QVERIFY(build.isValid());
            for (const char* file : { "Cartes/a-1.txt", "Copyright.txt" }) {
                QVERIFY(testsupport::writeFile(QDir(build.path()).filePath(file), "x"));
                written(QDir(build.path()).filePath(file));
            }
            QCOMPARE(build.place(), FolderBuild::Placed::Done);
        }
        QVERIFY(entryExists(destination));

        const qsizetype in = steps.indexOf(QRegularExpression("^rename\t.*\t" + QRegularExpression::escape(destination) + "$"));
        QVERIFY2(in >= 0, qPrintable(steps.join(u'\n')));
        const QString moved = steps.at(in).section(u'\t', 1, 1);
        // What must be on disk before the rename: each file written and each
        // folder of the copy, or the built folder alone.
        QStringList needed { moved };
        if (writer == u"copy") {
            for (const QString& entry : treeOf(destination)) {
                if (entry != u"lien")
                    needed << QDir::cleanPath(moved + u'/' + entry);
            }
        }
        for (const QString& path : std::as_const(needed)) {
            const qsizetype sync = steps.indexOf("sync\t" + path);
            QVERIFY2(sync >= 0 && sync < in, qPrintable(path + ":\n" + steps.join(u'\n')));
            // After everything written into it.
            for (qsizetype i = sync + 1; i < in; ++i) {
                const QString written = steps.at(i).section(u'\t', 1, 1);
                QVERIFY2(!steps.at(i).startsWith("write") || !(written == path || written.startsWith(path + u'/')),
                         qPrintable(path + ":\n" + steps.join(u'\n')));
            }
        }
        const qsizetype parentSync = steps.lastIndexOf("sync\t" + QDir::cleanPath(parent));
        QVERIFY2(parentSync > in, qPrintable(steps.join(u'\n')));
        QCOMPARE(oldKeptAtParentSync, oldEntry);
        QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { "Zoo" });
    }

    // A sync that fails before the rename (the work folder's record, each
    // file and folder of a copy, a built folder) fails the copy or the build
    // as a whole: CopyFailed or Placed::Failed, the name untouched (an old
    // entry whole), and no work folder left. Each sync is failed in turn,
    // up to the first one after the rename.
    void swapAndBuild_failedSyncBeforeTheRename_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("oldEntry");
        QTest::addColumn<int>("syncs"); // the syncs before the rename
        QTest::newRow("copy to a new name") << "copy" << false << 6;
        QTest::newRow("copy over an old game") << "copy" << true << 6;
        QTest::newRow("folder build") << "build" << false << 2;
    }
    void swapAndBuild_failedSyncBeforeTheRename()
    {
        QFETCH(QString, writer);
        QFETCH(bool, oldEntry);
        QFETCH(int, syncs);
        for (int failing = 1; failing <= syncs; ++failing) {
            QTemporaryDir root;
            QVERIFY(makeTree(root.path(), { "src/Cartes/a-1.txt", "src/Cartes/a-2.txt", "src/Copyright.txt", "games/" }));
            if (oldEntry)
                QVERIFY(makeTree(root.path(), { "games/Zoo/Cartes/ancien-1.txt" }));
            const QString parent = root.filePath("games");
            const QStringList before = treeOf(parent);
            int count = 0;
            bool renamed = false;
            FolderSwapOps ops;
            ops.sync = testsupport::syncByPath(
                [&](const std::filesystem::path& path) { return ++count != failing && syncEntryForTest(path); });
            ops.rename = testsupport::renameByPaths([&](const QString& from, const QString& to) {
                renamed = renamed || QFileInfo(to).fileName() == u"Zoo";
                return renameEntry(from, to);
            });
            if (writer == u"copy") {
                QCOMPARE(copyThenSwap(root.filePath("src"), parent, "Zoo", plainCopyFile, true, listFolderEntries, ops),
                         SwapResult::CopyFailed);
            } else {
                FolderBuild build(parent, "Zoo", ops);
                if (build.isValid())
                    QVERIFY(testsupport::writeFile(QDir(build.path()).filePath("Cartes/a-1.txt"), "x"));
                QCOMPARE(build.place(), FolderBuild::Placed::Failed);
            }
            QVERIFY2(!renamed, qPrintable(QString::number(failing)));
            QCOMPARE(treeOf(parent), before);
        }
    }

    // A failed sync of the parent after the rename: the copy or the build has
    // its name, and Done is kept; a copy over an old game keeps its work
    // folder (the name taken, the old entry kept) until the next cleaning of
    // the parent removes it, so that the old entry goes only once the new
    // name may be on disk.
    void swapAndBuild_failedParentSyncAfterTheRename_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("oldEntry");
        QTest::newRow("copy to a new name") << "copy" << false;
        QTest::newRow("copy over an old game") << "copy" << true;
        QTest::newRow("folder build") << "build" << false;
    }
    void swapAndBuild_failedParentSyncAfterTheRename()
    {
        QFETCH(QString, writer);
        QFETCH(bool, oldEntry);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { "src/Cartes/a-1.txt", "games/" }));
        if (oldEntry)
            QVERIFY(makeTree(root.path(), { "games/Zoo/Cartes/ancien-1.txt" }));
        const QString parent = root.filePath("games");
        FolderSwapOps ops;
        ops.sync = testsupport::syncByPath([&](const std::filesystem::path& path) {
            return QDir::cleanPath(nameText(path)) != QDir::cleanPath(parent);
        });
        if (writer == u"copy") {
            QCOMPARE(copyThenSwap(root.filePath("src"), parent, "Zoo", plainCopyFile, true, listFolderEntries, ops),
                     SwapResult::Done);
        } else {
            FolderBuild build(parent, "Zoo", ops);
            QVERIFY(testsupport::writeFile(QDir(build.path()).filePath("Cartes/a-1.txt"), "Cartes/a-1.txt"));
            QCOMPARE(build.place(), FolderBuild::Placed::Done);
        }
        const QStringList zoo { "Zoo/", "Zoo/Cartes/", "Zoo/Cartes/a-1.txt" };
        if (writer == u"copy") {
            QStringList work { ".bdx-swap-1/", ".bdx-swap-1/name" };
            if (oldEntry)
                work << ".bdx-swap-1/old/" << ".bdx-swap-1/old/Cartes/" << ".bdx-swap-1/old/Cartes/ancien-1.txt";
            QCOMPARE(treeOf(parent), work + zoo);
            cleanLeftovers(parent, CleanScope::GamesFolder);
        }
        QCOMPARE(treeOf(parent), zoo);
    }

    void offMainThread_holdsTheMenusAndGivesTheResult()
    {
        Fncts::DrapMenu = true;
        bool seen = true;
        QVERIFY(runOffMainThread([&seen] {
            seen = Fncts::DrapMenu;
            return true;
        }));
        QVERIFY(!seen);
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(!runOffMainThread([] { return false; }));
    }
};

QTEST_GUILESS_MAIN(TestFolderOps)
#include "tst_folderops.moc"
