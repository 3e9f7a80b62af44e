// What a write killed half-way leaves in the editor's folders, and how the
// next run undoes it: the main window's games list puts a card game moved
// aside back under its name and removes the rest, unless a running write
// holds the games root; the next preferences write removes its own leftovers.

#include "EditorWindowFixture.h"

#include "app/EditorPrefs.h"
#include "window/GamesList.h"

#include "FolderFixtures.h"
#include "FolderOps.h"
#include "OthersSave.h"
#include "PlatformDoubles.h"
#include "RemovalHazards.h"
#include "SaveFile.h"
#include "SmallCardGame.h"
#include "TestParts.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using bdxcreator::WinMain;
using testsupport::EditorWindowFixture;
using testsupport::rowsOf;
using testsupport::makeTree;
using testsupport::treeOf;

namespace {

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The card game "Jeu" in f's games folder, laid out as the row of others
// says, then the save of its pair "P00" by its writer (OthersSave::save).
// Its "Cartes"; empty (the running test failed) on failure.
QString othersHalfSavedGame(const EditorWindowFixture& f, testsupport::OthersSave& others)
{
    testsupport::writeSmallCardGame(f.jeux, "Jeu");
    const QString cartes = f.jeux + "/Jeu/Cartes";
    const bool made = others.layOut(f.dir.path()) && !others.save(cartes, "P00-1.txt", "P00-2.txt").kept.isEmpty();
    return made ? cartes : QString();
}

} // namespace

class TestKilledWrites : public QObject
{
    Q_OBJECT
    testsupport::FakeScreen m_screen;
    testsupport::CannedHttp m_http;

private slots:
    // A copy-then-swap (export, import, duplicate) killed between two of its
    // steps, as it lies on disk; the window then opened over the games root.
    void opening_undoesAKilledSwap_data()
    {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("record"); // the name the work folder records
        QTest::addColumn<QString>("zooCard"); // the file Zoo's card then holds
        // Where a file and a folder named in Latin-1 (not UTF-8) are added.
        QTest::addColumn<QString>("latin1In");
        QTest::newRow("killed while copying to a new name")
            << QStringList { "Zoo/Cartes/Chat-1.txt", ".bdx-swap-1/copy/Cartes/Lion-1.txt" } << "Lion"
            << "Zoo/Cartes/Chat-1.txt" << QString();
        QTest::newRow("killed while copying names in Latin-1 to a new name")
            << QStringList { "Zoo/Cartes/Chat-1.txt", ".bdx-swap-1/copy/Cartes/Lion-1.txt" } << "Lion"
            << "Zoo/Cartes/Chat-1.txt" << ".bdx-swap-1/copy/Cartes";
        QTest::newRow("killed after moving the old game aside")
            << QStringList { ".bdx-swap-1/old/Cartes/Chat-1.txt", ".bdx-swap-1/copy/Cartes/Chat-1.txt" } << "Zoo"
            << ".bdx-swap-1/old/Cartes/Chat-1.txt" << QString();
        QTest::newRow("killed while copying over a game")
            << QStringList { "Zoo/Cartes/Chat-1.txt", ".bdx-swap-1/copy/Cartes/Lion-1.txt" } << "Zoo"
            << "Zoo/Cartes/Chat-1.txt" << QString();
        QTest::newRow("killed before removing the old game")
            << QStringList { ".bdx-swap-1/old/Cartes/Chat-1.txt", "Zoo/Cartes/Chat-1.txt" } << "Zoo"
            << "Zoo/Cartes/Chat-1.txt" << QString();
        QTest::newRow("killed before removing an old game holding names in Latin-1")
            << QStringList { ".bdx-swap-1/old/Cartes/Chat-1.txt", "Zoo/Cartes/Chat-1.txt" } << "Zoo"
            << "Zoo/Cartes/Chat-1.txt" << ".bdx-swap-1/old";
    }
    void opening_undoesAKilledSwap()
    {
        QFETCH(QStringList, layout);
        QFETCH(QString, record);
        QFETCH(QString, zooCard);
        QFETCH(QString, latin1In);
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        QVERIFY(makeTree(f.jeux, layout + QStringList { "Classic/Cartes/Bateau-1.txt", "Classic/.bdx-save-k2.tmp" }));
        if (!latin1In.isEmpty())
            QVERIFY(testsupport::addLatin1Names(f.jeux + "/" + latin1In));
        QVERIFY(testsupport::writeFile(f.jeux + "/.bdx-swap-1/name", record.toUtf8()));
        WinMain w;
        f.attach(w, true);
        w.Event_Open();

        QCOMPARE(rowsOf(w.PopupJeux()).mid(0, 2), (QStringList { "Classic", "Zoo" }));
        QCOMPARE(namesIn(f.jeux), (QStringList { "Classic", "Zoo" }));
        QCOMPARE(treeOf(f.jeux + "/Zoo"), (QStringList { "Cartes/", "Cartes/Chat-1.txt" }));
        QCOMPARE(testsupport::fileBytes(f.jeux + "/Zoo/Cartes/Chat-1.txt"), zooCard.toUtf8());
        // The current game is cleaned too, when it is read.
        QVERIFY(!QFileInfo::exists(f.jeux + "/Classic/.bdx-save-k2.tmp"));
    }

