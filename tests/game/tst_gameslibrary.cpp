// The card-game commands: loading a game of the games menu or of any folder,
// the load dialog, the support folder, the editor's hand-over and starting
// the editor, importing the current game and the download page.

#include "app/GamesLibrary.h"
#include "app/PrefsJeu.h"
#include "app/PrefsStartup.h"

#include "Fncts/Dialogs.h"
#include "FolderFixtures.h"
#include "GameRef.h"
#include "LibraryTestHost.h"
#include "MessageTexts.h"
#include "PlatformDoubles.h"
#include "RemovalHazards.h"
#include "platform/Ticks.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#include <sys/stat.h>

using namespace brindlex;
using testsupport::LibraryTestHost;

namespace {

// Runs the card-game commands against real folder trees in a temporary directory and checks what
// they leave behind. Apart from the acceptance table of the support folder, a test builds a
// Fixture, creates the doubles for dialogs, beeps, keys or launched programs, calls one command
// and compares the results. Those are the host's log, its current game (a reference and a folder),
// the check marks of its menu, the recorded boxes and the files on disk. The doubles are local
// objects that must exist before the command runs, with their answers already set. Log comparisons
// cover order as well as content, so an extra or missing step fails them.
const QStringList kSample { "DurazEdezi/Classic/", "DurazEdezi/Zoo/", "DurazEdezi/Tom & Jerry/", "Sons/" };

// A host over a built games menu with Zoo as current game.
struct Fixture
{
    // Declared before the host on purpose: members are destroyed in reverse order, so the folders
    // stay on disk until the host is gone.
    QTemporaryDir root;
    std::unique_ptr<LibraryTestHost> host;

