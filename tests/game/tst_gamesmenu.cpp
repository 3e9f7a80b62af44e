// The games menu: the listing of "DurazEdezi", the order of games and
// collections, the check mark of the current game, the refusals that stop
// the program, and the rebuild with the collections dialog.

#include "app/GamesMenu.h"

#include "FolderFixtures.h"
#include "Fncts/Flags.h"
#include "FolderEntries.h"
#include "LibraryTestHost.h"
#include "MessageTexts.h"
#include "PlatformDoubles.h"
#include "platform/Ticks.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace brindlex;
using testsupport::LibraryTestHost;

namespace {

const QStringList kSample { "DurazEdezi/Classic/", "DurazEdezi/Animaux#Chats/", "DurazEdezi/Animaux#Chiens/",
                            "DurazEdezi/Zoo/", "DurazEdezi/Fruits#Pommes/" };

} // namespace

class TestGamesMenu : public QObject
{
    Q_OBJECT

private:
    platform::ScopedSpeed m_speed { 0.0 };

private slots:
    void menu_ordersGamesThenCollections_data()
    {
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("separators");
        QTest::newRow("all collections") << QStringList { "#" }
                                         << QStringList { "Classic", "Zoo", "-", "Animaux#Chats", "Animaux#Chiens",
                                                          "-", "Fruits#Pommes" }
                                         << 2;
        QTest::newRow("none") << QStringList { "" } << QStringList { "Classic", "Zoo" } << 0;
        QTest::newRow("one") << QStringList { "Fruits#" } << QStringList { "Classic", "Zoo", "-", "Fruits#Pommes" }
                             << 1;
    }
    void menu_ordersGamesThenCollections()
    {
        QFETCH(QStringList, shown);
        QFETCH(QStringList, captions);
        QFETCH(int, separators);
        QTemporaryDir root;
        QVERIFY(testsupport::makeTree(root.path(), kSample));
        testsupport::ScriptedDialogs dialogs;
        LibraryTestHost host(root.path());
        host.tabGrpJeux = shown;
        host.pathJeuCourant = "\\DurazEdezi\\Zoo";

        QVERIFY(ChargerMenuJeu(host, false));
        QCOMPARE(host.captions(), captions);
        QCOMPARE(int(host.nbSepGrp), separators);
        QCOMPARE(int(host.nbJeux), captions.size() - separators);
        QVERIFY(host.drapGrps);
        QCOMPARE(host.checked(), QStringList { "Zoo" });
        QVERIFY(dialogs.boxes.empty());
        QVERIFY(host.log.isEmpty());
        // Every item is a family member with its index, in menu order.
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(gamesMenuItem(&host.menu, i), host.menu.actions().at(i));
    }

    void listing_keepsVisibleStorableFolders()
    {
        QTemporaryDir root;
        const QString jeux = root.filePath("DurazEdezi");
        QVERIFY(testsupport::makeTree(root.path(), { "DurazEdezi/Classic/", "DurazEdezi/.Cache/", "DurazEdezi/notes.txt",
                                                     "DurazEdezi/#Zoo/", "DurazEdezi/A#B#C/", "DurazEdezi/Tom & Jerry/",
                                                     "DurazEdezi/a\\b/", "DurazEdezi/Tab\there/", "Ailleurs/Loin/",
                                                     "DurazEdezi/Line\nend/" }));
        QVERIFY(QFile::link(root.filePath("Ailleurs/Loin"), jeux + "/Lien"));
        QVERIFY(QFile::link(jeux + "/notes.txt", jeux + "/LienFichier"));
        QVERIFY(QFile::link(root.filePath("gone"), jeux + "/LienMort"));
        QVERIFY(QFile::link(jeux + "/.Cache", jeux + "/LienCache"));

        const GamesListing listing = listGamesFolder(jeux, "Classic");
        QCOMPARE(listing.sansGroupe, (QStringList { "#Zoo", "A#B#C", "Classic", "Lien", "Tom & Jerry" }));
        QVERIFY(listing.avecGroupe.isEmpty());
        QVERIFY(listing.defaultFound);

        testsupport::ScriptedDialogs dialogs;
        LibraryTestHost host(root.path());
        QVERIFY(ChargerMenuJeu(host, true));
        QCOMPARE(host.captions().last(), QStringLiteral("Tom && Jerry"));
        QVERIFY(!host.drapGrps);
        // No collection: no dialog even when offered.
        QVERIFY(host.log.isEmpty());
    }