    // The window opened over a games root that anyone may write (sticky),
    // where another user left a work folder whose record names a free name,
    // and, in the current card game, a commit record that would remove the
    // user's note: both cleanings leave another owner's entries as they are,
    // and the card game is read as it stands.
    void opening_leavesTheLeftoversOfAnotherOwner()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give entries to another owner");
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        testsupport::writeSmallCardGame(f.jeux, "Jeu");
        QVERIFY(makeTree(f.jeux, { "Jeu/notes.txt", ".bdx-swap-1/old/Cartes/Chat-1.txt" }));
        QVERIFY(testsupport::writeFile(f.jeux + "/.bdx-swap-1/name", "Zoo"));
        QVERIFY(testsupport::writeFile(f.jeux + "/Jeu/.bdx-commit-u1.tmp",
                                       testsupport::commitRecordFor(f.jeux + "/Jeu",
                                                                    "remove\tnotes.txt\t.bdx-save-k1.tmp\n")));
        QCOMPARE(::chmod(QFile::encodeName(f.jeux).constData(), 01777), 0);
        // nobody's uid: another user who may write in the share.
        QStringList others { ".bdx-swap-1", "Jeu/.bdx-commit-u1.tmp" };
        for (const QString& entry : treeOf(f.jeux + "/.bdx-swap-1"))
            others << ".bdx-swap-1/" + entry;
        for (const QString& entry : std::as_const(others))
            QCOMPARE(::lchown(QFile::encodeName(f.jeux + u'/' + entry).constData(), 65534, 65534), 0);
        const QStringList before = treeOf(f.jeux);

