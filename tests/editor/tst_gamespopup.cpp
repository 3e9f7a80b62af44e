/*
 * Runs the handler of the games popup, PopupJeux_Change, and the deletion of a card game,
 * SupprimJeuCcour, without a real window. A fake host holds the state that the handler reads and
 * writes, logs its calls in order, and raises the handler again when a row is selected by code. A
 * fixture gives it a popup of games and a matching temporary folder, so that a pick can be
 * followed from row to log, dialogs, current name and disk. The later tests call the deletion
 * directly, with their own delete and mount-point functions, to reach failures and changes made
 * while it runs.
 */
#include "window/GameDeletion.h"
#include "window/GamesPopupCommands.h"

#include "Fncts/Flags.h"
#include "FolderFixtures.h"
#include "FolderOps.h"
#include "PlatformDoubles.h"
#include "platform/Ticks.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

using namespace bdxcreator;

namespace {

// Compared whole with the text shown, curly quotes included; %1 takes the name of the protected
// game.
const QString kDefaultRefusal = QStringLiteral("Vous ne devez pas supprimer ou modifier le jeu de cartes “%1”.");
// The one report expected for the failed deletions below, whether the name is empty, the folder is
// gone, an entry resists or another folder has taken its place.
const QString kFailure = QStringLiteral(
    "Erreur lors de la tentative de créer, dupliquer, renommer, supprimer, importer ou exporter le dossier jeu.");

// Builds the popup as games followed by seven fixed rows. With three games it has ten rows: games
// 0 to 2, separators 3 and 8, new 4, duplicate 5, rename 6, delete 7, rebuild 9. The tests pick
// rows by these numbers, so adding a fixed row here shifts them.
QStringList gamesList(const QStringList& games)
{
    return games + QStringList{QStringLiteral("-"), QStringLiteral("Nouveau Jeu de cartes…"),
                               QStringLiteral("Dupliquer Jeu de cartes…"), QStringLiteral("Renommer Jeu de cartes…"),
                               QStringLiteral("Supprimer Jeu de cartes…"), QStringLiteral("-"),
                               QStringLiteral("Rafraîchir popupmenu Jeu")};
}

// The games popup of a window: a selection by code raises the handler at once,
// as the pop-up control does. Each call of the window is logged.
class FakeHost final : public GamesPopupHost
{
public:
    QStringList rows;
    int index = -1;
    bool init = true;
    QString nom;
    // The row the handler remembers. While a command row is handled it still holds the row that
    // was left, which lets the deletion below find the game above, and lets a cancelled command go
    // back.
    int mem = -1;
    bool unsaved = false;
    // Entries in call order. For a game or command row the first is "ask unsaved", which is why
    // the tests look for the action itself at position 1.
    QStringList log;
    // One field serves two uses: the request read by the naming dialog, such as "r" and the name,
    // and later the name of the work handed to the timer. What it holds at the end tells a
    // cancelled command from a posted rebuild.
    QString thrPt1;
    int timerArmed = 0;
    // What the naming dialog does: the name it sets, empty for Cancel.
    QString namedGame;
    // The deletion: by default the real one, on gamesFolder.
    QString gamesFolder;