    // A card game whose folder name is not UTF-8 (here in Latin-1) cannot be
    // held by a reference: it is not listed, and the listing leaves it whole.
    void listing_leavesOutAFolderNamedInLatin1()
    {
        QTemporaryDir root;
        const QString jeux = root.filePath("DurazEdezi");
        QVERIFY(testsupport::makeTree(root.path(), { "DurazEdezi/Classic/" }));
        QVERIFY(testsupport::writeNamedFile(common::fsPath(jeux) / testsupport::kLatin1Folder / "Cartes", "a-1.txt", "x"));
        const QList<QByteArray> before = testsupport::exactTreeOf(jeux);

        QCOMPARE(listGamesFolder(jeux, "Classic").sansGroupe, QStringList { "Classic" });
        QCOMPARE(testsupport::exactTreeOf(jeux), before);
    }

    // A card game that a killed import moved aside comes back under its name
    // when the games menu lists the games folder, so that a user who only
    // plays gets it back.
    void listing_putsBackAGameAKilledImportMovedAside()
    {
        QTemporaryDir root;
        const QString jeux = root.filePath("DurazEdezi");
        QVERIFY(testsupport::makeTree(root.path(), { "DurazEdezi/Classic/", "DurazEdezi/.bdx-swap-1/old/Cartes/a-1.txt",
                                                     "DurazEdezi/.bdx-swap-1/copy/Cartes/" }));
        QVERIFY(testsupport::writeFile(jeux + "/.bdx-swap-1/name", "Zoo"));
        testsupport::ScriptedDialogs dialogs;
        LibraryTestHost host(root.path());

        QVERIFY(ChargerMenuJeu(host, false));
        QCOMPARE(host.captions(), (QStringList { "Classic", "Zoo" }));
        QCOMPARE(testsupport::treeOf(jeux), (QStringList { "Classic/", "Zoo/", "Zoo/Cartes/", "Zoo/Cartes/a-1.txt" }));
    }

    // A games folder that anyone may write (sticky), where another user put
    // a work folder together from the user's own folders and file that
    // anyone may write: it has the shape of a copy killed over "Classic",
    // but no one else may write a work folder of ours. The games menu's
    // listing leaves it whole, the user's file in its copy with it.
    void listing_leavesAWorkFolderPutTogetherByAnotherUser()
    {
        QTemporaryDir root;
        const QString jeux = root.filePath("DurazEdezi");
        QVERIFY(testsupport::makeTree(root.path(), { "DurazEdezi/Classic/" }));
        QVERIFY(testsupport::plantAssembledWorkFolder(jeux));
        const QList<QByteArray> before = testsupport::exactTreeOf(jeux);
        testsupport::ScriptedDialogs dialogs;
        LibraryTestHost host(root.path());

        QVERIFY(ChargerMenuJeu(host, false));
        QCOMPARE(host.captions(), QStringList { "Classic" });
        QCOMPARE(testsupport::exactTreeOf(jeux), before);
        QCOMPARE(testsupport::fileBytes(jeux + "/.bdx-swap-1/copy/keep/precious.txt"), QByteArray("précieux"));
    }