    // Makes kSample plus the extra entries, where a closing "/" stands for a folder and any other
    // entry for a file. The result is true only if the tree was made and the games menu was built
    // from it, which is why the tests wrap the call in QVERIFY. What a test changes on disk after
    // this call is unknown to the menu, and several tests rely on that.
    bool build(const QStringList& extra = {})
    {
        if (!testsupport::makeTree(root.path(), kSample + extra))
            return false;
        host = std::make_unique<LibraryTestHost>(root.path());
        // The current game is held twice, as a reference with backslash-separated fields and as
        // the folder it leads to. To put another game in place, replace both. They are set before
        // the menu is built so that Zoo can get its check mark.
        host->pathJeuCourant = "\\DurazEdezi\\Zoo";
        host->dossJeuCourant = QFileInfo(root.filePath("DurazEdezi/Zoo"));
        host->programDir = root.filePath("bin");
        // Marks the count of index 1, the mark that menuGame_missingFolderRestoresCountAndMarks
        // expects to find again after a failed load.
        host->cardCounts[1].setChecked(true);
        return ChargerMenuJeu(*host, false);
    }
    qint64 indexOf(const QString& caption) const
    {
        // Goes from the caption to its action and from there to the action's place in the menu,
        // the index ChargerJeuDuMenu takes. An unknown caption gives -1: value(-1) yields a null
        // action, which indexOf then does not find.
        return host->menu.actions().indexOf(host->menu.actions().value(host->captions().indexOf(caption)));
    }
    // Without a name the result keeps its closing "/", so tests comparing it with a folder path
    // cut that off with chopped(1) or cleanPath.
    QString games(const QString& name = {}) const { return root.filePath("DurazEdezi/" + name); }
};

// Gives the indexes of the marked count items as text, not the numbers of cards. A list rather
// than a single index, so that two marks at once, or none, also fail a comparison.
QStringList checkedCounts(LibraryTestHost& host)
{
    QStringList counts;
    for (int k = 0; k < 4; ++k) {
        if (host.OptSmNbC(k)->isChecked())
            counts << QString::number(k);
    }
    return counts;
}

// Files of a folder tree, links and hidden entries included, relative.
QStringList treeOf(const QString& folder)
{
    QStringList entries;
    // The iterator lists a link to a folder without going into it. relative() resolves links,
    // however, so a link inside the tree is listed under its target's path, and a test that cares
    // about links has to look at them separately with read_symlink.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.toStdString()))
        entries << QString::fromStdString(std::filesystem::relative(entry.path(), folder.toStdString()).string());
    // The order in which a directory is read is unspecified, so two equal trees could differ
    // without sorting.
    entries.sort();
    return entries;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test but fills
// the table of the slot it is named after, which then runs once for each row. Every run makes its
// own Fixture, so rows don't influence one another through the disk or the host.
class TestGamesLibrary : public QObject
{
    Q_OBJECT

private:
    // A member and not a local, so the speed of 0.0 holds from the creation of the test object to
    // its end, across all the tests.
    platform::ScopedSpeed m_speed { 0.0 };

private slots:
    // Qt Test calls this before every test and every row. The clipboard is shared by the whole
    // process and LirePathBdxCreator looks there first, so text left by an earlier row would
    // otherwise reach the next one.
    void init() { QGuiApplication::clipboard()->clear(); }

    // Loading a game of the games menu.

    void menuGame_confirmedBecomesCurrentAndLoads()
    {
        Fixture f;
        QVERIFY(f.build());
        testsupport::ScriptedDialogs dialogs;
        // The menu caption doubles the "&", since a single one would mark a shortcut key. The
        // question, the reference and the folder below carry the plain name "Tom & Jerry", so the
        // doubling must not leak out of the menu.
        ChargerJeuDuMenu(*f.host, f.indexOf("Tom && Jerry"));
        QCOMPARE(f.host->question, common::fillMarks(Localisation::Txt_VoulezVousNouvPartie(), { "Tom & Jerry" }));
        QCOMPARE(f.host->hint, Localisation::Txt_VousPouvezEgal());
        // The question comes before the deal, and the deal already sees the new reference. A deal
        // logged with Zoo would mean that the current game was changed too late.
        QCOMPARE(f.host->log, (QStringList { "WinChargJeuCarte", "deal \\DurazEdezi\\Tom & Jerry" }));
        QCOMPARE(f.host->dossJeuCourant.absoluteFilePath(), f.games("Tom & Jerry"));
        QCOMPARE(f.host->checked(), QStringList { "Tom && Jerry" });
        QVERIFY(dialogs.boxes.empty());
    }

    // The number of cards chosen in the question is kept even when the game itself is refused: 32
    // is taken over, while Zoo stays current and marked and nothing is dealt.
    void menuGame_declinedKeepsGameAndMarksButTakesTheCount()
    {
        Fixture f;
        QVERIFY(f.build());
        f.host->chargAnswer = false;
        f.host->chargCount = 32;
        ChargerJeuDuMenu(*f.host, f.indexOf("Classic"));
        QCOMPARE(f.host->log, QStringList { "WinChargJeuCarte" });
        QCOMPARE(f.host->pathJeuCourant, QStringLiteral("\\DurazEdezi\\Zoo"));
        QCOMPARE(f.host->checked(), QStringList { "Zoo" });
        QCOMPARE(f.host->nbCartes, qint16(32));
    }

    void menuGame_disabledItemDoesNothing()
    {
        Fixture f;
        QVERIFY(f.build());
        // Any index will do here, so the first item is used. The empty log shows that a disabled
        // item is turned away before the question is asked.
        f.host->menu.actions().at(0)->setEnabled(false);
        ChargerJeuDuMenu(*f.host, 0);
        QVERIFY(f.host->log.isEmpty());
    }

    // Here the user accepts, but the load fails afterwards. Unlike a refusal, which keeps the
    // chosen count, a failed load puts the old count back.
    void menuGame_missingFolderRestoresCountAndMarks()
    {
        Fixture f;
        QVERIFY(f.build());
        // Removed after build(), so the menu still offers Classic and the missing folder only
        // comes to light once the item is chosen.
        QVERIFY(QDir(f.games("Classic")).removeRecursively());
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        f.host->chargCount = 24;
        ChargerJeuDuMenu(*f.host, f.indexOf("Classic"));
        QCOMPARE(beeper.count.load(), 1);
        QCOMPARE(dialogs.boxes.size(), std::size_t(1));
        QCOMPARE(dialogs.boxes[0].request.message, common::fillMarks(Localisation::Txt_DossNotFound(), { "Classic" }));
        QCOMPARE(dialogs.boxes[0].request.actionCaption, Localisation::Btn_Ok());
        // The question set 24, and the failed load returns to the 16 from before, with the mark
        // back on index 1. The log ends with the question, so nothing was dealt.
        QCOMPARE(f.host->nbCartes, qint16(16));
        QCOMPARE(checkedCounts(*f.host), QStringList { "1" });
        QCOMPARE(f.host->checked(), QStringList { "Zoo" });
        QCOMPARE(f.host->log, QStringList { "WinChargJeuCarte" });
    }

    // With the whole games folder gone the chosen game is missing too, but this is reported as the
    // larger loss: a box with a quit button and icon 1 instead of the one about a single folder,
    // followed by closing.
    void menuGame_gamesFolderGoneEndsTheProgram()
    {
        Fixture f;
        QVERIFY(f.build());
        QVERIFY(QDir(f.games()).removeRecursively());
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        ChargerJeuDuMenu(*f.host, f.indexOf("Classic"));
        QCOMPARE(dialogs.boxes.size(), std::size_t(1));
        QCOMPARE(dialogs.boxes[0].request.message, common::msgGamesFolderMissing());
        QCOMPARE(dialogs.boxes[0].request.actionCaption, Localisation::Btn_Quit());
        QCOMPARE(dialogs.boxes[0].request.icon, qint16(1));
        QCOMPARE(f.host->log, (QStringList { "WinChargJeuCarte", "close" }));
    }

    // Loading a game from any folder.

    void otherFolder_referenceFollowsWhereTheFolderLies_data()
    {
        // "inside" tells which form of reference is expected, not just where the folder lies. The
        // hidden game is in the games folder but is not listed in its menu, so it gets the outside
        // form like a folder from elsewhere.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("elsewhere") << "Ailleurs/Mes jeux" << false;
        QTest::newRow("listed game") << "DurazEdezi/Classic" << true;
        QTest::newRow("hidden game of the games folder") << "DurazEdezi/.Brouillon" << false;
    }
    void otherFolder_referenceFollowsWhereTheFolderLies()
    {
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        Fixture f;
        QVERIFY(f.build({ "Ailleurs/Mes jeux/", "DurazEdezi/.Brouillon/" }));
        testsupport::ScriptedDialogs dialogs;
        const QString path = f.root.filePath(folder);
        dialogs.files = { path };
        ChargerAutreJeu(*f.host);
        QCOMPARE(dialogs.fileDialogs.size(), std::size_t(1));
        QCOMPARE(dialogs.fileDialogs[0].request.title, Localisation::Txt_ChoisirUnDoss());
        // Zoo is the current game, so the dialog opens in the games folder that holds it. The
        // expected path has no closing "/".
        QCOMPARE(dialogs.fileDialogs[0].request.startFolder, f.games().chopped(1));
        QCOMPARE(f.host->hint, Localisation::Txt_VousPouvezDepl());
        QCOMPARE(f.host->dossJeuCourant.absoluteFilePath(), path);
        const QString name = QFileInfo(path).fileName();
        if (inside) {
            QCOMPARE(f.host->pathJeuCourant, "\\DurazEdezi\\" + name);
            QCOMPARE(f.host->checked(), QStringList { name });
        } else {
            QCOMPARE(f.host->pathJeuCourant, common::outsideReference(path));
            QVERIFY(f.host->checked().isEmpty());
            // The outside form must lead back to the very folder it was made from, here also with
            // a space in the path ("Mes jeux") or a hidden folder.
            QCOMPARE(common::outsideReferenceFolder(f.host->pathJeuCourant), path);
        }
        QCOMPARE(f.host->log.last(), "deal " + f.host->pathJeuCourant);
    }

    // The refused names hold characters that the references use themselves: the tab parts a URL
    // from the name, and the backslash parts the fields of a games-folder reference. The empty
    // folder stands for a cancelled dialog.
    void otherFolder_cancelledOrUnstorableChangesNothing_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("cancelled") << "";
        QTest::newRow("tab in the name") << "Ailleurs/A\tB";
        QTest::newRow("line end in the name") << "Ailleurs/A\nB";
        QTest::newRow("backslash in the name") << "Ailleurs/A\\B";
    }
    void otherFolder_cancelledOrUnstorableChangesNothing()
    {
        QFETCH(QString, folder);
        Fixture f;
        QVERIFY(f.build());
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        // The folder really is created, so the refusal comes from its name and not from its being
        // missing. For the cancelled row the script stays without a file.
        if (!folder.isEmpty()) {
            QVERIFY(QDir(f.root.path()).mkpath(folder));
            dialogs.files = { f.root.filePath(folder) };
        }
        ChargerAutreJeu(*f.host);
        QVERIFY(f.host->log.isEmpty());
        QCOMPARE(f.host->pathJeuCourant, QStringLiteral("\\DurazEdezi\\Zoo"));
        // Cancelling is the user's own choice and stays silent, while a name that can't be stored
        // gives one beep. Both leave the log empty and Zoo as the current game.
        QCOMPARE(beeper.count.load(), folder.isEmpty() ? 0 : 1);
    }

    void otherFolder_withoutCurrentGameStartsInDocuments()
    {
        Fixture f;
        QVERIFY(f.build());
        // Only the folder is emptied; the reference still names Zoo. The start folder therefore
        // has to follow from the folder of the current game and not from its reference.
        f.host->dossJeuCourant = QFileInfo();
        testsupport::ScriptedDialogs dialogs;
        ChargerAutreJeu(*f.host);
        QCOMPARE(dialogs.fileDialogs.size(), std::size_t(1));
        QCOMPARE(dialogs.fileDialogs[0].request.startFolder, Fncts::DialogStartFolder(QFileInfo()));
    }

    // The load dialog.

    void loadDialog_runsBetweenRangMarksAndDealsOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Distribuer") << true;
        QTest::newRow("Arrêter") << false;
    }
    void loadDialog_runsBetweenRangMarksAndDealsOnlyWhenAsked()
    {
        QFETCH(bool, answer);
        Fixture f;
        // The name with "#" adds a group, which is logged as "Animaux#", the part up to and
        // including the "#". With kSample alone there is no such entry, as the logs of the support
        // folder command show.
        QVERIFY(f.build({ "DurazEdezi/Animaux#Chats/" }));
        f.host->loadAnswer = answer;
        FichChoixGrp(*f.host);
        // The dialog logs the value in force while it runs, so "load dialog -30" proves that the
        // first mark was set before it opened. The closing -1 must come whatever the answer, and
        // before any deal. The deal names Zoo because the scripted dialog chooses no other game.
        QStringList expected { "WinGroup Animaux#", "rang -30", "load dialog -30", "rang -1" };
        if (answer)
            expected << "deal \\DurazEdezi\\Zoo";
        QCOMPARE(f.host->log, expected);
    }