    QWidget* parentWindow() override { return nullptr; }
    bool initProg() const override { return init; }
    void setInitProg(bool on) override { init = on; }
    QString nomJeuCour() const override { return nom; }
    void setNomJeuCour(const QString& name) override { nom = name; }
    int memPopJInd() const override { return mem; }
    void setMemPopJInd(int row) override { mem = row; }
    int popupIndex() const override { return index; }
    int popupCount() const override { return int(rows.size()); }
    QString popupText(int row) const override { return rows.value(row); }
    // The handler calls this too, to go back to a row, so calls can nest. The index is set before
    // the handler is raised because the handler reads the new row through popupIndex().
    void selectPopupRow(int row) override
    {
        // Selecting the row already shown raises nothing, so a test has to pick a row other than
        // the current one to reach the handler.
        if (row == index)
            return;
        index = row;
        PopupJeux_Change(*this);
    }
    // Fixed to true, which is why the "read" entries in the log have 1 as their first number.
    bool gamesFolderUsable() const override { return true; }
    bool VrifCartesSauvees() override
    {
        log << QStringLiteral("ask unsaved");
        if (!unsaved)
            return true;
        unsaved = false; // asked once: the answer is "Revenir"
        return false;
    }
    // The entry holds the name, whether the folder is usable, whether the game is new, and the row
    // text in quotes. Picking Zoo from Mer gives "read Zoo 1 1 ''".
    void FairePopCartes(bool usable, bool newGame, const QString& row) override
    {
        log << QStringLiteral("read %1 %2 %3 '%4'").arg(nom).arg(usable).arg(newGame).arg(row);
    }
    void setThrPt1(const QString& request) override { thrPt1 = request; }
    // Logs the request before taking the new name, so the entry shows what the dialog was asked
    // with. An empty namedGame leaves the name unchanged, and that is how the handler sees Cancel.
    void showWinNomDossJeu() override
    {
        log << QStringLiteral("naming ") + thrPt1;
        if (!namedGame.isEmpty())
            nom = namedGame;
    }
    // Runs the real deletion on the temporary folder and takes over the name it returns. The game
    // above is the row before the remembered one: for Mer, mem is 1 and row 0 gives "Animaux"; for
    // the first game, row -1 is out of range and value() gives an empty string.
    void SupprimJeuCcour() override
    {
        log << QStringLiteral("delete ") + nom;
        nom = bdxcreator::SupprimJeuCcour(gamesFolder, nom, listCardGame(gamesFolder, nom).identity, mem,
                                          rows.value(mem - 1), nullptr)
                  .nomJeuCour;
    }
    // Logs the flag as it stands at the call, so "enable 0" also proves that DrapMenu was switched
    // off before the menus were refreshed.
    void EnableMenuBoutons() override { log << QStringLiteral("enable %1").arg(bool(Fncts::DrapMenu)); }
    // Keeps the period and starts no timer. The rebuild itself therefore does not run here, and
    // the tests check only that it was asked for.
    void armTimerAct(int periodMs) override { timerArmed = periodMs; }

    // The user picks a row.
    void choose(int row)
    {
        // Positions in the log count from this pick. Dialog messages are kept apart and have to be
        // cleared by the test itself.
        log.clear();
        selectPopupRow(row);
    }
};

struct Fixture
{
    platform::ScopedSpeed speed{0.0};
    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    QTemporaryDir root;
    FakeHost host;

    explicit Fixture(const QStringList& games = {QStringLiteral("Animaux"), QStringLiteral("Mer"),
                                                 QStringLiteral("Zoo")},
                     const QString& current = QStringLiteral("Mer"))
    {
        // This flag is global, not part of the host. It has to be on at the start, or posted()
        // could not tell that the handler switched it off; the destructor puts it back to off for
        // the next test.
        Fncts::DrapMenu = true;
        host.rows = gamesList(games);
        host.gamesFolder = root.path();
        // Gives each game of the popup a real folder with one card file, so that a deletion has
        // something to remove and a refusal something to leave.
        for (const QString& game : games) {
            QDir().mkpath(root.filePath(game + QStringLiteral("/Cartes")));
            QFile file(root.filePath(game + QStringLiteral("/Cartes/a-1.txt")));
            file.open(QIODevice::WriteOnly);
        }
        host.nom = current;
        // Set directly rather than through selectPopupRow, so the handler is not raised during
        // setup. A current name absent from the list gives -1, meaning no row selected.
        host.index = host.mem = int(games.indexOf(current));
    }
    ~Fixture() { Fncts::DrapMenu = false; }

    // True when a rebuild has been handed to the timer: the request is named, the period is 10,
    // and both control events and menus are off until it runs. The four go together, so one
    // missing step counts as not posted.
    bool posted() const
    {
        return host.thrPt1 == QLatin1String("FairePopMjeux") && host.timerArmed == 10 && !host.init
            && !Fncts::DrapMenu;
    }
};

} // namespace

