/*
 * Builds small card-game folders on disk, runs the reading, listing, deletion and dialog functions
 * on them, and compares the results with literal French texts and row values. The reading tests
 * follow one path: GamesRoot writes the entries, readGame lists and reads them, and AlertScript
 * answers the alerts while keeping their messages. Deletion tests pass refused items to
 * offerDeletions, and those with a real folder then look at the disk again. Dialog tests swap the
 * screen for scripted doubles, so nobody has to click. Tests share no folder: those that need one
 * make their own temporary one.
 */
#include "window/CardGameReading.h"
#include "window/GamesList.h"
#include "window/PairShowing.h"
#include "window/StoreDialogs.h"

#include "FolderEntries.h"
#include "FolderFixtures.h"
#include "PlatformDoubles.h"

#include "TestSupport.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace bdxcreator;

namespace {

// Used both to make the folder and to request the reading, so the two agree. Several tables and
// expected score texts spell out "Jeu" themselves and must change with it. It holds no "+", so its
// score label is simply its own name.
const QString kGame = QStringLiteral("Jeu");

// The names of refused items as shown.
QStringList shownNames(const std::vector<CardGameReading::Refused>& refused)
{
    // Keeps the order of the reading, so comparing this list also checks the order in which items
    // were refused.
    QStringList names;
    for (const CardGameReading::Refused& item : refused)
        names << item.name;
    return names;
}

// Refused items named as their texts say.
std::vector<CardGameReading::Refused> refusedAs(const QStringList& names)
{
    // Lets a test offer names that an ordinary reading would not produce, such as "..". Name and
    // path come from the same text here, whereas in a real reading the shown name may differ from
    // the bytes on disk.
    std::vector<CardGameReading::Refused> refused;
    for (const QString& name : names)
        refused.push_back({name, common::fsPath(name)});
    return refused;
}

// A games root in a temporary folder. Entries are paths under the game
// folder: "Cartes/Chat-1.png" a file, "Cartes/Sub/" a folder,
// "Fond.bmp->../x.png" a link to a path relative to the link's folder.
class GamesRoot
{
public:
    // The temporary folder itself stands for the games root, so a game is a direct child of it.
    QString root() const { return m_dir.path(); }
    QString game() const { return QDir(root()).filePath(kGame); }

    // Returns void because QVERIFY leaves the function with a plain return. A failed check here
    // marks the test as failed but ends make alone: the calling test goes on with a half-made
    // folder.
    void make(const QStringList& entries, const QString& gameName = kGame) const
    {
        const QDir game(QDir(root()).filePath(gameName));
        QDir().mkpath(game.path());
        // Made even when there are no entries, so the "empty" case reads a game with an empty card
        // folder, not a game without one. Links under "Cartes" also rely on it, as the link branch
        // creates no parent folder.
        QDir().mkpath(game.filePath(QStringLiteral("Cartes")));
        for (const QString& entry : entries) {
            // For "Cartes/L-1.png->P01-1.png" the arrow is at 14: the first 14 characters are the
            // link's path, and the target starts at 16, past the two characters of "->". Without
            // an arrow the result is -1 and the whole entry is the path.
            const qsizetype arrow = entry.indexOf(QStringLiteral("->"));
            const QString path = game.filePath(arrow < 0 ? entry : entry.left(arrow));
            if (arrow >= 0) {
                // The target is stored as written and need not exist, which is how
                // "M-1.png->nowhere" gives a dangling link and how a link may be listed before its
                // target.
                QVERIFY(QFile::link(entry.mid(arrow + 2), path));
            } else if (entry.endsWith(u'/')) {
                QVERIFY(QDir().mkpath(path));
                // Puts a file inside so that the folder isn't empty: deleting it later has to
                // remove its contents too.
                touch(QDir(path).filePath(QStringLiteral("inside.txt")));
            } else {
                // Creates the parents first, so "Cartes/Sub/a-1.png" works without an entry for
                // "Cartes/Sub/".
                QDir().mkpath(QFileInfo(path).path());
                touch(path);
            }
        }
    }

    // Static, so tests that hold a bare QTemporaryDir can use it as well. An existing file of that
    // name is truncated.
    static void touch(const QString& path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This one byte is the content that the tree comparison expects in "X-1.png: x". The data
        // reaches the disk when the QFile is destroyed at the end of the function.
        file.write("x");
    }

private:
    // Removes the folder with everything in it when the object goes away. QTemporaryDir can't be
    // copied, so a GamesRoot is passed by reference.
    QTemporaryDir m_dir;
};

// The files of n clean pairs P01..Pn: a picture "-1" and a text "-2".
QStringList cleanPairs(int n)
{
    QStringList files;
    for (int i = 1; i <= n; ++i) {
        // Pads the number to two digits, 7 giving "P07", so that sorting by name equals sorting by
        // number and the tests can predict the row: pair i is at row i + 2.
        const QString name = QStringLiteral("Cartes/P%1").arg(i, 2, 10, QChar(u'0'));
        files << name + QStringLiteral("-1.png") << name + QStringLiteral("-2.txt");
    }
    return files;
}

// Alerts answered from a script (then "Ok"), each message recorded.
struct AlertScript
{
    // Used up from the front, one per alert. To answer a later alert, the earlier ones need an
    // entry too.
    QList<int> answers;
    QStringList messages;
    AlertAnswer answer()
    {
        // The callback holds a pointer to this script, so the script must outlive the callback and
        // stay where it is while a reading uses it.
        return [this](const QString& message) {
            messages.append(message);
            // 1 stands for the first button, "Ok", and 2 for "Ne plus alerter", which silences the
            // rest of the reading. With an empty list the reading is thus allowed to raise as many
            // alerts as it likes.
            return answers.isEmpty() ? 1 : answers.takeFirst();
        };
    }
};

// Lists the folder afresh on each call, so a second call on the same root sees the disk as it is
// by then. The defaults stand for a reading with alerts in an open window and no row asked for.
CardGameReading readGame(const GamesRoot& root, AlertScript& script, bool alerts = true,
                         const QString& rowToSelect = QString(), bool live = true)
{
    ReadingRequest request;
    request.gameName = kGame;
    request.rootUsable = true;
    request.alerts = alerts;
    request.rowToSelect = rowToSelect;
    request.liveEvents = live;
    return readCardGame(listCardGame(root.root(), kGame), request, script.answer());
}

// An item's problem as "name|alias", "name|type" or "name|name", from its alert.
QString problemOf(const QString& message)
{
    // The first line of an item's alert is its name and the rest is the explanation: "X-3.png", a
    // line break and "Les noms…" become "X-3.png|name".
    const QString name = message.section(u'\n', 0, 0);
    const QString text = message.section(u'\n', 1);
    if (text.startsWith(QStringLiteral("Les alias")))
        return name + QStringLiteral("|alias");
    if (text.startsWith(QStringLiteral("Ce fichier")))
        return name + QStringLiteral("|type");
    if (text.startsWith(QStringLiteral("Les noms")))
        return name + QStringLiteral("|name");
    // Alerts about the number of cards or about pairs match none of the beginnings, so they come
    // back whole and the tables give their full text.
    return message;
}

// The lists are parallel, one entry per row, and callers index them with the same number. The
// least size is 19: 3 fixed rows and 16 pair rows. A failed check returns from this helper only,
// so the calling test still runs to its end.
void checkEqualLengths(const CardGameReading& r)
{
    QVERIFY(r.rows.size() >= 19);
    QCOMPARE(r.PopC1ext.size(), r.rows.size());
    QCOMPARE(r.PopC2ext.size(), r.rows.size());
    QCOMPARE(r.PopOrdo.size(), r.rows.size());
}

} // namespace