    // The command builds the menu anew before it opens anything, and without Classic that fails.
    // "close" as the only entry means that no group, mark or load dialog came first.
    void loadDialog_unbuildableMenuEndsTheProgram()
    {
        Fixture f;
        QVERIFY(f.build());
        QVERIFY(QDir(f.games("Classic")).removeRecursively());
        testsupport::ScriptedDialogs dialogs;
        FichChoixGrp(*f.host);
        QCOMPARE(f.host->log, QStringList { "close" });
    }

    // The support folder.

    void supportFolder_acceptance_data()
    {
        // Two different questions about one folder. It is accepted if it shows both DurazEdezi and
        // Sons, or shows nothing at all; it is usable as soon as it has DurazEdezi. Neither
        // implies the other: an empty folder is accepted but not usable, and one with only
        // DurazEdezi is usable but not accepted.
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("usable");
        QTest::newRow("both among others") << QStringList { "S/DurazEdezi/Classic/", "S/Sons/", "S/ReadMe.txt" } << true
                                           << true;
        QTest::newRow("only DurazEdezi") << QStringList { "S/DurazEdezi/" } << false << true;
        QTest::newRow("only Sons") << QStringList { "S/Sons/" } << false << false;
        QTest::newRow("empty") << QStringList { "S/" } << true << false;
        // Hidden items don't count, so this folder passes for empty and is accepted. A missing
        // folder, on the other hand, is not an empty one and fails both questions.
        QTest::newRow("only hidden items") << QStringList { "S/.config", "S/.cache/" } << true << false;
        QTest::newRow("missing") << QStringList {} << false << false;
    }
    void supportFolder_acceptance()
    {
        QFETCH(QStringList, tree);
        QFETCH(bool, accepted);
        QFETCH(bool, usable);
        QTemporaryDir root;
        QVERIFY(testsupport::makeTree(root.path(), tree));
        QCOMPARE(isAcceptedSupportFolder(root.filePath("S")), accepted);
        QCOMPARE(isUsableSupportFolder(root.filePath("S")), usable);
    }