class TstGamesPopup : public QObject
{
    Q_OBJECT

private slots:
    // Fixed rows are found by counting back from the end, since the number of games varies. With
    // 10 rows the first separator is 10 - 7 = 3; with 8 rows it is 1. Both -1 and the count itself
    // are out of range.
    void rowsAreToldByTheirDistanceFromTheEnd()
    {
        QCOMPARE(gamesRowAt(0, 10), GamesRow::Game);
        QCOMPARE(gamesRowAt(2, 10), GamesRow::Game);
        QCOMPARE(gamesRowAt(3, 10), GamesRow::Separator);
        QCOMPARE(gamesRowAt(4, 10), GamesRow::New);
        QCOMPARE(gamesRowAt(5, 10), GamesRow::Duplicate);
        QCOMPARE(gamesRowAt(6, 10), GamesRow::Rename);
        QCOMPARE(gamesRowAt(7, 10), GamesRow::Delete);
        QCOMPARE(gamesRowAt(8, 10), GamesRow::Separator);
        QCOMPARE(gamesRowAt(9, 10), GamesRow::Rebuild);
        QCOMPARE(gamesRowAt(1, 8), GamesRow::Separator);
        QCOMPARE(gamesRowAt(2, 8), GamesRow::New);
        QCOMPARE(gamesRowAt(7, 8), GamesRow::Rebuild);
        QCOMPARE(gamesRowAt(-1, 8), GamesRow::Invalid);
        QCOMPARE(gamesRowAt(8, 8), GamesRow::Invalid);
    }

    void gameRow_opensTheGame()
    {
        Fixture f;
        f.host.choose(2);
        QCOMPARE(f.host.mem, 2);
        QCOMPARE(f.host.nom, QStringLiteral("Zoo"));
        QCOMPARE(f.host.log, (QStringList{"ask unsaved", "read Zoo 1 1 ''"}));

        // While control events are off, a selection is only recorded.
        f.host.init = false;
        // The remembered row moves to 1 while the name stays Zoo and nothing is logged: with init
        // off the handler neither asks nor reads.
        f.host.choose(1);
        QCOMPARE(f.host.mem, 1);
        QCOMPARE(f.host.nom, QStringLiteral("Zoo"));
        QVERIFY(f.host.log.isEmpty());
    }

    // The single "ask unsaved" in the log matters: going back to row 1 is itself a selection, and
    // must not ask again or read Mer again. The last check makes sure that control events are on
    // once more afterwards.
    void gameRow_unsavedCardsKeptGoesBackToTheRowLeft()
    {
        Fixture f;
        f.host.unsaved = true;
        f.host.choose(2);
        QCOMPARE(f.host.index, 1);
        QCOMPARE(f.host.nom, QStringLiteral("Mer"));
        QCOMPARE(f.host.log, QStringList{"ask unsaved"});
        QVERIFY(f.host.init);
    }

