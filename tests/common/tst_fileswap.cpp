#include "FolderFixtures.h"
#include "SaveFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using common::FileSwap;

namespace {

// Names of the folder that do not begin with ".".
QStringList visibleNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList allNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Two cards, each replacing its own file, the first also a file of another name.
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

    // The check that a kill at this moment would pass: each card name holds
    // its old or its new file whole, and anything else bears a "." name.
    void verifyWhole() const
    {
        const QByteArray nowA = testsupport::fileBytes(a);
        const QByteArray nowB = testsupport::fileBytes(b);
        QVERIFY2(nowA == "old a" || nowA == newA, nowA.left(20).constData());
        QVERIFY2(nowB == "old b" || nowB == newB, nowB.left(20).constData());
        for (const QString& name : visibleNames(dir.path())) {
            QVERIFY2(name == QLatin1String("Lion-1.png") || name == QLatin1String("Lion-2.txt")
                         || name == QLatin1String("Lion-1.jpg"),
                     qPrintable(name));
        }
    }
};

} // namespace

class TstFileSwap : public QObject
{
    Q_OBJECT

private slots:
    void commit_swapsEveryFileThenRemovesTheConsentedOnes()
    {
        TwoCards f;
        FileSwap swap;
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
            FileSwap swap;
            const int a = swap.add();
            QVERIFY(swap.stageContent(a, f.a, f.newA));
            swap.removeAfter(a, f.other);
        }
        QCOMPARE(testsupport::fileBytes(f.a), QByteArray("old a"));
        QCOMPARE(allNames(f.dir.path()).size(), 3);
    }

    void failures_leaveEachNameWithItsOldOrNewFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("staged");
        QTest::addColumn<QByteArray>("expectA");
        QTest::addColumn<QByteArray>("expectB");
        QTest::addColumn<bool>("otherRemoved");
        QTest::addColumn<int>("statusB");

        QTest::newRow("second temporary write fails") << "write" << false << QByteArray() << QByteArray() << false << 0;
        QTest::newRow("disk full in the second write") << "full" << false << QByteArray() << QByteArray() << false << 0;
        QTest::newRow("second rename fails") << "rename" << true << QByteArray("new") << QByteArray("old") << true
                                             << int(FileSwap::Status::RenameFailed);
        QTest::newRow("first card's rename fails") << "rename1" << true << QByteArray("old") << QByteArray("new")
                                                   << false << int(FileSwap::Status::Done);
        QTest::newRow("removal refused") << "remove" << true << QByteArray("new") << QByteArray("new") << false
                                         << int(FileSwap::Status::Done);
    }

    void failures_leaveEachNameWithItsOldOrNewFile()
    {
        QFETCH(QString, failure);
        QFETCH(bool, staged);
        QFETCH(QByteArray, expectA);
        QFETCH(QByteArray, expectB);
        QFETCH(bool, otherRemoved);
        QFETCH(int, statusB);

        TwoCards f;
        int writes = 0;
        int renames = 0;
        common::SwapOps ops;
        ops.writeNew = [&](const QString& path, const QByteArray& content) {
            ++writes;
            if (writes == 2 && failure == QLatin1String("write"))
                return false;
            if (writes == 2 && failure == QLatin1String("full")) {
                // What a full disk leaves: part of the file, then a failure.
                QFile file(path);
                file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
                file.write(content.left(content.size() / 2));
                return false;
            }
            return common::defaultSwapOps().writeNew(path, content);
        };
        ops.renameOver = [&](const QString& from, const QString& to) {
            ++renames;
            if ((renames == 2 && failure == QLatin1String("rename"))
                || (renames == 1 && failure == QLatin1String("rename1")))
                return false;
            return common::defaultSwapOps().renameOver(from, to);
        };
        ops.removeFile = [&](const QString& path) {
            return failure == QLatin1String("remove") ? false : common::defaultSwapOps().removeFile(path);
        };

        std::vector<FileSwap::Status> status;
        {
            FileSwap swap(ops);
            const int a = swap.add();
            const int b = swap.add();
            QVERIFY(swap.stageContent(a, f.a, f.newA));
            swap.removeAfter(a, f.other);
            QCOMPARE(swap.stageContent(b, f.b, f.newB), staged);
            if (staged)
                status = swap.commit();
        }
        const auto expected = [&](const QByteArray& which, const QByteArray& newContent, const char* old) {
            return which == "new" ? newContent : QByteArray(old);
        };
        if (!staged) {
            // A failed staging: the folder is as it was, no temporary left.
            QCOMPARE(allNames(f.dir.path()).size(), 3);
            QCOMPARE(testsupport::fileBytes(f.a), QByteArray("old a"));
            return;
        }
        QCOMPARE(testsupport::fileBytes(f.a), expected(expectA, f.newA, "old a"));
        QCOMPARE(testsupport::fileBytes(f.b), expected(expectB, f.newB, "old b"));
        QCOMPARE(QFile::exists(f.other), !otherRemoved);
        QCOMPARE(int(status.at(1)), statusB);
        if (failure == QLatin1String("remove"))
            QCOMPARE(status.at(0), FileSwap::Status::RemovalFailed);
        // No temporary is left once the swap is over.
        QCOMPARE(allNames(f.dir.path()), visibleNames(f.dir.path()));
    }

    void killBetweenAnyTwoSteps_leavesEachNameWhole()
    {
        // Each rename and removal first checks what a kill just before it
        // would leave on disk.
        TwoCards f;
        int steps = 0;
        common::SwapOps ops;
        ops.renameOver = [&](const QString& from, const QString& to) {
            ++steps;
            f.verifyWhole();
            return common::defaultSwapOps().renameOver(from, to);
        };
        ops.removeFile = [&](const QString& path) {
            ++steps;
            f.verifyWhole();
            return common::defaultSwapOps().removeFile(path);
        };
        FileSwap swap(ops);
        const int a = swap.add();
        const int b = swap.add();
        QVERIFY(swap.stageContent(a, f.a, f.newA));
        f.verifyWhole();
        QVERIFY(swap.stageContent(b, f.b, f.newB));
        swap.removeAfter(a, f.other);
        swap.commit();
        f.verifyWhole();
        QCOMPARE(steps, 3);
    }

    // The staged name is short and fixed: a card named to the file system's
    // limit is saved.
    void stage_aCardOfTheLongestNameIsSaved()
    {
        QTemporaryDir dir;
        const QString name = QString(249, u'L') + QStringLiteral("-1.png");
        QCOMPARE(QFile::encodeName(name).size(), 255);
        const QString card = dir.filePath(name);
        FileSwap swap;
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
        FileSwap running;
        const int a = running.add();
        QVERIFY(running.stageContent(a, f.a, f.newA));
        QVERIFY(!QFileInfo::exists(f.dir.filePath(QStringLiteral(".bdx-save-k1.tmp"))));

        FileSwap next;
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

        FileSwap swap;
        const int a = swap.add();
        QVERIFY(swap.stageContent(a, card, "new"));
        QCOMPARE(swap.commit().at(0), FileSwap::Status::Done);
        QVERIFY(!QFileInfo(card).isSymLink());
        QCOMPARE(testsupport::fileBytes(card), QByteArray("new"));
        QCOMPARE(testsupport::fileBytes(outside), QByteArray("outside"));
    }

    void removals_deleteALinkNeverItsTargetNorAFolder()
    {
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("outside.wav"));
        testsupport::writeFile(outside, "outside");
        const QString link = dir.filePath(QStringLiteral("Lion-1.wav"));
        QVERIFY(QFile::link(outside, link));
        const QString folder = dir.filePath(QStringLiteral("Lion-1.gif"));
        QVERIFY(QDir().mkpath(folder));

        FileSwap swap;
        const int a = swap.add();
        QVERIFY(swap.stageContent(a, dir.filePath(QStringLiteral("Lion-1.png")), "new"));
        swap.removeAfter(a, link);
        swap.removeAfter(a, folder);
        QCOMPARE(swap.commit().at(0), FileSwap::Status::RemovalFailed);
        QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
        QCOMPARE(testsupport::fileBytes(outside), QByteArray("outside"));
        QVERIFY(QFileInfo(folder).isDir());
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
        FileSwap swap(ops);
        const int a = swap.add();
        QVERIFY(swap.stageContent(a, card, "new"));
        swap.removeAfter(a, oldName);
        QCOMPARE(swap.commit().at(0), FileSwap::Status::Done);
        QCOMPARE(testsupport::fileBytes(card), QByteArray("new"));
    }

    // One entry's removal never takes the name another entry's rename has
    // just written (a cleared card's old name is the other card's new one);
    // a removal of a name no rename wrote, or whose rename failed, is made.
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
            return !renameFails && common::defaultSwapOps().renameOver(from, to);
        };
        FileSwap swap(ops);
        const int cleared = swap.add();
        swap.removeAfter(cleared, f.b);
        swap.removeAfter(cleared, f.other);
        const int written = swap.add();
        QVERIFY(swap.stageContent(written, f.b, f.newB));

        const auto status = swap.commit();

        QCOMPARE(status.at(size_t(cleared)), FileSwap::Status::Done);
        QCOMPARE(status.at(size_t(written)), renameFails ? FileSwap::Status::RenameFailed : FileSwap::Status::Done);
        if (!renameFails)
            QCOMPARE(testsupport::fileBytes(f.b), f.newB);
        QVERIFY(!QFile::exists(f.other));
        QCOMPARE(allNames(f.dir.path()),
                 renameFails ? QStringList{"Lion-1.png"} : (QStringList{"Lion-1.png", "Lion-2.txt"}));
    }
};

QTEST_GUILESS_MAIN(TstFileSwap)
#include "tst_fileswap.moc"