    // A copy over "Essai2" that failed after another card game took the name
    // kept the user's Essai2 in its work folder; its cleaning puts it back
    // beside the new one as "Essai2 (2)". As that cleaning left it (killed
    // between its steps, or never run), the games menu of the next start
    // lists both, the user's card game whole, and nothing hidden.
    void listing_listsTheCardGameAKeptSwapPutsBack_data()
    {
        QTest::addColumn<int>("step");
        for (int step = 0; step < testsupport::KeptSwap::steps().size(); ++step)
            QTest::newRow(qPrintable(testsupport::KeptSwap::steps().at(step))) << step;
    }
    void listing_listsTheCardGameAKeptSwapPutsBack()
    {
        QFETCH(int, step);
        QTemporaryDir root;
        const QString jeux = root.filePath("DurazEdezi");
        QVERIFY(testsupport::makeTree(root.path(), { "DurazEdezi/Classic/" }));
        QVERIFY(testsupport::KeptSwap::layOut(jeux, step));
        testsupport::ScriptedDialogs dialogs;
        LibraryTestHost host(root.path());

        QVERIFY(ChargerMenuJeu(host, false));
        QCOMPARE(host.captions(), (QStringList { "Classic", "Essai2", "Essai2 (2)" }));
        QCOMPARE(QDir(jeux).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList { "Classic", "Essai2", "Essai2 (2)" }));
        QCOMPARE(testsupport::treeOf(jeux + "/Essai2 (2)"), testsupport::KeptSwap::userGame());
        QCOMPARE(testsupport::fileBytes(jeux + "/Essai2 (2)/note-utilisateur.txt"), testsupport::KeptSwap::note());
    }

    // The editor hands a card game of the games folder over by its URL: its
    // item is checked as when the game is named in the games folder's form.
    void menu_marksTheCurrentGameWhateverTheFormOfItsReference_data()
    {
        QTest::addColumn<QString>("folder"); // empty: the "\\" reference of Zoo
        QTest::addColumn<QString>("tail");   // what follows the folder's URL
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("checked");
        const QStringList all { "#" };
        QTest::newRow("games folder's form") << "" << "" << all << QStringList { "Zoo" };
        QTest::newRow("URL of a listed game") << "DurazEdezi/Zoo" << "\tZoo" << all << QStringList { "Zoo" };
        QTest::newRow("URL ending in a slash") << "DurazEdezi/Zoo" << "/\tZoo" << all << QStringList { "Zoo" };
        QTest::newRow("URL through a link to the support folder") << "Lien/DurazEdezi/Zoo" << "\tZoo" << all
                                                                  << QStringList { "Zoo" };
        QTest::newRow("URL of a game of the same name elsewhere") << "Ailleurs/Zoo" << "\tZoo" << all << QStringList {};
        QTest::newRow("URL naming another game") << "DurazEdezi/Zoo" << "\tClassic" << all << QStringList {};
        QTest::newRow("URL of a game whose collection is hidden") << "DurazEdezi/Fruits#Pommes" << "\tFruits#Pommes"
                                                                  << QStringList { "" } << QStringList {};
    }
    void menu_marksTheCurrentGameWhateverTheFormOfItsReference()
    {
        QFETCH(QString, folder);
        QFETCH(QString, tail);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, checked);
        QTemporaryDir root;
        QVERIFY(testsupport::makeTree(root.path(), kSample + QStringList { "Ailleurs/Zoo/" }));
        QVERIFY(QFile::link(root.path(), root.filePath("Lien")));
        testsupport::ScriptedDialogs dialogs;
        LibraryTestHost host(root.path());
        host.tabGrpJeux = shown;
        const QString reference = folder.isEmpty()
            ? QStringLiteral("\\DurazEdezi\\Zoo")
            : QUrl::fromLocalFile(root.filePath(folder)).toString(QUrl::FullyEncoded) + tail;
        host.pathJeuCourant = reference;

        QVERIFY(ChargerMenuJeu(host, false));
        QCOMPARE(host.checked(), checked);
        // A game handed over stays current, listed or not.
        QCOMPARE(host.pathJeuCourant, reference);
        QVERIFY(dialogs.boxes.empty());
    }

    void menu_currentGameGoneMovesTheMarkToTheFirstItem_data()
    {
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newCurrent");
        QTest::newRow("collection hidden") << QStringList { "" } << "Fruits#Pommes" << "A & B";
        QTest::newRow("game deleted") << QStringList { "#" } << "Parti" << "A & B";
        QTest::newRow("outside game keeps no mark") << QStringList { "#" } << "" << "";
    }
    void menu_currentGameGoneMovesTheMarkToTheFirstItem()
    {
        QFETCH(QStringList, shown);
        QFETCH(QString, current);
        QFETCH(QString, newCurrent);
        QTemporaryDir root;
        QVERIFY(testsupport::makeTree(root.path(), kSample + QStringList { "DurazEdezi/A & B/" }));
        testsupport::ScriptedDialogs dialogs;
        LibraryTestHost host(root.path());
        host.tabGrpJeux = shown;
        const QString outside = "file:///elsewhere/Mine\tMine";
        host.pathJeuCourant = current.isEmpty() ? outside : "\\DurazEdezi\\" + current;
        host.dossJeuCourant = QFileInfo("/elsewhere/Mine");

        QVERIFY(ChargerMenuJeu(host, false));
        if (newCurrent.isEmpty()) {
            QVERIFY(host.checked().isEmpty());
            QCOMPARE(host.pathJeuCourant, outside);
            QCOMPARE(host.dossJeuCourant.filePath(), QStringLiteral("/elsewhere/Mine"));
            return;
        }
        QCOMPARE(host.checked(), QStringList { "A && B" });
        QCOMPARE(host.pathJeuCourant, "\\DurazEdezi\\" + newCurrent);
        QCOMPARE(host.dossJeuCourant.absoluteFilePath(), root.filePath("DurazEdezi/" + newCurrent));
    }

    void menu_refusesToRunWithoutGamesFolderOrDefaultGame_data()
    {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<bool>("gamesFolderSet");
        QTest::addColumn<QString>("message");
        QTest::newRow("no DurazEdezi") << QStringList { "Sons/" } << true << common::msgGamesFolderMissing();
        QTest::newRow("no Classic") << QStringList { "DurazEdezi/Zoo/", "DurazEdezi/Animaux#Chats/" } << true
                                    << common::msgDefaultGameMissing("Classic");
        QTest::newRow("Classic is a file") << QStringList { "DurazEdezi/Classic" } << true
                                           << common::msgDefaultGameMissing("Classic");
        QTest::newRow("Classic hidden by a dot") << QStringList { "DurazEdezi/.Classic/" } << true
                                                 << common::msgDefaultGameMissing("Classic");
        QTest::newRow("games folder not set") << QStringList {} << false << QString();
    }
    void menu_refusesToRunWithoutGamesFolderOrDefaultGame()
    {
        QFETCH(QStringList, tree);
        QFETCH(bool, gamesFolderSet);
        QFETCH(QString, message);
        QTemporaryDir root;
        QVERIFY(testsupport::makeTree(root.path(), tree));
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        LibraryTestHost host(gamesFolderSet ? root.path() : QString());

        QVERIFY(!ChargerMenuJeu(host, true));
        QCOMPARE(host.nbJeux, qint16(0));
        QCOMPARE(host.nbSepGrp, qint16(0));
        // The collections dialog never opens before the refusal.
        QVERIFY(host.log.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(dialogs.boxes.empty());
            QCOMPARE(beeper.count.load(), 0);
            QCOMPARE(host.captions(), QStringList { Localisation::Txt_Attente() });
            return;
        }
        QCOMPARE(beeper.count.load(), 1);
        QCOMPARE(dialogs.boxes.size(), std::size_t(1));
        QCOMPARE(dialogs.boxes[0].request.message, message);
        QCOMPARE(dialogs.boxes[0].request.actionCaption, Localisation::Btn_Quit());
        QVERIFY(dialogs.boxes[0].request.cancelCaption.isEmpty());
        QCOMPARE(dialogs.boxes[0].request.icon, qint16(1));
        QCOMPARE(host.captions(), QStringList { "#" });
    }

    void menu_collectionListUpdatedEvenWhenDefaultGameMissing()
    {
        QTemporaryDir root;
        QVERIFY(testsupport::makeTree(root.path(), { "DurazEdezi/Animaux#Chats/" }));
        testsupport::ScriptedDialogs dialogs;
        LibraryTestHost host(root.path());
        QVERIFY(!ChargerMenuJeu(host, true));
        QVERIFY(host.drapGrps);
    }

    void rebuild_offersSortedCollectionsAndFollowsTheChoice()
    {
        QTemporaryDir root;
        QVERIFY(testsupport::makeTree(root.path(), kSample));
        testsupport::ScriptedDialogs dialogs;
        LibraryTestHost host(root.path());
        host.pathJeuCourant = "\\DurazEdezi\\Fruits#Pommes";
        QVERIFY(ChargerMenuJeu(host, false));
        QCOMPARE(host.menu.actions().size(), 7);
        QCOMPARE(host.checked(), QStringList { "Fruits#Pommes" });

        host.groupChoice = QStringList { "Animaux#" };
        Fncts::DrapMenu = false;
        QVERIFY(ChoixGroupes(host));
        QCOMPARE(host.log, QStringList { "WinGroup Animaux#,Fruits#" });
        QCOMPARE(host.captions(), (QStringList { "Classic", "Zoo", "-", "Animaux#Chats", "Animaux#Chiens" }));
        // The current game's collection is no longer shown: the mark moves.
        QCOMPARE(host.checked(), QStringList { "Classic" });
        QCOMPARE(host.pathJeuCourant, QStringLiteral("\\DurazEdezi\\Classic"));
        for (const QAction* item : host.menu.actions())
            QVERIFY(!item->isEnabled());

        Fncts::DrapMenu = true;
        host.groupChoice.reset();
        QVERIFY(ChoixGroupes(host));
        for (const QAction* item : host.menu.actions())
            QVERIFY(item->isEnabled());
        QVERIFY(dialogs.plainMessages.isEmpty());
    }

    void rebuild_failureLeavesOnlyTheFirstItem()
    {
        QTemporaryDir root;
        QVERIFY(testsupport::makeTree(root.path(), kSample));
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        LibraryTestHost host(root.path());
        QVERIFY(ChargerMenuJeu(host, false));
        QVERIFY(QDir(root.filePath("DurazEdezi/Classic")).removeRecursively());
        QVERIFY(!ChoixGroupes(host));
        QCOMPARE(host.captions(), QStringList { "#" });
        QCOMPARE(host.nbJeux + host.nbSepGrp, 0);
    }

    void build_reportsInternalErrorsAndGoesOn()
    {
        QTemporaryDir root;
        QVERIFY(testsupport::makeTree(root.path(), kSample));
        testsupport::ScriptedDialogs dialogs;
        {
            LibraryTestHost host(root.path());
            host.nbJeux = 1;
            QVERIFY(ChargerMenuJeu(host, false));
            QCOMPARE(dialogs.plainMessages.size(), 1);
            QVERIFY(dialogs.plainMessages[0].startsWith("Error ! Please contact the authors.\nChargerMenuJeu, NbJeux"));
        }
        LibraryTestHost host(root.path());
        host.menu.actions().first()->setProperty(kItemAutoEnableProperty, true);
        QVERIFY(ChargerMenuJeu(host, false));
        QCOMPARE(dialogs.plainMessages.size(), 2);
        QCOMPARE(dialogs.plainMessages[1], QStringLiteral("Error ! Please contact the authors.\n"
                                                          "ChargerMenuJeu, FichSmJeu(0).AutoEnable should be False!"));
        QCOMPARE(host.captions().first(), QStringLiteral("Classic"));
    }
};

QTEST_MAIN(TestGamesMenu)
#include "tst_gamesmenu.moc"