        WinMain w;
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Jeu"));
        QCOMPARE(w.PopupCartes()->List(3), QStringLiteral("P00"));
        QCOMPARE(treeOf(f.jeux), before);
        QCOMPARE(testsupport::fileBytes(f.jeux + "/Jeu/notes.txt"), QByteArray("Jeu/notes.txt"));
    }

    // The window opened over a card game in a share anyone may write, where
    // another user wrote a commit record that removes the user's notes or a
    // card into a file of the user's that anyone may write, and linked it or
    // moved it (from a folder of the user's that anyone may write) under a
    // record's name in the card game's folder or in its "Cartes": the file
    // is the user's, but a record of ours has one name and no one else may
    // write it. The card game is read as it stands, every entry kept.
    void opening_leavesAPlantedRecord_data()
    {
        testsupport::addPlantedRecordRows("P03-2.txt");
    }
    void opening_leavesAPlantedRecord()
    {
        QFETCH(QString, in);
        QFETCH(QString, named);
        QFETCH(testsupport::Planted, how);
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        testsupport::writeSmallCardGame(f.jeux, "Jeu");
        const QString game = f.jeux + "/Jeu";
        QVERIFY(testsupport::plantRecord(game, in, named, how));
        const QList<QByteArray> before = testsupport::exactTreeOf(game);

        WinMain w;
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Jeu"));
        QCOMPARE(testsupport::exactTreeOf(game), before);
        QCOMPARE(testsupport::fileBytes(game + "/notes.txt"), QByteArray("mes notes"));
    }

    // The window opened over a games folder that anyone may write (sticky),
    // where another user put a work folder together from the user's own
    // folders and file that anyone may write: it has the shape of a copy
    // killed over "Classic", but no one else may write a work folder of
    // ours. It is left whole, the user's file in its copy with it.
    void opening_leavesAWorkFolderPutTogetherByAnotherUser()
    {
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        testsupport::writeSmallCardGame(f.jeux, "Jeu");
        QVERIFY(testsupport::plantAssembledWorkFolder(f.jeux));
        const QList<QByteArray> before = testsupport::exactTreeOf(f.jeux);

        WinMain w;
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Jeu"));
        QCOMPARE(testsupport::exactTreeOf(f.jeux), before);
        QCOMPARE(testsupport::fileBytes(f.jeux + "/.bdx-swap-1/copy/keep/precious.txt"), QByteArray("précieux"));
    }

    // The window opened over a card game shared with anyone (sticky) that
    // holds sound copies: the user's own, as a killed card save leaves them
    // (0700), go as the card game is read; the user's folder that anyone may
    // write, holding the user's file, which another user moved in under a
    // sound copies' name, is left whole, and the file with it.
    void opening_removesOnlyTheUsersOwnSoundCopies()
    {
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        testsupport::writeSmallCardGame(f.jeux, "Jeu");
        const QString game = f.jeux + "/Jeu";
        QVERIFY(testsupport::leaveOwnSoundCopy(game));
        QVERIFY(testsupport::plantSoundCopy(game));
        const QList<QByteArray> planted = testsupport::exactTreeOf(game + "/.TampSon1-abc123");

        WinMain w;
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Jeu"));
        QCOMPARE(testsupport::fileBytes(testsupport::plantedSound(game)), QByteArray("précieux"));
        QCOMPARE(testsupport::exactTreeOf(game + "/.TampSon1-abc123"), planted);
        QVERIFY(!QFileInfo::exists(game + "/.TampSon2-def456"));
    }

    // A copy over "Essai2" that failed after another card game took the name
    // kept the user's Essai2 in its work folder; its cleaning puts it back
    // beside the new one as "Essai2 (2)". As that cleaning left it (killed
    // between its steps, or never run), the window then opened over the
    // games root lists both, the user's card game whole, and nothing hidden.
    void opening_listsTheCardGameAKeptSwapPutsBack_data()
    {
        QTest::addColumn<int>("step");
        for (int step = 0; step < testsupport::KeptSwap::steps().size(); ++step)
            QTest::newRow(qPrintable(testsupport::KeptSwap::steps().at(step))) << step;
    }
    void opening_listsTheCardGameAKeptSwapPutsBack()
    {
        QFETCH(int, step);
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        QVERIFY(makeTree(f.jeux, { "Classic/Cartes/Bateau-1.txt" }));
        QVERIFY(testsupport::KeptSwap::layOut(f.jeux, step));
        WinMain w;
        f.attach(w, true);
        w.Event_Open();

        QCOMPARE(rowsOf(w.PopupJeux()).mid(0, 3), (QStringList { "Classic", "Essai2", "Essai2 (2)" }));
        QCOMPARE(namesIn(f.jeux), (QStringList { "Classic", "Essai2", "Essai2 (2)" }));
        QCOMPARE(treeOf(f.jeux + "/Essai2 (2)"), testsupport::KeptSwap::userGame());
        QCOMPARE(testsupport::fileBytes(f.jeux + "/Essai2 (2)/note-utilisateur.txt"), testsupport::KeptSwap::note());
    }

    // A save of a swapped pair killed between the two renames of its commit,
    // as it lies on disk; then that card game is read, as the current game
    // at the opening or chosen afterwards: before its pairs are shown, the
    // commit is finished or undone, both cards holding their old files or
    // both their new ones, and nothing of the commit is left.
    void reading_recoversACommitKilledBetweenItsRenames_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("current game at the opening") << false;
        QTest::newRow("chosen in the games list") << true;
    }
    void reading_recoversACommitKilledBetweenItsRenames()
    {
        QFETCH(bool, chosen);
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        testsupport::writeSmallCardGame(f.jeux, "Jeu");
        if (chosen)
            testsupport::writeSmallCardGame(f.jeux, "Autre");
        const QString cartes = f.jeux + "/Jeu/Cartes";
        QVERIFY(!testsupport::saveHalfAPairSwap(cartes, "P00-1.txt", "P00-2.txt").record.isEmpty());
        QCOMPARE(testsupport::fileBytes(cartes + "/P00-1.txt"), QByteArray("Deux\r"));
        QCOMPARE(testsupport::fileBytes(cartes + "/P00-2.txt"), QByteArray("Deux\r"));

        WinMain w;
        f.attach(w, true);
        w.Event_Open();
        if (chosen) {
            QCOMPARE(w.NomJeuCour, QStringLiteral("Autre"));
            QVERIFY(namesIn(cartes).first().startsWith(u'.'));
            w.PopupJeux()->setListIndex(int(rowsOf(w.PopupJeux()).indexOf("Jeu")));
        }
        QCOMPARE(w.NomJeuCour, QStringLiteral("Jeu"));
        QCOMPARE(w.PopupCartes()->List(3), QStringLiteral("P00"));
        QCOMPARE(int(dialogs.boxes.size()), 0);
        const QStringList names = namesIn(cartes);
        QCOMPARE(names.size(), 32);
        QVERIFY2(!names.first().startsWith(u'.'), qPrintable(names.first()));
        const QByteArray one = testsupport::fileBytes(cartes + "/P00-1.txt");
        const QByteArray two = testsupport::fileBytes(cartes + "/P00-2.txt");
        QVERIFY2((one == "Un\r" && two == "Deux\r") || (one == "Deux\r" && two == "Un\r"), (one + two).constData());
    }

    // A record of the user's that a save of a pair, killed between its two
    // renames, left in a card game whose folders anyone may write ("Zoo",
    // 0777), moved by another user with its staged file into the current
    // card game, whose folders anyone may write into but no one else may
    // remove from (1777): the opening reads that card game as it stands and
    // leaves every entry of it as it was, the card the record would have
    // taken aside and removed included.
    void opening_leavesARecordMovedFromAnotherCardGame()
    {
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        testsupport::writeSmallCardGame(f.jeux, "Jeu");
        testsupport::writeSmallCardGame(f.jeux, "Zoo");
        const QString from = f.jeux + "/Zoo/Cartes";
        const QString cartes = f.jeux + "/Jeu/Cartes";
        const testsupport::HalfSavedSwap left = testsupport::saveHalfAPairSwap(from, "P00-1.txt", "P00-2.txt");
        QVERIFY(!left.record.isEmpty());
        // Reached by the other user, who may write in both card games.
        for (const QString& folder : { f.dir.path(), f.jeux })
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        for (const QString& folder : { f.jeux + "/Zoo", from })
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        for (const QString& folder : { f.jeux + "/Jeu", cartes })
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
        QVERIFY(testsupport::moveAsAnotherUser(testsupport::kNobody, from, { left.record, left.staged }, cartes,
                                               cartes + "/P00-1.txt"));
        const QList<QByteArray> before = testsupport::exactTreeOf(f.jeux + "/Jeu");

        WinMain w;
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Jeu"));
        QCOMPARE(w.PopupCartes()->List(3), QStringLiteral("P00"));
        QCOMPARE(testsupport::exactTreeOf(f.jeux + "/Jeu"), before);
    }

    // The current card game, whose folders anyone may write into but no one
    // else may remove from (1777), where a save that swaps the pair "P00"
    // was killed between its two renames ("Un" waits under its kept name
    // alone), and another user made an entry (a folder holding a file of
    // theirs, a file, a link to a card of the user's) under the staged name
    // the first rename freed: the opening undoes the commit with the user's
    // own files and shows the card game, the pair with its old texts,
    // nothing of the commit left, the other user's entry as it was. As root
    // and as a normal user.
    void opening_undoesAHalfSavedPairBesideAnotherUsersEntry_data() { testsupport::addForeignEntryRows(); }
    void opening_undoesAHalfSavedPairBesideAnotherUsersEntry()
    {
        QFETCH(bool, normalUser);
        QFETCH(int, entry);
        using testsupport::RemovalHazard;
        if (const QString why = testsupport::whyNotHere(normalUser, testsupport::ForeignEntry(entry)); !why.isEmpty())
            QSKIP(qPrintable(why));
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        testsupport::writeSmallCardGame(f.jeux, "Jeu");
        const QString cartes = f.jeux + "/Jeu/Cartes";
        const testsupport::HalfSavedSwap left = testsupport::saveHalfAPairSwap(cartes, "P00-1.txt", "P00-2.txt");
        QVERIFY(!left.renamed.isEmpty());
        // Reached by the other user, who may write into the card game.
        for (const QString& folder : { f.dir.path(), f.jeux })
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        for (const QString& folder : { f.jeux + "/Jeu", cartes })
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
        if (normalUser)
            QVERIFY(RemovalHazard::giveToUser(f.dir.path()));
        const QString taken = cartes + u'/' + left.renamed;
        QVERIFY(testsupport::makeAsAnotherUser(testsupport::otherUserOf(normalUser), taken,
                                               testsupport::ForeignEntry(entry), cartes + "/P00-2.txt"));
        const QList<QByteArray> theirs = testsupport::entryStateOf(taken);

        WinMain w;
        f.attach(w, true);
        const auto open = [&w] { w.Event_Open(); };
        if (normalUser)
            QVERIFY(RemovalHazard::runAsUser(open));
        else
            open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Jeu"));
        QCOMPARE(w.PopupCartes()->List(3), QStringLiteral("P00"));
        QCOMPARE(int(dialogs.boxes.size()), 0);
        QCOMPARE(testsupport::fileBytes(cartes + "/P00-1.txt"), QByteArray("Un\r"));
        QCOMPARE(testsupport::fileBytes(cartes + "/P00-2.txt"), QByteArray("Deux\r"));
        QCOMPARE(testsupport::hiddenNamesIn(cartes), QStringList { left.renamed });
        QCOMPARE(namesIn(cartes).size(), 33);
        QCOMPARE(testsupport::entryStateOf(taken), theirs);
    }

    // A save that swaps the pair "P00" of the user's current card game, made
    // by another user (root; a member of a group both share) and killed
    // between its renames ("Un" waits under its kept name, a second name of
    // the user's own file, beside the writer's record, which the user may
    // not read) or after them: the user's opening, first, shows the card
    // game as it stands and removes nothing, "Un" kept; the writer's
    // opening undoes the save or finishes it. After both, in either order,
    // the pair is all old or all new and nothing of the save is left but
    // another user's file at the staged name freed by its last rename.
    void opening_othersHalfSaveNeverCostsTheUsersCard_data() { testsupport::OthersSave::addRows(); }
    void opening_othersHalfSaveNeverCostsTheUsersCard()
    {
        testsupport::OthersSave others;
        if (const QString why = others.whyNotHere(); !why.isEmpty())
            QSKIP(qPrintable(why));
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        const QString cartes = othersHalfSavedGame(f, others);
        QVERIFY(!cartes.isEmpty());

        // Each run opens a window, which shows the card game, without a
        // message where the user may read its cards (not a card of root's
        // saved under umask 077).
        const auto openAs = [&](bool user) {
            const bool readable = !user || testsupport::OthersSave::userReads({ cartes + "/P00-1.txt", cartes + "/P00-2.txt" });
            const auto boxes = dialogs.boxes.size();
            const auto open = [&] {
                WinMain w;
                f.attach(w, true);
                w.Event_Open();
                QCOMPARE(w.NomJeuCour, QStringLiteral("Jeu"));
                QCOMPARE(w.PopupCartes()->List(3), QStringLiteral("P00"));
            };
            QVERIFY(user ? others.asUser(open) : others.asWriter(open));
            if (readable)
                QCOMPARE(dialogs.boxes.size(), boxes);
        };
        others.runInOrder(openAs);
    }

    // The same save of the pair "P00" (root's; a member's, of cards it may
    // not link), killed between its renames or after them, then the user's
    // own change of the pair with plain renames and removals: renamed
    // "Navire", removed, or its first card made a picture. The writer's
    // opening finds the pair's names no longer holding what its save left
    // there, and neither undoes nor finishes it: the card game stays as the
    // user left it, no old card put back beside the user's, the record kept
    // with every file it names; where the pair was renamed or changed, its
    // 32 cards open without a message. So does the user's opening after it.
    void opening_othersHalfSaveLeavesThePairTheUserChanged_data() { testsupport::OthersSave::addChangeRows(); }
    void opening_othersHalfSaveLeavesThePairTheUserChanged()
    {
        testsupport::OthersSave others;
        if (const QString why = others.whyNotHere(); !why.isEmpty())
            QSKIP(qPrintable(why));
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        const QString cartes = othersHalfSavedGame(f, others);
        QVERIFY(!cartes.isEmpty());
        QVERIFY(others.changePair("P00-1.png", testsupport::plainPng(QSize(100, 142))));

        using Change = testsupport::OthersSave::Change;
        const QString pair = others.change() == Change::Renamed ? QStringLiteral("Navire") : QStringLiteral("P00");
        others.runAfterChange([&](bool user) {
            const auto boxes = dialogs.boxes.size();
            QStringList rows;
            const auto open = [&] {
                WinMain w;
                f.attach(w, true);
                w.Event_Open();
                QCOMPARE(w.NomJeuCour, QStringLiteral("Jeu"));
                rows = rowsOf(w.PopupCartes());
            };
            QVERIFY(user ? others.asUser(open) : others.asWriter(open));
            if (others.change() != Change::Removed) {
                QCOMPARE(dialogs.boxes.size(), boxes);
                QVERIFY2(rows.contains(pair), qPrintable(rows.join(u' ')));
            }
        });
    }

    // The game's import (or another editor) copying into the games root holds
    // it: a listing meanwhile leaves its work alone, and the copy ends whole.
    void listing_leavesTheWorkOfARunningCopy()
    {
        QTemporaryDir dir;
        QVERIFY(makeTree(dir.path(), { "Ailleurs/Zoo/Cartes/Lion-1.txt", "Ailleurs/Zoo/Cartes/Lion-2.txt",
                                       "Jeux/Zoo/Cartes/Chat-1.txt" }));
        const QString root = dir.filePath("Jeux");
        QStringList during;
        const common::CopyFile copyAndList = [&](int from, int to, const std::filesystem::path& name, const common::FinishCopy& finish) {
            bdxcreator::listGamesRoot(root);
            during = treeOf(root);
            return common::plainCopyFile(from, to, name, finish);
        };
        QCOMPARE(common::copyThenSwap(dir.filePath("Ailleurs/Zoo"), root, "Zoo", copyAndList),
                 common::SwapResult::Done);
        QVERIFY(during.contains(".bdx-swap-1/copy/Cartes/"));
        QCOMPARE(treeOf(root + "/Zoo"), treeOf(dir.filePath("Ailleurs/Zoo")));
        QCOMPARE(namesIn(root), QStringList { "Zoo" });
    }

    // A cleaning looks only for what its own writes leave: a commit record
    // (here one that would remove the user's file), which only a card save
    // writes, is left alone by the preferences save in the configuration
    // folder and by the listing of the games root, and so is a folder shaped
    // like a card save's sound copies in the games root.
    void cleanings_spareWhatOnlyOtherWritesLeave_data()
    {
        QTest::addColumn<bool>("prefs"); // the preferences save, else the games listing
        QTest::newRow("preferences save") << true;
        QTest::newRow("games listing") << false;
    }
    void cleanings_spareWhatOnlyOtherWritesLeave()
    {
        QFETCH(bool, prefs);
        QTemporaryDir dir;
        QVERIFY(makeTree(dir.path(), { "user-notes.txt", ".TampSon1-photos/vacances.jpg", "Zoo/Cartes/Chat-1.txt" }));
        QVERIFY(testsupport::writeFile(dir.filePath(".bdx-commit-u1.tmp"),
                                       testsupport::commitRecordFor(dir.path(),
                                                                    "remove\tuser-notes.txt\t.bdx-save-k1.tmp\n")));
        QStringList expected = treeOf(dir.path());
        if (prefs) {
            testsupport::ScriptedDialogs dialogs;
            const bdxcreator::PrefsEditeur p =
                bdxcreator::prefsEditeurParDefaut(QDateTime::currentDateTime(), QString());
            QCOMPARE(bdxcreator::sauverPrefsEditeur(p, dir.path()), bdxcreator::EcriturePrefsEditeur::Ecrite);
            expected << QString::fromLatin1(bdxcreator::kNomFichierPrefsEditeur);
            expected.sort();
        } else {
            bdxcreator::listGamesRoot(dir.path());
        }
        QCOMPARE(treeOf(dir.path()), expected);
    }

    // The next preferences write removes what a killed one left beside the
    // file, and leaves nothing of its own.
    void prefsWrite_removesLeftovers()
    {
        QTemporaryDir pref;
        QVERIFY(testsupport::writeFile(pref.filePath(".bdx-save-3f.tmp"), "killed"));
        testsupport::ScriptedDialogs dialogs;
        const bdxcreator::PrefsEditeur p = bdxcreator::prefsEditeurParDefaut(QDateTime::currentDateTime(), QString());
        QCOMPARE(bdxcreator::sauverPrefsEditeur(p, pref.path()), bdxcreator::EcriturePrefsEditeur::Ecrite);
        QCOMPARE(namesIn(pref.path()), QStringList { QString::fromLatin1(bdxcreator::kNomFichierPrefsEditeur) });
    }
};

int main(int argc, char** argv)
{
    bdxcreator::App app(argc, argv);
    TestKilledWrites test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}
#include "tst_killedwrites.moc"
