// Folder operations shared by both programs: the copy of a folder's content,
// overlap, hidden names, renaming without replacing and the copy-then-swap.

#include "FolderOps.h"

#include "FolderFixtures.h"
#include "Fncts/Flags.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <sys/stat.h>

using namespace common;
using testsupport::makeTree;
using testsupport::treeOf;

namespace {

// Fails the n-th file copied (counted from 1); 0 never fails.
CopyFile failingAt(int n, int* count)
{
    return [n, count](const QString& from, const QString& to) {
        ++*count;
        return *count != n && QFile::copy(from, to);
    };
}

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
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

    void hiddenPath_isFreeAndHidden()
    {
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), { ".copy-1/", ".copy-2" }));
        QVERIFY(QFile::link("x", root.filePath(".copy-3")));
        const QString path = freeHiddenPath(root.path(), "copy");
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral(".copy-4"));
        QVERIFY(isHiddenName(QFileInfo(path).fileName()));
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