    // A row starting with two backslashes stands in for a game when there is none. Picking it
    // empties the current name, even a stale one such as "Disparu", and the folder is read with
    // the new-game flag at 0. It still counts as one game row, so New is at row 2 of 8.
    void placeholderRow_leavesNoCurrentGame()
    {
        Fixture f({QStringLiteral("\\\\ -> Nouveau Jeu de cartes…")}, QString());
        f.host.index = -1;
        f.host.nom = QStringLiteral("Disparu");
        f.host.choose(0);
        QCOMPARE(f.host.nom, QString());
        QCOMPARE(f.host.log, (QStringList{"ask unsaved", "read  1 0 ''"}));
        QCOMPARE(gamesRowAt(2, int(f.host.rows.size())), GamesRow::New);
    }

    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // per row. The request is a sign, a tab and the proposed name: "+" for new, "d" for duplicate
    // with " Bis" added, "r" for rename. An empty "named" column means Cancel.
    void commandRows_askTheNamingDialogThenPostTheRebuild_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("posted");
        QTest::newRow("new, created") << "Mer" << 4 << "Océan" << "+\tMon nouveau Jeu de cartes" << true;
        QTest::newRow("new, cancelled") << "Mer" << 4 << "" << "+\tMon nouveau Jeu de cartes" << false;
        QTest::newRow("duplicate") << "Mer" << 5 << "Mer Bis" << "d\tMer Bis" << true;
        QTest::newRow("duplicate without a current game") << "" << 5 << "" << "d\t Bis" << false;
        QTest::newRow("duplicate the default game") << "V o Dudozer" << 5 << "" << "d\tV o Dudozer Bis" << false;
        QTest::newRow("rename") << "Mer" << 6 << "Océan" << "r\tMer" << true;
        QTest::newRow("rename without a current game") << "" << 6 << "" << "r\t" << false;
    }

    void commandRows_askTheNamingDialogThenPostTheRebuild()
    {
        QFETCH(QString, current);
        QFETCH(int, row);
        QFETCH(QString, named);
        QFETCH(QString, request);
        QFETCH(bool, posted);
        Fixture f;
        // Only the name is changed; index and remembered row stay on Mer's row 1. That is how a
        // cancelled command can come back to a game other than the current name.
        f.host.nom = current;
        f.host.namedGame = named;
        f.host.choose(row);
        QCOMPARE(f.host.log.value(1), QStringLiteral("naming ") + request);
        QCOMPARE(f.posted(), posted);
        if (posted) {
            QCOMPARE(f.host.nom, named);
            // Being last, this entry shows that nothing is read after the menus are switched off:
            // reading the new game is left to the posted rebuild.
            QCOMPARE(f.host.log.last(), QStringLiteral("enable 0"));
            QCOMPARE(f.host.index, row); // the rebuild selects the new game
        } else {
            // The row left (Mer's) is selected again and read again: a new
            // game only when the current name was another.
            QCOMPARE(f.host.index, 1);
            QCOMPARE(f.host.log.last(), QStringLiteral("read Mer 1 %1 ''").arg(current != QLatin1String("Mer")));
        }
        QVERIFY(f.dialogs.plainMessages.isEmpty());
    }

    // "V o Dudozer" can be neither renamed nor deleted, while "Classic" is protected from deletion
    // alone. The match is case-sensitive, so "classic" is an ordinary game.
    void protectedGames_areNeitherRenamedNorDeleted_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("refused");
        QTest::newRow("rename V o Dudozer") << "V o Dudozer" << 6 << true;
        QTest::newRow("delete V o Dudozer") << "V o Dudozer" << 7 << true;
        QTest::newRow("delete Classic") << "Classic" << 7 << true;
        QTest::newRow("rename Classic") << "Classic" << 6 << false;
        QTest::newRow("delete classic (another game)") << "classic" << 7 << false;
    }

    void protectedGames_areNeitherRenamedNorDeleted()
    {
        QFETCH(QString, current);
        QFETCH(int, row);
        QFETCH(bool, refused);
        Fixture f({QStringLiteral("Animaux"), current, QStringLiteral("Zoo")}, current);
        f.host.choose(row);
        if (!refused) {
            // The fake host logs before it acts, so this shows that the command got past the
            // protection, whatever the dialog answers next.
            QVERIFY(f.host.log.value(1).startsWith(row == 6 ? QStringLiteral("naming") : QStringLiteral("delete")));
            return;
        }
        QCOMPARE(f.beeper.count.load(), 1);
        QCOMPARE(f.dialogs.boxes.size(), size_t(1));
        QCOMPARE(f.dialogs.boxes[0].request.message, kDefaultRefusal.arg(current));
        QCOMPARE(f.dialogs.boxes[0].request.icon, qint16(1));
        QCOMPARE(f.host.nom, current);
        QCOMPARE(f.host.index, 1);
        QVERIFY(!f.posted());
        QVERIFY(QFileInfo::exists(f.root.filePath(current)));
    }

    // Answer 2 is the one that deletes. The dialog's action button, answer 1, is "Ne pas
    // supprimer", and closing the question gives 0; both keep the game. Deleting the first game
    // leaves an empty name, as no game stands above it.
    void deleteRow_movesToTheGameAboveAndPostsTheRebuild_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("after");
        QTest::newRow("Mer deleted") << "Mer" << 2 << "Animaux";
        QTest::newRow("first game deleted") << "Animaux" << 2 << "";
        QTest::newRow("declined") << "Mer" << 1 << "Mer";
        QTest::newRow("question closed") << "Mer" << 0 << "Mer";
    }

    void deleteRow_movesToTheGameAboveAndPostsTheRebuild()
    {
        QFETCH(QString, current);
        QFETCH(int, answer);
        QFETCH(QString, after);
        Fixture f({QStringLiteral("Animaux"), QStringLiteral("Mer"), QStringLiteral("Zoo")}, current);
        const int before = f.host.index;
        f.dialogs.answers = {qint16(answer)};
        f.host.choose(7);
        QCOMPARE(f.dialogs.boxes.size(), size_t(1));
        QCOMPARE(f.dialogs.boxes[0].request.message,
                 QStringLiteral("Êtes-vous sûr de vouloir supprimer le jeu de cartes “%1” ?").arg(current));
        QCOMPARE(f.dialogs.boxes[0].request.actionCaption, QStringLiteral("Ne pas supprimer"));
        QCOMPARE(f.dialogs.boxes[0].request.cancelCaption, QStringLiteral("Supprimer Jeu de cartes…"));
        QCOMPARE(f.host.nom, after);
        QCOMPARE(QFileInfo::exists(f.root.filePath(current)), answer != 2);
        // The rebuild is posted after a deletion even when the name left is empty, since the popup
        // still lists the game that has gone. A declined deletion posts nothing and goes back to
        // the row it came from.
        QCOMPARE(f.posted(), answer == 2);
        if (answer != 2)
            QCOMPARE(f.host.index, before);
    }

    // The other commands take an unchanged name as a cancel. This row must not, because its
    // purpose is to read the list again for the same game.
    void rebuildRow_isPostedEvenWithTheSameName()
    {
        Fixture f;
        f.host.choose(9);
        QVERIFY(f.posted());
        QCOMPARE(f.host.nom, QStringLiteral("Mer"));
    }

    // A selection that lands on a separator, by whatever means, asks
    // nothing, reports nothing and goes back to the current game's row.
    void separatorRow_doesNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("first") << 3;
        QTest::newRow("second") << 8;
    }
    void separatorRow_doesNothing()
    {
        QFETCH(int, row);
        Fixture f;
        // The fake host clears this flag when it is asked, so finding it still set at the end
        // proves that the question was not put.
        f.host.unsaved = true;
        f.host.choose(row);
        QVERIFY(f.host.log.isEmpty());
        QVERIFY(f.dialogs.plainMessages.isEmpty());
        QCOMPARE(f.host.index, 1);
        QCOMPARE(f.host.mem, 1);
        QCOMPARE(f.host.nom, QStringLiteral("Mer"));
        QVERIFY(f.host.init);
        QVERIFY(f.host.unsaved);
        QVERIFY(f.host.thrPt1.isEmpty());
    }

    // The three parts share one fixture and build on each other: each ends back on row 1 with
    // "Mer" current, which the next one needs in order to start from a known row.
    void internalErrors_areReportedAndTheHandlerGoesOn()
    {
        Fixture f;
        // No row selected is reported with the index and the count, here -1 and 10, and the
        // handler then returns to the remembered row 1.
        f.host.choose(-1);
        QCOMPARE(f.dialogs.plainMessages,
                 QStringList{"Please contact the authors.\nPopupJeux.Change\nMe.ListIndex = -1\nMe.ListCount = 10"});
        QCOMPARE(f.host.index, 1);

        // A name stored with a backslash is reported and repaired first.
        f.dialogs.plainMessages.clear();
        // The leading backslash is the marker that a partial deletion puts before a name to have
        // the game read again. It should be gone before a command runs, so the request that
        // follows holds the plain "Mer".
        f.host.nom = QStringLiteral("\\Mer");
        f.host.choose(6);
        QCOMPARE(f.dialogs.plainMessages.value(0),
                 QStringLiteral("Please contact the authors.\nPopupJeux.Change\nNomJeuCour shouldn't be '\\Mer'"));
        QCOMPARE(f.host.log.value(1), QStringLiteral("naming r\tMer"));

        // A command row of another caption still runs its command.
        f.dialogs.plainMessages.clear();
        // The command is chosen by the row's position and not by its text: row 5 of 10 still
        // duplicates. The caption is only compared, and the difference reported.
        f.host.rows[5] = QStringLiteral("Copier");
        f.host.choose(5);
        QCOMPARE(f.dialogs.plainMessages,
                 QStringList{"Please contact the authors.\nPopupJeux.Change\nCopier ≠ Dupliquer Jeu de cartes…"});
        QCOMPARE(f.host.log.value(1), QStringLiteral("naming d\tMer Bis"));
    }

    // The cases run in order on one folder. Mer must stay whole until the case where one file
    // resists, since the case before it checks the full tree.
    void deletion_failuresAndPartialRemoval()
    {
        platform::ScopedSpeed speed{0.0};
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        QTemporaryDir root;
        const QString mer = root.filePath(QStringLiteral("Mer"));
        QDir().mkpath(mer + QStringLiteral("/Cartes"));
        for (const char* name : {"/Copyright.txt", "/Cartes/a-1.txt", "/Cartes/a-2.txt"}) {
            QFile file(mer + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The game's entry as the window's reading takes it.
        const auto read = [&root](const QString& name) { return listCardGame(root.path(), name).identity; };

        // No current game: the question names none, then the failure report.
        dialogs.answers = {2};
        QCOMPARE(SupprimJeuCcour(root.path(), QString(), std::nullopt, -1, QString(), nullptr).nomJeuCour, QString());
        QCOMPARE(dialogs.boxes.at(0).request.message,
                 QStringLiteral("Êtes-vous sûr de vouloir supprimer le jeu de cartes “” ?"));
        QCOMPARE(dialogs.boxes.at(1).request.message, kFailure);
        // One beep for the question and one for the failure report.
        QCOMPARE(beeper.count.load(), 2);

        // Removed outside the editor: the name stays.
        dialogs.boxes.clear();
        dialogs.answers = {2};
        QCOMPARE(SupprimJeuCcour(root.path(), QStringLiteral("Disparu"), std::nullopt, 1, QStringLiteral("Animaux"),
                                 nullptr)
                     .nomJeuCour,
                 QStringLiteral("Disparu"));
        QCOMPARE(dialogs.boxes.at(1).request.message, kFailure);

        // Nothing of it can be removed: one report, the card game stays current.
        dialogs.boxes.clear();
        dialogs.answers = {2};
        // The delete function refuses every entry, so nothing changes on disk. The name comes back
        // plain, without the reload marker, because what the window shows is still true.
        QCOMPARE(SupprimJeuCcour(root.path(), QStringLiteral("Mer"), read(QStringLiteral("Mer")), 1,
                                 QStringLiteral("Animaux"), nullptr,
                                 [](int, const std::filesystem::path&) { return false; })
                     .nomJeuCour,
                 QStringLiteral("Mer"));
        QCOMPARE(dialogs.boxes.size(), size_t(2));
        QCOMPARE(dialogs.boxes.at(1).request.message, kFailure);
        QCOMPARE(testsupport::treeOf(mer), (QStringList{"Cartes/", "Cartes/a-1.txt", "Cartes/a-2.txt", "Copyright.txt"}));

        // One card file resists: one report, the rest gone, the card game
        // still current and read again (the reload marker before its name).
        dialogs.boxes.clear();
        dialogs.answers = {2};
        const auto deleteEntry = testsupport::deletionRefusing("a-1.txt");
        QCOMPARE(SupprimJeuCcour(root.path(), QStringLiteral("Mer"), read(QStringLiteral("Mer")), 1,
                                 QStringLiteral("Animaux"), nullptr, deleteEntry)
                     .nomJeuCour,
                 QStringLiteral("\\Mer"));
        QCOMPARE(dialogs.boxes.size(), size_t(2));
        QCOMPARE(dialogs.boxes.at(1).request.message, kFailure);
        QVERIFY(QFileInfo::exists(mer + QStringLiteral("/Cartes/a-1.txt")));
        QVERIFY(!QFileInfo::exists(mer + QStringLiteral("/Cartes/a-2.txt")));
        QVERIFY(!QFileInfo::exists(mer + QStringLiteral("/Copyright.txt")));

        // A game folder that is a link: the link goes, never what it leads to.
        dialogs.boxes.clear();
        dialogs.answers = {2};
        const QString elsewhere = root.filePath(QStringLiteral("ailleurs"));
        QDir().mkpath(elsewhere);
        QFile(elsewhere + QStringLiteral("/garde.txt")).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(elsewhere, root.filePath(QStringLiteral("Lien"))));
        QCOMPARE(SupprimJeuCcour(root.path(), QStringLiteral("Lien"), read(QStringLiteral("Lien")), 0, QString(),
                                 nullptr)
                     .nomJeuCour,
                 QString());
        QCOMPARE(dialogs.boxes.size(), size_t(1));
        // Looks at the link itself. A plain exists() would follow it, and so would also report a
        // dangling link as gone.
        QVERIFY(!QFileInfo(root.filePath(QStringLiteral("Lien"))).isSymLink());
        QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/garde.txt")));
    }

    // "Supprimer" removes a card game whose folders its owner may not write
    // to and whose files are read-only, as a copy from a read-only disk was
    // made. Emulated: the tests may run as root, who may remove anything.
    void deletion_removesACardGameOfReadOnlyFolders()
    {
        platform::ScopedSpeed speed{0.0};
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        QTemporaryDir root;
        QVERIFY(testsupport::makeTree(root.path(), {"Mer/Cartes/a-1.txt", "Mer/Cartes/a-2.txt", "Mer/Copyright.txt",
                                                    "Terre/Cartes/b-1.txt"}));
        QVERIFY(testsupport::setTreeModes(root.filePath(QStringLiteral("Mer")), 0555, 0444));
        // Refuses an entry when the folder holding it lacks the owner's write bit, as the system
        // does for an ordinary user. Mode 0555 has no 0200 bit, so a removal succeeds only once
        // the deletion has made that folder writable.
        const Fncts::DeleteEntry asOwner = [](int folder, const std::filesystem::path& name) {
            struct stat info {};
            return ::fstat(folder, &info) == 0 && (info.st_mode & S_IWUSR) && Fncts::plainDeleteEntry(folder, name);
        };
        dialogs.answers = {2};
        QCOMPARE(SupprimJeuCcour(root.path(), QStringLiteral("Mer"), listCardGame(root.path(), QStringLiteral("Mer")).identity,
                                 1, QStringLiteral("Animaux"), nullptr, asOwner)
                     .nomJeuCour,
                 QStringLiteral("Animaux"));
        QCOMPARE(dialogs.boxes.size(), size_t(1)); // the question, no failure
        // Hidden entries are listed too, so a leftover under a hidden name would fail the test as
        // well.
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Terre"});
    }

    // "Supprimer" removes only the folder it read: another card game
    // exchanged into its place once the question is answered (at the check's
    // first look for a mount point, before anything goes) is kept whole with
    // the modes of its folders, and the failure is told. Either may be the
    // one that could go: the exchanged folder is never looked at nor opened
    // up, and the card game read, now under the other's name, which the
    // check finds it cannot remove (a folder of it reported as a mount
    // point), is not opened up either.
    void deletion_leavesAFolderExchangedIntoItsPlace_data()
    {
        QTest::addColumn<bool>("readCouldGo");
        QTest::newRow("the card game read could go") << true;
        QTest::newRow("the card game read could not go") << false;
    }
    void deletion_leavesAFolderExchangedIntoItsPlace()
    {
        QFETCH(bool, readCouldGo);
        platform::ScopedSpeed speed{0.0};
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        QTemporaryDir root;
        // Declared after root so that it runs before root is destroyed: the temporary folder can
        // be emptied only when its read-only folders are writable again.
        const auto tidy = qScopeGuard([&root] { common::openUpFolders(common::fsPath(root.path())); });
        const QString mer = root.filePath(QStringLiteral("Mer"));
        const QString terre = root.filePath(QStringLiteral("Terre"));
        QVERIFY(testsupport::makeTree(root.path(), {"Mer/Cartes/a-1.txt", "Mer/Copyright.txt", "Mer/Notes/n.txt",
                                                    "Terre/Cartes/b-1.txt", "Terre/Cartes/b-2.txt", "Terre/Notes/n.txt"}));
        if (!readCouldGo)
            QVERIFY(testsupport::makeTree(mer, {"Cartes/Monté/m.txt"}));
        // Folders that an opening up would change: their owner may not write
        // to them, as in a copy from a read-only disk.
        QVERIFY(testsupport::setTreeModes(readCouldGo ? terre : mer, 0555, 0444));
        // Taken after the modes are set and before the exchange, as names and modes of both games.
        // Mer comes first here, and the order is crossed in the later snapshot.
        const QList<QStringList> before {testsupport::treeOf(mer), testsupport::modesOf(mer),
                                         testsupport::treeOf(terre), testsupport::modesOf(terre)};
        // The identity has to be read before the exchange, as it ties the deletion to this folder
        // rather than to whatever bears the name later.
        const auto read = listCardGame(root.path(), QStringLiteral("Mer")).identity;
        bool exchanged = false;
        // The deletion calls this probe while checking, which gives the test a moment between the
        // answer and the first removal. RENAME_EXCHANGE swaps the two names in one step, so
        // neither is missing at any time. The flag keeps a later call from swapping them back.
        const common::MountProbe exchange = [&](int parent, const std::filesystem::path& name) {
            if (!exchanged)
                exchanged = ::renameat2(AT_FDCWD, QFile::encodeName(mer).constData(), AT_FDCWD,
                                        QFile::encodeName(terre).constData(), RENAME_EXCHANGE)
                    == 0;
            // Makes the folder "Monté" pass for a mount point, so that no real mount is needed. It
            // exists only when the game read is meant to be one that could not go; other names get
            // the real check.
            return name == "Monté" || common::isMountPoint(parent, name);
        };
        dialogs.answers = {2};
        QCOMPARE(SupprimJeuCcour(root.path(), QStringLiteral("Mer"), read, 1, QStringLiteral("Animaux"), nullptr,
                                 Fncts::plainDeleteEntry, exchange)
                     .refused,
                 true);
        QVERIFY(exchanged);
        QCOMPARE(dialogs.boxes.size(), size_t(2));
        QCOMPARE(dialogs.boxes.at(1).request.message, kFailure);
        // The folder read as Mer now bears the name Terre, and the reverse. Reading Terre's path
        // first lines each folder up with its own earlier snapshot, so equal lists mean that both
        // contents and modes are untouched.
        const QList<QStringList> after {testsupport::treeOf(terre), testsupport::modesOf(terre),
                                        testsupport::treeOf(mer), testsupport::modesOf(mer)};
        QCOMPARE(after, before);
    }

    // "Supprimer" removes a card game whole when it holds names that are not
    // UTF-8 (a file and a folder in Latin-1, made by another program).
    void deletion_removesNamesThatAreNotUtf8()
    {
        platform::ScopedSpeed speed{0.0};
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        QTemporaryDir root;
        QVERIFY(testsupport::makeTree(root.path(), {"Mer/Cartes/a-1.txt", "Mer/Cartes/a-2.txt", "Terre/Cartes/b-1.txt"}));
        // Added both at the top of the game and inside Cartes, so the removal meets such names at
        // two depths. A name lost in conversion to text and back would leave its entry, and so the
        // game folder, behind.
        QVERIFY(testsupport::addLatin1Names(root.filePath(QStringLiteral("Mer"))));
        QVERIFY(testsupport::addLatin1Names(root.filePath(QStringLiteral("Mer/Cartes"))));
        dialogs.answers = {2};
        QCOMPARE(SupprimJeuCcour(root.path(), QStringLiteral("Mer"), listCardGame(root.path(), QStringLiteral("Mer")).identity,
                                 1, QStringLiteral("Animaux"), nullptr)
                     .nomJeuCour,
                 QStringLiteral("Animaux"));
        QCOMPARE(dialogs.boxes.size(), size_t(1)); // the question, no failure
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Terre"});
    }
};

// Starts a QCoreApplication without a graphical interface. That is enough because the window is
// the fake host and the dialogs are scripted. The moc file below is needed since the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TstGamesPopup)
#include "tst_gamespopup.moc"