// Qt Test runs the private slots as tests and takes the table of a slot from the slot of the same
// name plus "_data", so the two must be renamed together. A test with a table runs once per row,
// with new local objects each time, and no row sees the folder of another.
class TestCardGameReading : public QObject
{
    Q_OBJECT
public:
    // QTEST_MAIN calls this before it constructs the application object, which is the last moment
    // at which the platform plugin can still be chosen.
    static void initMain()
    {
        // Sets the variable only when it is empty, so a run can still pick a real platform from
        // outside.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

private slots:
    void reading_reportsWhatTheGameRefuses_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<int>>("answers");
        // The expected texts have passed through problemOf: item problems are shortened, the other
        // messages are complete. The order matters, since the lists are compared entry by entry.
        QTest::addColumn<QStringList>("messages"); // in order; item problems as "name|kind"
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("counts");

        const QString full = QStringLiteral(" 0 copyright, 0 fond, 0 dos, 32 cartes - 16 paires");
        // The base case that others extend: 16 pairs give exactly 32 cards, so neither the count
        // nor the pairing raises an alert.
        QTest::newRow("16 clean pairs") << cleanPairs(16) << QList<int>() << QStringList() << QStringList() << full;
        QTest::newRow("empty") << QStringList() << QList<int>()
                               << QStringList{"Le dossier doit contenir 32 fichiers cartes, et non 0."}
                               << QStringList() << QStringLiteral(" 0 copyright, 0 fond, 0 dos, 0 cartes - 0 paires");
        // The extra entries are passed over in silence: they are neither refused nor counted, so
        // the total stays at 32.
        QTest::newRow("hidden, dot and Thumbs.db")
            << cleanPairs(16) + QStringList{"Cartes/.Chat-1.png", "Cartes/.DS_Store", "Cartes/Thumbs.db",
                                            "Cartes/THUMBS.DB"}
            << QList<int>() << QStringList() << QStringList() << full;
        // The 15 pairs give 30 valid cards and the eight others are refused, so the count alert
        // says 30. Item alerts come first, sorted without regard to letter case ("a\b" before
        // "T"), and the count alert follows. "W-1.png" has a good name but is a folder, hence
        // "type".
        QTest::newRow("wrong names and kinds")
            << cleanPairs(15)
                + QStringList{"Cartes/X-3.png", "Cartes/Y1.png", "Cartes/Z", "Cartes/-1.png", "Cartes/W-1.png/",
                              "Cartes/a\\b-1.png", "Cartes/T\tab-1.png", "Cartes/V-1.doc"}
            << QList<int>()
            << QStringList{"-1.png|name", "a\\b-1.png|name", "T\tab-1.png|name", "V-1.doc|type", "W-1.png|type",
                           "X-3.png|name", "Y1.png|name", "Z|type",
                           "Le dossier doit contenir 32 fichiers cartes, et non 30."}
            << QStringList{"-1.png", "a\\b-1.png", "T\tab-1.png", "V-1.doc", "W-1.png", "X-3.png", "Y1.png", "Z"}
            << QStringLiteral(" 0 copyright, 0 fond, 0 dos, 30 cartes - 15 paires");
        // The total is 32, so there is no count alert, but "-1" and "-B" don't combine. Each card
        // gets a row of its own, which makes 15 + 2 = 17 pairs, and after the alert on the
        // mismatch each one is reported as alone.
        QTest::newRow("-1 with -B")
            << cleanPairs(15) + QStringList{"Cartes/Chat-1.png", "Cartes/Chat-B.png"} << QList<int>()
            << QStringList{"Chat-1 … Chat-B\n" + QStringLiteral("Deux cartes formant une paire (ayant le même nom) "
                                                                 "doivent se terminer par “-1” et “-2” ou “-A” et "
                                                                 "“-B” (voir le fichier “Lisez-moi !”)."),
                           "Chat-1\nLes cartes doivent aller par paire.", "Chat-B\nLes cartes doivent aller par paire."}
            << QStringList() << QStringLiteral(" 0 copyright, 0 fond, 0 dos, 32 cartes - 17 paires");
        // With two candidates for "-2", none of the three cards is paired: 14 + 3 = 17 rows from
        // 28 + 3 = 31 cards. The two cards shown as "Chat-2" differ only in extension, which the
        // alert leaves out.
        QTest::newRow("a second partner")
            << cleanPairs(14) + QStringList{"Cartes/Chat-1.png", "Cartes/Chat-2.png", "Cartes/Chat-2.txt"}
            << QList<int>()
            << QStringList{"Le dossier doit contenir 32 fichiers cartes, et non 31.",
                           "Chat-1\nLes cartes doivent aller par paire.",
                           "Chat-2 … Chat-2\n" + QStringLiteral("Deux cartes formant une paire (ayant le même nom) "
                                                                 "doivent se terminer par “-1” et “-2” ou “-A” et "
                                                                 "“-B” (voir le fichier “Lisez-moi !”)."),
                           "Chat-2\nLes cartes doivent aller par paire.", "Chat-2\nLes cartes doivent aller par paire."}
            << QStringList() << QStringLiteral(" 0 copyright, 0 fond, 0 dos, 31 cartes - 17 paires");
        // A lone card takes up a pair row of its own, so 33 cards make 17 pairs.
        QTest::newRow("33 cards") << cleanPairs(16) + QStringList{"Cartes/Seul-1.png"} << QList<int>()
                                  << QStringList{"Le dossier doit contenir 32 fichiers cartes, et non 33.",
                                                 "Seul-1\nLes cartes doivent aller par paire."}
                                  << QStringList() << QStringLiteral(" 0 copyright, 0 fond, 0 dos, 33 cartes - 17 paires");
        // Extensions and card names are matched without regard to letter case: "Chat-1.png" and
        // "chat-2.txt" make one pair, and 28 + 4 cards give the full 32.
        QTest::newRow(".aac, .PNG and a partner in other case")
            << cleanPairs(14) + QStringList{"Cartes/Son-1.aac", "Cartes/Son-2.PNG", "Cartes/Chat-1.png",
                                            "Cartes/chat-2.txt"}
            << QList<int>() << QStringList() << QStringList() << full;
        // The answer 2 to the first alert ends the recording along with the messages: "Y-3.png" is
        // refused too but isn't listed, and nothing is said of the 33 cards or of the lone
        // "Seul-1". The counts don't depend on alerts and stay exact.
        QTest::newRow("Ne plus alerter")
            << cleanPairs(16) + QStringList{"Cartes/X-3.png", "Cartes/Y-3.png", "Cartes/Seul-1.png"} << QList<int>{2}
            << QStringList{"X-3.png|name"} << QStringList{"X-3.png"}
            << QStringLiteral(" 0 copyright, 0 fond, 0 dos, 33 cartes - 17 paires");
        // A link is refused whether its target exists or not, and it isn't counted as a card.
        QTest::newRow("a link named like a card")
            << cleanPairs(16) + QStringList{"Cartes/L-1.png->P01-1.png", "Cartes/M-1.png->nowhere"} << QList<int>()
            << QStringList{"L-1.png|alias", "M-1.png|alias"} << QStringList{"L-1.png", "M-1.png"} << full;
        // Both cards count towards the 32, but their pair is left out of the pair count, 15 and
        // not 16. The name is compared with the fixed row's text without regard to letter case,
        // and no alert is raised.
        QTest::newRow("pairs named like a fixed row")
            << cleanPairs(15) + QStringList{"Cartes/Fond jeu-1.png", "Cartes/fond JEU-2.png"} << QList<int>()
            << QStringList() << QStringList() << QStringLiteral(" 0 copyright, 0 fond, 0 dos, 32 cartes - 15 paires");
    }
    void reading_reportsWhatTheGameRefuses()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, refused);
        QFETCH(QString, counts);
        GamesRoot root;
        root.make(files);
        // The second member, the recorded messages, starts empty.
        AlertScript script{answers, {}};
        const CardGameReading r = readGame(root, script);
        QStringList shown;
        for (const QString& message : std::as_const(script.messages))
            shown.append(problemOf(message));
        QCOMPARE(shown, messages);
        // Compared as shown names. This holds the items recorded while alerts were on, which is
        // what offerDeletions later works through.
        QCOMPARE(shownNames(r.refusedCardItems), refused);
        QCOMPARE(r.countsText, counts);
        checkEqualLengths(r);

        // Without alerts: nothing is said or recorded, and the rest is the same.
        AlertScript silent;
        // Reads the same folder again, so a difference between the two results can only come from
        // the alerts flag.
        const CardGameReading quiet = readGame(root, silent, false);
        QVERIFY(silent.messages.isEmpty());
        QVERIFY(quiet.refusedCardItems.empty() && quiet.refusedGameItems.empty());
        QCOMPARE(quiet.rows, r.rows);
        QCOMPARE(quiet.PopC1ext, r.PopC1ext);
        QCOMPARE(quiet.PopC2ext, r.PopC2ext);
        QCOMPARE(quiet.PopOrdo, r.PopOrdo);
        QCOMPARE(quiet.countsText, r.countsText);
    }

    void reading_buildsThePairRows()
    {
        GamesRoot root;
        // 16 pairs and one of each fixed item fill the 19 rows exactly, leaving no blank pair row.
        root.make(cleanPairs(16) + QStringList{"Copyright.txt", "Fond.png", "Dos.gif"});
        AlertScript script;
        const CardGameReading r = readGame(root, script);
        QVERIFY(script.messages.isEmpty());
        QCOMPARE(r.rows.size(), 19);
        QCOMPARE(r.rows.mid(0, 4), (QStringList{"Copyright jeu", "Fond jeu", "Dos carte", "P01"}));
        // Pairs start at row 3, so the sixteenth is at 3 + 15 = 18.
        QCOMPARE(r.rows.at(18), QStringLiteral("P16"));
        QCOMPARE(r.PopC1ext.mid(0, 4), (QStringList{".txt", ".png", ".gif", ".png"}));
        // Rows 0 to 2 have a single file, whose extension is in PopC1ext. Their entry in PopC2ext
        // stays empty but must exist to keep the lists parallel.
        QCOMPARE(r.PopC2ext.mid(0, 4), (QStringList{"", "", "", ".txt"}));
        QCOMPARE(r.countsText, QStringLiteral(" 1 copyright, 1 fond, 1 dos, 32 cartes - 16 paires"));
        // With no row asked for, the first pair row is selected, not the first fixed one.
        QCOMPARE(r.selectedRow, 3);
        // The kinds come from the extensions found: ".png" sets the picture flag and ".txt" the
        // text flag. No pair uses "-A" and "-B", so the order flag stays off.
        QVERIFY(r.kinds.AvecImage && r.kinds.AvecTexte && !r.kinds.AvecSon && !r.kinds.DansOrdre);
        QCOMPARE(r.scoreText, QStringLiteral("Nom du fichier score : Scores 00C Jeu.txt"));

        // Reading again gives the same result.
        const CardGameReading again = readGame(root, script);
        QCOMPARE(again.rows, r.rows);
        QCOMPARE(again.PopC1ext, r.PopC1ext);
        QCOMPARE(again.PopC2ext, r.PopC2ext);
        QCOMPARE(again.PopOrdo, r.PopOrdo);
        QCOMPARE(again.countsText, r.countsText);
    }

    void reading_ordersPairsAndFillsBlankRows()
    {
        GamesRoot root;
        // The entries are deliberately unsorted and mix "-1"/"-2" with "-A"/"-B". "Lion" and
        // "Ours" have one card each.
        root.make({"Cartes/Zebre-1.png", "Cartes/Zebre-2.png", "Cartes/Chaton-A.png", "Cartes/Chaton-B.wav",
                   "Cartes/aigle-1.png", "Cartes/aigle-2.png", "Cartes/Chat-1.png", "Cartes/Chat-2.png",
                   "Cartes/Lion-2.png", "Cartes/Ours-A.txt"});
        AlertScript script;
        // Alerts are off because ten cards, two of them alone, would raise messages that this test
        // doesn't look at.
        const CardGameReading r = readGame(root, script, false);
        QCOMPARE(r.rows.mid(3, 6), (QStringList{"aigle", "Chat", "Chaton", "Lion", "Ours", "Zebre"}));
        // Six rows are in use, so blank ones fill the list up to 16 pairs. Their number is the
        // pair's position, the row minus 2: row 9 is "\Paire 07".
        QCOMPARE(r.rows.mid(9), (QStringList{"\\Paire 07", "\\Paire 08", "\\Paire 09", "\\Paire 10", "\\Paire 11",
                                             "\\Paire 12", "\\Paire 13", "\\Paire 14", "\\Paire 15", "\\Paire 16"}));
        // True for "Chaton" and "Ours", whose cards end in letters. A lone "-A" card is enough to
        // mark its row as ordered.
        QCOMPARE(r.PopOrdo.mid(3, 6), (QList<bool>{false, false, true, false, true, false}));
        // A lone card keeps its side: the other side's extension stays empty and the card isn't
        // moved to the first place.
        QCOMPARE(r.PopC1ext.at(6), QString()); // Lion: its card 2 only
        QCOMPARE(r.PopC2ext.at(6), QStringLiteral(".png"));
        QCOMPARE(r.PopC1ext.at(7), QStringLiteral(".txt")); // Ours: its card 1 only
        QCOMPARE(r.PopC2ext.at(7), QString());
        QCOMPARE(r.PopC2ext.at(5), QStringLiteral(".wav"));
        // Lone cards count as pairs here, blank rows don't.
        QCOMPARE(r.pairCount, 6);
        QVERIFY(r.kinds.AvecImage && r.kinds.AvecTexte && r.kinds.AvecSon && r.kinds.DansOrdre);
    }

    void reading_selectsTheNamedRow_data()
    {
        QTest::addColumn<QString>("rowToSelect");
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("row");
        // The fixed rows can be selected by name as well, "Fond jeu" being row 1.
        QTest::newRow("fixed row") << "Fond jeu" << true << 1;
        QTest::newRow("no match") << "Tigre" << true << 3;
        // The blank row "\Paire 03" exists at row 5, yet it isn't matched and the selection falls
        // back to row 3.
        QTest::newRow("blank pair row") << "\\Paire 03" << true << 3;
        QTest::newRow("empty") << "" << true << 3;
        QTest::newRow("two rows of one name: the last") << "Ours" << true << 4;
        QTest::newRow("letter case ignored") << "ours" << true << 4;
        // Without live events the requested name is ignored and row 0 is selected, although "Ours"
        // exists.
        QTest::newRow("while the window opens") << "Ours" << false << 0;
    }
    void reading_selectsTheNamedRow()
    {
        QFETCH(QString, rowToSelect);
        QFETCH(bool, live);
        QFETCH(int, row);
        GamesRoot root;
        // One pair with digits and one with letters share a name and give two rows, 3 and 4.
        // Together they have four cards, so alerts are turned off for the reading.
        root.make({"Cartes/Ours-1.png", "Cartes/Ours-2.png", "Cartes/Ours-A.png", "Cartes/Ours-B.png"});
        AlertScript script;
        const CardGameReading r = readGame(root, script, false, rowToSelect, live);
        QCOMPARE(r.rows.mid(3, 2), (QStringList{"Ours", "Ours"}));
        // Tells the two equal names apart: the digit pair comes first and the ordered pair second,
        // so the expected row 4 is the ordered one.
        QCOMPARE(r.PopOrdo.mid(3, 2), (QList<bool>{false, true}));
        QCOMPARE(r.selectedRow, row);
    }

    void reading_findsTheFixedItems_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("ext"); // PopC1ext of rows 0 to 2
        QTest::addColumn<QStringList>("refused");
        // Both files are present, so the result shows the order in which extensions are tried:
        // ".bmp" wins over ".png", and ".png" over ".jpg".
        QTest::newRow("png before jpg") << QStringList{"Fond.jpg", "Fond.png"} << QList<int>()
                                        << QStringList{"", ".png", ""} << QStringList();
        QTest::newRow("bmp before png") << QStringList{"Fond.bmp", "Fond.png"} << QList<int>()
                                        << QStringList{"", ".bmp", ""} << QStringList();
        // The search doesn't stop at a refused link. "Fond.bmp" comes first, is refused as an
        // alias, and the real "Fond.gif" still fills the row.
        QTest::newRow("a link refused, the next taken")
            << QStringList{"Fond.gif", "Fond.bmp->Fond.gif"} << QList<int>() << QStringList{"", ".gif", ""}
            << QStringList{"Fond.bmp"};
        QTest::newRow("Ne plus alerter on the notice")
            << QStringList{"x.txt", "Copyright.txt->x.txt", "y.png", "Dos.png->y.png", "Cartes/Bad.png"}
            << QList<int>{2} << QStringList{"", "", ""} << QStringList{"Copyright.txt"};
        // Unlike a link to a file, a link whose target is itself a link is treated as if it
        // weren't there: no extension, no alert and no refused item.
        QTest::newRow("a link to a link is absent")
            << QStringList{"y.png", "z.png->y.png", "Dos.png->z.png"} << QList<int>() << QStringList{"", "", ""}
            << QStringList();
        QTest::newRow("a folder named like the back") << QStringList{"Dos.png/"} << QList<int>()
                                                      << QStringList{"", "", ".png"} << QStringList();
        // The fixed names must match letter for letter, whereas the two cards of a pair are
        // matched without regard to case.
        QTest::newRow("exact names only") << QStringList{"fond.png", "DOS.png", "copyright.txt"} << QList<int>()
                                          << QStringList{"", "", ""} << QStringList();
    }
    void reading_findsTheFixedItems()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, ext);
        QFETCH(QStringList, refused);
        GamesRoot root;
        root.make(files);
        AlertScript script{answers, {}};
        const CardGameReading r = readGame(root, script);
        QCOMPARE(r.PopC1ext.mid(0, 3), ext);
        QCOMPARE(shownNames(r.refusedGameItems), refused);
        QStringList aliasAlerts;
        // These games lack cards, so the messages also hold the count alert. Only the alias alerts
        // are kept, reduced to the item's name on their first line.
        for (const QString& message : std::as_const(script.messages)) {
            if (problemOf(message).endsWith(QStringLiteral("|alias")))
                aliasAlerts.append(message.section(u'\n', 0, 0));
        }
        QCOMPARE(aliasAlerts, refused);
        if (!answers.isEmpty())
            QCOMPARE(script.messages.size(), 1); // silenced for the rest of the reading

        AlertScript silent;
        // The same files must be found without alerts, so refusing a link can't depend on the
        // message being shown.
        const CardGameReading quiet = readGame(root, silent, false);
        QCOMPARE(quiet.PopC1ext.mid(0, 3), ext);
        QVERIFY(silent.messages.isEmpty() && quiet.refusedGameItems.empty());
    }

    void reading_withoutAGame_data()
    {
        QTest::addColumn<QString>("gameName");
        QTest::addColumn<bool>("rootUsable");
        QTest::addColumn<QString>("score");
        // The score text repeats the requested name as given, even an empty one or one that could
        // not be read.
        QTest::newRow("no current game") << "" << true << "Nom du fichier score : Scores 00C .txt";
        QTest::newRow("root not usable") << "Jeu" << false << "Nom du fichier score : Scores 00C Jeu.txt";
        QTest::newRow("missing game") << "Autre" << true << "Nom du fichier score : Scores 00C Autre.txt";
        QTest::newRow("a name that leaves the root") << "../Jeu" << true << "Nom du fichier score : Scores 00C ../Jeu.txt";
    }
    void reading_withoutAGame()
    {
        QFETCH(QString, gameName);
        QFETCH(bool, rootUsable);
        QFETCH(QString, score);
        GamesRoot root;
        root.make(cleanPairs(16) + QStringList{"Copyright.txt"});
        // Needed for the "../Jeu" case, which goes up from this folder.
        QDir(root.root()).mkdir(QStringLiteral("sub"));
        ReadingRequest request;
        request.gameName = gameName;
        // In the "root not usable" case the listing does find a complete game, so this flag alone
        // must make the reading come out empty.
        request.rootUsable = rootUsable;
        request.alerts = true;
        AlertScript script;
        // For "../Jeu" the listed root is "sub", so the name would lead to the real, complete
        // game. Reading zero cards then shows that the name was rejected, not that the folder was
        // absent.
        const QString listedRoot = gameName.startsWith(QStringLiteral("..")) ? QDir(root.root()).filePath("sub")
                                                                             : root.root();
        const CardGameReading r = readCardGame(listCardGame(listedRoot, gameName), request, script.answer());
        // A reading without a game still counts: it says once that there are 0 cards, and it
        // returns the usual 19 rows with blank pairs.
        QCOMPARE(script.messages, QStringList{"Le dossier doit contenir 32 fichiers cartes, et non 0."});
        QCOMPARE(r.countsText, QStringLiteral(" 0 copyright, 0 fond, 0 dos, 0 cartes - 0 paires"));
        QCOMPARE(r.rows.at(3), QStringLiteral("\\Paire 01"));
        QCOMPARE(r.rows.size(), 19);
        QCOMPARE(r.selectedRow, 3);
        QCOMPARE(r.scoreText, score);
    }

    void scoreLabel_namesTheScoresFile_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("label");
        QTest::newRow("own file") << "Chats" << "ITSO" << "Nom du fichier score : Scores 00C Chats.txt";
        QTest::newRow("collection") << "Animaux#Chats+" << "IT" << "Nom du fichier score : Scores 00C Animaux# I T.txt";
        // Without a "#" there is no collection part, and "Sons" itself doesn't appear: the kind
        // letters are all that remains.
        QTest::newRow("no collection") << "Sons+" << "ISO" << "Nom du fichier score : Scores 00C I S O.txt";
        // Without the final "+", the "#" has no special meaning and the whole name is used.
        QTest::newRow("no plus") << "Animaux#Chats" << "I" << "Nom du fichier score : Scores 00C Animaux#Chats.txt";
        // A "#" at the very start, or more than one as in the next row, names no collection, so
        // just the kinds are left.
        QTest::newRow("leading #") << "#Divers+" << "T" << "Nom du fichier score : Scores 00C T.txt";
        QTest::newRow("two #") << "Un#Deux#Trois+" << "T" << "Nom du fichier score : Scores 00C T.txt";
    }
    void scoreLabel_namesTheScoresFile()
    {
        QFETCH(QString, game);
        QFETCH(QString, kinds);
        QFETCH(QString, label);
        common::DealKinds k;
        // The column is a string in which a letter means that its flag is on, "IT" being pictures
        // and texts.
        k.AvecImage = kinds.contains(u'I');
        k.AvecTexte = kinds.contains(u'T');
        k.AvecSon = kinds.contains(u'S');
        k.DansOrdre = kinds.contains(u'O');
        QCOMPARE(scoreLabelText(game, k), label);
    }

    void deletionOffers_deleteOnlyWhatTheUserAccepts()
    {
        GamesRoot root;
        // "x.png" and "P01-1.png" are the targets of the two links and are there to show that
        // deleting a link leaves its target alone.
        root.make(cleanPairs(16)
                  + QStringList{"x.png", "Fond.png->x.png", "Cartes/L-1.png->P01-1.png", "Cartes/Sub/",
                                "Cartes/X-3.png", "Cartes/Y-3.png"});
        AlertScript script;
        const CardGameReading r = readGame(root, script);
        // Items of the game folder and of the card folder are held in separate lists. The plain
        // "x.png" isn't a fixed item and is in neither.
        QCOMPARE(shownNames(r.refusedGameItems), QStringList{"Fond.png"});
        QCOMPARE(shownNames(r.refusedCardItems), (QStringList{"L-1.png", "Sub", "X-3.png", "Y-3.png"}));

        QStringList offers;
        // One answer per offer, in order: 2 deletes "Fond.png", "L-1.png" and "Sub", 0 (Escape)
        // keeps "X-3.png" and 1 ("Ne pas supprimer") keeps "Y-3.png". The list must be as long as
        // the number of offers, since takeFirst needs an entry.
        QList<int> answers{2, 2, 2, 0, 1};
        int failures = 0;
        DeletionDialogs dialogs{[&](const QString& message) {
                                    offers.append(message);
                                    return answers.takeFirst();
                                },
                                [&] { ++failures; }};
        offerDeletions(r, root.root(), kGame, dialogs);
        QCOMPARE(offers.size(), 5);
        // The item of the game folder is offered before those of the card folder.
        QCOMPARE(offers.first(), QStringLiteral("Êtes-vous sûr de vouloir supprimer le fichier “Fond.png” ?\n \n"
                                                "Fichier (ou dossier) non conforme."));
        QCOMPARE(failures, 0);
        const QDir game(root.game());
        // Asks for the link itself. QFileInfo::exists follows links, so it would report on the
        // target and not on the entry that had to go.
        QVERIFY(!QFileInfo(game.filePath("Fond.png")).isSymLink());
        QVERIFY(QFileInfo::exists(game.filePath("x.png"))); // the link's target stays
        QVERIFY(!QFileInfo(game.filePath("Cartes/L-1.png")).isSymLink());
        QVERIFY(QFileInfo::exists(game.filePath("Cartes/P01-1.png")));
        QVERIFY(!QFileInfo::exists(game.filePath("Cartes/Sub"))); // removed whole
        QVERIFY(QFileInfo::exists(game.filePath("Cartes/X-3.png"))); // Escape keeps it
        QVERIFY(QFileInfo::exists(game.filePath("Cartes/Y-3.png")));
    }

    void deletionOffers_reportAFailureAndGoOn()
    {
        // A listed name holding "\" is that very entry and goes; a name that
        // is not one entry of the folder ("." or "..", a "/") is never made
        // into a path: its deletion fails, and the next offer follows.
        GamesRoot root;
        root.make({"Cartes/a\\b-1.png", "Cartes/Sub/a-1.png", "Cartes/X-3.png"});
        AlertScript script;
        // Not const, because the refused list is replaced below by names that the reading didn't
        // give.
        CardGameReading r = readGame(root, script);
        QCOMPARE(shownNames(r.refusedCardItems), (QStringList{"a\\b-1.png", "Sub", "X-3.png"}));
        // The three names that must fail stand between and before valid ones, so the test also
        // shows that a failure doesn't end the series: five offers, three failures, two deletions.
        r.refusedCardItems = refusedAs({"..", "a\\b-1.png", "Sub/a-1.png", ".", "X-3.png"});
        int offers = 0;
        int failures = 0;
        offerDeletions(r, root.root(), kGame, {[&](const QString&) { ++offers; return 2; }, [&] { ++failures; }});
        QCOMPARE(offers, 5);
        QCOMPARE(failures, 3);
        const QDir game(root.game());
        QVERIFY(!QFileInfo::exists(game.filePath("Cartes/a\\b-1.png")));
        QVERIFY(QFileInfo::exists(game.filePath("Cartes/Sub/a-1.png")));
        QVERIFY(!QFileInfo::exists(game.filePath("Cartes/X-3.png")));
        // The folder is still there, so "." was not taken to mean the card folder itself.
        QVERIFY(QFileInfo::exists(game.filePath("Cartes")));
    }

    // A refused file and folder that another program named in Latin-1 (not
    // UTF-8) are offered by their names as shown, and deleted by their bytes.
    void deletionOffers_deleteNamesThatAreNotUtf8()
    {
        GamesRoot root;
        root.make({"Cartes/X-1.png"});
        QVERIFY(testsupport::addLatin1Names(QDir(root.game()).filePath("Cartes")));
        AlertScript script;
        const CardGameReading r = readGame(root, script);
        // Checked before deleting, so that the two offers below are known to be the Latin-1 file
        // and folder.
        QCOMPARE(r.refusedCardItems.size(), std::size_t(2));
        int offers = 0;
        int failures = 0;
        offerDeletions(r, root.root(), kGame, {[&](const QString&) { ++offers; return 2; }, [&] { ++failures; }});
        QCOMPARE(offers, 2);
        QCOMPARE(failures, 0);
        // Compares the whole tree as bytes. A leftover with an undecodable name would show here,
        // while a check by QString name could overlook it.
        QCOMPARE(testsupport::exactTreeOf(QDir(root.game()).filePath("Cartes")), QList<QByteArray>{"X-1.png: x"});
    }

    // A card game whose folder name is not UTF-8 (here in Latin-1) cannot be
    // held by a reference: it is not listed, and the listing leaves it whole.
    void gamesList_leavesOutAFolderNamedInLatin1()
    {
        GamesRoot root;
        root.make({"Cartes/X-1.png"});
        QVERIFY(testsupport::writeNamedFile(common::fsPath(root.root()) / testsupport::kLatin1Folder / "Cartes", "a-1.txt", "x"));
        const QList<QByteArray> before = testsupport::exactTreeOf(root.root());

        const QStringList rows = buildGamesList(true, listGamesRoot(root.root()), kGame).rows;
        // The games are the rows before the first separator "-", so this cut leaves the commands
        // out of the comparison.
        QCOMPARE(rows.mid(0, rows.indexOf(QStringLiteral("-"))), QStringList{kGame});
        QCOMPARE(testsupport::exactTreeOf(root.root()), before);
    }

    void deletionOffers_noneInTheProtectedGames()
    {
        // A result made by hand: no folder is read, and the root passed below doesn't exist.
        CardGameReading r;
        r.refusedCardItems = refusedAs({"X-3.png"});
        int offers = 0;
        for (const char* name : {"Classic", "V o Dudozer"})
            offerDeletions(r, QStringLiteral("/nonexistent"), QLatin1String(name),
                           {[&](const QString&) { ++offers; return 2; }, {}});
        QCOMPARE(offers, 0);
    }

    void shippedClassic_readsWithoutAlertAndFitsItsRows()
    {
        // Unlike the other readings, this one uses a game stored beside the program, so the test
        // depends on that data being in place.
        const QString games = testsupport::binDir() + QStringLiteral("/BrindlexSupp/DurazEdezi");
        ReadingRequest request{QStringLiteral("Classic"), true, true, QString(), true};
        AlertScript script;
        const CardGameReading r = readCardGame(listCardGame(games, request.gameName), request, script.answer());
        QVERIFY2(script.messages.isEmpty(), qPrintable(script.messages.join(u'\n')));
        QVERIFY(r.countsText.endsWith(QStringLiteral("32 cartes - 16 paires")));
        QCOMPARE(r.rows.size(), 19);
        // Starts at 1 because row 0 is the text notice, which has no picture to measure.
        for (qsizetype row = 1; row < r.rows.size(); ++row) {
            const RowFiles files = rowFiles(row, r.rows.at(row), r.PopC1ext.at(row), r.PopC2ext.at(row),
                                            r.PopOrdo.at(row));
            for (const CardFileRef& file : {files.card1, files.card2}) {
                const QString path = cardFilePath(games, request.gameName, file);
                // An empty path is accepted only if the row has no such card. A file named by the
                // row but not found on disk fails here.
                QVERIFY(!path.isEmpty() || file.place == CardFileRef::Place::None);
                if (path.isEmpty() || common::cardKindOf(common::extensionOfName(path)) != common::CardKind::Picture)
                    continue;
                const QSize size = QImageReader(path).size();
                const QString text = QString::number(size.width()) + u'x' + QString::number(size.height());
                // The size is passed as text, "100x142" for instance, and tried against both
                // columns of the row.
                QVERIFY2(!card1Misfits(row, text) && !card2Misfits(row, text), qPrintable(path));
            }
        }
    }

    void gamesList_listsTheCardGames_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("selected");
        QTest::newRow("current game") << "Mer" << 1;
        // A leading backslash is dropped before the name is looked up.
        QTest::newRow("with a backslash in front") << "\\Mer" << 1;
        QTest::newRow("none") << "" << 0;
        // A current game that is no longer in the list falls back to row 0, as does one written in
        // other letter case.
        QTest::newRow("gone") << "Disparu" << 0;
        QTest::newRow("exact case") << "mer" << 0;
    }
    void gamesList_listsTheCardGames()
    {
        QFETCH(QString, current);
        QFETCH(int, selected);
        QTemporaryDir dir;
        const QDir root(dir.path());
        // Created out of order, so the sorted rows aren't an accident of creation. The dot folder
        // and the names with a backslash or a tab must not appear, nor the file and the link added
        // below.
        for (const char* folder : {"Zoo", "Animaux", "Mer", ".cache", "a\\b", "Tab\tx"})
            QVERIFY(root.mkdir(QLatin1String(folder)));
        GamesRoot::touch(root.filePath("notes.txt"));
        QVERIFY(QFile::link(root.filePath("Zoo"), root.filePath("Lien")));
        const GamesList list = buildGamesList(true, listGamesRoot(dir.path()), current);
        QCOMPARE(list.message, GamesList::Message::None);
        QCOMPARE(list.rows, (QStringList{"Animaux", "Mer", "Zoo", "-", "Nouveau Jeu de cartes…",
                                         "Dupliquer Jeu de cartes…", "Renommer Jeu de cartes…",
                                         "Supprimer Jeu de cartes…", "-", "Rafraîchir popupmenu Jeu"}));
        // Three games fill rows 0 to 2, so the first "-" is at 3. Four commands follow, and the
        // second "-" is at 8.
        QCOMPARE(list.separatorRows, (QList<qsizetype>{3, 8}));
        QCOMPARE(list.selectedRow, selected);
        const GamesList again = buildGamesList(true, listGamesRoot(dir.path()), current);
        QCOMPARE(again.rows, list.rows);
    }

    void gamesList_placeholders()
    {
        QTemporaryDir dir;
        // The root isn't empty, but it has no folder, and that is what counts as having no game.
        GamesRoot::touch(QDir(dir.path()).filePath("only a file"));
        const GamesList empty = buildGamesList(true, listGamesRoot(dir.path()), QStringLiteral("X"));
        QCOMPARE(empty.message, GamesList::Message::CreerUnJeuC);
        // The placeholder takes the place of the games: 1 + 7 fixed rows, against 3 + 7 in the
        // previous test.
        QCOMPARE(empty.rows.size(), 8);
        QCOMPARE(empty.rows.first(), QStringLiteral("\\\\ -> Nouveau Jeu de cartes…"));
        QCOMPARE(empty.selectedRow, 0);

        QDir(dir.path()).mkdir(QStringLiteral("Jeu"));
        // A game folder now exists, so the flag for an unusable root must take precedence over
        // what the listing found.
        const GamesList unusable = buildGamesList(false, listGamesRoot(dir.path()), QStringLiteral("Jeu"));
        QCOMPARE(unusable.message, GamesList::Message::DabSelDossCG);
        QCOMPARE(unusable.rows.size(), 8);
        QCOMPARE(unusable.rows.first(), QStringLiteral("\\\\ -> Préférences…"));
        QCOMPARE(unusable.rows.last(), QStringLiteral("Rafraîchir popupmenu Jeu"));
        QCOMPARE(unusable.selectedRow, 0);
    }

    void dialogs_unsavedCardsAndSizeWarning_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("warningOn");
        QTest::newRow("first button") << 1 << false << true;   // "Revenir", "Ok"
        QTest::newRow("second button") << 2 << true << false;  // "Continuer", "Ne plus alerter"
        // Escape doesn't act like one fixed button: the unsaved cards are kept, as with "Revenir",
        // but the size warning is turned off, as with "Ne plus alerter".
        QTest::newRow("Escape or close box") << 0 << false << false;
    }
    void dialogs_unsavedCardsAndSizeWarning()
    {
        QFETCH(int, answer);
        QFETCH(bool, dropped);
        QFETCH(bool, warningOn);
        // The doubles must exist before the first dialog is asked for, since they answer it and
        // record it.
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        // Two answers, because the test opens two boxes in turn and gives both the same reply.
        dialogs.answers = {qint16(answer), qint16(answer)};
        QCOMPARE(dropUnsavedCards(nullptr), dropped);
        QCOMPARE(sizeWarningStaysOn(nullptr), warningOn);
        QCOMPARE(beeper.count.load(), 2);
        QCOMPARE(dialogs.boxes.size(), std::size_t(2));
        const auto& question = dialogs.boxes.at(0).request;
        QVERIFY(question.message.startsWith(QStringLiteral("Certaines modifications")));
        QCOMPARE(question.actionCaption, QStringLiteral("Revenir"));
        QCOMPARE(question.cancelCaption, QStringLiteral("Continuer"));
        const auto& warning = dialogs.boxes.at(1).request;
        QVERIFY(warning.message.startsWith(QStringLiteral("Les tailles")));
        QCOMPARE(warning.cancelCaption, QStringLiteral("Ne plus alerter"));
    }

    void dialogs_ofAReading()
    {
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        // Answers the alert and the deletion offer. The two boxes after them are plain notices
        // whose reply isn't looked at.
        dialogs.answers = {2, 2};
        QCOMPARE(readingAlert(nullptr)(QStringLiteral("X-3.png\nLes noms")), 2);
        const DeletionDialogs deletion = readingDeletionDialogs(nullptr);
        QCOMPARE(deletion.offer(QStringLiteral("Supprimer ?")), 2);
        deletion.failed();
        // Opens no box and doesn't beep, so the five calls of this test give four boxes and four
        // beeps.
        tellGamesListMessage(GamesList::Message::None, nullptr);
        tellGamesListMessage(GamesList::Message::CreerUnJeuC, nullptr);
        QCOMPARE(beeper.count.load(), 4);
        QCOMPARE(dialogs.boxes.size(), std::size_t(4));
        QCOMPARE(dialogs.boxes.at(0).request.actionCaption, QStringLiteral("Ok"));
        QCOMPARE(dialogs.boxes.at(0).request.cancelCaption, QStringLiteral("Ne plus alerter"));
        // The button that keeps the file comes first, so deleting takes the answer 2, the value
        // used by the deletion tests above.
        QCOMPARE(dialogs.boxes.at(1).request.actionCaption, QStringLiteral("Ne pas supprimer"));
        QCOMPARE(dialogs.boxes.at(1).request.cancelCaption, QStringLiteral("Supprimer"));
        QCOMPARE(dialogs.boxes.at(2).request.message, QStringLiteral("Suppression impossible !"));
        QCOMPARE(dialogs.boxes.at(2).request.icon, qint16(1));
        QVERIFY(dialogs.boxes.at(3).request.message.startsWith(QStringLiteral("Vous devez commencer")));
    }

    void rowFiles_nameTheCardsOfARow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("c1");
        QTest::addColumn<QString>("c2");
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<QString>("file1");
        QTest::addColumn<QString>("file2");
        QTest::newRow("notice") << 0 << "Copyright jeu" << ".txt" << "" << false << "G:Copyright.txt" << "";
        QTest::newRow("no notice") << 0 << "Copyright jeu" << "" << "" << false << "" << "";
        QTest::newRow("background") << 1 << "Fond jeu" << ".jpg" << "" << false << "G:Fond.jpg" << "";
        QTest::newRow("no back") << 2 << "Dos carte" << "" << "" << false << "" << "";
        QTest::newRow("back") << 2 << "Dos carte" << ".png" << "" << false << "G:Dos.png" << "";
        // A pair's names are put together from the row's text, the ending and the extension of
        // each side: "Lion" + "-1" + ".png". With the ordered flag the endings become "-A" and
        // "-B".
        QTest::newRow("pair") << 3 << "Lion" << ".png" << ".txt" << false << "C:Lion-1.png" << "C:Lion-2.txt";
        QTest::newRow("ordered pair") << 4 << "Lion" << ".png" << ".wav" << true << "C:Lion-A.png" << "C:Lion-B.wav";
        // An empty extension means that the side has no file, whatever the row's text says.
        QTest::newRow("lone card 2") << 5 << "Ours" << "" << ".gif" << false << "" << "C:Ours-2.gif";
        QTest::newRow("blank pair row") << 6 << "\\Paire 04" << "" << "" << false << "" << "";
    }
    void rowFiles_nameTheCardsOfARow()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(QString, c1);
        QFETCH(QString, c2);
        QFETCH(bool, ordered);
        QFETCH(QString, file1);
        QFETCH(QString, file2);
        const auto show = [](const CardFileRef& f) {
            switch (f.place) {
            case CardFileRef::Place::None: return QString();
            case CardFileRef::Place::GameFolder: return QStringLiteral("G:") + f.name;
            case CardFileRef::Place::CardFolder: return QStringLiteral("C:") + f.name;
            }
            // Reached by no named place. It gives the lambda a result on every path while leaving
            // the switch without a default, so compilers can still point out a place that isn't
            // handled.
            return QString();
        };
        const RowFiles files = rowFiles(row, text, c1, c2, ordered);
        QCOMPARE(show(files.card1), file1);
        QCOMPARE(show(files.card2), file2);
    }

    void cardFilePath_findsFilesAsTheGameDoes()
    {
        GamesRoot root;
        root.make({"Copyright.txt", "Cartes/Chat-1.png", "Cartes/chat-2.txt", "Cartes/L-1.png->Chat-1.png",
                   "x.png", "Dos.png->x.png"});
        using Place = CardFileRef::Place;
        const auto path = [&](Place place, const char* name) {
            // Reduced to the file name, because the temporary folder's path changes from run to
            // run. The name is the one on disk, not the one asked for.
            const QString found = cardFilePath(root.root(), kGame, {place, QLatin1String(name)});
            return found.isEmpty() ? QString() : QFileInfo(found).fileName();
        };
        QCOMPARE(path(Place::CardFolder, "Chat-1.png"), QStringLiteral("Chat-1.png"));
        // Asked for "Chat-2.txt" and given "chat-2.txt": in the card folder letter case is
        // ignored, as when pairs are formed.
        QCOMPARE(path(Place::CardFolder, "Chat-2.txt"), QStringLiteral("chat-2.txt"));
        QCOMPARE(path(Place::CardFolder, "L-1.png"), QString()); // a link gives no file
        QCOMPARE(path(Place::GameFolder, "Copyright.txt"), QStringLiteral("Copyright.txt"));
        QCOMPARE(path(Place::GameFolder, "Dos.png"), QString());
        QCOMPARE(path(Place::GameFolder, "copyright.txt"), QString());
        QCOMPARE(cardFilePath(root.root(), QStringLiteral("../Jeu"), {Place::GameFolder, "Copyright.txt"}), QString());
    }

    void sizeCheck_marksWhatDoesNotFitItsRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("card1");
        QTest::addColumn<bool>("card2");
        // The background may have the full size or that of a card. Row 2, the back, accepts
        // 100x142 as the shipped pictures of pairs do but not 832x600.
        QTest::newRow("background 832x600") << 1 << "832x600" << false << false;
        QTest::newRow("background 100x142") << 1 << "100x142" << false << false;
        QTest::newRow("background 1024x768") << 1 << "1024x768" << true << false;
        QTest::newRow("back 832x600") << 2 << "832x600" << true << false;
        // A pair row has two cards, so both columns are marked. Rows 1 and 2 have a single file,
        // and their second column stays unmarked even for a bad size.
        QTest::newRow("pair 200x284") << 3 << "200x284" << true << true;
        QTest::newRow("pair 832x600") << 7 << "832x600" << true << true;
        // "0x0" stands for a card without a picture, which is not a misfit.
        QTest::newRow("no picture") << 3 << "0x0" << false << false;
        QTest::newRow("card size") << 3 << "100x142" << false << false;
    }
    void sizeCheck_marksWhatDoesNotFitItsRow()
    {
        QFETCH(int, row);
        QFETCH(QString, size);
        QFETCH(bool, card1);
        QFETCH(bool, card2);
        QCOMPARE(card1Misfits(row, size), card1);
        QCOMPARE(card2Misfits(row, size), card2);
    }

    void notice_endsWithOneCr_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The expected text uses CR alone: CR LF and LF each become one CR, and the run of line
        // ends after "Fin" shrinks to a single one.
        QTest::addColumn<QString>("text");
        QTest::newRow("CR LF and trailing ends") << QByteArray("Jeu\r\nVoir\nFin\r\n\r\n\r") << "Jeu\rVoir\rFin\r";
        QTest::newRow("no end") << QByteArray("Une ligne") << "Une ligne\r";
        QTest::newRow("empty") << QByteArray() << "";
        // Once the trailing line ends are removed nothing is left, and no CR is added to an empty
        // text.
        QTest::newRow("line ends only") << QByteArray("\r\n\n\r") << "";
        QTest::newRow("accents") << QByteArray("Écrit à Noël\n") << "Écrit à Noël\r";
    }
    void notice_endsWithOneCr()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(noticeAreaText(bytes), text);
    }

    void notice_aFifoIsUnreadableWithoutWaiting()
    {
        QTemporaryDir dir;
        const QString fifo = QDir(dir.path()).filePath("Copyright.txt");
        // Opening a FIFO for reading normally blocks until a writer appears, and none does here: a
        // plain open would hang the test instead of failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(readNoticeArea(fifo), QString());
        // An absent notice gives the same empty text as an unreadable one, so a caller can't tell
        // them apart by this result.
        QCOMPARE(readNoticeArea(QDir(dir.path()).filePath("missing.txt")), QString());
    }
};

// Supplies main, which calls initMain, builds the application and runs the tests. The .moc file
// has to be included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestCardGameReading)
#include "tst_cardgamereading.moc"