    // Alt decides between collections and support folder, and Shift matters only together with
    // Alt. An empty "picked" leaves the dialog without an answer, as if cancelled; an empty
    // "support" means that the folder is not compared for that row.
    void supportFolder_commandFollowsModifiers_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("support");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("beeps");
        const QStringList quit { "close" };
        const int alt = int(Qt::AltModifier);
        QTest::newRow("no key: collections") << 0 << "" << "" << QStringList { "rang -30", "load dialog -30", "rang -1" }
                                             << 0;
        QTest::newRow("Shift alone: collections")
            << int(Qt::ShiftModifier) << "" << "" << QStringList { "rang -30", "load dialog -30", "rang -1" } << 0;
        QTest::newRow("Alt, accepted folder") << alt << "Autre" << "Autre" << quit << 0;
        // "." stands for the temporary root, the support folder the host starts with. Choosing it
        // again counts as a choice like any other and still ends the program.
        QTest::newRow("Alt, same folder again") << alt << "." << "." << quit << 0;
        QTest::newRow("Alt, refused folder") << alt << "Refuse" << "." << QStringList {} << 1;
        QTest::newRow("Alt, cancelled") << alt << "" << "." << QStringList {} << 0;
        // The default folder lies in the host's programDir, which build() set to "bin". No dialog
        // is shown for it.
        QTest::newRow("Alt and Shift: default") << int(Qt::AltModifier | Qt::ShiftModifier) << "" << "bin/BrindlexSupp"
                                                << quit << 0;
    }
    void supportFolder_commandFollowsModifiers()
    {
        QFETCH(int, modifiers);
        QFETCH(QString, picked);
        QFETCH(QString, support);
        QFETCH(QStringList, log);
        QFETCH(int, beeps);
        Fixture f;
        // "Autre" holds both folders and is accepted. "Refuse" has only DurazEdezi, which would
        // make it usable but not accepted, so the row shows that the command asks for the stricter
        // of the two.
        QVERIFY(f.build({ "Autre/DurazEdezi/", "Autre/Sons/", "Refuse/DurazEdezi/" }));
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::FakeKeys keys;
        keys.setModifiers(Qt::KeyboardModifiers(modifiers));
        if (!picked.isEmpty())
            dialogs.files = { QDir::cleanPath(f.root.filePath(picked)) };
        // Read before the command, because an accepted choice replaces it and the dialog is
        // expected to open in the old folder.
        const QString before = f.host->support.absoluteFilePath();

        ChoisirCollectionsOuSupport(*f.host);
        QCOMPARE(f.host->log, log);
        QCOMPARE(beeper.count.load(), beeps);
        const bool alt = modifiers & Qt::AltModifier;
        const bool shift = modifiers & Qt::ShiftModifier;
        // The folder dialog belongs to Alt without Shift alone. The other combinations must get by
        // without it.
        QCOMPARE(dialogs.fileDialogs.size(), std::size_t(alt && !shift ? 1 : 0));
        if (alt && !shift) {
            QCOMPARE(dialogs.fileDialogs[0].request.title, Localisation::Txt_SelectDossBdxSupp());
            QCOMPARE(dialogs.fileDialogs[0].request.startFolder, before);
        }
        if (!support.isEmpty())
            QCOMPARE(f.host->support.absoluteFilePath(), QDir::cleanPath(f.root.filePath(support)));
        // The games and sounds in use stay until the program has quit.
        QCOMPARE(f.host->jeux.absoluteFilePath(), f.games().chopped(1));
        // A changed support folder takes effect through a restart: one box announces the end and
        // has no second button, so the user can't call it off.
        if (log == QStringList { "close" }) {
            QCOMPARE(dialogs.boxes.size(), std::size_t(1));
            QCOMPARE(dialogs.boxes[0].request.message, Localisation::Txt_ApplicVaQuitter());
            QCOMPARE(dialogs.boxes[0].request.actionCaption, Localisation::Btn_Quit());
            QVERIFY(dialogs.boxes[0].request.cancelCaption.isEmpty());
        }
    }

    // The editor's hand-over.

    void handOver_takenOnceAndResolvedWhateverTheCaller_data()
    {
        // The flag says whether an ordinary stored reference is to be resolved to its folder. A
        // hand-over must be resolved either way, unlike the "no resolving" row of
        // storedReference_normalisedAndResolved_data.
        QTest::addColumn<bool>("resolve");
        QTest::newRow("start-up") << true;
        QTest::newRow("new game") << false;
    }
    void handOver_takenOnceAndResolvedWhateverTheCaller()
    {
        QFETCH(bool, resolve);
        Fixture f;
        QVERIFY(f.build({ "Editeur/Mes chats/" }));
        // Also for a game of the games folder the reference keeps the URL form.
        for (const QString& folder : { f.root.filePath("Editeur/Mes chats"), f.games("Classic") }) {
            QGuiApplication::clipboard()->setText(common::writeHandOver(folder));
            const QString name = LirePathBdxCreator(*f.host, resolve);
            QCOMPARE(name, QFileInfo(folder).fileName());
            QCOMPARE(f.host->pathJeuCourant, common::outsideReference(folder));
            QCOMPARE(f.host->dossJeuCourant.absoluteFilePath(), folder);
            // Emptying the clipboard is what makes the hand-over count once: a second read would
            // find nothing and keep the current game.
            QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
            // The check mark follows: on the game's item, none for a game
            // outside the games folder.
            const bool listed = folder == f.games("Classic");
            QCOMPARE(f.host->checked(), listed ? QStringList { "Classic" } : QStringList {});
        }
    }

    // What decides about clearing is the marker followed by a tab. Text without this beginning
    // belongs to the user and stays in the clipboard; text with it is a hand-over, which is used
    // up even when its URL or name is refused.
    void handOver_refusedIsClearedAndIgnored_data()
    {
        const QString marker = QString::fromUtf16(common::kHandOverMarker) + "\t";
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("other text") << "Bonjour" << false;
        QTest::newRow("marker without tab") << QString::fromUtf16(common::kHandOverMarker) << false;
        QTest::newRow("name with slash") << marker + "file:///tmp/A\ta/b" << true;
        QTest::newRow("line end inside") << marker + "file:///tmp/A\tA\nB" << true;
        QTest::newRow("not local") << marker + "https://example.com/A\tA" << true;
    }
    void handOver_refusedIsClearedAndIgnored()
    {
        QFETCH(QString, clipboard);
        QFETCH(bool, cleared);
        Fixture f;
        QVERIFY(f.build());
        QGuiApplication::clipboard()->setText(clipboard);
        const QFileInfo before = f.host->dossJeuCourant;
        // Refused or foreign text falls back to the current game: its name is returned, and its
        // reference and folder are unchanged.
        QCOMPARE(LirePathBdxCreator(*f.host, false), QStringLiteral("Zoo"));
        QCOMPARE(f.host->pathJeuCourant, QStringLiteral("\\DurazEdezi\\Zoo"));
        QCOMPARE(f.host->dossJeuCourant, before);
        QCOMPARE(QGuiApplication::clipboard()->text(), cleared ? QString() : clipboard);
    }

    // A well-formed hand-over for a folder that doesn't exist is still taken: the name is returned
    // and the folder set. The caller therefore has to check exists() before it deals from there.
    void handOver_missingFolderIsLeftForTheCallerToReport()
    {
        Fixture f;
        QVERIFY(f.build());
        const QString gone = f.root.filePath("Parti");
        // A hand-over spelled out: marker, tab, encoded file URL, tab, folder name. The URL is
        // encoded so that it can't hold a tab of its own.
        QGuiApplication::clipboard()->setText(QString::fromUtf16(common::kHandOverMarker) + "\t"
                                              + QUrl::fromLocalFile(gone).toString(QUrl::FullyEncoded) + "\tParti");
        QCOMPARE(LirePathBdxCreator(*f.host, false), QStringLiteral("Parti"));
        QCOMPARE(f.host->dossJeuCourant.absoluteFilePath(), gone);
        QVERIFY(!f.host->dossJeuCourant.exists());
    }

    void storedReference_normalisedAndResolved_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("resolve");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("folder");
        QTest::newRow("runs of backslashes") << "\\DurazEdezi\\\\\\Classic\\" << true << "Classic"
                                             << "\\DurazEdezi\\Classic" << "DurazEdezi/Classic";
        // Without resolving, the reference is still tidied and its name returned, but the folder
        // stays that of Zoo. Reference and folder then name different games until someone resolves
        // them.
        QTest::newRow("no resolving") << "\\\\DurazEdezi\\Classic" << false << "Classic" << "\\DurazEdezi\\Classic"
                                      << "DurazEdezi/Zoo";
        // Split at the backslashes this gives an empty field, DurazEdezi, A and B: four fields
        // instead of three. It is no known form, so the text is kept, the name is empty and the
        // folder doesn't change.
        QTest::newRow("four fields") << "\\DurazEdezi\\A\\B" << true << "" << "\\DurazEdezi\\A\\B"
                                     << "DurazEdezi/Zoo";
        // The name stands after the tab, so without one it is empty. The URL alone is enough to
        // set the folder.
        QTest::newRow("url without tab") << "file:///tmp/Chats" << true << "" << "file:///tmp/Chats" << "/tmp/Chats";
        QTest::newRow("no known form") << "Chats" << true << "" << "Chats" << "DurazEdezi/Zoo";
    }
    void storedReference_normalisedAndResolved()
    {
        QFETCH(QString, reference);
        QFETCH(bool, resolve);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, folder);
        Fixture f;
        QVERIFY(f.build());
        testsupport::ScriptedDialogs dialogs;
        f.host->pathJeuCourant = reference;
        QCOMPARE(LirePathBdxCreator(*f.host, resolve), name);
        QCOMPARE(f.host->pathJeuCourant, stored);
        // absoluteFilePath leaves an absolute path such as /tmp/Chats as it is and puts the
        // relative ones under the temporary root, so one column serves both.
        QCOMPARE(f.host->dossJeuCourant.absoluteFilePath(), QDir(f.root.path()).absoluteFilePath(folder));
    }

    // Starting the editor.

    void editor_startedOrAskedFor_data()
    {
        // In "webAnswer", 1 is the button Fermer and 2 is Site Web; 0 stands in the rows where no
        // box is expected. "started" is the program the launcher is asked for, whether or not the
        // start succeeds.
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<bool>("startWorks");
        QTest::addColumn<int>("webAnswer");
        QTest::addColumn<QString>("started");
        QTest::addColumn<int>("questions");
        QTest::newRow("recorded program") << "outils/Editeur" << "" << true << 0 << "outils/Editeur" << 0;
        // The recorded file is a text file that can't be run, so the program in the host's
        // programDir takes its place, without a dialog.
        QTest::newRow("beside the game") << "outils/nota.txt" << "" << true << 0 << "bin/BdxCreator" << 0;
        QTest::newRow("picked program") << "" << "outils/Editeur" << true << 0 << "outils/Editeur" << 0;
        QTest::newRow("picked text file") << "" << "outils/nota.txt" << true << 2 << "" << 1;
        QTest::newRow("cancelled, Fermer") << "" << "" << true << 1 << "" << 1;
        QTest::newRow("cancelled, Site Web") << "" << "" << true << 2 << "" << 1;
        QTest::newRow("start fails") << "outils/Editeur" << "" << false << 1 << "outils/Editeur" << 1;
    }
    void editor_startedOrAskedFor()
    {
        QFETCH(QString, recorded);
        QFETCH(QString, picked);
        QFETCH(bool, startWorks);
        QFETCH(int, webAnswer);
        QFETCH(QString, started);
        QFETCH(int, questions);
        Fixture f;
        QVERIFY(f.build({ "outils/Editeur", "outils/nota.txt" }));
        const QString bin = f.host->programDir;
        // The permission to execute is what sets this file apart from nota.txt; neither has a
        // telling extension.
        QFile::setPermissions(f.root.filePath("outils/Editeur"), QFile::ReadOwner | QFile::ExeOwner);
        // The program beside the game is made for this row alone. In the other rows it would be
        // found first and no dialog would open.
        if (QTest::currentDataTag() == QByteArray("beside the game")) {
            QVERIFY(testsupport::makeTree(f.root.path(), { "bin/BdxCreator" }));
            QFile::setPermissions(f.root.filePath("bin/BdxCreator"), QFile::ReadOwner | QFile::ExeOwner);
        }
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::RecordingLauncher launcher;
        launcher.result = startWorks;
        if (!recorded.isEmpty())
            f.host->bdxCreat = QFileInfo(f.root.filePath(recorded));
        if (!picked.isEmpty())
            dialogs.files = { f.root.filePath(picked) };
        dialogs.answers = { qint16(webAnswer) };

        LancerBdxCreator(*f.host);
        if (started.isEmpty()) {
            QVERIFY(launcher.programs.isEmpty());
        } else {
            QCOMPARE(launcher.programs.size(), 1);
            QCOMPARE(launcher.programs[0], QStringList { f.root.filePath(started) });
            // The program is remembered as well, also when it was picked or found beside the game,
            // so the next start needs no dialog.
            QCOMPARE(f.host->bdxCreat.absoluteFilePath(), f.root.filePath(started));
        }
        // In this table the file dialog opens exactly when nothing was recorded: the recorded text
        // file is made up for by the program beside the game.
        const bool asked = recorded.isEmpty();
        QCOMPARE(dialogs.fileDialogs.size(), std::size_t(asked ? 1 : 0));
        if (asked) {
            QCOMPARE(dialogs.fileDialogs[0].request.title, Localisation::Txt_SelectApplicBdxCrt());
            // Every file is listed: the editor program has no extension.
            QVERIFY(dialogs.fileDialogs[0].request.filter.isEmpty());
        }
        QCOMPARE(int(dialogs.boxes.size()), questions);
        if (questions) {
            QCOMPARE(dialogs.boxes[0].request.message, Localisation::Txt_PageWebBdxCrt());
            QCOMPARE(dialogs.boxes[0].request.actionCaption, Localisation::Btn_Fermer());
            QCOMPARE(dialogs.boxes[0].request.cancelCaption, Localisation::Btn_SiteWeb());
        }
        QCOMPARE(launcher.urls, webAnswer == 2 ? QList<QUrl> { editorPageUrl() } : QList<QUrl> {});
        // A start that fails gives a beep. Cancelling or picking a file that can't be run leads to
        // the same question without one.
        QCOMPARE(beeper.count.load(), startWorks ? 0 : 1);
        QVERIFY(launcher.folders.isEmpty());
    }

    // Importing the current game.

    void import_copiesLinksAsLinksAndMakesTheCopyCurrent()
    {
        Fixture f;
        QVERIFY(f.build({ "Ailleurs/Chats/cartes/Chat-1.txt", "Ailleurs/Chats/cartes/Chat-2.txt", "Ailleurs/Chats/.cache" }));
        const QString source = f.root.filePath("Ailleurs/Chats");
        // The link is relative and points into the game itself, and .cache is a hidden file: two
        // things a simple copy could lose or change.
        QVERIFY(QFile::link("cartes/Chat-1.txt", source + "/lien"));
        f.host->pathJeuCourant = common::outsideReference(source);
        f.host->dossJeuCourant = QFileInfo(source);
        testsupport::ScriptedDialogs dialogs;

        ImporterJeuCourant(*f.host);
        QVERIFY(dialogs.boxes.empty());
        QCOMPARE(treeOf(f.games("Chats")), treeOf(source));
        // symLinkTarget gives the full path of the target, which must lie in the copy and not in
        // the source. read_symlink below gives the text stored in the link, which must still be
        // the relative one.
        QCOMPARE(QFileInfo(f.games("Chats/lien")).symLinkTarget(), f.games("Chats/cartes/Chat-1.txt"));
        QCOMPARE(std::filesystem::read_symlink(f.games("Chats/lien").toStdString()).string(),
                 std::string("cartes/Chat-1.txt"));
        QCOMPARE(f.host->pathJeuCourant, QStringLiteral("\\DurazEdezi\\Chats"));
        QCOMPARE(f.host->dossJeuCourant.absoluteFilePath(), f.games("Chats"));
        // Then the collection choice: the menu lists the copy and marks it.
        QCOMPARE(f.host->log, (QStringList { "rang -30", "load dialog -30", "rang -1" }));
        QCOMPARE(f.host->checked(), QStringList { "Chats" });
        // No name in the games folder may contain a dot. The listed games have none, so a hit
        // would be a work folder such as ".bdx-swap-1" left behind.
        QCOMPARE(QDir(f.games()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).filter(".").size(), 0);
    }

    // Only the answer 1 replaces; closing the box counts as a no. "failAt" is the number of the
    // copy that fails, and 0 means none does, since counting starts at 1.
    void import_replacesOnlyWhenConfirmedAndComplete_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("Remplacer") << 1 << 0 << true;
        QTest::newRow("Ne pas remplacer") << 2 << 0 << false;
        QTest::newRow("box closed") << 0 << 0 << false;
        QTest::newRow("copy fails half-way") << 1 << 2 << false;
    }
    void import_replacesOnlyWhenConfirmedAndComplete()
    {
        QFETCH(int, answer);
        QFETCH(int, failAt);
        QFETCH(bool, replaced);
        Fixture f;
        // Old and new game share the name Zoo but no file name, so the listing alone tells which
        // of them is there. A mixture of both would fail as well, because replacing must not
        // merge.
        QVERIFY(f.build({ "DurazEdezi/Zoo/Ancien-1.txt", "Neuf/Zoo/Zoo-1.txt", "Neuf/Zoo/Zoo-2.txt", "Neuf/Zoo/Zoo-3.txt" }));
        const QString source = f.root.filePath("Neuf/Zoo");
        f.host->pathJeuCourant = common::outsideReference(source);
        f.host->dossJeuCourant = QFileInfo(source);
        const QString referenceBefore = f.host->pathJeuCourant;
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        dialogs.answers = { qint16(answer) };
        int copies = 0;
        // Wraps the real copy function and counts its calls. With failAt 2 the first file is
        // really copied and the second refused, which leaves a half-made copy to be cleaned up.
        const common::CopyFile copy = [&](int from, int to, const std::filesystem::path& name, const common::FinishCopy& finish) {
            ++copies;
            return copies != failAt && common::plainCopyFile(from, to, name, finish);
        };

        ImporterJeuCourant(*f.host, copy);
        QCOMPARE(dialogs.boxes[0].request.message, common::fillMarks(Localisation::Txt_JeuExistRempl(), { "Zoo" }));
        QCOMPARE(dialogs.boxes[0].request.actionCaption, Localisation::Btn_Remplacer());
        QCOMPARE(dialogs.boxes[0].request.cancelCaption, Localisation::Btn_NePasRempl());
        const QStringList zoo = QDir(f.games("Zoo")).entryList(QDir::Files);
        const QStringList expected = replaced ? QStringList { "Zoo-1.txt", "Zoo-2.txt", "Zoo-3.txt" }
                                              : QStringList { "Ancien-1.txt" };
        QCOMPARE(zoo, expected);
        // Nothing half-copied is left behind.
        QCOMPARE(QDir(f.games()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).filter(".").size(), 0);
        if (replaced) {
            QCOMPARE(f.host->pathJeuCourant, QStringLiteral("\\DurazEdezi\\Zoo"));
            QCOMPARE(dialogs.boxes.size(), std::size_t(1));
            return;
        }
        QCOMPARE(f.host->pathJeuCourant, referenceBefore);
        QCOMPARE(f.host->dossJeuCourant.absoluteFilePath(), source);
        QVERIFY(f.host->log.isEmpty());
        // The question comes before the copying: after a no, not one file was touched.
        if (failAt == 0) {
            QCOMPARE(copies, 0);
            QCOMPARE(dialogs.boxes.size(), std::size_t(1));
            return;
        }
        // The first failure ends the work, so with failAt 2 the third file is never tried. The old
        // game is still in place because the copy is finished elsewhere before it takes over the
        // name.
        QCOMPARE(copies, failAt);
        QCOMPARE(beeper.count.load(), 2);
        QCOMPARE(dialogs.boxes.size(), std::size_t(2));
        QCOMPARE(dialogs.boxes[1].request.message, Localisation::Txt_ErrImportJeu());
        QCOMPARE(dialogs.boxes[1].request.icon, qint16(1));
    }

    // A card game holding names that are not UTF-8 (a file and a folder in
    // Latin-1, made by another program) is imported byte for byte, with the
    // modification times of its files and folders and modes of its own (a
    // read-only source gives folders 0755 and files 0644 under umask 022), over an old
    // one holding such names as well, and nothing is left behind. An old
    // game that cannot be wholly removed is reported: the replacement is
    // impossible, what is left of it is back under its name, the current
    // card game is the one it was, and the next import replaces it.
    void import_keepsNamesThatAreNotUtf8_data()
    {
        // A removal can only fail where there is an old game, hence three rows and not four. The
        // third row imports twice, so the checks at the end of the test hold for all of them.
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<bool>("removalFails");
        QTest::newRow("new") << false << false;
        QTest::newRow("replacing") << true << false;
        QTest::newRow("the old game not wholly removed") << true << true;
    }
    void import_keepsNamesThatAreNotUtf8()
    {
        QFETCH(bool, replacing);
        QFETCH(bool, removalFails);
        Fixture f;
        QVERIFY(f.build({ "Neuf/Chats/Cartes/Chat-1.txt", "Neuf/Chats/Cartes/Chat-2.txt" }));
        const QString source = f.root.filePath("Neuf/Chats");
        QVERIFY(testsupport::addLatin1Names(source));
        // Built from the full old tree by taking out the plain file: the removal gets rid of
        // Vieux-1.txt but is refused the Latin-1 file, which therefore stays together with the
        // folders above it.
        QList<QByteArray> oldLeft; // what a removal refusing the Latin-1 file leaves of the old game
        if (replacing) {
            QVERIFY(testsupport::makeTree(f.games(), { "Chats/Cartes/Vieux-1.txt" }));
            QVERIFY(testsupport::addLatin1Names(f.games("Chats/Cartes")));
            oldLeft = testsupport::exactTreeOf(f.games("Chats"));
            oldLeft.removeIf([](const QByteArray& entry) { return entry.startsWith("Cartes/Vieux-1.txt"); });
        }
        // Read-only, as on a CD: the copy is the user's (umask 022) all the same.
        const testsupport::ScopedUmask umask(022);
        // The modes are set after all the files are made, since nothing could be added to a folder
        // of mode 0555. The expected modes, times and names are read only after that, and before
        // the import.
        QVERIFY(testsupport::setTreeModes(source, 0555, 0444));
        QVERIFY(testsupport::ageTree(source));
        const QStringList modes
            = testsupport::modesOf(source).replaceInStrings(" 0555", " 0755").replaceInStrings(" 0444", " 0644");
        const QStringList times = testsupport::timesOf(source);
        const QList<QByteArray> copied = testsupport::exactTreeOf(source);
        f.host->pathJeuCourant = common::outsideReference(source);
        f.host->dossJeuCourant = QFileInfo(source);
        const QString referenceBefore = f.host->pathJeuCourant;
        testsupport::ScriptedDialogs dialogs;
        dialogs.answers = { 1 };
        common::FolderSwapOps ops;
        // Deletion is refused by name, so it strikes the old game as well as the new copy, which
        // holds the same name. That is why a work folder remains after the failure.
        if (removalFails)
            ops.deleteEntry = testsupport::deletionRefusing(testsupport::kLatin1Name);

        ImporterJeuCourant(*f.host, common::plainCopyFile, ops);
        QStringList messages;
        for (const auto& box : dialogs.boxes)
            messages << box.request.message;
        QStringList expected;
        if (replacing)
            expected << common::fillMarks(Localisation::Txt_JeuExistRempl(), { "Chats" });
        if (removalFails)
            expected << common::msgReplacementFailed();
        // The whole list is compared: a failed removal is told as a failed replacement and must
        // not also raise the box for a failed copy.
        QCOMPARE(messages, expected);
        QCOMPARE(testsupport::exactTreeOf(f.games("Chats")), removalFails ? oldLeft : copied);
        if (removalFails) {
            QCOMPARE(f.host->pathJeuCourant, referenceBefore);
            QCOMPARE(f.host->dossJeuCourant.absoluteFilePath(), source);
            QVERIFY(f.host->log.isEmpty());
            // The copy, whose own Latin-1 file the removal refuses too, goes
            // with the next import, which replaces what is left.
            QCOMPARE(testsupport::hiddenNamesIn(f.games()), QStringList { ".bdx-swap-1" });
            dialogs.answers = { 1 };
            // This time without the refusing deletion, so the import replaces what is left of the
            // old game and also clears the work folder of the first attempt.
            ImporterJeuCourant(*f.host);
            QCOMPARE(testsupport::exactTreeOf(f.games("Chats")), copied);
        }
        QCOMPARE(f.host->pathJeuCourant, QStringLiteral("\\DurazEdezi\\Chats"));
        QCOMPARE(testsupport::modesOf(f.games("Chats")), modes);
        QCOMPARE(testsupport::timesOf(f.games("Chats")), times);
        QCOMPARE(testsupport::hiddenNamesIn(f.games()), QStringList {});
    }

    // "Remplacer" over a card game that this user cannot wholly remove
    // (a hazard of each kind in its "Cartes") removes nothing of it: the
    // replacement is reported impossible before anything is copied, and the
    // old card game is as it was, entry by entry and byte by byte, with its
    // modes, owners and times.
    void import_replacingACardGameThatCannotGoKeepsItWhole_data() { testsupport::RemovalHazard::addRows(); }
    void import_replacingACardGameThatCannotGoKeepsItWhole()
    {
        QFETCH(int, hazard);
        Fixture f;
        QVERIFY(f.build({ "Neuf/Chats/Cartes/Chat-1.txt", "Neuf/Chats/Cartes/Chat-2.txt",
                          "DurazEdezi/Chats/Cartes/Vieux-1.txt", "DurazEdezi/Chats/Cartes/Vieux-2.txt",
                          "DurazEdezi/Chats/Copyright.txt", "DurazEdezi/Chats/Dos.png",
                          "DurazEdezi/Chats/NotesCartes#12" }));
        testsupport::RemovalHazard layout { testsupport::RemovalHazard::Kind(hazard) };
        // Lays the hazard into the finished old game and returns a reason if it can't be set up
        // here, in which case the row is skipped instead of passing without having tested
        // anything.
        const QString skip = layout.layOut(f.root.path(), f.games("Chats"));
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        // Read after the hazard is in place, as the hazard itself belongs to the state that must
        // be kept.
        const QList<QByteArray> before = testsupport::RemovalHazard::stateOf(f.games("Chats"));
        const QString source = f.root.filePath("Neuf/Chats");
        f.host->pathJeuCourant = common::outsideReference(source);
        f.host->dossJeuCourant = QFileInfo(source);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        dialogs.answers = { 1 };
        common::FolderSwapOps ops;
        ops.mountPoint = layout.mountProbe();

        // The hazard takes part in two ways: it answers the mount-point check through ops, and the
        // import runs inside its run().
        layout.run([&f, &ops] { ImporterJeuCourant(*f.host, common::plainCopyFile, ops); });
        QStringList messages;
        for (const auto& box : dialogs.boxes)
            messages << box.request.message;
        QCOMPARE(messages, QStringList({ common::fillMarks(Localisation::Txt_JeuExistRempl(), { "Chats" }),
                                         common::msgReplacementFailed() }));
        QCOMPARE(testsupport::RemovalHazard::stateOf(f.games("Chats")), before);
        // No work folder may show up either, since the refusal has to come before the copying
        // starts.
        QCOMPARE(testsupport::hiddenNamesIn(f.games()), QStringList {});
        QCOMPARE(f.host->pathJeuCourant, common::outsideReference(source));
    }

    // "Remplacer" on "Importer le jeu courant" never reaches outside the
    // games folder it found, whatever is swapped above it: the games folder
    // swapped for a link to a folder outside holding a card game of that
    // name, once the replacement has found the old card game (at its
    // check's first look for a mount point). The outside folder keeps every
    // file, mode and time; the copy replaces the old card game in the games
    // folder found, now beside the link, and nothing is left there.
    void import_replacingNeverReachesOutsideThroughAGamesFolderSwapped()
    {
        Fixture f;
        QVERIFY(f.build({ "Neuf/Chats/Cartes/Chat-1.txt", "Neuf/Chats/Cartes/Chat-2.txt",
                          "DurazEdezi/Chats/Cartes/Vieux-1.txt", "Dehors/Chats/Cartes/zz-precious.txt",
                          "Dehors/Chats/Copyright.txt", "Dehors/notes.txt" }));
        const QString outside = f.root.filePath("Dehors");
        // An unusual mode on one file, so that a change of modes in the outside folder would show
        // in the comparison. The state is read after it is set.
        QVERIFY(::chmod(QFile::encodeName(outside + "/Chats/Copyright.txt").constData(), 0400) == 0);
        const QList<QByteArray> kept = testsupport::RemovalHazard::stateOf(outside);
        const QString source = f.root.filePath("Neuf/Chats");
        const QList<QByteArray> copied = testsupport::exactTreeOf(source);
        f.host->pathJeuCourant = common::outsideReference(source);
        f.host->dossJeuCourant = QFileInfo(source);
        // cleanPath takes off the closing "/", so the path names the games folder itself, the
        // entry that is exchanged for the link.
        testsupport::FolderSwappedForLink swap(QDir::cleanPath(f.games()), outside);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        dialogs.answers = { 1 };
        common::FolderSwapOps ops;
        // The swap is hooked into the mount-point check. It therefore happens in the middle of the
        // replacement, after the old game was found and before it is removed.
        ops.mountPoint = swap.swappingAtTheCheck();

        ImporterJeuCourant(*f.host, common::plainCopyFile, ops);
        // Without this check the test would also pass if the hook were never called, and would
        // then prove nothing.
        QVERIFY(swap.swapped());
        QCOMPARE(testsupport::RemovalHazard::stateOf(outside), kept);
        // The copy must arrive in the folder that was opened at the start, wherever it has been
        // moved to, and not in what its old path leads to now.
        QCOMPARE(testsupport::exactTreeOf(swap.movedTo() + "/Chats"), copied);
        QCOMPARE(testsupport::hiddenNamesIn(swap.movedTo()), QStringList {});
        // Then the game goes on with what the games folder's path names now.
        QCOMPARE(dialogs.boxes.at(0).request.message, common::fillMarks(Localisation::Txt_JeuExistRempl(), { "Chats" }));
        for (const auto& box : dialogs.boxes) {
            QVERIFY(box.request.message != common::msgReplacementFailed());
            QVERIFY(box.request.message != Localisation::Txt_ErrImportJeu());
        }
        QCOMPARE(f.host->pathJeuCourant, QStringLiteral("\\DurazEdezi\\Chats"));
    }

    // An import killed right after it moved a card game aside left it in
    // its work folder, its name free. The next import of that name puts it
    // back before it looks: the user is asked about it, and "Ne pas
    // remplacer" keeps it whole.
    void import_asksAboutWhatAKilledSwapMovedAside()
    {
        Fixture f;
        QVERIFY(f.build({ "Neuf/Chats/Cartes/Chat-1.txt" }));
        // Laid out after the menu was built, which cleans the games folder.
        QVERIFY(testsupport::makeTree(f.games(), { ".bdx-swap-1/old/Cartes/Vieux-1.txt",
                                                   ".bdx-swap-1/old/note-utilisateur.txt",
                                                   ".bdx-swap-1/copy/Cartes/Chat-1.txt" }));
        QVERIFY(testsupport::writeFile(f.games(".bdx-swap-1/name"), "Chats"));
        // Read before the import, which moves this folder back. The note exists only in the old
        // game, so mistaking "copy" for the old game would be noticed.
        const QStringList moved = treeOf(f.games(".bdx-swap-1/old"));
        const QString source = f.root.filePath("Neuf/Chats");
        f.host->pathJeuCourant = common::outsideReference(source);
        f.host->dossJeuCourant = QFileInfo(source);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        dialogs.answers = { 2 };

        ImporterJeuCourant(*f.host);
        // The question itself is the proof that the old game was put back first: with the name
        // Chats still free there would have been nothing to ask about.
        QCOMPARE(dialogs.boxes.size(), std::size_t(1));
        QCOMPARE(dialogs.boxes[0].request.message, common::fillMarks(Localisation::Txt_JeuExistRempl(), { "Chats" }));
        QCOMPARE(treeOf(f.games("Chats")), moved);
        QCOMPARE(QDir(f.games()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).filter(".").size(), 0);
        QCOMPARE(f.host->dossJeuCourant.absoluteFilePath(), source);
    }

    // A current card game whose URL ends in "/" (as a reference written by
    // hand or by another program may) is the folder it names: it is imported
    // under that folder's name.
    void import_referenceEndingInSlashNamesItsFolder_data()
    {
        // The same reference arrives by two ways, through LirePathBdxCreator and through
        // ResoudreReferenceJeu, and both must cope with it.
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("read from the preferences at start") << false;
        QTest::newRow("handed over by the editor") << true;
    }
    void import_referenceEndingInSlashNamesItsFolder()
    {
        QFETCH(bool, handedOver);
        Fixture f;
        QVERIFY(f.build({ "Ailleurs/Chats/Cartes/Chat-1.txt" }));
        const QString source = f.root.filePath("Ailleurs/Chats");
        // For a path ending in "/" QFileInfo::fileName() is empty. An import that took the name
        // straight from such a path would have none for the copy.
        const QString reference = QUrl::fromLocalFile(source).toString(QUrl::FullyEncoded) + "/\tChats";
        if (handedOver) {
            QGuiApplication::clipboard()->setText(QString::fromUtf16(common::kHandOverMarker) + "\t" + reference);
            QCOMPARE(LirePathBdxCreator(*f.host, false), QStringLiteral("Chats"));
        } else {
            PrefsJeu prefs;
            prefs.PathJeuCourant = reference;
            // Fills DossJeuCourant from the reference and returns the name. The host then takes
            // over both values from the preferences.
            QCOMPARE(ResoudreReferenceJeu(prefs, f.games()), QStringLiteral("Chats"));
            f.host->pathJeuCourant = prefs.PathJeuCourant;
            f.host->dossJeuCourant = QFileInfo(prefs.DossJeuCourant);
        }
        // The "/" stays in the stored reference; it is the import that has to deal with it.
        // Afterwards the reference has the games-folder form and the "/" is gone.
        QCOMPARE(f.host->pathJeuCourant, reference);
        testsupport::ScriptedDialogs dialogs;

        ImporterJeuCourant(*f.host);
        QVERIFY(dialogs.boxes.empty());
        QCOMPARE(treeOf(f.games("Chats")), treeOf(source));
        QCOMPARE(f.host->pathJeuCourant, QStringLiteral("\\DurazEdezi\\Chats"));
        QCOMPARE(f.host->dossJeuCourant.absoluteFilePath(), f.games("Chats"));
    }

    // "url" is no reference but a sign for the test to make a file URL from the folder. The rows
    // cover a game that is already listed, folders that overlap the games folder in either
    // direction, a source that is missing or has no name of its own, and a reference that can't be
    // read.
    void import_refused_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("internalError");
        QTest::newRow("already in the games folder") << "\\DurazEdezi\\Zoo" << "DurazEdezi/Zoo" << false;
        QTest::newRow("the games folder itself") << "url" << "DurazEdezi" << false;
        QTest::newRow("a folder holding the games folder") << "url" << "." << false;
        QTest::newRow("unlisted folder inside the games folder") << "url" << "DurazEdezi/Zoo/sous" << false;
        QTest::newRow("missing folder") << "url" << "Parti" << false;
        QTest::newRow("root of the volume") << "file:///\t" << "/" << false;
        QTest::newRow("reference of no form") << "Chats" << "Ailleurs" << true;
    }
    void import_refused()
    {
        QFETCH(QString, reference);
        QFETCH(QString, folder);
        QFETCH(bool, internalError);
        Fixture f;
        QVERIFY(f.build({ "DurazEdezi/Zoo/sous/", "Ailleurs/" }));
        // An absolute folder such as "/" stays as it is, and cleanPath turns the "." row into the
        // temporary root itself.
        const QString path = QDir::cleanPath(QDir(f.root.path()).absoluteFilePath(folder));
        f.host->dossJeuCourant = QFileInfo(path);
        f.host->pathJeuCourant = reference == u"url" ? QUrl::fromLocalFile(path).toString() + "\t" + QFileInfo(path).fileName()
                                                    : reference;
        // The tree of the whole temporary root, not just of the games folder, so that a copy put
        // in the wrong place would show too.
        const QStringList before = treeOf(f.root.path());
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;

        ImporterJeuCourant(*f.host);
        QCOMPARE(beeper.count.load(), 1);
        QCOMPARE(dialogs.boxes.size(), std::size_t(1));
        QCOMPARE(dialogs.boxes[0].request.message, Localisation::Txt_ErrImportJeu());
        QCOMPARE(dialogs.boxes[0].request.actionCaption, Localisation::Btn_Ok());
        // Only the reference of no known form also gives a plain message quoting it. For the user
        // the box and the single beep are the same in every row.
        QCOMPARE(dialogs.plainMessages.size(), internalError ? 1 : 0);
        if (internalError)
            QVERIFY(dialogs.plainMessages[0].endsWith("What's this path 'Chats' ?"));
        QCOMPARE(treeOf(f.root.path()), before);
        QVERIFY(f.host->log.isEmpty());
    }

    // Downloading card games.

    void download_opensPageAndFolderOnlyOnSiteWeb_data()
    {
        // Site Web is the first button here and so answer 1, the reverse of the editor's box,
        // where it is the second. Closing the box with 0 counts as Fermer.
        QTest::addColumn<int>("answer");
        QTest::newRow("Site Web") << 1;
        QTest::newRow("Fermer") << 2;
        QTest::newRow("box closed") << 0;
    }
    void download_opensPageAndFolderOnlyOnSiteWeb()
    {
        QFETCH(int, answer);
        Fixture f;
        QVERIFY(f.build());
        testsupport::ScriptedDialogs dialogs;
        testsupport::RecordingLauncher launcher;
        dialogs.answers = { qint16(answer) };
        TelechargerJeux(*f.host);
        QCOMPARE(dialogs.boxes.size(), std::size_t(1));
        QCOMPARE(dialogs.boxes[0].request.message, Localisation::Txt_JeuxTelecharges());
        QCOMPARE(dialogs.boxes[0].request.actionCaption, Localisation::Btn_SiteWeb());
        QCOMPARE(dialogs.boxes[0].request.cancelCaption, Localisation::Btn_Fermer());
        const bool open = answer == 1;
        // Page and folder go together: on a yes the games folder opens beside the page, and on a
        // no neither does.
        QCOMPARE(launcher.urls, open ? QList<QUrl> { downloadPageUrl() } : QList<QUrl> {});
        QCOMPARE(launcher.folders, open ? QStringList { f.games().chopped(1) } : QStringList {});
        QVERIFY(launcher.programs.isEmpty());
        QVERIFY(downloadPageUrl().scheme() == u"https");
    }

    void download_withoutGamesFolderEndsTheProgram()
    {
        Fixture f;
        QVERIFY(f.build());
        // Removed after the menu was built, so the command itself has to notice. It does so before
        // asking: the only box is the one about the missing folder, and no page is opened.
        QVERIFY(QDir(f.games()).removeRecursively());
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::RecordingLauncher launcher;
        TelechargerJeux(*f.host);
        QCOMPARE(beeper.count.load(), 1);
        QCOMPARE(dialogs.boxes.size(), std::size_t(1));
        QCOMPARE(dialogs.boxes[0].request.message, common::msgGamesFolderMissing());
        QCOMPARE(dialogs.boxes[0].request.actionCaption, Localisation::Btn_Quit());
        QCOMPARE(f.host->log, QStringList { "close" });
        QVERIFY(launcher.urls.isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so the code moc generates for it has to
// be included here, after the class.
QTEST_MAIN(TestGamesLibrary)
#include "tst_gameslibrary.moc"
